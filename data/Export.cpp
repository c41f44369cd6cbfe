#include "data/Export.h"

#include "data/FieldText.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace
{

// Record texts are in the ANSI code page; the shipped ones are plain ASCII.
void AppendUtf8(std::string& out, std::string_view ansi)
{
    if (IsAsciiText(ansi))
        out += ansi;
    else
        out += StrToUtf8(AnsiToStr(ansi));
}

void AppendRawNumber(std::string& out, double value)
{
    if (IsMissing(value))
        return;
    // The longest shortest fixed form, that of the smallest subnormal, is "0." and 324 digits.
    char buffer[400];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec == std::errc())
        out.append(buffer, end);
}

void AppendInteger(std::string& out, std::int64_t value)
{
    char buffer[24];
    char* const end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

void AppendRawField(std::string& out, const TDataSet& record, TDataField field, int row)
{
    if (field == dfIndex) {
        AppendInteger(out, std::int64_t(row) + 1);
    } else if (field == dfProteinLength) {
        AppendInteger(out, record.ProteinLength);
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

// The cell's text, UTF-8, appended to out; scratch is space kept between cells.
void AppendCellText(std::string& out, std::string& scratch, const TDataSet& record, TDataField field, int row,
                    const TExportOptions& options, const TNumberSeparatorsUtf8& separators)
{
    if (options.Values == TExportValues::Shown) {
        AppendRecordFieldText(out, record, field, row, options.ShowAllNames, separators);
        return;
    }
    const std::size_t start = out.size();
    AppendRawField(out, record, field, row);
    if (IsTextField(field) && !IsAsciiText(std::string_view(out).substr(start))) {
        scratch.assign(out, start);
        out.resize(start);
        AppendUtf8(out, scratch);
    }
}

bool IsLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

// The cell that ends out, from start, as TSV: a tab or line break becomes a blank.
void EndTsvCell(std::string& out, std::size_t start)
{
    for (std::size_t i = start; i < out.size(); ++i) {
        if (out[i] == '\t' || IsLineBreak(out[i]))
            out[i] = ' ';
    }
}

// The cell that ends out, from start, as CSV: quoted where it holds a comma, a quote or
// a line break, its quotes doubled.
void EndCsvCell(std::string& out, std::size_t start, std::string& scratch)
{
    bool quote = false;
    for (std::size_t i = start; i < out.size(); ++i) {
        const char c = out[i];
        quote = quote || c == ',' || c == '"' || IsLineBreak(c);
    }
    if (!quote)
        return;
    scratch.assign(out, start);
    out.resize(start);
    out += '"';
    for (const char c : scratch) {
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
            if (IsAsciiText(list[i])) {
                AppendJsonString(out, list[i]);
            } else {
                utf8.clear();
                AppendUtf8(utf8, list[i]);
                AppendJsonString(out, utf8);
            }
        }
        out += ']';
    } else if (IsNumberField(field) && IsMissing(record.Value(field))) {
        out += "null";
    } else {
        AppendRawField(out, record, field, row);
    }
}

// Calls write for each extra column that goes before field i.
template <class TWrite> void ForColumnsAt(const TExportOptions& options, std::size_t i, TWrite write)
{
    for (const TExportOptions::TColumn& column : options.Columns)
        if (column.Position == i)
            write(column);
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
        bool first = true;
        for (std::size_t i = 0; i <= options.Fields.size(); ++i) {
            ForColumnsAt(options, i, [&](const TExportOptions::TColumn& column) {
                out += first ? "" : ", ";
                first = false;
                AppendJsonString(out, column.Title);
                out += ": ";
                AppendJsonString(out, column.Text(rows[row]));
            });
            if (i == options.Fields.size())
                break;
            out += first ? "" : ", ";
            first = false;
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
    std::string scratch;
    auto endCell = [&](std::size_t start) {
        if (csv)
            EndCsvCell(out, start, scratch);
        else
            EndTsvCell(out, start);
    };
    const char separator = csv ? ',' : '\t';
    out.reserve(out.size() + rows.size() * options.Fields.size() * 16);
    // Converted once: the cells' numbers are written straight as UTF-8.
    const TNumberSeparatorsUtf8 separators = NumberSeparatorsUtf8(options.Separators);

    // The extra columns' cells, before field i; true when one was written.
    auto appendColumns = [&](std::size_t i, const std::int32_t* record) {
        bool any = false;
        ForColumnsAt(options, i, [&](const TExportOptions::TColumn& column) {
            if (i > 0 || any)
                out += separator;
            any = true;
            const std::size_t start = out.size();
            out += record ? column.Text(*record) : column.Title;
            endCell(start);
        });
        return any;
    };
    const std::size_t fieldCount = options.Fields.size();
    bool leading = !options.Columns.empty() && appendColumns(0, nullptr);
    for (std::size_t i = 0; i < fieldCount; ++i) {
        if (i > 0 || leading)
            out += separator;
        const std::size_t start = out.size();
        out += DataFieldTitle(options.Fields[i]);
        endCell(start);
        if (!options.Columns.empty())
            appendColumns(i + 1, nullptr);
    }
    out += lineEnd;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const TDataSet& record = dataSets[rows[row]];
        leading = !options.Columns.empty() && appendColumns(0, &rows[row]);
        for (std::size_t i = 0; i < fieldCount; ++i) {
            if (i > 0 || leading)
                out += separator;
            const std::size_t start = out.size();
            AppendCellText(out, scratch, record, options.Fields[i], static_cast<int>(row), options,
                           separators);
            endCell(start);
            if (!options.Columns.empty())
                appendColumns(i + 1, &rows[row]);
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
