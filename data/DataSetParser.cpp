#include "data/DataSetParser.h"

#include "text/kpBasic.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <system_error>
#include <vector>

namespace
{

// A line or a cell as an error message shows it: its first DataSetShownLength characters
// (UTF-8), "…" after a cut, so that a message of one huge line still fits on the screen.
std::string Shown(std::string_view text)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (starts && characters++ == DataSetShownLength)
            return std::string(text.substr(0, i)) + "\xE2\x80\xA6";
    }
    return std::string(text);
}

std::string Quoted(std::string_view cell)
{
    return "'" + Shown(cell) + "'";
}

// Digits with an optional "." and more digits, 15 digits at most: the form of every number
// in the shipped text. The digits as an integer and the power of ten are both exact doubles,
// so one division gives the nearest double, as from_chars would.
bool PlainDecimal(std::string_view cell, double& value)
{
    static constexpr double PowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const std::size_t size = cell.size();
    if (size == 0 || size > 16) // 15 digits and the point at most
        return false;
    std::uint64_t digits = 0;
    std::size_t i = 0;
    for (; i < size; ++i) {
        const unsigned digit = unsigned(static_cast<unsigned char>(cell[i])) - '0';
        if (digit > 9)
            break;
        digits = digits * 10 + digit;
    }
    std::size_t decimals = 0;
    if (i < size) {
        // A point between digits, then digits only.
        if (cell[i] != '.' || i == 0 || i + 1 == size)
            return false;
        decimals = size - i - 1;
        for (++i; i < size; ++i) {
            const unsigned digit = unsigned(static_cast<unsigned char>(cell[i])) - '0';
            if (digit > 9)
                return false;
            digits = digits * 10 + digit;
        }
    } else if (size > 15) {
        return false;
    }
    value = double(digits) / PowersOfTen[decimals];
    return true;
}

// The pieces SplitAnsi gives without quote handling (none for an empty text), as views.
template <typename Visit> void ForEachPiece(std::string_view text, char delimiter, Visit visit)
{
    if (text.empty())
        return;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(delimiter, start);
        if (at == text.npos)
            break;
        visit(text.substr(start, at - start));
        start = at + 1;
    }
    visit(text.substr(start));
}

// As TrimAnsi: characters of code 0 to 32 at both ends go.
std::string_view TrimmedView(std::string_view text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= 32)
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32)
        --last;
    return text.substr(first, last - first);
}

// A list cell as SplitAnsi at ";", TrimAnsiItems and RemoveEmptyAnsi leave it, the list
// allocated once at its exact length. values is scratch space, kept between cells.
void StoreList(std::string_view cell, tArrayOfAnsiString& list, std::vector<std::string_view>& values)
{
    values.clear();
    ForEachPiece(cell, ';', [&](std::string_view value) {
        value = TrimmedView(value);
        if (!value.empty())
            values.push_back(value);
    });
    list.clear();
    if (values.empty())
        return;
    list.reserve(values.size());
    for (const std::string_view value : values)
        list.emplace_back(value);
}

// The study's own average (the geometric mean of experiment and replicate) where its
// column has one; the arithmetic mean of what was measured where it is missing.
void StoreStudyAverage(TDataSet& record, TDataField average, TDataField experiment, TDataField replicate,
                       TDataField studyAverage)
{
    const double published = record.Value(studyAverage);
    record.Value(average) =
        published >= 0.0 ? published
                         : MeanOfReplicates(record.Value(experiment), record.Value(replicate), published);
}

} // namespace

double ConvertNumberCell(std::string_view cell)
{
    if (cell.empty())
        return 0.0;
    if (cell == "NA")
        return -1.0;
    double value = 0.0;
    if (PlainDecimal(cell, value))
        return value;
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

namespace
{

// The lines of text as ParseDataSetText reads them: pieces between CRs, trimmed, not empty.
std::size_t CountLines(std::string_view text)
{
    std::size_t count = 0;
    ForEachPiece(text, '\r', [&](std::string_view piece) { count += TrimmedView(piece).empty() ? 0 : 1; });
    return count;
}

} // namespace

TDataSetTextParser::TDataSetTextParser(TDataSets& records, std::size_t expectedCount) : FRecords(records)
{
    FRecords.clear();
    FRecords.reserve(expectedCount);
}

void TDataSetTextParser::ParsePiece(std::string_view piece)
{
    const std::string_view line = TrimmedView(piece); // also drops the LF after each CR
    if (line.empty())
        return;
    std::array<std::string_view, DataSetColumnCount> cells;
    std::size_t cellCount = 0;
    ForEachPiece(line, '\t', [&](std::string_view cell) {
        if (cellCount < cells.size())
            cells[cellCount] = cell;
        ++cellCount;
    });
    // The record is there before its cells are checked: an error leaves it as far as it got.
    TDataSet& record = FRecords.emplace_back();
    if (cellCount != DataSetColumnCount)
        throw EDataSetError(Shown(line) + " is not a valid entry.");
    for (int column = 0; column < DataSetColumnCount; ++column) {
        const TDataField field = DataSetColumnFields[column];
        const std::string_view cell = cells[column];
        if (IsTextField(field))
            StoreList(cell, record.TextList(field), FValues);
        else if (IsNumberField(field))
            record.Value(field) = ConvertNumberCell(cell);
        else
            record.ProteinLength = static_cast<std::uint16_t>(ConvertIntegerCell(cell));
    }
    StoreStudyAverage(record, dfProteinCopyNumberA, dfProteinCopyNumber1, dfProteinCopyNumber2,
                      dfProteinCopyNumber3);
    StoreStudyAverage(record, dfProteinHalfLifeA, dfProteinHalfLife1, dfProteinHalfLife2, dfProteinHalfLife3);
    StoreStudyAverage(record, dfTranslationRateA, dfTranslationRate1, dfTranslationRate2, dfTranslationRate3);
    StoreDerivedMeasures(record);
}

void TDataSetTextParser::ParseEndedLines(std::string_view text)
{
    if (FError)
        return;
    try {
        for (;;) {
            const std::size_t end = text.find('\r', FNext);
            if (end == text.npos)
                break;
            const std::size_t start = FNext;
            FNext = end + 1;
            ParsePiece(text.substr(start, end - start));
        }
    } catch (const std::exception&) {
        FError = std::current_exception();
    }
}

void TDataSetTextParser::ParseRest(std::string_view text)
{
    try {
        if (FError)
            std::rethrow_exception(FError);
        ParseEndedLines(text);
        if (FError)
            std::rethrow_exception(FError);
        // The piece after the last CR; an empty text has none.
        if (!text.empty())
            ParsePiece(text.substr(FNext));
        // Room reserved from a guess at the line count is handed back, the records being kept
        // for the whole run. A larger table is mapped apart from the heap, where room never
        // written costs no memory, and moving it would cost a fresh mapping.
        constexpr std::size_t MostMoved = 64u << 20;
        if (FRecords.capacity() > FRecords.size() && FRecords.size() * sizeof(TDataSet) <= MostMoved)
            FRecords.shrink_to_fit();
    } catch (...) {
        // As when the records were sized for all lines first: the later ones stay as initialised.
        FRecords.resize(std::max(FRecords.size(), CountLines(text)));
        throw;
    }
}

void ParseDataSetText(std::string_view text, TDataSets& records)
{
    TDataSetTextParser parser(records, CountLines(text));
    parser.ParseRest(text);
}
