/*
 * Holds the order of the result list and the text of its cells. SortItemIndexes rearranges a list
 * of record indexes and leaves the records alone, and DataCellText goes from a row through that
 * list to the record it shows. The same cell text can be appended as UTF-8 with
 * AppendRecordFieldText, which is compared with the UTF-16 form over the shipped data. A negative
 * number in a field stands for a missing value throughout.
 */
#include "data/FieldText.h"
#include "data/ResultList.h"

#include "data/tests/RealDataSet.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

std::string Utf8(std::u16string_view text)
{
    return StrToUtf8(text);
}

// An empty name leaves the name list without values instead of storing one empty string, and a
// negative weight makes a record with no weight.
TDataSet Record(std::string name, std::uint16_t length, double weight)
{
    TDataSet record;
    if (!name.empty())
        record.TextList(dfProteinNames) = {std::move(name)};
    record.ProteinLength = length;
    record.Value(dfMolecularWeight) = weight;
    return record;
}

TEST(SortItemIndexes, OrdersByTheFieldsKind)
{
    // Records 1 and 3 tie on length and on weight, which lets the cases below look at ties as well
    // as at plain order.
    const TDataSets records = {Record("b", 30, 5.0), Record("", 10, -1.0), Record("a", 20, 2.5),
                               Record("c", 10, -1.0)};
    // The weight order pins the tie too: 3 comes before 1 although the list started the other way
    // round. For dfIndex and for numbers that are no field the list stays as it was.
    const struct {
        int field;
        tInt32s order;
    } cases[] = {
        {dfProteinNames, {1, 2, 0, 3}},    // an empty list sorts as an empty text
        {dfMolecularWeight, {3, 1, 2, 0}}, // missing values first
        {dfIndex, {0, 1, 2, 3}},           {DataFieldCount, {0, 1, 2, 3}}, {255, {0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        tInt32s items = {0, 1, 2, 3};
        SortItemIndexes(records, items, c.field);
        EXPECT_EQ(items, c.order) << c.field;
    }
    // Only the lengths of the first two places are checked, as records 1 and 3 both have 10 and
    // may come in either order. Record 2 with 20 and record 0 with 30 have fixed places.
    tInt32s items = {0, 1, 2, 3};
    SortItemIndexes(records, items, dfProteinLength);
    EXPECT_EQ(records[items[0]].ProteinLength, 10);
    EXPECT_EQ(records[items[1]].ProteinLength, 10);
    EXPECT_EQ(items[2], 2);
    EXPECT_EQ(items[3], 0);
    // Both weights are -1.0. A caller cannot recognise a tie in this field by waiting for 0.
    EXPECT_EQ(CompareRecords(records[1], records[3], dfMolecularWeight), -1); // equal never gives 0
}

TEST(SortItemIndexes, ShippedDataSortsAscendingAndReproducibly)
{
    const TDataSets& records = RealDataSets();
    tInt32s items;
    SetSequence(items, int(records.size()));
    SortItemIndexes(records, items, dfTranslationRateA);
    for (std::size_t i = 1; i < items.size(); ++i)
        ASSERT_LE(records[items[i - 1]].Value(dfTranslationRateA),
                  records[items[i]].Value(dfTranslationRateA));
    // Places 0 to 780 hold the 781 records without a translation rate; the first real value stands
    // at 781.
    EXPECT_LT(records[items[780]].Value(dfTranslationRateA), 0);
    EXPECT_GE(records[items[781]].Value(dfTranslationRateA), 0);
    // Sorted again from the same starting list, so the 781 records that tie as missing must also
    // come out in the same order.
    tInt32s again;
    SetSequence(again, int(records.size()));
    SortItemIndexes(records, again, dfTranslationRateA);
    EXPECT_EQ(items, again);
}

TEST(FieldText, CellsOfEveryKind)
{
    TDataSet record = Record("", 1234, 1234.56);
    record.TextList(dfGeneNames) = {"Lmna", "Lmnb", "Lmnc"};
    // Zero is a value and shows as "0.0"; only the negative number beside it gives an empty cell.
    record.Value(dfProteinCopyNumber1) = 0.0;
    record.Value(dfProteinCopyNumber2) = -1.0;
    const TDataSets records = {record};
    // The list needs 1234 entries so that row 1233 exists. The index column shows the row plus
    // one, 1,234, the smallest kind of number that needs a grouping mark.
    const tInt32s items(1234, 0); // every row shows the one record
    const TNumberSeparators english{u",", u"."};
    const TNumberSeparators german{u".", u","};
    const struct {
        int field;
        int row;
        bool showAllNames;
        const TNumberSeparators& separators;
        std::u16string text;
    } cases[] = {
        // Whole numbers take the grouping mark of the decimals beside them.
        {dfIndex, 1233, false, german, u"1.234"},
        {dfIndex, 1233, false, english, u"1,234"},
        {dfIndex, 0, false, german, u"1"},
        {dfProteinLength, 0, false, german, u"1.234"},
        {dfProteinLength, 0, false, english, u"1,234"},
        {dfGeneNames, 0, false, english, u"Lmna"},
        {dfGeneNames, 0, true, english, u"Lmna; Lmnb; Lmnc"},
        {dfProteinNames, 0, true, english, u""},
        {dfMolecularWeight, 0, false, english, u"1,234.6"},
        {dfMolecularWeight, 0, false, german, u"1.234,6"},
        {dfProteinCopyNumber1, 0, false, english, u"0.0"},
        {dfProteinCopyNumber2, 0, false, english, u""},
        {DataFieldCount, 0, false, english, u""},
        {dfGeneNames, 1234, false, english, u""}, // beyond the list
        {dfIndex, -1, false, english, u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8(DataCellText(records, items, c.field, c.row, c.showAllNames, c.separators)),
                  Utf8(c.text))
            << c.field << " row " << c.row;
    // The placeholder row of an empty list is empty in every column.
    for (int field = 0; field < DataFieldCount; ++field)
        EXPECT_EQ(DataCellText(records, {}, field, 0, true, english), u"") << field;
    // The title comes from the field number alone, and a number past the last field gives an empty
    // title.
    EXPECT_EQ(HeaderText(dfMolecularWeight), u"Mol Weight (kDa)");
    EXPECT_EQ(HeaderText(DataFieldCount), u"");
}

// The UTF-8 form written straight into the output is the bytes of the grid's text, cell
// for cell: every field of every record, lists of any bytes, separators of several bytes.
TEST(FieldText, Utf8TextsAreTheCellsInUtf8)
{
    // A copy, because records are added and the shared list is const.
    TDataSets records = RealDataSets();
    // Bytes above 127 grow when written as UTF-8: \xE9 takes two bytes and \x80, the euro sign,
    // takes three. They stand at the end and at the start of a value, next to the joins between
    // values.
    records.emplace_back().TextList(dfProteinNames) = {"c\xE9", "ab", "\x80x"};
    records.back().TextList(dfGeneNames) = {"ab", "c\xE9"};
    // An empty grouping mark and U+202F, which has three bytes in UTF-8, cover marks that are not
    // one byte long.
    const TNumberSeparators separatorSets[] = {{u",", u"."}, {u".", u","}, {u"", u"."}, {u"\u202F", u","}};
    for (const TNumberSeparators& separators : separatorSets) {
        const TNumberSeparatorsUtf8 utf8 = NumberSeparatorsUtf8(separators);
        for (const bool showAllNames : {false, true}) {
            for (std::size_t i = 0; i < records.size(); ++i) {
                // The last of the 5029 records gets row 5028 * 997 = 5012916, so the index column
                // reaches numbers with two grouping marks.
                const int row = int(i) * 997; // rows of several groups
                // Both strings start with a bar, so a writer that cleared its output instead of
                // appending would be noticed. The bars between cells show text that ended up in
                // the wrong cell.
                std::string expected = "|";
                std::string written = "|";
                // Runs one past the last field, where both forms must still agree.
                for (int field = 0; field <= DataFieldCount; ++field) {
                    expected += Utf8(RecordFieldText(records[i], field, row, showAllNames, separators)) + "|";
                    AppendRecordFieldText(written, records[i], field, row, showAllNames, utf8);
                    written += "|";
                }
                ASSERT_EQ(written, expected) << "record " << i;
            }
        }
    }
}

TEST(FieldText, AlternatingBackgroundRule)
{
    // Rows 2 and 4 alternate and row 1 does not. For row 2 each of three things alone turns it
    // off: a selected cell, a fixed cell, or the option not set.
    const struct {
        bool option;
        int row;
        bool selected;
        bool fixed;
        bool alternates;
    } cases[] = {
        {true, 2, false, false, true},   {true, 4, false, false, true}, {true, 1, false, false, false},
        {true, 0, false, true, false},   {true, 2, true, false, false}, {true, 2, false, true, false},
        {false, 2, false, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UsesAlternatingBackground(c.option, c.row, c.selected, c.fixed), c.alternates) << c.row;
}

} // namespace
