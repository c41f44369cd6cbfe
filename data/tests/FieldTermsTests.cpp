/*
 * Tests field terms in search queries, such as gene:actb, length:100..200 or halflife>p90, from
 * parsing to the records matched. Expected results over the shipped data come from predicates that
 * read the records directly, and CountWhere counts the records they accept. The other side comes
 * from Matches, which normalizes, parses and matches a query, or from TListing where a percentile
 * must first be resolved from the data. Small record sets built in place pin down missing values
 * and field boundaries, and further tables fix the exact error texts.
 */
#include "data/FieldTerms.h"
#include "data/IdList.h"
#include "data/KeywordMatcher.h"
#include "data/Listing.h"
#include "data/Query.h"
#include "data/ResultList.h"

#include "data/tests/RealDataSet.h"
#include "data/tests/ReferenceMatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>

namespace
{

using TRecordTest = std::function<bool(const TDataSet&)>;

// Lowers ASCII letters only, whatever the locale, so a Windows-1252 byte such as \xC4 stays as it
// is.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return text;
}

// Written apart from the parser: an entry equals the value, or does once a trailing
// ".digits" is cut when versioned is set.
bool Carries(const TDataSet& record, std::initializer_list<TDataField> fields, const std::string& value)
{
    for (TDataField field : fields)
        for (const std::string& entry : record.TextList(field)) {
            // Only the entry is lowered, so the caller must pass value in lower case.
            const std::string e = Lower(entry);
            if (e == value)
                return true;
            // The field decides whether a version is cut, as there is no flag for it. In
            // "ipi00282848.2" the dot is at 11, only a digit follows, and the rest equals
            // "ipi00282848". Gene names are left whole, so "h3.2" does not carry "h3". The size
            // test refuses an entry ending in a dot, where the search for a non-digit would find
            // nothing and pass.
            const std::size_t dot = e.rfind('.');
            if (field != dfGeneNames && dot != e.npos && dot + 1 < e.size() &&
                e.find_first_not_of("0123456789", dot + 1) == e.npos && e.substr(0, dot) == value)
                return true;
        }
    return false;
}

// The fields an id: term is expected to read, the same seven that the refusal of the alias 'ID'
// lists. The array behind the list lasts as long as the program, so passing the list by value is
// enough.
constexpr std::initializer_list<TDataField> IdFields = {
    dfGeneNames, dfProteinIDs, dfUniprot_IDs, dfRefSeqPro_IDs, dfRefSeqmRNAIDs, dfENSEMBL_IDs, dfMGI_IDs};

// True if one value of the field holds the word. start and end ask for a word boundary on that
// side, which a query writes as ^ before the word, $ after it, or @ for both. The word must be
// given in lower case.
bool HasWord(const TDataSet& record, TDataField field, std::u16string_view word, bool start, bool end)
{
    // Values are searched one by one, so a phrase cannot match across the end of one value and the
    // start of the next.
    for (const std::string& value : record.TextList(field)) {
        std::u16string text = AnsiToStr(Lower(value));
        if (FindWord(word, text, start, end, 1) >= 1)
            return true;
    }
    return false;
}

// A number of the record, -1 where missing.
double N(const TDataSet& record, TDataField field)
{
    // A length of 0 counts as missing and becomes -1. Since -1 also passes tests such as "< 5" or
    // "<= 1e3", a predicate with only an upper bound must ask for a value >= 0 as well.
    return field == dfProteinLength ? (record.ProteinLength ? record.ProteinLength : -1.0)
                                    : record.Value(field);
}

// Hands each record to the test by reference, in place. The keyword predicates depend on this,
// because they work out a record's index from its address.
std::size_t CountWhere(const TRecordTest& test)
{
    const TDataSets& records = RealDataSets();
    return std::size_t(std::count_if(records.begin(), records.end(), test));
}

// Returns the indices of the matching records. A parse error is reported as a test failure, but
// the call still goes on to match. Percentiles are not resolved here, so a query such as
// halflife>p90 belongs in a TListing.
tInt32s Matches(const TSearchTexts& texts, std::u16string_view query, bool doNotSearchIDs = true)
{
    const TParsedQuery parsed = ParseQuery(NormalizeQuery(query));
    EXPECT_EQ(parsed.Error, "") << StrToUtf8(query);
    return MatchKeywordGroups(texts, parsed.Groups, doNotSearchIDs);
}

TEST(FieldTerms, CountsOverTheShippedDataAgreeWithFilteringTheRecords)
{
    const TSearchTexts texts(RealDataSets());
    // Keyword parts are the plain query's matches, checked by the counts of the help.
    auto keyword = [&](std::u16string_view word, bool doNotSearchIDs = true) {
        const tInt32s m = Matches(texts, word, doNotSearchIDs);
        // The match list is captured by value because it would otherwise end with this call, while
        // texts is captured by reference and must outlive the predicate.
        return [m, &texts](const TDataSet& record) {
            // The distance from the first record is the index, which holds only if the record is
            // an element of the same array that texts refers to.
            const std::int32_t r = std::int32_t(&record - &texts.Record(0));
            // The binary search needs the indices in ascending order.
            return std::binary_search(m.begin(), m.end(), r);
        };
    };
    const auto kinase = keyword(u"kinase");
    const auto myosin = keyword(u"myosin");
    const auto kinesin = keyword(u"kinesin");
    // Each row pairs a query with a predicate that states its meaning without using the parser.
    // The last member is false only where a plain keyword is to be looked up in the ID fields too.
    const struct {
        std::u16string query;
        TRecordTest test;
        bool doNotSearchIDs = true;
    } cases[] = {
        {u"gene:Actb", [](const TDataSet& d) { return Carries(d, {dfGeneNames}, "actb"); }},
        {u"GENE:ACTB,tubb5",
         [](const TDataSet& d) {
             // A comma separates alternatives, and a record with either gene is counted once.
             return Carries(d, {dfGeneNames}, "actb") || Carries(d, {dfGeneNames}, "tubb5");
         }},
        {u"gene:H3.2", [](const TDataSet& d) { return Carries(d, {dfGeneNames}, "h3.2"); }},
        {u"gene:H3", [](const TDataSet& d) { return Carries(d, {dfGeneNames}, "h3"); }},
        {u"uniprot:P22752", [](const TDataSet& d) { return Carries(d, {dfUniprot_IDs}, "p22752"); }},
        {u"ipi:IPI00282848", [](const TDataSet& d) { return Carries(d, {dfProteinIDs}, "ipi00282848"); }},
        {u"ipi:IPI00282848.1", [](const TDataSet& d) { return Carries(d, {dfProteinIDs}, "ipi00282848.1"); }},
        {u"ipi:IPI00282848.2", [](const TDataSet& d) { return Carries(d, {dfProteinIDs}, "ipi00282848.2"); }},
        {u"refseq:NP_835734,NM_010423",
         [](const TDataSet& d) {
             return Carries(d, {dfRefSeqPro_IDs, dfRefSeqmRNAIDs}, "np_835734") ||
                    Carries(d, {dfRefSeqPro_IDs, dfRefSeqmRNAIDs}, "nm_010423");
         }},
        {u"ensembl:ENSMUST00000075558",
         [](const TDataSet& d) { return Carries(d, {dfENSEMBL_IDs}, "ensmust00000075558"); }},
        {u"id:p22752,Actb,MGI:2448319,ipi00282848",
         [](const TDataSet& d) {
             // The value mgi:2448319 has a colon of its own, so only the first colon of the term
             // parts the alias from its values.
             return Carries(d, IdFields, "p22752") || Carries(d, IdFields, "actb") ||
                    Carries(d, IdFields, "mgi:2448319") || Carries(d, IdFields, "ipi00282848");
         }},
        {u"refseq:NA",
         [](const TDataSet& d) {
             // For an alias of several fields, NA means that all of them are empty; an entry in
             // one is enough to fail it.
             return d.TextList(dfRefSeqPro_IDs).empty() && d.TextList(dfRefSeqmRNAIDs).empty();
         }},
        {u"name:@lamin", [](const TDataSet& d) { return HasWord(d, dfProteinNames, u"lamin", true, true); }},
        {u"name: ^lamin | desc:lamin$",
         [](const TDataSet& d) {
             return HasWord(d, dfProteinNames, u"lamin", true, false) ||
                    HasWord(d, dfProteinDescs, u"lamin", false, true);
         }},
        {u"\"desc:protein kinase c\"",
         [](const TDataSet& d) { return HasWord(d, dfProteinDescs, u"protein kinase c", false, false); }},
        {u"length:100..200",
         [](const TDataSet& d) { return N(d, dfProteinLength) >= 100 && N(d, dfProteinLength) <= 200; }},
        {u"length=181", [](const TDataSet& d) { return N(d, dfProteinLength) == 181; }},
        {u"weight>200", [](const TDataSet& d) { return N(d, dfMolecularWeight) > 200; }},
        {u"copies>1000000", [](const TDataSet& d) { return N(d, dfProteinCopyNumberA) > 1e6; }},
        {u"copies<=1e3",
         [](const TDataSet& d) {
             // Without the lower bound, the records with no copy number would count as having at
             // most 1000.
             return N(d, dfProteinCopyNumberA) >= 0 && N(d, dfProteinCopyNumberA) <= 1e3;
         }},
        {u"mrna:NA", [](const TDataSet& d) { return N(d, dfmRNACopyNumberA) < 0; }},
        {u"halflife:10..20",
         [](const TDataSet& d) { return N(d, dfProteinHalfLifeA) >= 10 && N(d, dfProteinHalfLifeA) <= 20; }},
        {u"mrnahalflife<5",
         [](const TDataSet& d) { return N(d, dfmRNAHalfLifeA) >= 0 && N(d, dfmRNAHalfLifeA) < 5; }},
        {u"transcription>=2", [](const TDataSet& d) { return N(d, dfTranscriptionRateA) >= 2; }},
        {u"translation:NA", [](const TDataSet& d) { return N(d, dfTranslationRateA) < 0; }},
        {u"/translation:NA", [](const TDataSet& d) { return N(d, dfTranslationRateA) >= 0; }},
        {u"halflife:NA,100..1e9",
         [](const TDataSet& d) { return N(d, dfProteinHalfLifeA) < 0 || N(d, dfProteinHalfLifeA) >= 100; }},
        {u"kinase copies>100000",
         [&](const TDataSet& d) { return kinase(d) && N(d, dfProteinCopyNumberA) > 1e5; }},
        {u"myosin weight>=200 | kinesin",
         [&](const TDataSet& d) { return (myosin(d) && N(d, dfMolecularWeight) >= 200) || kinesin(d); }},
        {u"gene:actb length>300 weight<50 copies>1000 /halflife:NA",
         [](const TDataSet& d) {
             // Blanks join the terms by "and". The excluded halflife:NA turns into "has a
             // half-life", and weight<50 needs its own test for a missing weight.
             return Carries(d, {dfGeneNames}, "actb") && N(d, dfProteinLength) > 300 &&
                    N(d, dfMolecularWeight) >= 0 && N(d, dfMolecularWeight) < 50 &&
                    N(d, dfProteinCopyNumberA) > 1000 && N(d, dfProteinHalfLifeA) >= 0;
         }},
        // No alias: keywords as before, searched as the option says.
        {u"mgi:2448319", [](const TDataSet&) { return false; }},
        {u"mgi:2448319", [](const TDataSet& d) { return Carries(d, {dfMGI_IDs}, "mgi:2448319"); }, false},
    };
    for (const auto& c : cases) {
        const std::size_t expected = CountWhere(c.test);
        EXPECT_EQ(Matches(texts, c.query, c.doNotSearchIDs).size(), expected) << StrToUtf8(c.query);
    }
    // Worth reporting: the same figures as the table above, not zero.
    EXPECT_EQ(Matches(texts, u"uniprot:P22752").size(), 1u);
    EXPECT_EQ(Matches(texts, u"translation:NA").size(), 781u);
    EXPECT_GT(Matches(texts, u"gene:H3.2").size(), 0u);
}

// Missing is IsMissing's rule, as everywhere else: NaN and any number below zero, and a length of 0.
TEST(FieldTerms, MissingNumbersAreTheRecordsOwnRule)
{
    TDataSets records(4);
    // The first two are missing in different ways, while 0.0 is a real value. The lengths set
    // below are 0, 10, 20 and 30, so only record 0 lacks one.
    const double translations[] = {-1.0, std::nan(""), 0.0, 5.0};
    for (std::size_t r = 0; r < records.size(); ++r) {
        records[r].Value(dfTranslationRateA) = translations[r];
        records[r].ProteinLength = std::uint16_t(r * 10);
    }
    const TSearchTexts texts(records);
    // Missing is decided before the comparison: -1..10 does not take in record 0 although its
    // number is -1, and length<=10 gives record 1 but not record 0 with its length of 0.
    const struct {
        std::u16string query;
        tInt32s matches;
    } cases[] = {
        {u"translation:NA", {0, 1}},     {u"/translation:NA", {2, 3}}, {u"translation>=0", {2, 3}},
        {u"translation:-1..10", {2, 3}}, {u"length:NA", {0}},          {u"length<=10", {1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Matches(texts, c.query), c.matches) << StrToUtf8(c.query);
}

// A keyword term reads its own field: the word in the fields beside it does not count.
// The field is lowered as the search lowers it, ASCII letters only.
TEST(FieldTerms, KeywordTermsSearchTheirOwnFieldOnly)
{
    // The words are spread so that a search in the wrong field shows. Record 0 has kinase in its
    // gene and description but not in its name, so name:KINASE must give record 1 alone.
    TDataSets records(4);
    records[0].TextList(dfProteinNames) = {"Lamin"};
    records[0].TextList(dfGeneNames) = {"Kinase"};
    records[0].TextList(dfProteinDescs) = {"kinase"};
    // Two values in one field: name:@b needs the whole word "B", and name:a$ needs an "a" that
    // ends a word, as in "Kinase A".
    records[1].TextList(dfProteinNames) = {"Kinase A", "B"};
    records[2].TextList(dfProteinNames) = {"\xC4rger"}; // Windows-1252 A with diaeresis
    records[2].TextList(dfGeneNames) = {"Lamin"};
    records[2].TextList(dfProteinDescs) = {"lamin-like"};
    // Only ID fields are filled here, so this record has neither name nor description and is the
    // one that /name:NA leaves out.
    records[3].TextList(dfProteinIDs) = {"kinase"};
    records[3].TextList(dfUniprot_IDs) = {"lamin"};
    const TSearchTexts texts(records);
    const struct {
        std::u16string query;
        tInt32s matches;
    } cases[] = {
        {u"name:KINASE", {1}}, {u"name:lamin", {0}},     {u"desc:lamin", {2}},      {u"desc:^kinase$", {0}},
        {u"name:@b", {1}},     {u"name:a$", {1}},        {u"name:\u00C4rger", {2}}, {u"name:\u00E4rger", {}},
        {u"desc:NA", {1, 3}},  {u"/name:NA", {0, 1, 2}},
    };
    for (const auto& c : cases)
        for (const bool doNotSearchIDs : {true, false})
            EXPECT_EQ(Matches(texts, c.query, doNotSearchIDs), c.matches) << StrToUtf8(c.query);
}

TEST(FieldTerms, TermsParseIntoKeywordsWithTheirTerm)
{
    // The bar splits the query into two groups of alternatives, and the blank after "name:" does
    // not part the term from its value.
    const TParsedQuery q = ParseQuery(u"gtpase /length<100 | name: @lamin");
    ASSERT_EQ(q.Groups.size(), 2u);
    ASSERT_EQ(q.Groups[0].size(), 2u);
    EXPECT_FALSE(q.Groups[0][0].Term);
    ASSERT_TRUE(q.Groups[0][1].Term);
    // The slash is kept as a flag on the keyword, and the operator stays Less; it is not turned
    // into its opposite.
    EXPECT_TRUE(q.Groups[0][1].Excluded);
    EXPECT_EQ(q.Groups[0][1].Term->Operator, TTermOperator::Less);
    EXPECT_EQ(q.Groups[0][1].Term->Number, 100);
    ASSERT_EQ(q.Groups[1].size(), 1u);
    ASSERT_TRUE(q.Groups[1][0].Term);
    EXPECT_STREQ(q.Groups[1][0].Term->Alias->Name, "name");
    // The @ sets both word boundaries at once.
    EXPECT_TRUE(q.Groups[1][0].Term->Values.at(0).WordStart);
    EXPECT_TRUE(q.Groups[1][0].Term->Values.at(0).WordEnd);
    // The key is built from the tokens as before.
    EXPECT_EQ(q.Key, u"gtpase /length<100|name: @lamin");

    // Words that only look like terms stay keywords.
    for (const char16_t* word : {u"mgi:123", u"genes:x", u"gene-x", u"idx>3", u"length", u":na", u"copy>3"}) {
        // These fall short in different ways: mgi, genes, idx and copy are no aliases, "length"
        // has no operator, and ":na" has nothing before its colon. They must parse without an
        // error and keep their full text as the keyword.
        const TParsedQuery k = ParseQuery(word);
        EXPECT_EQ(k.Error, "") << StrToUtf8(word);
        ASSERT_EQ(k.Groups.size(), 1u);
        EXPECT_FALSE(k.Groups[0][0].Term) << StrToUtf8(word);
        EXPECT_EQ(k.Groups[0][0].Text, word);
    }
}

TEST(FieldTerms, UnreadableTermsAreErrorsThatMatchNothing)
{
    // A comma makes a list only after a colon, so 1,5 after <= is read as one number and refused.
    // Empty list parts are skipped, which leaves "gene:,," without a value. Percentiles take no
    // sign at all, and a GO ID must have exactly seven digits.
    const struct {
        std::u16string query;
        std::string error;
    } cases[] = {
        {u"length>abc", "cannot read \"abc\" as a number in \"length>abc\""},
        {u"kinase | copies<=1,5", "cannot read \"1,5\" as a number in \"copies<=1,5\""},
        {u"halflife:1..x",
         "cannot read \"1..x\" as a number or a range A..B of halflife in \"halflife:1..x\""},
        {u"weight:inf", "cannot read \"inf\" as a number or a range A..B of weight in \"weight:inf\""},
        {u"copies>nan", "cannot read \"nan\" as a number in \"copies>nan\""},
        {u"gene>5", "gene is no number: write gene:value"},
        {u"length>", "length> needs a value"},
        {u"gene:", "gene: needs a value"},
        {u"gene:,,", "gene: needs a value"},
        {u"name:@", "name: no keyword in \"@\" in \"name:@\""},
        {u"a | b length>x | c", "cannot read \"x\" as a number in \"length>x\""},
        // One sign at most.
        {u"length>+-5", "cannot read \"+-5\" as a number in \"length>+-5\""},
        {u"length>-+5", "cannot read \"-+5\" as a number in \"length>-+5\""},
        {u"length:++5", "cannot read \"++5\" as a number or a range A..B of length in \"length:++5\""},
        {u"halflife>p101",
         "cannot read \"p101\" as a percentile: write p0 to p100 or median in \"halflife>p101\""},
        {u"copies:p5..p-1",
         "cannot read \"p-1\" as a percentile: write p0 to p100 or median in \"copies:p5..p-1\""},
        {u"copies<p+5", "cannot read \"p+5\" as a percentile: write p0 to p100 or median in \"copies<p+5\""},
        {u"go>5", "go is no number: write go:value"},
        {u"go:go:x1", "cannot read \"go:x1\" as a GO ID (seven digits, as 0006099) in \"go:go:x1\""},
        {u"go:0", "cannot read \"0\" as a GO ID (seven digits, as 0006099) in \"go:0\""},
        {u"go:12345678", "cannot read \"12345678\" as a GO ID (seven digits, as 0006099) in \"go:12345678\""},
    };
    for (const auto& c : cases) {
        const TParsedQuery parsed = ParseQuery(NormalizeQuery(c.query));
        EXPECT_EQ(parsed.Error, c.error) << StrToUtf8(c.query);
        // One bad term rejects the whole query: in "kinase | copies<=1,5" the valid kinase group
        // is dropped too, so no partial result can pass for the full one.
        EXPECT_TRUE(parsed.Groups.empty()) << StrToUtf8(c.query);

        // A new listing for each case, so that an empty result cannot be left over from the query
        // before. It gets the text as typed, not normalized, and must end with the same error.
        TListing listing(RealDataSets());
        EXPECT_EQ(listing.SetQuery(c.query), TListingOutcome::Rejected);
        EXPECT_TRUE(listing.Empty());
        EXPECT_EQ(listing.Error(), c.error);
    }
    EXPECT_EQ(RejectedQueryText("gene: needs a value"), u"Nothing listed: gene: needs a value.");
}

// A percentile of the field over all records with a value, type 7, computed here apart.
double TypeSeven(TDataField field, double percent)
{
    // Interpolates between the two nearest sorted values. With five values and percent 90, h is 4
    // * 0.9 = 3.6, so the result lies 0.6 of the way from values[3] to values[4]. The field must
    // have at least one value, or there is nothing to index.
    std::vector<double> values;
    for (const TDataSet& record : RealDataSets())
        if (N(record, field) >= 0)
            values.push_back(N(record, field));
    std::sort(values.begin(), values.end());
    const double h = (double(values.size()) - 1) * percent / 100;
    const std::size_t j = std::size_t(std::floor(h));
    // At 100 percent j is the last index, and that value is returned as it is, without reading the
    // one after it.
    return j + 1 < values.size() ? values[j] + (h - double(j)) * (values[j + 1] - values[j]) : values[j];
}

TEST(FieldTerms, RelativeThresholdsAreTheFieldsPercentiles)
{
    // Each percentile once: a record test runs for every record.
    const double longLived = TypeSeven(dfProteinHalfLifeA, 90);
    const double shortMRNA = TypeSeven(dfmRNAHalfLifeA, 10);
    const double fewCopies = TypeSeven(dfProteinCopyNumberA, 10);
    const double mrnaLow = TypeSeven(dfmRNAHalfLifeA, 25), mrnaHigh = TypeSeven(dfmRNAHalfLifeA, 75);
    const double medianLife = TypeSeven(dfProteinHalfLifeA, 50);
    const double fewPerMRNA = TypeSeven(dfProteinPerMRNA, 2.5);
    const double ratioHigh = TypeSeven(dfHalfLifeRatio, 99);
    // Keeps records without a value out of the "less than" tests, where their -1 would pass.
    const auto has = [](const TDataSet& d, TDataField f) { return N(d, f) >= 0; };
    const struct {
        std::u16string query;
        TRecordTest test;
    } cases[] = {
        {u"halflife>p90", [&](const TDataSet& d) { return N(d, dfProteinHalfLifeA) > longLived; }},
        {u"copies<P10",
         [&](const TDataSet& d) {
             // The query has a capital P, so the percentile is read without regard to case.
             return has(d, dfProteinCopyNumberA) && N(d, dfProteinCopyNumberA) < fewCopies;
         }},
        {u"mrnahalflife:p25..p75",
         [&](const TDataSet& d) {
             return has(d, dfmRNAHalfLifeA) && N(d, dfmRNAHalfLifeA) >= mrnaLow &&
                    N(d, dfmRNAHalfLifeA) <= mrnaHigh;
         }},
        {u"halflife>=median", [&](const TDataSet& d) { return N(d, dfProteinHalfLifeA) >= medianLife; }},
        {u"permrna>p2.5", [&](const TDataSet& d) { return N(d, dfProteinPerMRNA) > fewPerMRNA; }},
        {u"hlratio:NA,p99..1e9",
         [&](const TDataSet& d) { return !has(d, dfHalfLifeRatio) || N(d, dfHalfLifeRatio) >= ratioHigh; }},
        {u"permrna>5000 hlratio<1",
         [&](const TDataSet& d) {
             return N(d, dfProteinPerMRNA) > 5000 && has(d, dfHalfLifeRatio) && N(d, dfHalfLifeRatio) < 1;
         }},
        {u"halflife>p90 mrnahalflife<p10",
         [&](const TDataSet& d) {
             return N(d, dfProteinHalfLifeA) > longLived && has(d, dfmRNAHalfLifeA) &&
                    N(d, dfmRNAHalfLifeA) < shortMRNA;
         }},
    };
    // A listing resolves percentiles from its records, which Matches does not do. One listing
    // serves all the rows, as each SetQuery replaces the result before it.
    TListing listing(RealDataSets());
    for (const auto& c : cases) {
        ASSERT_NE(listing.SetQuery(c.query), TListingOutcome::Rejected) << listing.Error();
        EXPECT_EQ(listing.Count(), CountWhere(c.test)) << StrToUtf8(c.query);
        // Rules out that both sides agree merely because nothing matched.
        EXPECT_GT(listing.Count(), 0u) << StrToUtf8(c.query);
    }
    // Long-lived proteins of short-lived mRNAs, as the study's classes.
    listing.SetQuery(u"halflife>p90 mrnahalflife<p10");
    EXPECT_EQ(listing.Count(), 30u);
    // Parsed without the data, a percentile is no number and holds nowhere until resolved.
    TFieldTerm term;
    std::string error;
    ASSERT_EQ(ParseFieldTerm(u"halflife>p90", term, error), TTermParse::Term);
    EXPECT_EQ(term.Percent, 90);
    // NaN compares false with every number, which is why an unresolved term matches no record.
    EXPECT_TRUE(std::isnan(term.Number));
    EXPECT_TRUE(NeedsTermData(term));
    const TFieldPercentiles percentiles(RealDataSets());
    // Resolving fills Number from the percentiles. The second source of term data can be null, as
    // this term does not need it.
    ASSERT_TRUE(ResolveFieldTerm(term, TTermData{&percentiles, nullptr}, error));
    // An exact comparison of doubles: the library has to interpolate with the same result to the
    // last bit as TypeSeven.
    EXPECT_EQ(term.Number, longLived);
}

TEST(FieldTerms, NoSearchedTextHoldsAnAliasWithAnOperator)
{
    // Otherwise a query valid before the terms could change its meaning.
    const TSearchTexts texts(RealDataSets());
    for (std::size_t r = 0; r < texts.Count(); ++r)
        for (bool doNotSearchIDs : {true, false}) {
            // Both forms of the text are scanned, with and without the IDs, since a plain keyword
            // may be searched in either.
            const std::u16string_view text = texts.Text(r, doNotSearchIDs);
            for (const TTermAlias& alias : TermAliases)
                for (char16_t op : {u':', u'<', u'>', u'='}) {
                    const std::u16string word = AnsiToStr(alias.Name) + op;
                    // Stops at the first hit, so that one clash does not repeat over records and
                    // operators.
                    ASSERT_EQ(text.find(word), text.npos) << StrToUtf8(word) << " in record " << r;
                }
        }
}

TEST(FieldTerms, RecordTestAgreesWithTheQuickSearch)
{
    const TSearchTexts texts(RealDataSets());
    for (const char16_t* query :
         {u"kinase /copies:na | gene:actb", u"/name:^histone length<150", u"id:p22752"}) {
        // The queries go to the parser directly, so they are written in lower case with single
        // blanks. Both ways of matching then get the same groups, and the IDs are searched in
        // both.
        const TParsedQuery parsed = ParseQuery(query);
        const tInt32s matches = MatchKeywordGroups(texts, parsed.Groups, false);
        std::size_t count = 0;
        for (std::size_t r = 0; r < texts.Count(); ++r)
            count += RecordMatches(texts, r, parsed.Groups, false) ? 1 : 0;
        EXPECT_EQ(count, matches.size()) << StrToUtf8(query);
    }
}

TEST(FilterHelp, DescribesEveryAlias)
{
    const std::string text = FilterHelpText();
    // Lines are joined by a newline with none after the last, so there is one newline fewer than
    // lines. A newline inside a line would break the count.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), int(FilterHelpLines.size()) - 1);
    for (const TTermAlias& alias : TermAliases)
        EXPECT_NE(text.find(alias.Name), std::string::npos) << alias.Name;
    // The first help keeps its own 21 lines.
    EXPECT_EQ(SearchHelpLines.size(), 21u);
}

} // namespace
