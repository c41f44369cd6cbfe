#include "data/Listing.h"

#include "data/OntologySource.h"
#include "data/ResultList.h"
#include "data/tests/RealDataSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{

TDataSet Record(std::string name, std::string gene, double copies)
{
    TDataSet record;
    if (!name.empty())
        record.TextList(dfProteinNames) = {std::move(name)};
    if (!gene.empty())
        record.TextList(dfGeneNames) = {std::move(gene)};
    record.Value(dfProteinCopyNumberA) = copies;
    return record;
}

// A query run once, not typed: one without keywords matches nothing, even though its
// key is the full list's.
TEST(Listing, AOneShotQueryWithoutKeywordsMatchesNothing)
{
    const TDataSets records = {Record("alpha", "", 1), Record("beta", "", 2)};
    for (const std::u16string text : {u"|", u"\"", u"'", u"\"\"", u" | \"\" | "}) {
        TListing listing(records);
        EXPECT_EQ(listing.SetQuery(u""), TListingOutcome::New);
        EXPECT_EQ(listing.SetQuery(text, TSearchMode::Forced), TListingOutcome::New);
        EXPECT_TRUE(listing.Empty()) << StrToUtf8(text);
        EXPECT_EQ(listing.StatusText(), u"No items has been found.");
    }
}

TEST(Listing, SkipsRescansForTheSameTextOrKey)
{
    const TDataSets records = {Record("alpha beta", "", 1), Record("beta", "", 2), Record("gamma", "", 3)};
    TListing listing(records);
    auto run = [&](std::u16string text, TSearchMode mode = TSearchMode::IfChanged) {
        return listing.SetQuery(text, mode);
    };
    EXPECT_EQ(run(u"  "), TListingOutcome::New); // the first query always lists
    EXPECT_EQ(listing.Matches(), (tInt32s{0, 1, 2}));
    EXPECT_FALSE(listing.SearchActive());
    EXPECT_EQ(listing.StatusText(), u"Showing all 3 items.");
    EXPECT_EQ(run(u""), TListingOutcome::Same);

    // A lone "|" has an empty key, the same as the full list's: only the text is kept.
    EXPECT_EQ(run(u"|"), TListingOutcome::Same);
    EXPECT_EQ(listing.QueryText(), u"|");
    EXPECT_EQ(listing.Matches(), (tInt32s{0, 1, 2}));
    EXPECT_EQ(listing.StatusText(), u"Showing all 3 items.");

    EXPECT_EQ(run(u"beta"), TListingOutcome::New);
    EXPECT_EQ(listing.Matches(), (tInt32s{0, 1}));
    EXPECT_TRUE(listing.SearchActive());
    EXPECT_EQ(run(u"beta "), TListingOutcome::Same);
    EXPECT_EQ(run(u"BETA"), TListingOutcome::Same);

    EXPECT_EQ(run(u"alpha beta"), TListingOutcome::New);
    EXPECT_EQ(listing.Matches(), (tInt32s{0}));
    EXPECT_EQ(listing.StatusText(), u"1 items has been found.");
    EXPECT_EQ(run(u"alpha  beta"), TListingOutcome::Same);
    EXPECT_EQ(run(u"\"alpha beta\""), TListingOutcome::Same);
    EXPECT_EQ(listing.QueryText(), u"\"alpha beta\"");
    // Forced: a one-shot query, or an option that changes the matching.
    EXPECT_EQ(run(listing.QueryText(), TSearchMode::Forced), TListingOutcome::New);
    EXPECT_EQ(listing.Matches(), (tInt32s{0}));

    EXPECT_EQ(run(u"/"), TListingOutcome::New);
    EXPECT_TRUE(listing.Empty());
    EXPECT_EQ(run(u" "), TListingOutcome::New);
    EXPECT_EQ(listing.Matches(), (tInt32s{0, 1, 2}));

    EXPECT_EQ(run(u"length>x"), TListingOutcome::Rejected);
    EXPECT_TRUE(listing.Empty());
    EXPECT_EQ(listing.StatusText(), u"Nothing listed: cannot read \"x\" as a number in \"length>x\".");
    EXPECT_EQ(run(u"beta"), TListingOutcome::New);
    EXPECT_TRUE(listing.Error().empty());
}

TEST(Listing, ShowsTheAscendingOrderOrItsReverse)
{
    // Equal copy numbers never compare as equal, so their order reverses too.
    const TDataSets records = {Record("a", "", 30), Record("b", "", 10), Record("c", "", 20),
                               Record("d", "", 10), Record("e", "", -1)};
    TListing listing(records);
    listing.SetQuery(u"");
    ASSERT_EQ(listing.SortField(), dfProteinCopyNumberA);
    const tInt32s ascending = listing.Sorted();
    EXPECT_EQ(ascending.front(), 4); // missing first
    EXPECT_EQ(listing.Rows(), ascending);

    EXPECT_EQ(listing.SetDescending(true), TListingOutcome::New);
    EXPECT_EQ(listing.Sorted(), ascending);
    const tInt32s rows = listing.Rows();
    EXPECT_TRUE(std::equal(rows.begin(), rows.end(), ascending.rbegin()));
    for (int row = 0; row < int(rows.size()); ++row) {
        EXPECT_EQ(listing.RecordAt(std::size_t(row)), rows[std::size_t(row)]);
        EXPECT_EQ(listing.ShownRowOf(rows[std::size_t(row)]), row);
    }
    listing.SetQuery(u"a | b");
    EXPECT_EQ(listing.ShownRowOf(2), -1);
    EXPECT_EQ(listing.SetDescending(true), TListingOutcome::Same);
}

TEST(Listing, KeepsASortFieldForEachKindOfListing)
{
    const TDataSets records = {Record("b", "", 1), Record("a", "", 3), Record("c", "", 2)};
    TListing listing(records);
    listing.SetSortFields(dfProteinCopyNumberA, dfProteinNames);
    listing.SetQuery(u"");
    EXPECT_EQ(listing.Sorted(), (tInt32s{0, 2, 1}));
    listing.SetQuery(u"a|b|c");
    EXPECT_EQ(listing.SortField(), dfProteinNames);
    EXPECT_EQ(listing.Sorted(), (tInt32s{1, 0, 2}));

    // The user's pick belongs to the kind in force; the Index sorts nothing, so the order
    // shown stays, and a new listing by it stays in record order.
    EXPECT_EQ(listing.SetSortField(dfIndex), TListingOutcome::New);
    EXPECT_EQ(listing.Sorted(), (tInt32s{1, 0, 2}));
    listing.SetQuery(u"a|b|c", TSearchMode::Forced);
    EXPECT_EQ(listing.Sorted(), (tInt32s{0, 1, 2}));
    EXPECT_EQ(listing.SetSortField(dfIndex), TListingOutcome::Same);
    EXPECT_EQ(listing.ListAllSortField(), dfProteinCopyNumberA);
    listing.SetQuery(u"");
    EXPECT_EQ(listing.SortField(), dfProteinCopyNumberA);
    EXPECT_EQ(listing.SearchSortField(), dfIndex);
}

TEST(Listing, AListNarrowsTheQueryAndGoesWhenCleared)
{
    const TDataSets records = {Record("kinase one", "Ka", 1), Record("kinase two", "Kb", 2),
                               Record("actin", "Actb", 3)};
    TListing listing(records);
    listing.SetQuery(u"kinase");
    EXPECT_EQ(listing.SetIdList({u"KB", u"actb", u"nosuch"}), TListingOutcome::New);
    EXPECT_EQ(listing.Matches(), (tInt32s{1}));
    EXPECT_EQ(listing.StatusText(), u"2 of 3 listed entries found");
    ASSERT_NE(listing.IdListResult(), nullptr);
    EXPECT_EQ(listing.IdListResult()->Unmatched, (std::vector<std::u16string>{u"nosuch"}));

    // The list reads no search text: the option changes nothing while only a list narrows.
    listing.SetQuery(u"");
    EXPECT_EQ(listing.Matches(), (tInt32s{1, 2}));
    EXPECT_TRUE(listing.SearchActive());
    EXPECT_EQ(listing.SortField(), listing.SearchSortField());
    EXPECT_EQ(listing.SetDoNotSearchIDs(false), TListingOutcome::Same);

    // Without the list the next query runs even when its text is the last one's.
    listing.ClearIdList();
    EXPECT_FALSE(listing.HasIdList());
    EXPECT_EQ(listing.SetQuery(u""), TListingOutcome::New);
    EXPECT_EQ(listing.Count(), 3u);
    EXPECT_EQ(listing.StatusText(), u"Showing all 3 items.");
}

TEST(Listing, TheIdentifierOptionRerunsAnActiveSearchOnly)
{
    TListing listing(RealDataSets());
    listing.SetQuery(u"");
    EXPECT_EQ(listing.SetDoNotSearchIDs(false), TListingOutcome::Same);
    EXPECT_EQ(listing.Count(), RealDataSets().size());
    listing.SetQuery(u"P22752");
    EXPECT_EQ(listing.Count(), 1u);
    EXPECT_EQ(listing.SetDoNotSearchIDs(true), TListingOutcome::New);
    EXPECT_EQ(listing.Count(), 0u);
    EXPECT_EQ(listing.StatusText(), u"No items has been found.");
}

// The sort is not stable: another field sorts the order shown, so ties keep the order the
// field before left them in, as a grid sorted by clicking one header after another does.
TEST(Listing, AnotherSortFieldSortsTheOrderShown)
{
    const TDataSets& records = RealDataSets();
    TListing listing(records);
    listing.SetSortFields(dfProteinCopyNumberA, dfProteinNames);
    listing.SetQuery(u"kinase");
    tInt32s expected = listing.Sorted();
    listing.SetSortField(dfProteinLength);
    SortItemIndexes(records, expected, dfProteinLength);
    EXPECT_EQ(listing.Sorted(), expected);

    // A new listing starts from record order again.
    listing.SetQuery(u"kinase", TSearchMode::Forced);
    tInt32s fresh = listing.Matches();
    SortItemIndexes(records, fresh, dfProteinLength);
    EXPECT_EQ(listing.Sorted(), fresh);
    EXPECT_NE(fresh, expected); // the shipped data has tied lengths among the kinases
}

// A few matches are collated directly, many through ranks of every record: the same order.
TEST(Listing, SortsAFewMatchesAsTheRankedSortDoes)
{
    const TDataSets& records = RealDataSets();
    for (const std::u16string query : {u"@lamin", u"kinase", u""}) {
        TListing listing(records);
        listing.SetSortFields(dfProteinNames, dfProteinNames);
        listing.SetQuery(query);
        tInt32s expected = listing.Matches();
        SortItemIndexes(records, expected, dfProteinNames);
        EXPECT_EQ(listing.Sorted(), expected) << StrToUtf8(query);
        listing.Prepare();
        listing.SetQuery(query, TSearchMode::Forced);
        EXPECT_EQ(listing.Sorted(), expected) << StrToUtf8(query);
    }
}

// The record sets of a made-up annotation, and what the search asked of it.
class TFakeOntology : public TOntologySource
{
  public:
    std::string Failure; // not empty: the annotation cannot be read
    mutable std::u16string Word;
    mutable bool WordStart = false;
    mutable bool WordEnd = false;

    bool Available(std::string& error) const override
    {
        error = Failure;
        return Failure.empty();
    }
    tInt32s RecordsInTerm(std::uint32_t goNumber) const override
    {
        if (goNumber == 6099)
            return {0, 2};
        if (goNumber == 5739)
            return {1, 2};
        return {};
    }
    tInt32s RecordsInTermsNamed(std::u16string_view word, bool wordStart, bool wordEnd) const override
    {
        Word = word;
        WordStart = wordStart;
        WordEnd = wordEnd;
        return word == u"cycle" ? tInt32s{0, 2} : tInt32s{};
    }
    tInt32s UnmappedRecords() const override { return {3}; }
};

TEST(Listing, OntologyTermsReadTheSourcesRecordSets)
{
    const TDataSets records = {Record("citrate synthase", "Cs", 1), Record("atp synthase", "Atp5a1", 2),
                               Record("malate dehydrogenase", "Mdh2", 3), Record("orphan", "", 4)};
    TFakeOntology ontology;
    TListing listing(records);
    listing.SetOntology(&ontology);
    const struct {
        std::u16string query;
        tInt32s matches;
    } cases[] = {
        {u"go:0006099", {0, 2}},
        {u"GO:GO:0006099", {0, 2}},
        {u"go:6099,0005739", {0, 1, 2}},
        {u"go:NA", {3}},
        {u"/go:0006099", {1, 3}},
        {u"go:0006099 copies>median", {2}},
        {u"go:0006099 | go:na", {0, 2, 3}},
        {u"go: 0005739 synthase", {1}},
        {u"go:0001234", {}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(listing.SetQuery(c.query), TListingOutcome::New) << listing.Error();
        EXPECT_EQ(listing.Matches(), c.matches) << StrToUtf8(c.query);
    }
    // A word with the usual markers goes to the source as the text search reads it.
    listing.SetQuery(u"go:@Cycle");
    EXPECT_EQ(listing.Matches(), (tInt32s{0, 2}));
    EXPECT_EQ(ontology.Word, u"cycle");
    EXPECT_TRUE(ontology.WordStart && ontology.WordEnd);

    // An annotation that cannot be read, or none, refuses the term and says why.
    ontology.Failure = "the archive is damaged";
    listing.SetOntology(&ontology);
    EXPECT_EQ(listing.SetQuery(u"go:@Cycle"), TListingOutcome::Rejected);
    EXPECT_EQ(listing.Error(), "The Gene Ontology annotation is unavailable: the archive is damaged");
    EXPECT_EQ(listing.StatusText(),
              u"Nothing listed: The Gene Ontology annotation is unavailable: the archive is damaged.");
    listing.SetOntology(nullptr);
    EXPECT_EQ(listing.SetQuery(u"go:0006099 copies>1"), TListingOutcome::Rejected);
    EXPECT_EQ(listing.Error(), "The Gene Ontology annotation is unavailable: no annotation was loaded");
    // Other queries never ask for it.
    EXPECT_EQ(listing.SetQuery(u"copies>p50"), TListingOutcome::New);
    EXPECT_EQ(listing.Matches(), (tInt32s{2, 3}));
}

TEST(Listing, AQueryThatListsNothingSaysWhyInItsStatus)
{
    const TDataSets records = {Record("alpha", "", 1), Record("beta", "", 200)};
    TListing listing(records);
    const struct {
        std::u16string query;
        std::string hint;
        std::u16string status;
    } cases[] = {
        {u"halfife>100", "No field \"halfife\"; did you mean halflife?",
         u"No items has been found. No field \"halfife\"; did you mean halflife?"},
        {u"copies > 100", "write copies>100 without blanks",
         u"No items has been found. Write copies>100 without blanks."},
        {u"copies>100", "", u"1 items has been found."},
        {u"zzz", "", u"No items has been found."},
    };
    for (const auto& c : cases) {
        listing.SetQuery(c.query);
        EXPECT_EQ(listing.Hint(), c.hint) << StrToUtf8(c.query);
        EXPECT_EQ(listing.StatusText(), c.status) << StrToUtf8(c.query);
    }
}

// The full listing's order is kept once sorted from record order; clearing the box again
// gives it back as a sort would, and a sort of the order shown still starts from that order.
TEST(Listing, TheFullListingSortsAsFromRecordOrderEveryTime)
{
    const TDataSets& records = RealDataSets();
    for (const int field :
         {int(dfProteinCopyNumberA), int(dfProteinNames), int(dfProteinLength), int(dfIndex)}) {
        TListing listing(records);
        listing.SetSortFields(field, dfProteinNames);
        tInt32s expected;
        SetSequence(expected, int(records.size()));
        SortItemIndexes(records, expected, field);
        for (int round = 0; round < 2; ++round) {
            listing.SetQuery(u"");
            EXPECT_EQ(listing.Sorted(), expected) << field << ", round " << round;
            listing.SetQuery(u"kinase");
            EXPECT_EQ(listing.Count(), 279u);
        }
        listing.SetQuery(u"");
        listing.SetSortField(dfMolecularWeight);
        tInt32s resorted = expected;
        SortItemIndexes(records, resorted, dfMolecularWeight);
        EXPECT_EQ(listing.Sorted(), resorted) << field;
    }
}

} // namespace
