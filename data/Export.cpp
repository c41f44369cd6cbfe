#include "data/Export.h"

#include "data/FieldText.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace
{

bool IsAscii(std::string_view text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Record texts are in the ANSI code page; the shipped ones are plain ASCII.
void AppendUtf8(std::string& out, std::string_view ansi)
{
    if (IsAscii(ansi))
        out += ansi;
    else
        out += StrToUtf8(AnsiToStr(ansi));
}

void AppendRawNumber(std::string& out, double value)
{
    if (value < 0)
        return;
    // The longest shortest fixed form, that of the smallest subnormal, is "0." and 324 digits.
    char buffer[400];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec == std::errc())
        out.append(buffer, end);
}

void AppendRawField(std::string& out, const TDataSet& record, TDataField field, int row)
{
    if (field == dfIndex) {
        out += std::to_string(row + 1);
    } else if (field == dfProteinLength) {
        out += std::to_string(record.ProteinLength);
    } else if (IsTextField(field)) {
        const tArrayOfAnsiString& list = record.TextList(field);
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i > 0)
                out += ';';
            out += list[i];
        }
    } else if (IsNumberField(field)) {
        AppendRawNumber(out, record.Value(field));
    }
}

// The grid's text of a list whose shown values are all ASCII, which reads the same in
// UTF-8, straight from the values; false (text untouched) for any other list.
bool AppendAsciiShownList(std::string& text, const tArrayOfAnsiString& values, bool showAllNames)
{
    const std::size_t count = showAllNames ? values.size() : std::min<std::size_t>(values.size(), 1);
    for (std::size_t i = 0; i < count; ++i) {
        if (!IsAscii(values[i]))
            return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            text += "; ";
        text += values[i];
    }
    return true;
}

// The cell's text, UTF-8, into text (scratch space kept between cells).
void CellText(std::string& text, std::string& scratch, const TDataSet& record, TDataField field, int row,
              const TExportOptions& options)
{
    text.clear();
    if (options.Values == TExportValues::Shown) {
        if (IsTextField(field) && AppendAsciiShownList(text, record.TextList(field), options.ShowAllNames))
            return;
        text = StrToUtf8(RecordFieldText(record, field, row, options.ShowAllNames, options.Separators));
        return;
    }
    AppendRawField(text, record, field, row);
    if (IsTextField(field) && !IsAscii(text)) {
        scratch.clear();
        AppendUtf8(scratch, text);
        text.swap(scratch);
    }
}

bool IsLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

void AppendTsvCell(std::string& out, std::string_view text)
{
    for (const char c : text) {
        if (c == '\t' || IsLineBreak(c)) {
            for (const char d : text)
                out += d == '\t' || IsLineBreak(d) ? ' ' : d;
            return;
        }
    }
    out += text;
}

void AppendCsvCell(std::string& out, std::string_view text)
{
    bool quote = false;
    for (const char c : text)
        quote = quote || c == ',' || c == '"' || IsLineBreak(c);
    if (!quote) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

bool NeedsJsonEscape(std::string_view text)
{
    for (const char c : text) {
        if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
            return true;
    }
    return false;
}

void AppendJsonString(std::string& out, std::string_view text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    out += '"';
    if (!NeedsJsonEscape(text)) {
        out += text;
        out += '"';
        return;
    }
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += Hex[byte >> 4];
            out += Hex[byte & 0xf];
        } else {
            out += c;
        }
    }
    out += '"';
}

void AppendJsonValue(std::string& out, const TDataSet& record, TDataField field, int row)
{
    if (IsTextField(field)) {
        out += '[';
        const tArrayOfAnsiString& list = record.TextList(field);
        std::string utf8;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i > 0)
                out += ", ";
            if (IsAscii(list[i])) {
                AppendJsonString(out, list[i]);
            } else {
                utf8.clear();
                AppendUtf8(utf8, list[i]);
                AppendJsonString(out, utf8);
            }
        }
        out += ']';
    } else if (IsNumberField(field) && record.Value(field) < 0) {
        out += "null";
    } else {
        AppendRawField(out, record, field, row);
    }
}

void AppendJson(std::string& out, const TDataSets& dataSets, const tInt32s& rows,
                const TExportOptions& options)
{
    if (rows.empty()) {
        out += "[]\n";
        return;
    }
    out.reserve(out.size() + rows.size() * options.Fields.size() * 40);
    out += "[\n";
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const TDataSet& record = dataSets[rows[row]];
        out += "  {";
        for (std::size_t i = 0; i < options.Fields.size(); ++i) {
            if (i > 0)
                out += ", ";
            AppendJsonString(out, DataFieldTitle(options.Fields[i]));
            out += ": ";
            AppendJsonValue(out, record, options.Fields[i], static_cast<int>(row));
        }
        out += row + 1 < rows.size() ? "},\n" : "}\n";
    }
    out += "]\n";
}

} // namespace

std::string RawNumberText(double value)
{
    std::string text;
    AppendRawNumber(text, value);
    return text;
}

std::string RawFieldText(const TDataSet& record, TDataField field, int row)
{
    std::string text;
    AppendRawField(text, record, field, row);
    return text;
}

void AppendExport(std::string& out, const TDataSets& dataSets, const tInt32s& rows,
                  const TExportOptions& options)
{
    if (options.Format == TExportFormat::Json) {
        AppendJson(out, dataSets, rows, options);
        return;
    }
    const bool csv = options.Format == TExportFormat::Csv;
    const char* const lineEnd = csv ? "\r\n" : "\n";
    auto appendCell = [&](std::string_view text) {
        if (csv)
            AppendCsvCell(out, text);
        else
            AppendTsvCell(out, text);
    };
    const char separator = csv ? ',' : '\t';
    out.reserve(out.size() + rows.size() * options.Fields.size() * 16);
    std::string cell;
    std::string scratch;

    for (std::size_t i = 0; i < options.Fields.size(); ++i) {
        if (i > 0)
            out += separator;
        appendCell(DataFieldTitle(options.Fields[i]));
    }
    out += lineEnd;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const TDataSet& record = dataSets[rows[row]];
        for (std::size_t i = 0; i < options.Fields.size(); ++i) {
            if (i > 0)
                out += separator;
            CellText(cell, scratch, record, options.Fields[i], static_cast<int>(row), options);
            appendCell(cell);
        }
        out += lineEnd;
    }
}

std::string ExportText(const TDataSets& dataSets, const tInt32s& rows, const TExportOptions& options)
{
    std::string out;
    AppendExport(out, dataSets, rows, options);
    return out;
}

TDataFields AllExportFields()
{
    TDataFields fields;
    for (int field = 0; field < DataFieldCount; ++field)
        fields.push_back(static_cast<TDataField>(field));
    return fields;
}
