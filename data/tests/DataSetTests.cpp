/*
 * Checks the field tables, the averaging of replicates, the real records and the text parser
 * against fixed expected values. Parser tests build lines with MakeLine, replace the cells under
 * test, and look at the resulting records or the error. The RealDataSet tests read the shared real
 * records and pin counts that would move if parsing or averaging changed. ParseOutcome and
 * ExpectSameOutcome let the same text be parsed whole, in parts and piece by piece, and compared.
 * In the parser's numbers -1 stands for a missing value and 0 for a measured one.
 */
#include "data/DataSet.h"
#include "data/DataSetParser.h"

#include "data/tests/RealDataSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// One line of the data-set text: 29 cells with plain defaults, some replaced.
std::string MakeLine(const std::map<int, std::string>& cells = {})
{
    std::string line;
    // Columns count from 0: 0 to 8 are text, 9 is the protein length and 10 to 28 are numbers. A
    // default number names its own column, so a test that expects 28.5 is reading column 28.
    for (int column = 0; column < DataSetColumnCount; ++column) {
        if (column > 0)
            line += '\t';
        auto it = cells.find(column);
        if (it != cells.end())
            line += it->second;
        else if (column < 9)
            line += "v" + std::to_string(column);
        else if (column == 9)
            line += "100";
        else
            line += std::to_string(column) + ".5";
    }
    return line;
}

TEST(DataFieldCatalogue, TablesMatchTheFieldNumbers)
{
    EXPECT_EQ(sizeof(TDataField), 1u);
    // Numbers and titles are spelled out rather than taken from the enum, so inserting or moving a
    // field fails here.
    EXPECT_EQ(int(dfTranslationRateA), 32);
    EXPECT_STREQ(DataFieldTitles[dfIndex], "Index");
    EXPECT_STREQ(DataFieldTitles[dfMolecularWeight], "Mol Weight (kDa)");
    EXPECT_STREQ(DataFieldTitles[dfmRNACopyNumberA], "mRNA Copy Number");
    EXPECT_STREQ(DataFieldTitles[dfTranslationRateA], "Translation Rate");
    EXPECT_STREQ(DataFieldTitles[dfProteinPerMRNA], "Protein per mRNA");
    EXPECT_STREQ(DataFieldTitles[dfHalfLifeRatio], "Half-life ratio");
    EXPECT_EQ(int(dfHalfLifeRatio), DataFieldCount - 1);
    // The first number past the catalogue must give an empty title rather than read beyond the
    // table.
    EXPECT_EQ(DataFieldTitle(DataFieldCount), "");

    // The field number of each text column. Columns 0 to 8 hold fields 2 to 10, column 9 holds the
    // protein length, which is field 1, and from column 10 on the field is the column plus one.
    const std::array<int, 29> columnMap = {2,  3,  4,  5,  6,  7,  8,  9,  10, 1,  11, 12, 13, 14, 15,
                                           16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
    EXPECT_TRUE(std::equal(columnMap.begin(), columnMap.end(), DataSetColumnFields.begin()));
    const std::array<int, 8> defaults = {0, 4, 3, 5, 1, 11, 30, 17};
    EXPECT_TRUE(std::equal(defaults.begin(), defaults.end(), DefaultFields.begin()));
    const std::array<int, 19> menu = {3, 5, 1, 11, 30, 17, 4, 2, 6, 7, 8, 9, 10, 31, 32, 23, 26, 33, 34};
    EXPECT_TRUE(std::equal(menu.begin(), menu.end(), MenuFields.begin()));

    // Exactly the six identifier fields link, each with one "%s" after an https host.
    for (int field = 0; field < DataFieldCount; ++field) {
        const std::string url = DataFieldURLs[field];
        const bool links = field == dfGeneNames || (field >= dfUniprot_IDs && field <= dfMGI_IDs);
        EXPECT_EQ(!url.empty(), links) << field;
        if (links) {
            EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
            // The first and the last "%s" are at the same place when there is at most one; the
            // next check rules out that there is none.
            EXPECT_EQ(url.find("%s"), url.rfind("%s")) << url;
            EXPECT_NE(url.find("%s"), std::string::npos) << url;
        }
    }
    EXPECT_NE(std::string(DataFieldURLs[dfENSEMBL_IDs]).find("/Mus_musculus/Transcript/Summary?db=core;t=%s"),
              std::string::npos);
}

TEST(MeanOfReplicates, SkipsMissingValuesAndCountsZero)
{
    // A negative replicate is left out of both the sum and the count: (10 + 20) / 2 = 15.
    EXPECT_EQ(MeanOfReplicates(10.0, -1.0, 20.0), 15.0);
    EXPECT_EQ(MeanOfReplicates(-1.0, -1.0, -1.0), -1.0);
    // Zero is a measurement: (0 + 6) / 2 = 3, where skipping it would give 6.
    EXPECT_EQ(MeanOfReplicates(0.0, 6.0, -1.0), 3.0);
    // Summed in replicate order: (0.1 + 0.2) + 0.3, not 0.1 + (0.2 + 0.3).
    EXPECT_EQ(MeanOfReplicates(0.1, 0.2, 0.3), ((0.1 + 0.2) + 0.3) / 3);
}

// Gives each test the real records. googletest makes a new fixture object per test, so the
// reference is bound anew each time and the records behind it must outlive them all.
class RealDataSet : public testing::Test
{
  protected:
    // Runs before the suite's first test, so a failure to load shows up there and not inside a
    // single test.
    static void SetUpTestSuite() { RealDataSets(); }
    const TDataSets& records = RealDataSets();
};

TEST_F(RealDataSet, HoldsAllRecordsWithTheirFirstValues)
{
    // An assertion rather than an expectation, because the lines below index the first record. Its
    // numbers are compared exactly, so the parser must yield the same double as the literal.
    ASSERT_EQ(records.size(), 5028u);
    EXPECT_EQ(records[0].ProteinLength, 130);
    EXPECT_EQ(records[0].Value(dfMolecularWeight), 14.16);
    EXPECT_EQ(records[0].TextList(dfProteinIDs).front(), "IPI00229543.3");
    EXPECT_EQ(records[0].TextList(dfProteinIDs).size(), 5u);
    EXPECT_TRUE(records[0].TextList(dfRefSeqmRNAIDs).empty());
    EXPECT_EQ(records[0].Value(dfProteinCopyNumber2), 95579048.05);
    // This record has no value in that column, which reads as -1.
    EXPECT_EQ(records[0].Value(dfmRNACopyNumber), -1.0);
    EXPECT_EQ(records[0].Value(dfProteinCopyNumberA), 112195575.48); // the study's own average
}

TEST_F(RealDataSet, DerivedAveragesFollowTheReplicates)
{
    int withoutTranslationRate = 0;
    for (const TDataSet& record : records) {
        // No record lacks an average copy number or half-life, since a missing one would be -1.
        // The translation rate may be missing, so its gaps are counted instead.
        EXPECT_GE(record.Value(dfProteinCopyNumberA), 0.0);
        EXPECT_GE(record.Value(dfProteinHalfLifeA), 0.0);
        if (record.Value(dfTranslationRateA) < 0)
            ++withoutTranslationRate;
        for (const tArrayOfAnsiString& list : record.TextLists)
            for (const std::string& value : list) {
                // Comes first, as front() and back() need a non-empty string.
                ASSERT_FALSE(value.empty());
                // Compared as unsigned, since plain char may be signed and the bytes of a
                // non-ASCII character would then be negative and fail. Above 32 means that no
                // blank or control character is left at either end.
                ASSERT_GT(static_cast<unsigned char>(value.front()), 32);
                ASSERT_GT(static_cast<unsigned char>(value.back()), 32);
            }
    }
    EXPECT_EQ(withoutTranslationRate, 781);
}

// The three protein averages, each with its experiment, replicate and the study's column.
struct TAverageFields {
    TDataField Average, Experiment, Replicate, Study;
};
// The tests below pair this table by position with their own lists of counts and columns, so its
// order must stay copy number, half-life, translation rate.
constexpr TAverageFields ProteinAverages[] = {
    {dfProteinCopyNumberA, dfProteinCopyNumber1, dfProteinCopyNumber2, dfProteinCopyNumber3},
    {dfProteinHalfLifeA, dfProteinHalfLife1, dfProteinHalfLife2, dfProteinHalfLife3},
    {dfTranslationRateA, dfTranslationRate1, dfTranslationRate2, dfTranslationRate3},
};

TEST_F(RealDataSet, ProteinAveragesAreTheStudysOwn)
{
    // How many records the old mean of all three columns put more than 10 % off the
    // published average.
    const int farOff[] = {1033, 377, 655};
    for (int i = 0; i < 3; ++i) {
        const TAverageFields& f = ProteinAverages[i];
        int studyPresent = 0;
        int off = 0;
        for (const TDataSet& record : records) {
            const double study = record.Value(f.Study);
            // In the real records a missing study value means a missing average too. The fallback
            // to the measurements is tested with made-up lines further down.
            if (study < 0) {
                ASSERT_EQ(record.Value(f.Average), -1.0) << DataFieldTitle(f.Average);
                continue;
            }
            ++studyPresent;
            ASSERT_EQ(record.Value(f.Average), study) << DataFieldTitle(f.Average);
            // What the average would be if all three columns were averaged. With 50 and 90
            // measured and 100 from the study it is 80, which is 20 off, more than 10 % of 100,
            // and so counted.
            const double meanOfAll =
                MeanOfReplicates(record.Value(f.Experiment), record.Value(f.Replicate), study);
            if (std::abs(meanOfAll - study) > 0.1 * study)
                ++off;
        }
        // Only the translation rate, at i = 2, has gaps: 5028 - 781 = 4247 records have one.
        EXPECT_EQ(studyPresent, i == 2 ? 5028 - 781 : 5028) << DataFieldTitle(f.Average);
        EXPECT_EQ(off, farOff[i]) << DataFieldTitle(f.Average);
    }

    const auto rab3d = std::find_if(records.begin(), records.end(), [](const TDataSet& record) {
        const tArrayOfAnsiString& genes = record.TextList(dfGeneNames);
        return !genes.empty() && genes.front() == "Rab3d";
    });
    // Checked before the iterator is used, since find_if gives end() when no record matches.
    ASSERT_NE(rab3d, records.end());
    // A record where the choice shows plainly: the two measurements have an arithmetic mean of
    // about 74017, while the study gives 2272.12, and that must be the average.
    EXPECT_EQ(rab3d->Value(dfProteinHalfLife1), 34.88);
    EXPECT_EQ(rab3d->Value(dfProteinHalfLife2), 148000.0);
    EXPECT_EQ(rab3d->Value(dfProteinHalfLifeA), 2272.12);
}

TEST(ParseDataSetText, AMissingStudyAverageFallsBackToTheMeasurements)
{
    // Experiment, replicate and average of copy number, half-life and translation rate.
    const int firstColumns[] = {11, 17, 26};
    // The study's average wins where it is present, so 17.32 is expected and not the mean 20 of 10
    // and 30. Without it the mean of the measurements present is used, and with none of the three
    // the result is -1.
    const struct {
        const char* experiment;
        const char* replicate;
        const char* average;
        double expected;
    } cases[] = {
        {"10", "30", "17.32", 17.32}, {"10", "30", "NA", 20.0}, {"NA", "30", "NA", 30.0},
        {"10", "NA", "NA", 10.0},     {"NA", "NA", "NA", -1.0}, {"NA", "NA", "5", 5.0},
        {"10", "30", "", 0.0}, // an empty cell is a present 0
    };
    for (const auto& c : cases) {
        for (int i = 0; i < 3; ++i) {
            const int column = firstColumns[i];
            // This holds for the translation rate alone, whose average is column 26 + 2 = 28, the
            // last one.
            if (column + 2 == DataSetColumnCount - 1 && *c.average == '\0')
                continue; // an empty last cell would be trimmed off the line
            TDataSets records;
            ParseDataSetText(
                MakeLine({{column, c.experiment}, {column + 1, c.replicate}, {column + 2, c.average}}),
                records);
            ASSERT_EQ(records.size(), 1u);
            EXPECT_EQ(records[0].Value(ProteinAverages[i].Average), c.expected)
                << c.experiment << " " << c.replicate << " " << c.average;
        }
    }
}

// Protein per mRNA and the half-life ratio: the protein's average (the study's, else the
// mean of experiment and replicate) over the mRNA's, missing where either is or where the
// mRNA's is 0.
TEST(ParseDataSetText, DerivedMeasuresDivideTheAverages)
{
    const struct {
        TDataField derived;
        int proteinColumn; // experiment, replicate and the study's average follow
        int mrnaColumn;    // the study's mRNA average
    } fields[] = {{dfProteinPerMRNA, 11, 16}, {dfHalfLifeRatio, 17, 22}};
    // With the study's average, 100 / 4 = 25; without it, the mean 20 of 10 and 30 over 4 gives 5.
    // A protein average of 0 is a value and gives 0 / 8 = 0, while an mRNA average of 0 gives a
    // missing result instead of an infinity.
    const struct {
        const char* experiment;
        const char* replicate;
        const char* average;
        const char* mrna;
        double expected;
    } cases[] = {
        {"1", "2", "100", "4", 25.0},  {"10", "30", "NA", "4", 5.0}, {"NA", "NA", "NA", "4", -1.0},
        {"1", "2", "100", "NA", -1.0}, {"1", "2", "100", "0", -1.0}, {"1", "2", "0", "8", 0.0},
    };
    // Both fields run through the same cases, because experiment, replicate and average stand side
    // by side for copy number and half-life alike.
    for (const auto& f : fields) {
        for (const auto& c : cases) {
            TDataSets records;
            ParseDataSetText(MakeLine({{f.proteinColumn, c.experiment},
                                       {f.proteinColumn + 1, c.replicate},
                                       {f.proteinColumn + 2, c.average},
                                       {f.mrnaColumn, c.mrna}}),
                             records);
            ASSERT_EQ(records.size(), 1u);
            EXPECT_EQ(records[0].Value(f.derived), c.expected)
                << DataFieldTitle(f.derived) << ": " << c.average << " over " << c.mrna;
        }
    }
}

TEST_F(RealDataSet, DerivedMeasuresAreTheQuotientsOfTheAverages)
{
    std::vector<double> perMRNA;
    int ratios = 0;
    for (const TDataSet& record : records) {
        const double protein = record.Value(dfProteinCopyNumberA);
        const double mrna = record.Value(dfmRNACopyNumberA);
        // The protein side may be 0 but the mRNA side may not, as it is the divisor.
        if (protein >= 0 && mrna > 0) {
            ASSERT_EQ(record.Value(dfProteinPerMRNA), protein / mrna);
            perMRNA.push_back(protein / mrna);
        } else {
            ASSERT_TRUE(IsMissing(record.Value(dfProteinPerMRNA)));
        }
        const double halfLife = record.Value(dfProteinHalfLifeA);
        const double mrnaHalfLife = record.Value(dfmRNAHalfLifeA);
        // Counted for each record, whether or not the averages allow a ratio. The total below
        // therefore also catches a ratio given where none is expected, which the comparison that
        // follows does not look at.
        ratios += IsMissing(record.Value(dfHalfLifeRatio)) ? 0 : 1;
        if (halfLife >= 0 && mrnaHalfLife > 0) {
            ASSERT_EQ(record.Value(dfHalfLifeRatio), halfLife / mrnaHalfLife);
        }
    }
    EXPECT_EQ(perMRNA.size(), 4309u);
    EXPECT_EQ(ratios, 4658);
    // The median the study's corrected table gives: 2,696 proteins per mRNA.
    std::sort(perMRNA.begin(), perMRNA.end());
    // 4309 is odd, so index 2154 is the exact middle and no two values need averaging.
    const std::size_t middle = perMRNA.size() / 2;
    EXPECT_NEAR(perMRNA[middle], 2695.6, 0.1);
}

TEST(ParseDataSetText, LineEndsAndBlankLines)
{
    const std::string a = MakeLine({{0, "a"}});
    const std::string b = MakeLine({{0, "b"}});
    // Each text must give exactly the records a and b; a line of nothing but blanks gives no
    // record.
    const std::string texts[] = {
        a + "\r\n" + b,
        a + "\r\n" + b + "\r\n",
        "\r\n \t\r\n" + a + "\r\n\r\n\r\n" + b + "\r\n  \r\n",
        a + "\r" + b,                     // a CR alone ends a line
        "  " + a + "\t \r\n\t" + b + " ", // blanks around a line are not part of it
    };
    for (const std::string& text : texts) {
        TDataSets records;
        ASSERT_NO_THROW(ParseDataSetText(text, records)) << text;
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].TextList(dfProteinIDs), tArrayOfAnsiString{"a"});
        EXPECT_EQ(records[1].TextList(dfProteinIDs), tArrayOfAnsiString{"b"});
        // The last cell of the last line, where blanks or line ends left untrimmed would end up.
        EXPECT_EQ(records[1].Value(dfTranslationRate3), 28.5);
    }
}

TEST(ParseDataSetText, CellsOfEveryKind)
{
    TDataSets records;
    // One line that mixes replaced cells with defaults. In the names cell the escape \x01 stops
    // before the z, which is no hexadecimal digit, so a control character precedes the z.
    ParseDataSetText(MakeLine({{1, " x ; ;y;\x01z \v;"},
                               {2, ""},
                               {9, "70000"},
                               {10, "1234.56"},
                               {11, "10"},
                               {12, "NA"},
                               {13, "20"},
                               {17, ""},
                               {18, "6"},
                               {19, "NA"},
                               {26, "NA"},
                               {27, "1e3"},
                               {28, "NA"}}),
                     records);
    ASSERT_EQ(records.size(), 1u);
    const TDataSet& record = records[0];
    // The cell is split at the semicolons, blanks and control characters are trimmed from each
    // value, and values left empty are dropped.
    EXPECT_EQ(record.TextList(dfProteinNames), (tArrayOfAnsiString{"x", "y", "z"}));
    EXPECT_TRUE(record.TextList(dfGeneNames).empty());
    // 70000 does not fit into 16 bits and wraps to 4464 without an error.
    EXPECT_EQ(record.ProteinLength, 70000 - 65536); // the low 16 bits
    EXPECT_EQ(record.Value(dfMolecularWeight), 1234.56);
    // The study's 20, not the mean 15 that it would form with the 10 from the experiment.
    EXPECT_EQ(record.Value(dfProteinCopyNumberA), 20.0);
    EXPECT_EQ(record.Value(dfProteinHalfLife1), 0.0);
    // The empty experiment cell counts as 0, so the mean with the replicate is (0 + 6) / 2 = 3.
    EXPECT_EQ(record.Value(dfProteinHalfLifeA), 3.0);
    // Exponent notation is read, and as the only measurement present 1e3 is the average by itself.
    EXPECT_EQ(record.Value(dfTranslationRateA), 1000.0);
}

TEST(ParseDataSetText, ErrorsNameTheLineOrTheCell)
{
    const std::string good = MakeLine();
    struct Case {
        std::string text;
        bool entryError; // otherwise a conversion error
        std::string message;
    };
    // With its last cell empty the line ends in a tab. That tab is trimmed off with the line's
    // other blanks, which leaves 28 cells, one too few. The message shows the trimmed line, so the
    // expected text drops the tab as well.
    const std::string lastEmpty = MakeLine({{28, ""}});
    const std::string trimmed = lastEmpty.substr(0, lastEmpty.size() - 1);
    // A default line has 125 characters, 97 in its cells and 28 tabs. Two of them joined by a line
    // feed make 251, so that message is cut, while a single line is shown whole.
    const Case cases[] = {
        {lastEmpty, true, trimmed + " is not a valid entry."},
        {"one\ttwo", true, "one\ttwo is not a valid entry."},
        // LF alone: one line, shown up to its 200th character
        {good + "\n" + good, true,
         (good + "\n" + good).substr(0, 200) + "\xE2\x80\xA6 is not a valid entry."},
        {MakeLine({{12, "na"}}), false, "'na'"},
        {MakeLine({{10, "1,5"}}), false, "'1,5'"},
        {MakeLine({{10, " 1.5"}}), false, "' 1.5'"},
        {MakeLine({{10, "inf"}}), false, "'inf'"},
        {MakeLine({{10, "nan"}}), false, "'nan'"},
        {MakeLine({{10, "1e999"}}), false, "'1e999'"},
        {MakeLine({{9, "12.5"}}), false, "'12.5'"},
        {MakeLine({{9, ""}}), false, "''"},
        {MakeLine({{9, "99999999999"}}), false, "'99999999999'"},
    };
    for (const Case& c : cases) {
        TDataSets records;
        // The separate catch clauses check the kind of error: a wrong number of cells must raise
        // EDataSetError and an unreadable cell EConvertError.
        try {
            ParseDataSetText(c.text, records);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const EDataSetError& e) {
            EXPECT_TRUE(c.entryError) << e.what();
            EXPECT_EQ(e.what(), c.message);
        } catch (const EConvertError& e) {
            EXPECT_FALSE(c.entryError) << e.what();
            // Only the quoted cell is looked for, so the rest of the conversion message may change
            // without failing this test.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(ParseDataSetText, AnErrorKeepsTheRecordsReadSoFar)
{
    // The second line fails at column 11, after its length and weight have been read and before
    // the good cell 12.
    const std::string text = MakeLine({{0, "first"}}) + "\r\n" +
                             MakeLine({{0, "second"}, {9, "7"}, {11, "bad"}, {12, "5"}}) + "\r\n" +
                             MakeLine({{0, "third"}}) + "\r\n";
    TDataSets records;
    EXPECT_THROW(ParseDataSetText(text, records), EConvertError);
    // The list has a record for each of the three lines, including the third, which is never
    // filled.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].TextList(dfProteinIDs), tArrayOfAnsiString{"first"});
    EXPECT_EQ(records[0].Value(dfTranslationRateA), 28.5);
    // The failing record holds only the cells before the failing one.
    EXPECT_EQ(records[1].TextList(dfProteinIDs), tArrayOfAnsiString{"second"});
    // Columns 9 and 10 come before the failing cell and are kept.
    EXPECT_EQ(records[1].ProteinLength, 7);
    EXPECT_EQ(records[1].Value(dfMolecularWeight), 10.5);
    // Not 5, since cell 12 comes after the bad one. The 0 is what a new record holds, not the -1
    // of a missing value, so a caller that keeps records after an error cannot tell it from a
    // measured zero.
    EXPECT_EQ(records[1].Value(dfProteinCopyNumber2), 0.0);
    EXPECT_EQ(records[1].Value(dfProteinCopyNumberA), 0.0);
    EXPECT_TRUE(records[2].TextList(dfProteinIDs).empty());
    EXPECT_EQ(records[2].ProteinLength, 0);
}

// The records and the error of one parse; the message is empty when it succeeds.
struct TParseOutcome {
    TDataSets Records;
    std::string Error;
};

// Runs any callable that fills the records it is given. Records read before an error stay in the
// outcome, so failed parses can be compared too. Only errors derived from std::runtime_error are
// caught.
template <typename Parse> TParseOutcome ParseOutcome(Parse parse)
{
    TParseOutcome outcome;
    try {
        parse(outcome.Records);
    } catch (const std::runtime_error& e) {
        outcome.Error = e.what();
    }
    return outcome;
}

void ExpectSameOutcome(const TParseOutcome& got, const TParseOutcome& expected, const std::string& context)
{
    EXPECT_EQ(got.Error, expected.Error) << context;
    // Stops here when the counts differ, because the loop indexes both lists with one counter. An
    // assertion in a helper ends only the helper, so the calling test goes on with its next case.
    ASSERT_EQ(got.Records.size(), expected.Records.size()) << context;
    for (std::size_t i = 0; i < got.Records.size(); ++i) {
        const TDataSet& a = got.Records[i];
        const TDataSet& b = expected.Records[i];
        // Numbers are compared without tolerance, as splitting the text must not change a single
        // value.
        ASSERT_TRUE(a.TextLists == b.TextLists && a.ProteinLength == b.ProteinLength && a.Values == b.Values)
            << context << ", record " << i;
    }
}

// Fed as it arrives, in pieces of any size, or parsed in parts on several threads, the text
// gives what one parse of all of it gives.
TEST(DataSetTextParser, PiecesGiveTheWholeTextsRecordsAndErrors)
{
    const std::string good = MakeLine({{0, "first"}}) + "\r\n\r\n" + MakeLine({{0, " second ;x"}});
    // Good lines, a blank one and a final carriage return follow the bad cell, so the number of
    // records left after the error has to agree as well.
    const std::string badCell = MakeLine({{0, "first"}}) + "\r\n" + MakeLine({{11, "bad"}}) + "\r\n" +
                                MakeLine() + "\r\n\r\n" + MakeLine() + "\r";
    // Holds two faults, a short line and then an unreadable length. Whichever of them the whole
    // parse reports, every way of splitting the text must report the same one.
    const std::string badLine = MakeLine() + "\r\nshort\tline\r\n" + MakeLine({{9, "x"}});
    const struct {
        const char* name;
        std::string text;
        std::vector<std::size_t> pieces;
    } cases[] = {
        {"good", good, {1, 2, 50, good.size()}}, {"bad cell", badCell, {1, 3, 100}},
        {"bad line", badLine, {1, 3, 100}},      {"empty", "", {1}},
        {"no CR at all", MakeLine(), {1, 40}},   {"shipped", RealDataSetText(), {7, 4096, 65536}},
    };
    for (const auto& c : cases) {
        // The reference that the other two ways of parsing are held against, for its records as
        // well as its error.
        const TParseOutcome whole = ParseOutcome([&](TDataSets& r) { ParseDataSetText(c.text, r); });
        // From very small parts to large ones, so that the borders between parts fall at many
        // different places in the text.
        for (const std::size_t part : {std::size_t(1), std::size_t(700), std::size_t(100000)}) {
            const TParseOutcome parted =
                ParseOutcome([&](TDataSets& r) { ParseDataSetText(c.text, r, AllDataFields, {}, part); });
            ExpectSameOutcome(parted, whole, std::string(c.name) + " in parts of " + std::to_string(part));
        }
        for (const std::size_t piece : c.pieces) {
            const TParseOutcome fed = ParseOutcome([&](TDataSets& r) {
                TDataSetTextParser parser(r, 1);
                // Each call gets the text from its beginning up to what has arrived, not only the
                // new piece, so the parser has to remember how far it has read. If a piece covers
                // the whole text, or the text is empty, the loop does not run and ParseRest does
                // everything.
                for (std::size_t arrived = piece; arrived < c.text.size(); arrived += piece)
                    parser.ParseEndedLines(std::string_view(c.text).substr(0, arrived));
                parser.ParseRest(c.text);
            });
            ExpectSameOutcome(fed, whole, std::string(c.name) + " in pieces of " + std::to_string(piece));
        }
    }
}

// A parse of some fields fills those and what they are computed from, as a parse of all
// fills them, and leaves the others as a new record has them. Of the cells it does not read
// only the count is checked.
TEST(ParseDataSetText, ChosenFieldsAreFilledAsInAWholeParse)
{
    const auto fields = [](std::initializer_list<TDataField> list) {
        TDataFieldSet set;
        for (const TDataField field : list)
            set.set(field);
        return set;
    };
    // For each choice, the fields asked for and the fields that must be filled. They differ for an
    // average, which needs its experiment, replicate and study columns as well.
    const struct {
        const char* what;
        TDataFieldSet wanted;
        TDataFieldSet filled;
    } cases[] = {
        {"none", {}, {}},
        {"the names a search reads", fields({dfProteinNames, dfGeneNames, dfProteinDescs}),
         fields({dfProteinNames, dfGeneNames, dfProteinDescs})},
        {"an average with its sources", fields({dfProteinHalfLifeA}),
         fields({dfProteinHalfLifeA, dfProteinHalfLife1, dfProteinHalfLife2, dfProteinHalfLife3})},
        {"the length and a number", fields({dfProteinLength, dfmRNACopyNumberA}),
         fields({dfProteinLength, dfmRNACopyNumberA})},
    };
    TDataSets all;
    ParseDataSetText(RealDataSetText(), all);
    // A default record, the expected content of fields that were not asked for.
    const TDataSet fresh;
    for (const auto& c : cases) {
        EXPECT_EQ(FieldsToParse(c.wanted), c.filled) << c.what;
        TDataSets some;
        ParseDataSetText(RealDataSetText(), some, c.wanted);
        // Choosing fields must not change the number of records, and the loop below relies on
        // equal counts.
        ASSERT_EQ(some.size(), all.size()) << c.what;
        for (std::size_t r = 0; r < all.size(); ++r) {
            for (int field = dfProteinLength; field < DataFieldCount; ++field) {
                // A filled field must match the whole parse and any other field must match the
                // untouched record, so reading too much fails just as reading too little does.
                const TDataSet& expected = c.filled.test(std::size_t(field)) ? all[r] : fresh;
                const auto f = TDataField(field);
                // The kind of field decides where its value is stored: text in lists, numbers in
                // Value, and what remains is the length.
                const bool same = IsTextField(f)     ? some[r].TextList(f) == expected.TextList(f)
                                  : IsNumberField(f) ? some[r].Value(f) == expected.Value(f)
                                                     : some[r].ProteinLength == expected.ProteinLength;
                ASSERT_TRUE(same) << c.what << ", record " << r << ", field " << field;
            }
        }
    }
    const TDataFieldSet names = fields({dfProteinNames});
    // With only the names wanted, an unreadable number in column 11 is skipped without an error. A
    // line of 30 cells or of 2 still fails, because the cells are counted in any case.
    const struct {
        std::string text;
        const char* error; // nullptr: it parses
    } lines[] = {
        {MakeLine({{11, "bad"}}), nullptr},
        {MakeLine({{1, "one;two"}, {11, "bad"}}), nullptr},
        {MakeLine() + "\tx", "is not a valid entry."},
        {"v0\tv1", "is not a valid entry."},
    };
    for (const auto& line : lines) {
        const TParseOutcome outcome =
            ParseOutcome([&](TDataSets& r) { ParseDataSetText(line.text, r, names); });
        if (!line.error)
            EXPECT_EQ(outcome.Error, "") << line.text;
        else
            EXPECT_NE(outcome.Error.find(line.error), std::string::npos) << line.text;
    }
}

TEST(ParseDataSetText, HostileInputFailsCleanly)
{
    // The length 6 is given because a string made from the literal alone would end at the first
    // NUL.
    std::string withNul = MakeLine({{1, std::string("a\0b;\0c", 6)}});
    const std::string nulNumber = MakeLine({{10, std::string("1\0", 2)}});
    // Tabs alone, line ends alone and NULs alone are blank and give no record. An x between two
    // runs of 28 tabs is trimmed to a single cell and fails. An x and a y with 28 tabs between
    // them do make 29 cells, but the empty length cell cannot be read.
    const struct {
        std::string text;
        std::size_t records; // when it parses
        bool fails;
    } cases[] = {
        {std::string(100, '\t'), 0, false},
        {std::string(10000, '"'), 0, true},
        {std::string(10000, '\''), 0, true},
        {std::string(5000, '\r') + std::string(5000, '\n'), 0, false},
        {std::string(1000, '\0'), 0, false},
        {std::string(28, '\t') + "x" + std::string(28, '\t'), 0, true},
        {"x" + std::string(28, '\t') + "y", 0, true},
        {withNul, 1, false},
        {nulNumber, 0, true},
        {std::string(10000, ';'), 0, true},
    };
    for (const auto& c : cases) {
        TDataSets records;
        bool failed = false;
        try {
            ParseDataSetText(c.text, records);
        } catch (const std::runtime_error&) {
            // Either kind of error counts here; the test asks only that bad input ends in an
            // ordinary exception.
            failed = true;
        }
        // Shows just the first 40 characters, since some of the texts are 10000 long.
        EXPECT_EQ(failed, c.fails) << c.text.substr(0, 40);
        if (!c.fails) {
            EXPECT_EQ(records.size(), c.records);
        }
    }
    TDataSets records;
    ParseDataSetText(withNul, records);
    // A NUL is a blank: trimmed around a value, kept inside one.
    EXPECT_EQ(records[0].TextList(dfProteinNames), (tArrayOfAnsiString{std::string("a\0b", 3), "c"}));
}

} // namespace
