#include "data/Export.h"

#include "data/FieldText.h"
#include "data/UsableCpus.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

namespace
{

// Bytes written by pointer into room made beforehand: a cell costs one check of the space.
class TBuffer
{
  public:
    char* Room(std::size_t bytes)
    {
        if (std::size_t(FEnd - FPos) < bytes)
            Grow(bytes);
        return FPos;
    }
    void SetEnd(char* end) { FPos = end; }
    void Append(std::string_view text)
    {
        if (text.empty())
            return;
        char* const at = Room(text.size());
        std::memcpy(at, text.data(), text.size());
        FPos = at + text.size();
    }
    void Append(char c)
    {
        *Room(1) = c;
        ++FPos;
    }
    std::size_t Size() const { return std::size_t(FPos - FData.get()); }
    std::string_view View() const { return {FData.get(), Size()}; }

  private:
    void Grow(std::size_t bytes)
    {
        const std::size_t size = Size();
        const std::size_t capacity =
            std::max({size + bytes, 2 * std::size_t(FEnd - FData.get()), std::size_t(4096)});
        auto data = std::make_unique_for_overwrite<char[]>(capacity);
        if (size > 0)
            std::memcpy(data.get(), FData.get(), size);
        FData = std::move(data);
        FPos = FData.get() + size;
        FEnd = FData.get() + capacity;
    }

    std::unique_ptr<char[]> FData;
    char* FPos = nullptr;
    char* FEnd = nullptr;
};

// Room for any number: the longest shortest fixed form, that of the smallest subnormal, is
// "0." and 324 digits.
constexpr std::size_t NumberRoom = 400;

// The digits of value, ending at end; returns the first.
char* WriteDigitsBackwards(char* end, std::uint64_t value)
{
    static constexpr char Pairs[] = "0001020304050607080910111213141516171819"
                                    "2021222324252627282930313233343536373839"
                                    "4041424344454647484950515253545556575859"
                                    "6061626364656667686970717273747576777879"
                                    "8081828384858687888990919293949596979899";
    while (value >= 100) {
        end -= 2;
        std::memcpy(end, Pairs + 2 * (value % 100), 2);
        value /= 100;
    }
    if (value >= 10) {
        end -= 2;
        std::memcpy(end, Pairs + 2 * value, 2);
    } else {
        *--end = char('0' + value);
    }
    return end;
}

// whole / 10^decimals in plain decimals.
char* WriteScaled(char* to, std::uint64_t whole, int decimals)
{
    char digits[24];
    char* const end = digits + sizeof digits;
    const char* const first = WriteDigitsBackwards(end, whole);
    const auto count = std::size_t(end - first);
    const auto fraction = std::size_t(decimals);
    if (fraction == 0) {
        std::memcpy(to, first, count);
        return to + count;
    }
    if (count <= fraction) {
        *to++ = '0';
        *to++ = '.';
        std::memset(to, '0', fraction - count);
        to += fraction - count;
        std::memcpy(to, first, count);
        return to + count;
    }
    std::memcpy(to, first, count - fraction);
    to += count - fraction;
    *to++ = '.';
    std::memcpy(to, first + count - fraction, fraction);
    return to + fraction;
}

// The shortest fixed form of a value that is not missing, into NumberRoom bytes at to.
char* WriteRawNumber(char* to, double value)
{
    // The study's numbers have at most two decimals. Below 2^50 a scaled value's nearest
    // whole is the only one with that many decimals that can read back as the value; when it
    // does, its trailing zeros dropped, it is the shortest form.
    for (const auto& [scale, decimals] : {std::pair(100.0, 2), std::pair(1e6, 6)}) {
        const double scaled = value * scale;
        if (std::signbit(value) || !(scaled < 0x1p50))
            break;
        auto whole = std::uint64_t(scaled + 0.5);
        if (double(whole) / scale == value) {
            int shown = decimals;
            while (shown > 0 && whole % 10 == 0) {
                whole /= 10;
                --shown;
            }
            return WriteScaled(to, whole, shown);
        }
    }
    const auto [end, ec] = std::to_chars(to, to + NumberRoom, value, std::chars_format::fixed);
    return ec == std::errc() ? end : to;
}

void AppendRawNumber(TBuffer& out, double value)
{
    if (!IsMissing(value))
        out.SetEnd(WriteRawNumber(out.Room(NumberRoom), value));
}

void AppendInteger(TBuffer& out, std::int64_t value)
{
    constexpr std::size_t Room = 24;
    char* const at = out.Room(Room);
    out.SetEnd(std::to_chars(at, at + Room, value).ptr);
}

// Record texts are in the ANSI code page; the shipped ones are plain ASCII.
std::string_view Utf8Of(const std::string& ansi, std::string& converted)
{
    if (IsAsciiText(ansi))
        return ansi;
    converted = StrToUtf8(AnsiToStr(ansi));
    return converted;
}

constexpr bool IsLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

// The bytes a format writes otherwise than as they are, and those of other code pages:
// a cell without any is copied. Looked for eight at a time: a word may hold one where it
// has a byte of 0x80 or more, one below Below, First or Second.
struct TSpecialBytes {
    std::array<bool, 256> Bytes{};
    std::uint64_t Below = 0;
    std::uint64_t First = 0;
    std::uint64_t Second = 0;
};
constexpr std::uint64_t EveryByte = 0x0101010101010101;
constexpr std::uint64_t HighBits = 0x8080808080808080;

template <class TIs>
constexpr TSpecialBytes SpecialBytes(TIs is, unsigned char below, unsigned char first, unsigned char second)
{
    TSpecialBytes special;
    for (int c = 0; c < 256; ++c)
        special.Bytes[std::size_t(c)] = c >= 0x80 || is(char(c));
    special.Below = below * EveryByte;
    special.First = first * EveryByte;
    special.Second = second * EveryByte;
    return special;
}
constexpr TSpecialBytes TsvSpecial =
    SpecialBytes([](char c) { return c == '\t' || IsLineBreak(c); }, '\r' + 1, '\t', '\t');
constexpr TSpecialBytes CsvSpecial =
    SpecialBytes([](char c) { return c == ',' || c == '"' || IsLineBreak(c); }, '\r' + 1, ',', '"');
constexpr TSpecialBytes JsonSpecial = SpecialBytes(
    [](char c) { return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20; }, 0x20, '"', '\\');

constexpr bool HasZeroByte(std::uint64_t word)
{
    return ((word - EveryByte) & ~word & HighBits) != 0;
}

bool IsPlain(std::string_view text, const TSpecialBytes& special)
{
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        if (((word | (word - special.Below)) & HighBits) != 0 || HasZeroByte(word ^ special.First) ||
            HasZeroByte(word ^ special.Second))
            break;
    }
    for (; i < text.size(); ++i) {
        if (special.Bytes[static_cast<unsigned char>(text[i])])
            return false;
    }
    return true;
}

// A UTF-8 cell as TSV (a tab or line break becomes a blank) or as CSV (quoted where it
// holds a comma, a quote or a line break, its quotes doubled).
void AppendCell(TBuffer& out, std::string_view text, bool csv)
{
    if (!csv) {
        char* to = out.Room(text.size());
        for (const char c : text)
            *to++ = c == '\t' || IsLineBreak(c) ? ' ' : c;
        out.SetEnd(to);
        return;
    }
    if (std::none_of(text.begin(), text.end(),
                     [](char c) { return c == ',' || c == '"' || IsLineBreak(c); })) {
        out.Append(text);
        return;
    }
    char* to = out.Room(2 * text.size() + 2);
    *to++ = '"';
    for (const char c : text) {
        if (c == '"')
            *to++ = '"';
        *to++ = c;
    }
    *to++ = '"';
    out.SetEnd(to);
}

void AppendJsonString(TBuffer& out, std::string_view text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    char* to = out.Room(6 * text.size() + 2);
    *to++ = '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            *to++ = '\\';
            *to++ = c;
        } else if (byte < 0x20) {
            std::memcpy(to, "\\u00", 4);
            to[4] = Hex[byte >> 4];
            to[5] = Hex[byte & 0xf];
            to += 6;
        } else {
            *to++ = c;
        }
    }
    *to++ = '"';
    out.SetEnd(to);
}

std::string JsonKey(std::string_view title)
{
    TBuffer key;
    AppendJsonString(key, title);
    key.Append(": ");
    return std::string(key.View());
}

// Space kept between the cells of one thread.
struct TScratch {
    std::string Text;
    std::string Converted;
};

// Makes the export's lines; const, so that threads share it.
class TExportWriter
{
  public:
    TExportWriter(const TDataSets& dataSets, const tInt32s& rows, const TExportOptions& options)
        : FDataSets(dataSets), FRows(rows), FOptions(options), FCsv(options.Format == TExportFormat::Csv),
          FJson(options.Format == TExportFormat::Json), FSeparator(FCsv ? ',' : '\t'),
          FLineEnd(FCsv ? "\r\n" : "\n"), FSpecial(FCsv ? CsvSpecial : TsvSpecial),
          // Converted once: the cells' numbers are written straight as UTF-8.
          FSeparators(NumberSeparatorsUtf8(options.Separators))
    {
        if (FJson) {
            for (const TDataField field : options.Fields)
                FJsonKeys.push_back(JsonKey(DataFieldTitle(field)));
        }
    }

    void Header(TBuffer& out) const
    {
        if (FJson) {
            out.Append(FRows.empty() ? "[]\n" : "[\n");
            return;
        }
        ForCells(
            out, [&](const TExportOptions::TColumn& column) { AppendCell(out, column.Title, FCsv); },
            [&](std::size_t i) { AppendCell(out, DataFieldTitle(FOptions.Fields[i]), FCsv); });
        out.Append(FLineEnd);
    }

    void Footer(TBuffer& out) const
    {
        if (FJson && !FRows.empty())
            out.Append("]\n");
    }

    // The lines of rows begin to end.
    void Lines(TBuffer& out, std::size_t begin, std::size_t end) const
    {
        TScratch scratch;
        for (std::size_t row = begin; row < end; ++row) {
            const std::size_t start = out.Size();
            if (FJson)
                JsonLine(out, row, scratch);
            else
                Line(out, row, scratch);
            // Room for the rest once the first line shows their size; more grows as ever.
            if (row == begin)
                out.Room((out.Size() - start) * (end - row) * 9 / 8);
        }
    }

  private:
    // Calls column for each extra column and field for each field's index, in their order,
    // with the separator before all but the first cell.
    template <class TColumnCell, class TFieldCell>
    void ForCells(TBuffer& out, TColumnCell column, TFieldCell field, std::string_view separator = {}) const
    {
        bool first = true;
        auto next = [&] {
            if (!first) {
                if (separator.empty())
                    out.Append(FSeparator);
                else
                    out.Append(separator);
            }
            first = false;
        };
        const std::size_t count = FOptions.Fields.size();
        for (std::size_t i = 0; i <= count; ++i) {
            for (const TExportOptions::TColumn& extra : FOptions.Columns) {
                if (extra.Position == i) {
                    next();
                    column(extra);
                }
            }
            if (i == count)
                break;
            next();
            field(i);
        }
    }

    void Line(TBuffer& out, std::size_t row, TScratch& scratch) const
    {
        const std::int32_t index = FRows[row];
        const TDataSet& record = FDataSets[std::size_t(index)];
        if (FOptions.Columns.empty()) {
            // The common case, without the extra columns' checks.
            const std::size_t count = FOptions.Fields.size();
            for (std::size_t i = 0; i < count; ++i) {
                if (i > 0)
                    out.Append(FSeparator);
                Cell(out, record, FOptions.Fields[i], row, scratch);
            }
        } else {
            ForCells(
                out,
                [&](const TExportOptions::TColumn& column) { AppendCell(out, column.Text(index), FCsv); },
                [&](std::size_t i) { Cell(out, record, FOptions.Fields[i], row, scratch); });
        }
        out.Append(FLineEnd);
    }

    void Cell(TBuffer& out, const TDataSet& record, TDataField field, std::size_t row,
              TScratch& scratch) const
    {
        if (FOptions.Values == TExportValues::Shown) {
            scratch.Text.clear();
            AppendRecordFieldText(scratch.Text, record, field, static_cast<int>(row), FOptions.ShowAllNames,
                                  FSeparators);
            AppendCell(out, scratch.Text, FCsv);
        } else if (IsTextField(field)) {
            const tArrayOfAnsiString& list = record.TextList(field);
            if (std::all_of(list.begin(), list.end(),
                            [&](const std::string& item) { return IsPlain(item, FSpecial); })) {
                for (std::size_t i = 0; i < list.size(); ++i) {
                    if (i > 0)
                        out.Append(';');
                    out.Append(list[i]);
                }
                return;
            }
            scratch.Text.clear();
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (i > 0)
                    scratch.Text += ';';
                scratch.Text += list[i];
            }
            AppendCell(out, Utf8Of(scratch.Text, scratch.Converted), FCsv);
        } else {
            AppendNumberValue(out, record, field, row);
        }
    }

    // The index, the length or a number; nothing for a missing one.
    static void AppendNumberValue(TBuffer& out, const TDataSet& record, TDataField field, std::size_t row)
    {
        if (field == dfIndex)
            AppendInteger(out, std::int64_t(row) + 1);
        else if (field == dfProteinLength)
            AppendInteger(out, record.ProteinLength);
        else if (IsNumberField(field))
            AppendRawNumber(out, record.Value(field));
    }

    void JsonLine(TBuffer& out, std::size_t row, TScratch& scratch) const
    {
        const std::int32_t index = FRows[row];
        const TDataSet& record = FDataSets[std::size_t(index)];
        out.Append("  {");
        ForCells(
            out,
            [&](const TExportOptions::TColumn& column) {
                AppendJsonString(out, column.Title);
                out.Append(": ");
                AppendJsonString(out, column.Text(index));
            },
            [&](std::size_t i) {
                out.Append(FJsonKeys[i]);
                JsonValue(out, record, FOptions.Fields[i], row, scratch);
            },
            ", ");
        out.Append(row + 1 < FRows.size() ? "},\n" : "}\n");
    }

    static void JsonValue(TBuffer& out, const TDataSet& record, TDataField field, std::size_t row,
                          TScratch& scratch)
    {
        if (IsTextField(field)) {
            out.Append('[');
            const tArrayOfAnsiString& list = record.TextList(field);
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (i > 0)
                    out.Append(", ");
                if (IsPlain(list[i], JsonSpecial)) {
                    out.Append('"');
                    out.Append(list[i]);
                    out.Append('"');
                } else {
                    AppendJsonString(out, Utf8Of(list[i], scratch.Converted));
                }
            }
            out.Append(']');
        } else if (IsNumberField(field) && IsMissing(record.Value(field))) {
            out.Append("null");
        } else {
            AppendNumberValue(out, record, field, row);
        }
    }

    const TDataSets& FDataSets;
    const tInt32s& FRows;
    const TExportOptions& FOptions;
    const bool FCsv;
    const bool FJson;
    const char FSeparator;
    const std::string_view FLineEnd;
    const TSpecialBytes& FSpecial;
    const TNumberSeparatorsUtf8 FSeparators;
    std::vector<std::string> FJsonKeys;
};

// Rows are made in chunks of this many, taken in turn by whichever thread is free: one
// that starts late takes fewer. More threads than MostThreads mostly wait for their start.
constexpr std::size_t RowsPerChunk = 128;
constexpr unsigned MostThreads = 8;

// Each on cache lines of its own: the threads write their chunk's buffer at every cell.
struct alignas(64) TChunk {
    TBuffer Text;
    std::exception_ptr Error;
    std::atomic<bool> Made{false};
};

} // namespace

std::string RawNumberText(double value)
{
    TBuffer text;
    AppendRawNumber(text, value);
    return std::string(text.View());
}

std::string RawFieldText(const TDataSet& record, TDataField field, int row)
{
    TBuffer text;
    if (IsTextField(field)) {
        const tArrayOfAnsiString& list = record.TextList(field);
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i > 0)
                text.Append(';');
            text.Append(list[i]);
        }
    } else {
        if (field == dfIndex)
            AppendInteger(text, std::int64_t(row) + 1);
        else if (field == dfProteinLength)
            AppendInteger(text, record.ProteinLength);
        else if (IsNumberField(field))
            AppendRawNumber(text, record.Value(field));
    }
    return std::string(text.View());
}

void WriteExport(const TDataSets& dataSets, const tInt32s& rows, const TExportOptions& options,
                 const std::function<void(std::string_view)>& write)
{
    const TExportWriter writer(dataSets, rows, options);
    TBuffer header;
    writer.Header(header);
    write(header.View());

    const std::size_t count = (rows.size() + RowsPerChunk - 1) / RowsPerChunk;
    std::vector<TChunk> chunks(count);
    std::atomic<std::size_t> next{0};
    auto make = [&](std::size_t c) {
        try {
            writer.Lines(chunks[c].Text, c * RowsPerChunk, std::min(rows.size(), (c + 1) * RowsPerChunk));
        } catch (...) {
            chunks[c].Error = std::current_exception();
        }
        chunks[c].Made.store(true, std::memory_order_release);
        chunks[c].Made.notify_one();
    };
    auto work = [&] {
        for (std::size_t c = next.fetch_add(1); c < count; c = next.fetch_add(1))
            make(c);
    };
    // The extra columns' texts come from callers that need not be ready for threads. The
    // others are started from a thread of their own, so that this one begins at once.
    const unsigned most =
        options.MostThreads > 0 ? options.MostThreads : std::min(UsableCpuCount(), MostThreads);
    const std::size_t helpers =
        options.Columns.empty() && count > 1 ? std::min<std::size_t>(most, count) - 1 : 0;
    std::jthread starter;
    if (helpers > 0) {
        try {
            starter = std::jthread([&work, helpers] {
                std::vector<std::jthread> threads;
                for (std::size_t k = 1; k < helpers; ++k) {
                    try {
                        threads.emplace_back(work);
                    } catch (const std::system_error&) {
                        break;
                    }
                }
                work();
            });
        } catch (const std::system_error&) {
            // All made here.
        }
    }
    // Whatever ends this call, the other threads take no further chunk.
    struct TStop {
        std::atomic<std::size_t>& Next;
        std::size_t Count;
        ~TStop() { Next.store(Count); }
    } stop{next, count};

    std::size_t written = 0;
    auto writeMade = [&] {
        for (; written < count && chunks[written].Made.load(std::memory_order_acquire); ++written) {
            if (chunks[written].Error)
                std::rethrow_exception(chunks[written].Error);
            write(chunks[written].Text.View());
            chunks[written].Text = TBuffer();
        }
    };
    for (std::size_t c = next.fetch_add(1); c < count; c = next.fetch_add(1)) {
        make(c);
        writeMade();
    }
    while (written < count) {
        chunks[written].Made.wait(false, std::memory_order_acquire);
        writeMade();
    }
    TBuffer footer;
    writer.Footer(footer);
    write(footer.View());
}

void AppendExport(std::string& out, const TDataSets& dataSets, const tInt32s& rows,
                  const TExportOptions& options)
{
    // About the size of the study's lines, so that the text seldom moves as it grows.
    const std::size_t cellBytes = options.Format == TExportFormat::Json ? 40 : 16;
    out.reserve(out.size() + rows.size() * options.Fields.size() * cellBytes);
    WriteExport(dataSets, rows, options, [&out](std::string_view piece) { out += piece; });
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
