/*
 * Tests an ontology index that is loaded from a zip of five tables and joined to records by their
 * gene names. The small tests build that zip in memory from SmallTables, change a table where
 * needed, and check gene matching, the spread of annotations to parent terms, name search and load
 * errors. The real-data tests share one index built from the embedded archive and check known
 * counts, group medians and enrichment. The last test loads that archive again on a single CPU and
 * expects the same answers.
 */
#include "data/GeneOntology.h"

#include "archive/tests/ZipFixtures.h"
#include "data/Enrichment.h"
#include "data/Listing.h"
#include "data/tests/RealDataSet.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace
{

// A hand-made ontology: a diamond (5 under 3 and 4, both under 2), a part-of chain 7 -> 6
// -> 5, a regulation term 8 that regulates 3 (not followed) and is a 1, and a part-of edge
// from 7 into the cellular component 12 (another ontology: not followed).
std::map<std::string, std::string> SmallTables()
{
    // Gene 103 has the alias GENEA, which is also the symbol of gene 100, so a lookup that tried
    // aliases first would go wrong. SHARED belongs to two genes and decides nothing. Gene 100 is
    // annotated to term 7 twice with different evidence, which must give one direct term. Rows of
    // genes.tsv must ascend by gene_id.
    return {
        {"genes.tsv", "gene_id\tsymbol\tname\n"
                      "100\tGENEA\tgene a\n"
                      "101\tGENEB\tgene b\n"
                      "102\tGENEC\tgene c\n"
                      "103\tGENED\tgene d\n"},
        {"aliases.tsv", "gene_id\talias\n"
                        "100\tALPHA1\n"
                        "101\tSHARED\n"
                        "102\tSHARED\n"
                        "103\tGENEA\n"},
        {"annotations.tsv", "gene_id\tgo_id\tontology\tevidence\n"
                            "100\tGO:0000007\tBP\tIDA\n"
                            "100\tGO:0000007\tBP\tIMP\n"
                            "100\tGO:0000011\tMF\tIEA\n"
                            "101\tGO:0000008\tBP\tTAS\n"
                            "102\tGO:0000005\tBP\tIDA\n"
                            "103\tGO:0000004\tBP\tIBA\n"},
        {"terms.tsv", "go_id\tontology\tname\n"
                      "GO:0000001\tBP\tbiological_process\n"
                      "GO:0000002\tBP\tmetabolic process\n"
                      "GO:0000003\tBP\talpha process\n"
                      "GO:0000004\tBP\tbeta process\n"
                      "GO:0000005\tBP\tdiamond process\n"
                      "GO:0000006\tBP\tchain part\n"
                      "GO:0000007\tBP\tchain end\n"
                      "GO:0000008\tBP\tregulation of alpha process\n"
                      "GO:0000010\tMF\tmolecular_function\n"
                      "GO:0000011\tMF\tkinase activity\n"
                      "GO:0000012\tCC\tcell part\n"},
        {"parents.tsv", "go_id\tparent_go_id\trelationship\n"
                        "GO:0000002\tGO:0000001\tisa\n"
                        "GO:0000003\tGO:0000002\tisa\n"
                        "GO:0000004\tGO:0000002\tisa\n"
                        "GO:0000005\tGO:0000003\tisa\n"
                        "GO:0000005\tGO:0000004\tisa\n"
                        "GO:0000006\tGO:0000005\tpart of\n"
                        "GO:0000007\tGO:0000006\tpart of\n"
                        "GO:0000007\tGO:0000012\tpart of\n"
                        "GO:0000008\tGO:0000001\tisa\n"
                        "GO:0000008\tGO:0000003\tregulates\n"
                        "GO:0000011\tGO:0000010\tisa\n"},
    };
}

// The map hands the entries over sorted by name, so the archive does not depend on the order in
// which a test changed its tables.
std::string ZipOf(const std::map<std::string, std::string>& tables)
{
    std::vector<TZipFixtureEntry> entries;
    for (const auto& [name, content] : tables)
        entries.push_back(ZipEntry(name, content));
    return MakeZip(entries);
}

// Records by their gene names (";" separates several).
TDataSets RecordsNamed(const std::vector<std::string>& geneNames)
{
    TDataSets records(geneNames.size());
    for (std::size_t r = 0; r < geneNames.size(); ++r) {
        std::string names = geneNames[r];
        tArrayOfAnsiString& list = records[r].TextList(dfGeneNames);
        // An empty string gives a record without names, not one with an empty name. "Genec;Geneb"
        // is cut at 5 into "Genec"; then start is 6, no further semicolon is found, and substr
        // clips the huge length to the rest, "Geneb".
        for (std::size_t start = 0; !names.empty();) {
            const std::size_t semicolon = names.find(';', start);
            list.push_back(names.substr(start, semicolon - start));
            if (semicolon == names.npos)
                break;
            start = semicolon + 1;
        }
    }
    return records;
}

// 0 by symbol in mixed case, 1 by a unique alias, 2 by an alias of two genes, 3 without a
// gene name, 4 by its first name, 5 and 6 by symbol, 7 by nothing.
const std::vector<std::string> SmallGeneNames = {"Genea", "Alpha1",      "Shared", "",
                                                 "geneb", "Genec;Geneb", "GENED",  "Unknown"};

// The span only views the string's memory, so the string must stay alive and unchanged while the
// span is in use.
std::span<const std::uint8_t> Bytes(const std::string& zip)
{
    return {reinterpret_cast<const std::uint8_t*>(zip.data()), zip.size()};
}

// The order of the members matters: they are initialised as declared, and Ontology is built from
// Zip and Records. Keeping all three together also lets the inputs live as long as the index.
struct TSmallOntology {
    std::string Zip = ZipOf(SmallTables());
    TDataSets Records = RecordsNamed(SmallGeneNames);
    TGeneOntology Ontology{Bytes(Zip), Records};
};

} // namespace

TEST(GeneOntology, MapsRecordsBySymbolThenByAnAliasOfOneGene)
{
    const TSmallOntology small;
    const TGeneOntology& go = small.Ontology;
    struct TCase {
        std::size_t Record;
        TGeneMatch Match;
        const char* Symbol;
    };
    // Record 0 must reach gene 100 although GENEA is an alias of gene 103 too, since symbols go
    // first. Record 5 names two known genes, and the first one, GENEC, is taken.
    const TCase cases[] = {
        {0, TGeneMatch::Symbol, "GENEA"},                                   // lower-case input
        {1, TGeneMatch::Alias, "GENEA"},                                    // an alias of one gene
        {2, TGeneMatch::None, ""},                                          // an alias of two genes
        {3, TGeneMatch::None, ""},                                          // no gene name
        {4, TGeneMatch::Symbol, "GENEB"}, {5, TGeneMatch::Symbol, "GENEC"}, // the first name decides
        {6, TGeneMatch::Symbol, "GENED"}, {7, TGeneMatch::None, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Record);
        EXPECT_EQ(go.GeneOf(c.Record).Match, c.Match);
        EXPECT_EQ(go.GeneOf(c.Record).Symbol, c.Symbol);
    }
    EXPECT_EQ(go.GeneOf(0).GeneName, "gene a");
    // The three counts cover all eight records: 4 + 1 + 3.
    EXPECT_EQ(go.MappedCount(TGeneMatch::Symbol), 4);
    EXPECT_EQ(go.MappedCount(TGeneMatch::Alias), 1);
    EXPECT_EQ(go.MappedCount(TGeneMatch::None), 3);
    EXPECT_EQ(go.UnmappedRecords(), (tInt32s{2, 3, 7}));
}

TEST(GeneOntology, PropagatesThroughIsAAndPartOfWithinTheOntology)
{
    const TSmallOntology small;
    const TGeneOntology& go = small.Ontology;
    // Records 0 and 1 enter at term 7, record 4 at 8, record 5 at 5 and record 6 at 4. From 7 the
    // path runs over 6 and 5 to both 3 and 4, then to 2 and 1. Record 6 therefore shows up in 4, 2
    // and 1 but not in 3, and term 1 collects all five mapped records.
    const std::map<std::uint32_t, tInt32s> expected = {
        {7, {0, 1}},
        {6, {0, 1}}, // part-of chain
        {5, {0, 1, 5}},
        {3, {0, 1, 5}}, // the diamond, each record once
        {4, {0, 1, 5, 6}},
        {2, {0, 1, 5, 6}}, //
        {1, {0, 1, 4, 5, 6}},
        {8, {4}}, // 8 regulates 3: 4, 5 not in 3
        {12, {}},
        {11, {0, 1}}, // no edge across ontologies
        {10, {0, 1}},
        {99, {}}, // 99 names no term
    };
    for (const auto& [number, records] : expected) {
        SCOPED_TRACE(number);
        EXPECT_EQ(go.RecordsInTerm(number), records);
    }
    ASSERT_NE(go.Term(8), nullptr);
    EXPECT_EQ(go.Term(8)->Name, "regulation of alpha process");
    EXPECT_EQ(go.Term(12)->Ontology, TOntology::CellularComponent);
    EXPECT_EQ(go.Term(99), nullptr);

    // Direct terms are the annotated ones alone, without the ancestors that RecordsInTerm counts.
    // The two rows for term 7 become one entry with their evidence codes joined.
    const std::vector<TDirectTerm> direct = go.DirectTerms(0, TOntology::BiologicalProcess);
    ASSERT_EQ(direct.size(), 1u);
    EXPECT_EQ(direct[0].Number, 7u);
    EXPECT_EQ(direct[0].Evidence, "IDA, IMP");
    EXPECT_EQ(go.DirectTerms(0, TOntology::MolecularFunction).size(), 1u);
    // Record 2 has no gene and so no terms.
    EXPECT_TRUE(go.DirectTerms(2, TOntology::BiologicalProcess).empty());
}

TEST(GeneOntology, FindsTermsByAWordOfTheirName)
{
    const TSmallOntology small;
    // Start and End ask that the match begin or end at a word boundary. The result is the union
    // over the matching terms: "alpha" finds term 3 with 0, 1 and 5, and term 8 with 4. "ain" sits
    // inside "chain", so it is lost as soon as Start is set.
    struct TCase {
        std::u16string Word;
        bool Start, End;
        tInt32s Records;
    };
    const TCase cases[] = {
        {u"alpha", true, true, {0, 1, 4, 5}}, // terms 3 and 8
        {u"ain", false, false, {0, 1}},       // "chain"
        {u"ain", true, false, {}},
        {u"kinase", true, false, {0, 1}},
        {u"part", false, true, {0, 1}}, // "cell part" holds no record
        {u"", false, false, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(StrToUtf8(c.Word));
        EXPECT_EQ(small.Ontology.RecordsInTermsNamed(c.Word, c.Start, c.End), c.Records);
    }
}

TEST(GeneOntology, RefusesADamagedArchiveOrTable)
{
    // A case either brings a whole archive in Zip or names one Entry of the small tables to
    // replace with Content. Message need only occur somewhere in the error text.
    struct TCase {
        const char* Name;
        std::optional<std::string> Zip; // nullopt: the tables changed as below
        const char* Entry;
        std::string Content;
        const char* Message;
    };
    const std::string rows = "go_id\tparent_go_id\trelationship\nGO:0000002\tGO:0000001\tisa\n";
    const TCase cases[] = {
        {"no archive", std::string(), "", "", "built without it"},
        {"not an archive", std::string(1000, 'x'), "", "", "damaged or incomplete"},
        {"cut short", ZipOf(SmallTables()).substr(0, 600), "", "", ""},
        {"no entry", std::nullopt, "parents.tsv", "", "File (parents.tsv) not found in archive."},
        {"bad header", std::nullopt, "terms.tsv", "id\tontology\tname\n",
         "terms.tsv, line 1: the header is not"},
        {"bad GO ID", std::nullopt, "annotations.tsv",
         "gene_id\tgo_id\tontology\tevidence\n100\tGO:12\tBP\tIDA\n",
         "annotations.tsv, line 2: 'GO:12' is no GO ID"},
        {"bad ontology", std::nullopt, "annotations.tsv",
         "gene_id\tgo_id\tontology\tevidence\n100\tGO:0000007\tXX\tIDA\n", "line 2: 'XX' is no ontology"},
        {"unknown gene", std::nullopt, "annotations.tsv",
         "gene_id\tgo_id\tontology\tevidence\n555\tGO:0000007\tBP\tIDA\n",
         "the gene 555 is not in genes.tsv"},
        {"short row", std::nullopt, "parents.tsv", rows + "GO:0000003\tGO:0000002\n",
         "parents.tsv, line 3: the row has 2 columns, not 3"},
        {"unknown relation", std::nullopt, "parents.tsv", rows + "GO:0000003\tGO:0000002\tlikes\n",
         "unknown relationship 'likes'"},
        {"dangling parent", std::nullopt, "parents.tsv", rows + "GO:0000003\tGO:0000099\tisa\n",
         "parents.tsv, line 3: the parent GO:0000099 of GO:0000003 is not in terms.tsv"},
        {"cycle", std::nullopt, "parents.tsv",
         rows + "GO:0000003\tGO:0000002\tisa\nGO:0000001\tGO:0000003\tpart of\n", "is its own ancestor"},
        {"genes out of order", std::nullopt, "genes.tsv", "gene_id\tsymbol\tname\n5\tA\ta\n3\tB\tb\n",
         "genes.tsv, line 3: the gene 3 is out of order or repeated"},
    };
    const TDataSets records = RecordsNamed(SmallGeneNames);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string zip;
        if (c.Zip) {
            zip = *c.Zip;
        } else {
            std::map<std::string, std::string> tables = SmallTables();
            // Empty Content removes the table from the archive altogether.
            if (c.Content.empty())
                tables.erase(c.Entry);
            else
                tables[c.Entry] = c.Content;
            zip = ZipOf(tables);
        }
        try {
            TGeneOntology go(Bytes(zip), records);
            // Reached only when the constructor did not throw. An exception of another type is not
            // caught here and fails the test.
            ADD_FAILURE() << "no error";
        } catch (const EGeneOntologyError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
        }
    }
}

// Damages each table at every third position in four ways. Either outcome, a load or an
// EGeneOntologyError, is accepted; another exception or a crash fails.
TEST(GeneOntology, ATableCutOrGarbledAnywhereLoadsOrFailsCleanly)
{
    const TDataSets records = RecordsNamed(SmallGeneNames);
    for (const auto& [entry, content] : SmallTables()) {
        for (std::size_t at = 0; at < content.size(); at += 3) {
            for (const char* change : {"cut", "tab", "newline", "digit"}) {
                // A fresh copy each time, so that a run carries one damage only.
                std::map<std::string, std::string> tables = SmallTables();
                std::string& text = tables[entry];
                const std::string_view how = change;
                // A cut at 0 leaves the entry in the archive with no content, unlike a table that
                // is missing.
                if (how == "cut")
                    text.resize(at);
                else
                    text[at] = how == "tab" ? '\t' : how == "newline" ? '\n' : '9';
                const std::string zip = ZipOf(tables);
                try {
                    const TGeneOntology go(Bytes(zip), records);
                    EXPECT_LE(go.MappedCount(TGeneMatch::Symbol), 5);
                } catch (const EGeneOntologyError&) {
                }
            }
        }
    }
}

TEST(GeneOntology, ACycleThroughARegulatesEdgeIsNoCycle)
{
    std::map<std::string, std::string> tables = SmallTables();
    // Term 8 is already a child of 1, so this row closes a ring, but through a relation that is
    // not followed. Were it followed, the load would fail, or all records of term 1 would flow
    // into 8 instead of record 4 alone.
    tables["parents.tsv"] += "GO:0000001\tGO:0000008\tnegatively regulates\n";
    const std::string zip = ZipOf(tables);
    const TDataSets records = RecordsNamed(SmallGeneNames);
    const TGeneOntology go(Bytes(zip), records);
    EXPECT_EQ(go.RecordsInTerm(8), (tInt32s{4}));
}

namespace
{

const TGeneOntology& RealOntology()
{
    // Built at the first call and shared by the tests after it, as loading the full archive for
    // each would repeat the work. It is const, so no test can change it for the next.
    static const TGeneOntology ontology(EmbeddedGeneOntologyArchive(), RealDataSets());
    return ontology;
}

// Records without a half-life are left out, since a missing marker among the values would shift
// the median. The values are gathered in a local vector, so the records stay as they are.
double MedianHalfLife(const tInt32s& records)
{
    std::vector<double> values;
    for (std::int32_t r : records) {
        const double value = RealDataSets()[std::size_t(r)].Value(dfProteinHalfLifeA);
        if (!IsMissing(value))
            values.push_back(value);
    }
    return MedianInPlace(values);
}

} // namespace

TEST(GeneOntologyRealData, MapsTheRecordsAsKnown)
{
    const TGeneOntology& go = RealOntology();
    // The counts by symbol, by alias and by nothing add up to the records: 4241 + 433 + 354 =
    // 5028.
    EXPECT_EQ(go.RecordCount(), 5028u);
    EXPECT_EQ(go.MappedCount(TGeneMatch::Symbol), 4241);
    EXPECT_EQ(go.MappedCount(TGeneMatch::Alias), 433);
    EXPECT_EQ(go.MappedCount(TGeneMatch::None), 354);
    EXPECT_EQ(go.UnmappedRecords().size(), 354u);
}

TEST(GeneOntologyRealData, TheCitricAcidCycleHoldsLongLivedProteins)
{
    const TGeneOntology& go = RealOntology();
    const tInt32s tca = go.RecordsInTerm(6099);
    EXPECT_EQ(tca.size(), 25u);
    EXPECT_NEAR(MedianHalfLife(tca), 168.4, 0.05);

    tInt32s all(RealDataSets().size());
    SetSequence(all, int(all.size()));
    // The same term reached through the grouping must agree with the direct lookup above in both
    // size and median.
    const std::vector<TGroupRow> groups = go.Groups(all, dfProteinHalfLifeA);
    const auto row =
        std::find_if(groups.begin(), groups.end(), [](const TGroupRow& g) { return g.Number == 6099; });
    ASSERT_NE(row, groups.end());
    EXPECT_EQ(row->N, 25);
    EXPECT_NEAR(row->Median, 168.4, 0.05);
    EXPECT_LT(row->P, 1e-6);
    // Groups come in descending order of median; equal neighbours are allowed.
    for (std::size_t i = 1; i < groups.size(); ++i)
        EXPECT_GE(groups[i - 1].Median, groups[i].Median);
}

TEST(GeneOntologyRealData, KinasesEnrichProteinPhosphorylation)
{
    TListing listing(RealDataSets());
    listing.SetQuery(u"kinase", TSearchMode::Forced);
    const std::vector<TEnrichmentRow> rows =
        RealOntology().Enrich(listing.Matches(), TOntology::BiologicalProcess);
    // An ASSERT, because the next lines index the first two rows.
    ASSERT_GE(rows.size(), 2u);
    EXPECT_TRUE(rows[0].Number == 6468 || rows[1].Number == 6468);
    EXPECT_LT(rows[0].P, 1e-30);
    // Each row must share at least one record with the matches, come from a term of 5 to 500
    // records, and have a Q no smaller than its P.
    for (const TEnrichmentRow& row : rows) {
        EXPECT_GE(row.k, 1);
        EXPECT_GE(row.K, 5);
        EXPECT_LE(row.K, 500);
        EXPECT_GE(row.Q, row.P);
    }
}

namespace
{

// This thread on its first CPU alone while it lives: the load then reads in one part.
class TOneCpuPin
{
  public:
    // Saves the thread's CPU mask, then narrows it to the lowest CPU in that mask. Picking from
    // the mask matters because CPU 0 may be barred to the process, for example in a container.
    // Threads started while the pin lives inherit the narrowed mask.
    TOneCpuPin()
    {
        CPU_ZERO(&FSaved);
        sched_getaffinity(0, sizeof FSaved, &FSaved);
        int first = 0;
        // The bound keeps first a valid index even if no bit is set.
        while (first < CPU_SETSIZE - 1 && !CPU_ISSET(first, &FSaved))
            ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        sched_setaffinity(0, sizeof one, &one);
    }
    // Puts the saved mask back, so later tests run on all the CPUs they had before.
    ~TOneCpuPin() { sched_setaffinity(0, sizeof FSaved, &FSaved); }
    // Not copyable: a second object would restore the mask at a time of its own.
    TOneCpuPin(const TOneCpuPin&) = delete;
    TOneCpuPin& operator=(const TOneCpuPin&) = delete;

  private:
    cpu_set_t FSaved;
};

} // namespace

TEST(GeneOntologyRealData, PinnedToOneCpuLoadsAsOnMany)
{
    // The optional lets the index be constructed inside the pinned block and outlive it.
    std::optional<TGeneOntology> pinned;
    {
        const TOneCpuPin pin;
        pinned.emplace(EmbeddedGeneOntologyArchive(), RealDataSets());
    }
    // Fetched after the block on purpose: if this is the first call, the shared index is built
    // here and must not be built under the pin.
    const TGeneOntology& many = RealOntology();
    // A sample of every 97th record keeps the comparison short.
    for (std::size_t r = 0; r < RealDataSets().size(); r += 97) {
        EXPECT_EQ(pinned->GeneOf(r).Symbol, many.GeneOf(r).Symbol);
        EXPECT_EQ(pinned->DirectTerms(r, TOntology::CellularComponent).size(),
                  many.DirectTerms(r, TOntology::CellularComponent).size());
    }
    tInt32s some;
    for (std::int32_t r = 0; r < 5028; r += 7)
        some.push_back(r);
    const std::vector<TEnrichmentRow> a = pinned->Enrich(some, TOntology::MolecularFunction);
    const std::vector<TEnrichmentRow> b = many.Enrich(some, TOntology::MolecularFunction);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].Number, b[i].Number);
        // Exact equality without a tolerance: how the load was split must not change even the last
        // digit.
        EXPECT_EQ(a[i].P, b[i].P);
    }
    EXPECT_EQ(pinned->RecordsInTerm(8150), many.RecordsInTerm(8150));
}
