/*
 * Turns one field of a record into display text, either as a UTF-16 string or as UTF-8 appended to
 * the caller's buffer. DataCellText checks the row and follows it through the index list to a
 * record, then RecordFieldText picks the format by the kind of field. AppendRecordFieldText tests
 * the same kinds in the same order, so the two have to change together or a cell would read
 * differently in the two encodings. No state is kept between calls.
 */
#include "data/FieldText.h"

#include <algorithm>
#include <string_view>

std::u16string HeaderText(int field)
{
    return IsValidField(field) ? AnsiToStr(DataFieldTitles[field]) : u"";
}

namespace
{

// A list whose shown values are all ASCII reads the same in UTF-8; false (out untouched)
// for any other list.
bool AppendAsciiShownList(std::string& out, const tArrayOfAnsiString& values, bool showAllNames)
{
    // The minimum also covers an empty list: count is then 0 and values[0] is not read.
    const std::size_t count = showAllNames ? values.size() : std::min<std::size_t>(values.size(), 1);
    for (std::size_t i = 0; i < count; ++i) {
        // The whole range is checked before anything is appended. If a non-ASCII third value
        // turned up while writing, out would already hold two values and the caller would add the
        // full list after them.
        if (!IsAsciiText(values[i]))
            return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            out += "; ";
        out += values[i];
    }
    return true;
}

std::u16string ShownListText(const tArrayOfAnsiString& values, bool showAllNames)
{
    std::u16string text;
    const std::size_t count = showAllNames ? values.size() : std::min<std::size_t>(values.size(), 1);
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            text += u"; ";
        AppendAnsi(text, values[i]);
    }
    return text;
}

} // namespace

std::u16string RecordFieldText(const TDataSet& record, int field, int row, bool showAllNames,
                               const TNumberSeparators& separators)
{
    // The index column is computed from the row and reads nothing from the record. Widening before
    // the addition keeps the largest int from overflowing.
    if (field == dfIndex)
        return IntToStrGrouped(std::int64_t(row) + 1, separators);
    if (field == dfProteinLength)
        return IntToStrGrouped(record.ProteinLength, separators);
    if (IsTextField(field))
        return ShownListText(record.TextList(TDataField(field)), showAllNames);
    if (IsNumberField(field)) {
        const double value = record.Value(TDataField(field));
        return IsMissing(value) ? u"" : FloatToStrGrouped(value, 1, separators);
    }
    return u"";
}

void AppendRecordFieldText(std::string& out, const TDataSet& record, int field, int row, bool showAllNames,
                           const TNumberSeparatorsUtf8& separators)
{
    if (field == dfIndex) {
        AppendIntGrouped(out, std::int64_t(row) + 1, separators);
    } else if (field == dfProteinLength) {
        AppendIntGrouped(out, record.ProteinLength, separators);
    } else if (IsTextField(field)) {
        const tArrayOfAnsiString& values = record.TextList(TDataField(field));
        // The fallback can append the full list because a false result has left out as it was.
        if (!AppendAsciiShownList(out, values, showAllNames))
            out += StrToUtf8(ShownListText(values, showAllNames));
    } else if (IsNumberField(field)) {
        const double value = record.Value(TDataField(field));
        if (!IsMissing(value))
            AppendFloatGrouped(out, value, 1, separators);
    }
}

std::u16string DataCellText(const TDataSets& dataSets, const tInt32s& itemIndexes, int field, int row,
                            bool showAllNames, const TNumberSeparators& separators)
{
    if (row < 0 || std::size_t(row) >= itemIndexes.size())
        return u"";
    const std::int32_t index = itemIndexes[row];
    // The list's entry is checked as well as the row, so an entry beyond dataSets gives an empty
    // text instead of a read outside it.
    if (index < 0 || std::size_t(index) >= dataSets.size())
        return u"";
    return RecordFieldText(dataSets[index], field, row, showAllNames, separators);
}

bool UsesAlternatingBackground(bool alternatingBG, int gridRow, bool cellSelected, bool cellFixed)
{
    // Row 0 is even too, so a header cell stays plain only if the caller passes cellFixed.
    return alternatingBG && gridRow % 2 == 0 && !cellSelected && !cellFixed;
}
