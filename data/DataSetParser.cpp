#include "data/DataSetParser.h"

#include "text/kpBasic.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace {

std::string Quoted(std::string_view cell) { return "'" + std::string(cell) + "'"; }

} // namespace

double ConvertNumberCell(std::string_view cell)
{
    if (cell.empty())
        return 0.0;
    if (cell == "NA")
        return -1.0;
    double value = 0.0;
    const char* end = cell.data() + cell.size();
    auto [ptr, ec] = std::from_chars(cell.data(), end, value, std::chars_format::general);
    // from_chars also reads "inf" and "nan"; neither is a measurement.
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        throw EConvertError(Quoted(cell) + " is not a valid floating point value");
    return value;
}

std::int32_t ConvertIntegerCell(std::string_view cell)
{
    std::int32_t value = 0;
    const char* end = cell.data() + cell.size();
    auto [ptr, ec] = std::from_chars(cell.data(), end, value, 10);
    if (cell.empty() || ec != std::errc() || ptr != end)
        throw EConvertError(Quoted(cell) + " is not a valid integer value");
    return value;
}

void ParseDataSetText(std::string_view text, TDataSets& records)
{
    tArrayOfAnsiString lines;
    SplitAnsi(text, '\r', lines, false);
    TrimAnsiItems(lines); // also drops the LF after each CR
    RemoveEmptyAnsi(lines);

    records.assign(lines.size(), TDataSet{});

    tArrayOfAnsiString cells;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SplitAnsi(lines[i], '\t', cells, false);
        if (cells.size() != DataSetColumnCount)
            throw EDataSetError(lines[i] + " is not a valid entry.");

        TDataSet& record = records[i];
        for (int column = 0; column < DataSetColumnCount; ++column) {
            const TDataField field = DataSetColumnFields[column];
            const std::string& cell = cells[column];
            if (IsTextField(field)) {
                tArrayOfAnsiString& list = record.TextList(field);
                SplitAnsi(cell, ';', list, false);
                TrimAnsiItems(list);
                RemoveEmptyAnsi(list);
            } else if (IsNumberField(field)) {
                record.Value(field) = ConvertNumberCell(cell);
            } else {
                record.ProteinLength = static_cast<std::uint16_t>(ConvertIntegerCell(cell));
            }
        }
        record.Value(dfProteinCopyNumberA) =
            MeanOfReplicates(record.Value(dfProteinCopyNumber1), record.Value(dfProteinCopyNumber2),
                             record.Value(dfProteinCopyNumber3));
        record.Value(dfProteinHalfLifeA) =
            MeanOfReplicates(record.Value(dfProteinHalfLife1), record.Value(dfProteinHalfLife2),
                             record.Value(dfProteinHalfLife3));
        record.Value(dfTranslationRateA) =
            MeanOfReplicates(record.Value(dfTranslationRate1), record.Value(dfTranslationRate2),
                             record.Value(dfTranslationRate3));
    }
}
