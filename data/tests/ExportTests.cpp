/*
 * Exercises the export of records to CSV, TSV and JSON, from the text of one number up to whole
 * tables. Small hand-made records go through ExportText and are compared with literal text; the
 * real data set is exported, parsed again by the two readers here and compared with the records,
 * the source text or the grid's cell texts. An export is driven by the records, a list of record
 * indices giving the order of rows, and a TExportOptions with fields, format and raw or shown
 * values. Cells of a full export are looked up by field number, so those checks depend on
 * AllExportFields following the enum's order.
 */
#include "data/Export.h"

#include "data/FieldText.h"

#include "data/tests/RealDataSet.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace
{

using TTable = std::vector<std::vector<std::string>>;

// A reader of RFC 4180 text, independent of the writer: CRLF between records, a quoted
// field may hold commas, line breaks and doubled quotes.
TTable ReadCsv(std::string_view text)
{
    // One pass with a single flag of state: inside quotes commas and line breaks are plain
    // characters, outside they end a field or a record. The text a,"b,""c""" followed by CRLF
    // gives one record with the cells a and b,"c".
    TTable table;
    std::vector<std::string> record;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // The doubled quote has to be tested before the single one, or the first of the pair
            // would close the field. The extra step of i passes over the second.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            record.push_back(std::move(field));
            // A moved-from string holds an unspecified value, so it is cleared before the next
            // field is gathered.
            field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            // The field before a CRLF has no comma after it, so it is pushed here. A CR or LF
            // alone, outside quotes, falls through and stays in the field as data.
            record.push_back(std::move(field));
            field.clear();
            table.push_back(std::move(record));
            record.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // The loop leaves a table even for broken text, so the two conditions that show a cut-off end
    // are checked here: an open quote, or a field or record still being gathered.
    EXPECT_FALSE(quoted) << "an open quote at the end";
    EXPECT_TRUE(field.empty() && record.empty()) << "the last record has no CRLF";
    return table;
}

// Splits at LF and tab with no unescaping, so a tab or LF left inside a value would shift the
// cells or rows and fail the caller's count. A line without tabs gives one cell, and an empty cell
// is kept as an empty string.
TTable ReadTsv(std::string_view text)
{
    TTable table;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        EXPECT_NE(end, text.npos) << "the last line has no LF";
        const std::string_view line = text.substr(start, end - start);
        std::vector<std::string> record;
        std::size_t from = 0;
        for (;;) {
            const std::size_t tab = line.find('\t', from);
            // The last cell has no tab after it, so it takes the rest of the line and ends the
            // loop.
            record.emplace_back(line.substr(from, tab == line.npos ? line.npos : tab - from));
            if (tab == line.npos)
                break;
            from = tab + 1;
        }
        table.push_back(std::move(record));
        start = end + 1;
    }
    return table;
}

// An empty text gives no parts rather than one empty part, so that the cell of an empty list
// compares equal to that list. Elsewhere empty parts are kept: "a;;b" gives three parts and "a;"
// gives two.
std::vector<std::string> SplitAt(const std::string& text, char delimiter)
{
    std::vector<std::string> parts;
    if (text.empty())
        return parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(delimiter, from);
        parts.push_back(text.substr(from, at == text.npos ? text.npos : at - from));
        if (at == text.npos)
            return parts;
        from = at + 1;
    }
}

// Every row read back holds the record's values: numbers exactly, missing ones empty.
void ExpectRecordsReadBack(const TTable& table, const TDataSets& records, const tInt32s& rows)
{
    // The cells below are indexed by field number, which works because the exported columns stand
    // in enum order. The loop over the titles confirms that order before any value is compared.
    const TDataFields fields = AllExportFields();
    ASSERT_EQ(table.size(), rows.size() + 1);
    for (int field = 0; field < DataFieldCount; ++field)
        EXPECT_EQ(table[0][field], DataFieldTitles[field]);
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const std::vector<std::string>& cells = table[row + 1];
        const TDataSet& record = records[rows[row]];
        ASSERT_EQ(cells.size(), fields.size()) << row;
        // The index cell is the place in the exported list counted from 1, not the record's
        // number: with rows {7, 3}, record 7 gets "1" and record 3 gets "2".
        EXPECT_EQ(cells[dfIndex], std::to_string(row + 1));
        EXPECT_EQ(cells[dfProteinLength], std::to_string(record.ProteinLength));
        // The cell is UTF-8 and the record's strings are compared with it byte for byte, so this
        // holds for values that the conversion leaves unchanged and that contain no semicolon
        // themselves.
        for (int field = FirstTextField; field <= LastTextField; ++field)
            ASSERT_EQ(SplitAt(cells[field], ';'), record.TextList(TDataField(field))) << row << " " << field;
        for (int field = FirstNumberField; field <= LastNumberField; ++field) {
            const std::string& cell = cells[field];
            const double value = record.Value(TDataField(field));
            // A negative value marks a missing number and must give an empty cell; zero is a real
            // value and goes on to be parsed.
            if (value < 0) {
                ASSERT_EQ(cell, "") << row << " " << field;
                continue;
            }
            // Starts at -1, which no value reaching this point equals, so a parse that stores
            // nothing can't pass as a match.
            double read = -1;
            const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), read);
            // Comparing end with the cell's end demands that the whole cell is a number;
            // from_chars alone would accept "14.2" out of "14.2x".
            ASSERT_TRUE(ec == std::errc() && end == cell.data() + cell.size()) << cell;
            ASSERT_EQ(read, value) << row << " " << field;
        }
    }
}

// Reversing the order makes a row's place differ from its record number, so an export that mixed
// up the two would be noticed.
tInt32s EveryRecordBackwards(const TDataSets& records)
{
    tInt32s rows;
    // The size is cast to int before the subtraction: an empty list then starts at -1 and gives no
    // rows, where unsigned arithmetic would wrap to a huge number.
    for (int i = static_cast<int>(records.size()) - 1; i >= 0; --i)
        rows.push_back(i);
    return rows;
}

// Filling with -1 marks each number as missing, and those set afterwards are the exceptions. The
// half life stays missing, which the tests use to see an empty cell or a JSON null.
TDataSet SmallRecord()
{
    TDataSet record;
    record.Values.fill(-1.0);
    record.ProteinLength = 1234;
    record.TextList(dfGeneNames) = {"Abc1", "Abc2"};
    record.Value(dfMolecularWeight) = 14.16;
    record.Value(dfProteinCopyNumberA) = 112195575.48;
    return record;
}

TEST(RawNumberText, IsTheShortestPlainDecimalThatReadsBack)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {14.16, "14.16"},
        {148000.0, "148000"},
        {112195575.48, "112195575.48"},
        {1e21, "1000000000000000000000"},
        {1e-7, "0.0000001"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-1.0, ""},
        {std::nan(""), ""}, // missing, as IsMissing has it
    };
    for (const auto& c : cases)
        EXPECT_EQ(RawNumberText(c.value), c.text) << c.text;
    // The smallest positive double needs "0." and 324 decimals, the last being its one significant
    // digit, so the text is 326 characters long and not cut short.
    EXPECT_EQ(RawNumberText(5e-324).size(), 2u + 324u);
}

// Numbers with few decimals take a path of their own; it writes what to_chars writes.
TEST(RawNumberText, FewDecimalsAsToChars)
{
    std::vector<double> values = {0.5,    0.05,   0.001, 1e-6,        123456.789012, 0x1p50 - 1,
                                  0x1p50, 0x1p53, 9.995, 1e15 + 0.25, 1.0 / 3,       2.0 / 3 * 1e6};
    // The seed is fixed, so each run tests the same numbers. The unsigned multiplication wraps
    // modulo 2^64, which is what the generator relies on.
    std::uint64_t state = 12345;
    for (int i = 0; i < 20000; ++i) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        const int decimals = int(state >> 61);
        // The top three bits give 0 to 7 decimals and the top five a shift of 14 to 45, so sizes
        // vary too. With the top five all set, the shift is 45 and the whole number lies between
        // 507904 and 524287; divided by 10^7 that is about 0.05. The shifted number stays below
        // 2^45, which a double holds exactly, so the division is the one rounding step.
        values.push_back(double(state >> (14 + (state >> 59 & 31))) / std::pow(10.0, decimals));
    }
    for (const double value : values) {
        // to_chars writes no terminating zero, so the string is built from the returned end. The
        // buffer has room for the 309 digits of the largest double.
        char buffer[400];
        const char* const end =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr;
        ASSERT_EQ(RawNumberText(value), std::string(buffer, std::size_t(end - buffer))) << value;
    }
}

// CSV keeps a value's characters and puts quotes around it when it holds a comma, a quote, a CR or
// an LF. TSV has no quoting, so each tab, CR and LF becomes one blank, and a CRLF becomes two. The
// length column after the value shows that the value didn't spill into the next cell.
TEST(ExportText, QuotesAsEachFormatNeeds)
{
    const struct {
        std::string value;
        std::string csv;
        std::string tsv;
    } cases[] = {
        {"plain", "plain", "plain"},
        {"a,b", "\"a,b\"", "a,b"},
        {"say \"hi\"", "\"say \"\"hi\"\"\"", "say \"hi\""},
        {"two\nlines", "\"two\nlines\"", "two lines"},
        {"cr\rlf\r\n", "\"cr\rlf\r\n\"", "cr lf  "},
        {"tab\there", "tab\there", "tab here"},
        {" blanks ", " blanks ", " blanks "},
        {"caf\xe9", "caf\xc3\xa9", "caf\xc3\xa9"}, // the code page's e acute, as UTF-8
    };
    for (const auto& c : cases) {
        TDataSet record = SmallRecord();
        record.TextList(dfProteinNames) = {c.value};
        TExportOptions options;
        options.Fields = {dfProteinNames, dfProteinLength};
        options.Format = TExportFormat::Csv;
        EXPECT_EQ(ExportText({record}, {0}, options), "Protein Names,Size (aa)\r\n" + c.csv + ",1234\r\n")
            << c.value;
        options.Format = TExportFormat::Tsv;
        EXPECT_EQ(ExportText({record}, {0}, options), "Protein Names\tSize (aa)\n" + c.tsv + "\t1234\n")
            << c.value;
    }
}

TEST(ExportText, RawValuesOrTheGridsTexts)
{
    const TDataSets records = {SmallRecord()};
    TExportOptions options;
    options.Format = TExportFormat::Csv;
    options.Fields = {dfIndex,           dfGeneNames,          dfProteinLength,
                      dfMolecularWeight, dfProteinCopyNumberA, dfProteinHalfLifeA};
    // Row 0 is asked for twice and is written twice, with its own index each time. Raw lists are
    // joined by a bare semicolon, and the missing half life leaves an empty last cell.
    EXPECT_EQ(ExportText(records, {0, 0}, options),
              "Index,Gene Names,Size (aa),Mol Weight (kDa),Protein Copy Number,Protein Half Life\r\n"
              "1,Abc1;Abc2,1234,14.16,112195575.48,\r\n"
              "2,Abc1;Abc2,1234,14.16,112195575.48,\r\n");
    // Shown values have one decimal and grouped digits, and a list gives its first name. Since the
    // grouping sign is a comma here, "1,234" needs CSV quotes.
    options.Values = TExportValues::Shown;
    EXPECT_EQ(ExportText(records, {0}, options),
              "Index,Gene Names,Size (aa),Mol Weight (kDa),Protein Copy Number,Protein Half Life\r\n"
              "1,Abc1,\"1,234\",14.2,\"112,195,575.5\",\r\n");
    options.ShowAllNames = true;
    // The first separator groups digits and the second marks the decimals. With the two swapped,
    // 1.234 goes unquoted while "14,2" needs quotes.
    options.Separators = {u".", u","};
    EXPECT_EQ(ExportText(records, {0}, options),
              "Index,Gene Names,Size (aa),Mol Weight (kDa),Protein Copy Number,Protein Half Life\r\n"
              "1,Abc1; Abc2,1.234,\"14,2\",\"112.195.575,5\",\r\n"); // whole numbers group as the decimals do
}

// Lists of ASCII values and of others, first shown or all: each cell is the grid's text in UTF-8.
TEST(ExportText, ShownListsAreTheGridsTextsWhateverTheirBytes)
{
    // Covers an empty list, a non-ASCII byte in the second value, one in the first, plain ASCII,
    // and a list holding one empty string. None contains a tab or line break, so the TSV cell must
    // equal the grid's text with no blanks put in.
    const tArrayOfAnsiString lists[] = {
        {}, {"ab", "c\xE9"}, {"\x80x", "y"}, {"Histone H2A type 1-F", "x"}, {""}};
    TDataSets records;
    for (const tArrayOfAnsiString& list : lists)
        records.emplace_back().TextList(dfProteinNames) = list;
    const tInt32s rows = {0, 1, 2, 3, 4};
    for (const bool showAllNames : {false, true}) {
        TExportOptions options;
        options.Values = TExportValues::Shown;
        options.ShowAllNames = showAllNames;
        options.Fields = {dfProteinNames};
        std::string expected = std::string(DataFieldTitles[dfProteinNames]) + "\n";
        for (int row = 0; row < 5; ++row)
            expected += StrToUtf8(RecordFieldText(records[std::size_t(row)], dfProteinNames, row,
                                                  showAllNames, options.Separators)) +
                        "\n";
        EXPECT_EQ(ExportText(records, rows, options), expected) << showAllNames;
    }
}

TEST(ExportText, JsonIsAnArrayOfObjectsKeyedByTitle)
{
    TDataSet second = SmallRecord();
    second.TextList(dfGeneNames) = {"q\"uo\\te", "ctl\x01"};
    second.Value(dfMolecularWeight) = 0.0;
    const TDataSets records = {SmallRecord(), second};
    TExportOptions options;
    options.Format = TExportFormat::Json;
    options.Values = TExportValues::Shown; // JSON carries raw values all the same
    options.Fields = {dfIndex,         dfGeneNames,       dfProteinIDs,
                      dfProteinLength, dfMolecularWeight, dfProteinHalfLifeA};
    // Rows {1, 0} put the second record first, and it gets index 1.
    EXPECT_EQ(ExportText(records, {1, 0}, options),
              "[\n"
              "  {\"Index\": 1, \"Gene Names\": [\"q\\\"uo\\\\te\", \"ctl\\u0001\"], \"Protein IDs\": [], "
              "\"Size (aa)\": 1234, \"Mol Weight (kDa)\": 0, \"Protein Half Life\": null},\n"
              "  {\"Index\": 2, \"Gene Names\": [\"Abc1\", \"Abc2\"], \"Protein IDs\": [], "
              "\"Size (aa)\": 1234, \"Mol Weight (kDa)\": 14.16, \"Protein Half Life\": null}\n"
              "]\n");
    EXPECT_EQ(ExportText(records, {}, options), "[]\n");
}

TEST(ExportText, AnEmptyListStillHasItsHeader)
{
    TExportOptions options;
    options.Fields = {dfGeneNames, dfIndex};
    EXPECT_EQ(ExportText({}, {}, options), "Gene Names\tIndex\n");
}

// A column's position is the number of fields that come before it: with two fields, 0 puts it
// first, 1 between them and 2 after the last.
TEST(ExportText, ExtraColumnsGoWhereTheirPositionSays)
{
    const TDataSets records = {SmallRecord(), SmallRecord()};
    TExportOptions options;
    options.Fields = {dfIndex, dfProteinLength};
    // The inner lambda keeps its own copy of the title, as it is called long after this one has
    // returned. Its argument is the record number, not the row: for rows {1, 0} the first line
    // reads A1 although its index is 1.
    auto column = [](std::size_t position, std::string title) {
        return TExportOptions::TColumn{position, title,
                                       [title](std::int32_t r) { return title + std::to_string(r); }};
    };
    options.Columns = {column(0, "A"), column(1, "B,"), column(2, "C")};
    struct TCase {
        TExportFormat Format;
        const char* Text;
    };
    const TCase cases[] = {
        {TExportFormat::Tsv, "A\tIndex\tB,\tSize (aa)\tC\nA1\t1\tB,1\t1,234\tC1\nA0\t2\tB,0\t1,234\tC0\n"},
        {TExportFormat::Csv,
         "A,Index,\"B,\",Size (aa),C\r\nA1,1,\"B,1\",\"1,234\",C1\r\nA0,2,\"B,0\",\"1,234\",C0\r\n"},
        {TExportFormat::Json,
         "[\n  {\"A\": \"A1\", \"Index\": 1, \"B,\": \"B,1\", \"Size (aa)\": 1234, \"C\": \"C1\"},\n"
         "  {\"A\": \"A0\", \"Index\": 2, \"B,\": \"B,0\", \"Size (aa)\": 1234, \"C\": \"C0\"}\n]\n"},
    };
    for (const TCase& c : cases) {
        options.Format = c.Format;
        options.Values = TExportValues::Shown;
        EXPECT_EQ(ExportText(records, {1, 0}, options), c.Text);
    }
    options.Format = TExportFormat::Tsv;
    options.Fields.clear();
    // Without fields the columns alone make up the table, and two at the same position keep the
    // order they were listed in.
    options.Columns = {column(0, "A"), column(0, "B")};
    EXPECT_EQ(ExportText(records, {0}, options), "A\tB\nA0\tB0\n");
}

// GoogleTest builds a new fixture for each test, so the records are held by reference instead of
// being copied. The suite's set-up asks for them once before the first test runs.
class RealDataExport : public testing::Test
{
  protected:
    static void SetUpTestSuite() { RealDataSets(); }
    const TDataSets& records = RealDataSets();
};

TEST_F(RealDataExport, CsvAndTsvReadBackAsTheRecords)
{
    const tInt32s rows = EveryRecordBackwards(records);
    TExportOptions options;
    options.Fields = AllExportFields();
    options.Format = TExportFormat::Csv;
    ExpectRecordsReadBack(ReadCsv(ExportText(records, rows, options)), records, rows);
    options.Format = TExportFormat::Tsv;
    ExpectRecordsReadBack(ReadTsv(ExportText(records, rows, options)), records, rows);
}

TEST_F(RealDataExport, RangesMadeOnThreadsJoinInOrder)
{
    const tInt32s rows = EveryRecordBackwards(records);
    TExportOptions options;
    options.Fields = AllExportFields();
    for (const TExportFormat format : {TExportFormat::Tsv, TExportFormat::Csv, TExportFormat::Json}) {
        options.Format = format;
        options.MostThreads = 1;
        const std::string one = ExportText(records, rows, options);
        options.MostThreads = 7;
        std::string pieces;
        int count = 0;
        // The callback appends without a lock, so it relies on pieces being handed over one at a
        // time and in row order, even though seven threads may make them.
        WriteExport(records, rows, options, [&](std::string_view piece) {
            pieces += piece;
            ++count;
        });
        // More pieces than threads must arrive, so the comparison covers real joins and not one
        // text passed through whole.
        EXPECT_GT(count, 7);
        // Compared inside EXPECT_TRUE, so a failure prints the format's number rather than two
        // complete exports.
        EXPECT_TRUE(pieces == one) << int(format);
    }
}

TEST_F(RealDataExport, NumbersAreWrittenAsTheStudyWroteThem)
{
    // The study's cells, line by line, against the export in record order.
    TExportOptions options;
    options.Fields = AllExportFields();
    tInt32s rows;
    for (int i = 0; i < static_cast<int>(records.size()); ++i)
        rows.push_back(i);
    const TTable table = ReadTsv(ExportText(records, rows, options));
    std::size_t line = 0;
    std::size_t start = 0;
    const std::string& text = RealDataSetText();
    int compared = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        const std::vector<std::string> cells = SplitAt(text.substr(start, end - start), '\t');
        start = end + 2;
        ASSERT_EQ(cells.size(), 29u);
        // Counted before use because row 0 of the table is the header: the study's first line is
        // compared with table row 1, which is record 0.
        ++line;
        for (int column = 9; column < DataSetColumnCount; ++column) {
            const std::string& study = cells[column];
            // Texts are compared, not values, so a different number of decimals fails even where
            // the number is equal. The study writes NA for a missing number and the export leaves
            // the cell empty.
            ASSERT_EQ(table[line][DataSetColumnFields[column]], study == "NA" ? "" : study)
                << "line " << line << " column " << column;
            ++compared;
        }
    }
    EXPECT_EQ(line, records.size());
    // Columns 9 to 28 of 29 make 20 cells a line; the total guards against a loop that ended early
    // and compared little.
    EXPECT_EQ(compared, 5028 * 20);
}

TEST_F(RealDataExport, ShownTextsAreTheGridsCells)
{
    // The same list goes to ExportText and DataCellText, so both resolve a row number to the same
    // record. The export table has the header as well, hence six lines and the row + 1 below.
    tInt32s rows = {0, 1, 2, 3, 4};
    TExportOptions options;
    options.Values = TExportValues::Shown;
    options.Fields = {DefaultFields.begin(), DefaultFields.end()};
    const TTable table = ReadTsv(ExportText(records, rows, options));
    ASSERT_EQ(table.size(), 6u);
    for (int row = 0; row < 5; ++row)
        for (std::size_t i = 0; i < options.Fields.size(); ++i)
            EXPECT_EQ(table[row + 1][i], StrToUtf8(DataCellText(records, rows, options.Fields[i], row, false,
                                                                options.Separators)));
}

} // namespace
