#include "data/DataSetParser.h"

#include "data/UsableCpus.h"
#include "text/kpBasic.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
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

// The set bits of a 16-bit mask, without the popcount instruction x86-64 may lack.
int BitCount16(unsigned mask)
{
    static constexpr auto Counts = [] {
        std::array<std::uint8_t, 256> counts{};
        for (unsigned i = 0; i < 256; ++i)
            counts[i] = std::uint8_t(std::popcount(i));
        return counts;
    }();
    return Counts[mask & 0xFF] + Counts[(mask >> 8) & 0xFF];
}

// Where the cells of a line end: at its tabs, found 16 bytes at a time where the processor
// allows (a line holds some 440 bytes and 28 tabs), and at its end.
class TCellEnds
{
  public:
    // Finds the ends of the first kept cells (at most DataSetColumnCount) and counts all cells.
    // kept: the cells that are read; the tabs after them are only counted.
    std::size_t Split(std::string_view line, std::size_t kept)
    {
        const char* const bytes = line.data();
        const auto size = std::uint32_t(line.size());
        FCount = 0;
        std::uint32_t i = 0;
#if defined(__SSE2__)
        const __m128i tab = _mm_set1_epi8('\t');
        for (; i + 16 <= size && FCount < kept; i += 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            auto mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, tab)));
            // Four places written whatever the mask holds, so that the common case takes no
            // branch per tab; a place past the tabs found is overwritten later.
            const auto found = std::size_t(BitCount16(mask));
            for (int k = 0; k < 4; ++k) {
                FEnds[FCount + std::size_t(k)] = i + std::uint32_t(std::countr_zero(mask));
                mask &= mask - 1;
            }
            for (std::size_t k = 4; k < found; ++k) {
                FEnds[FCount + k] = i + std::uint32_t(std::countr_zero(mask));
                mask &= mask - 1;
            }
            FCount += found;
        }
        // Past the kept cells the tabs are only counted: per byte lane, up to 255 pieces at a time.
        while (i + 16 <= size) {
            const std::uint32_t end = std::min<std::uint32_t>(size & ~15u, i + 255 * 16);
            __m128i lanes = _mm_setzero_si128();
            for (; i < end; i += 16) {
                const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
                lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(chunk, tab));
            }
            const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
            FCount += std::size_t(_mm_cvtsi128_si32(sums)) + std::size_t(_mm_extract_epi16(sums, 4));
        }
#endif
        for (; i < size; ++i) {
            if (bytes[i] == '\t') {
                if (FCount < kept)
                    FEnds[FCount] = i;
                ++FCount;
            }
        }
        if (FCount < kept)
            FEnds[FCount] = size;
        return FCount + 1;
    }

    // Cell column of line, a cell Split kept.
    std::string_view Cell(std::string_view line, std::size_t column) const
    {
        const std::size_t begin = column == 0 ? 0 : FEnds[column - 1] + 1;
        return line.substr(begin, FEnds[column] - begin);
    }

  private:
    std::size_t FCount = 0;
    // Room for the tabs of one more 16-byte piece than the kept cells need.
    std::array<std::uint32_t, DataSetColumnCount + 16> FEnds;
};

// What a parse reads of each line: the columns to store, and the averages to compute.
struct TParsePlan {
    std::array<bool, DataSetColumnCount> Columns{};
    std::size_t KeptCells = 0; // the cells up to the last column stored
    bool ProteinCopyNumber = false;
    bool ProteinHalfLife = false;
    bool TranslationRate = false;
    bool Derived = false; // the computed measures

    explicit TParsePlan(const TDataFieldSet& wanted)
    {
        const TDataFieldSet fields = FieldsToParse(wanted);
        for (int column = 0; column < DataSetColumnCount; ++column)
            Columns[std::size_t(column)] = fields.test(DataSetColumnFields[std::size_t(column)]);
        for (std::size_t column = 0; column < Columns.size(); ++column)
            KeptCells = Columns[column] ? column + 1 : KeptCells;
        ProteinCopyNumber = fields.test(dfProteinCopyNumberA);
        ProteinHalfLife = fields.test(dfProteinHalfLifeA);
        TranslationRate = fields.test(dfTranslationRateA);
        Derived = fields.test(dfProteinPerMRNA) || fields.test(dfHalfLifeRatio);
    }
};

// One line, trimmed and not empty, into record, a new one: its cells in column order, then
// the averages. An error leaves the record as far as it got.
void ParseLine(std::string_view line, TDataSet& record, const TParsePlan& plan, TCellEnds& cells,
               std::vector<std::string_view>& values)
{
    if (cells.Split(line, plan.KeptCells) != DataSetColumnCount)
        throw EDataSetError(Shown(line) + " is not a valid entry.");
    for (std::size_t column = 0; column < plan.KeptCells; ++column) {
        if (!plan.Columns[column])
            continue;
        const TDataField field = DataSetColumnFields[column];
        const std::string_view cell = cells.Cell(line, column);
        if (IsTextField(field))
            StoreList(cell, record.TextList(field), values);
        else if (IsNumberField(field))
            record.Value(field) = ConvertNumberCell(cell);
        else
            record.ProteinLength = static_cast<std::uint16_t>(ConvertIntegerCell(cell));
    }
    if (plan.ProteinCopyNumber)
        StoreStudyAverage(record, dfProteinCopyNumberA, dfProteinCopyNumber1, dfProteinCopyNumber2,
                          dfProteinCopyNumber3);
    if (plan.ProteinHalfLife)
        StoreStudyAverage(record, dfProteinHalfLifeA, dfProteinHalfLife1, dfProteinHalfLife2,
                          dfProteinHalfLife3);
    if (plan.TranslationRate)
        StoreStudyAverage(record, dfTranslationRateA, dfTranslationRate1, dfTranslationRate2,
                          dfTranslationRate3);
    if (plan.Derived)
        StoreDerivedMeasures(record);
}

// Fields filled in from others, each with the fields it is computed from.
struct TDerivedField {
    TDataField Field;
    std::array<TDataField, 3> Sources;
};
// The computed measures first: the study's averages they read are derived in turn.
constexpr TDerivedField DerivedFields[] = {
    {dfProteinPerMRNA, {dfProteinCopyNumberA, dfmRNACopyNumberA, dfmRNACopyNumberA}},
    {dfHalfLifeRatio, {dfProteinHalfLifeA, dfmRNAHalfLifeA, dfmRNAHalfLifeA}},
    {dfProteinCopyNumberA, {dfProteinCopyNumber1, dfProteinCopyNumber2, dfProteinCopyNumber3}},
    {dfProteinHalfLifeA, {dfProteinHalfLife1, dfProteinHalfLife2, dfProteinHalfLife3}},
    {dfTranslationRateA, {dfTranslationRate1, dfTranslationRate2, dfTranslationRate3}},
};

// A piece of the text that ends after a CR (or at the text's end), its lines parsed into the
// records from First on.
struct TTextChunk {
    std::size_t Begin = 0;
    std::size_t End = 0;
    std::size_t First = 0;
    std::size_t Lines = 0;
    std::size_t Failed = 0; // the record of the first error, when there is one
    std::exception_ptr Error;
};

constexpr unsigned MostThreads = 8;
// The text is handed out in chunks of this size at most; its pages go chunk by chunk.
constexpr std::size_t ChunkBytes = 1u << 20;

std::vector<TTextChunk> SplitText(std::string_view text, std::size_t chunkBytes)
{
    std::vector<TTextChunk> chunks(1);
    for (;;) {
        TTextChunk& chunk = chunks.back();
        const std::size_t cr = text.size() - chunk.Begin > chunkBytes
                                   ? text.find('\r', chunk.Begin + chunkBytes - 1)
                                   : text.npos;
        chunk.End = cr == text.npos ? text.size() : cr + 1;
        if (chunk.End == text.size())
            return chunks;
        chunks.emplace_back().Begin = chunk.End;
    }
}

// The lines of a chunk into the records made for it; an error is kept in the chunk.
void ParseChunk(std::string_view text, TTextChunk& chunk, TDataSet* records, const TParsePlan& plan,
                const TTextParsed& parsed)
{
    TCellEnds cells;
    std::vector<std::string_view> values;
    std::size_t record = chunk.First;
    try {
        for (std::size_t next = chunk.Begin; next < chunk.End;) {
            std::size_t end = text.find('\r', next);
            if (end == text.npos || end >= chunk.End)
                end = chunk.End;
            const std::string_view line = TrimmedView(text.substr(next, end - next));
            next = end + 1;
            if (line.empty())
                continue;
            chunk.Failed = record;
            ParseLine(line, records[record++], plan, cells, values);
        }
    } catch (...) {
        chunk.Error = std::current_exception();
        return;
    }
    if (parsed)
        parsed(chunk.Begin, chunk.End);
}

// Runs work(k) for k below count, on threads of their own but the first; one whose thread
// cannot start runs here.
template <typename Work> void OnThreads(std::size_t count, const Work& work)
{
    std::vector<std::jthread> threads;
    threads.reserve(count);
    for (std::size_t k = 1; k < count; ++k) {
        try {
            threads.emplace_back([&work, k] { work(k); });
        } catch (const std::system_error&) {
            work(k);
        }
    }
    if (count > 0)
        work(0);
}

// Hands the chunks to the parsing threads in order, each once its records are made. The
// records are made a few chunks ahead of the parse and no further, so that their pages come
// as the text's go.
class TChunkQueue
{
  public:
    // ahead: the chunks whose records may be made before they are parsed.
    TChunkQueue(std::size_t count, std::size_t ahead) : FCount(count), FAhead(ahead) {}

    // Called by the maker with the chunks made so far; waits while it is far enough ahead.
    void Made(std::size_t made)
    {
        std::unique_lock<std::mutex> lock(FLock);
        FMade = made;
        FChanged.notify_all();
        FChanged.wait(lock, [&] { return FMade == FCount || FFinished + FAhead > FMade; });
    }
    // The next chunk for a parsing thread, once its records are made; FCount when none is left.
    std::size_t Take()
    {
        std::unique_lock<std::mutex> lock(FLock);
        const std::size_t chunk = FTaken < FCount ? FTaken++ : FCount;
        FChanged.wait(lock, [&] { return chunk == FCount || chunk < FMade; });
        return chunk;
    }
    void Finished()
    {
        const std::lock_guard<std::mutex> lock(FLock);
        ++FFinished;
        FChanged.notify_all();
    }

  private:
    const std::size_t FCount;
    const std::size_t FAhead;
    std::mutex FLock;
    std::condition_variable FChanged;
    std::size_t FMade = 0;
    std::size_t FTaken = 0;
    std::size_t FFinished = 0;
};

} // namespace

TDataFieldSet FieldsToParse(TDataFieldSet fields)
{
    for (const TDerivedField& derived : DerivedFields) {
        if (fields.test(derived.Field)) {
            for (const TDataField source : derived.Sources)
                fields.set(source);
        }
    }
    return fields;
}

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
    static const TParsePlan everything(AllDataFields);
    TCellEnds cells;
    // The record is there before its cells are checked: an error leaves it as far as it got.
    ParseLine(line, FRecords.emplace_back(), everything, cells, FValues);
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
        if (FRecords.capacity() > FRecords.size())
            FRecords.shrink_to_fit();
    } catch (...) {
        // As when the records were sized for all lines first: the later ones stay as initialised.
        FRecords.resize(std::max(FRecords.size(), CountLines(text)));
        throw;
    }
}

void ParseDataSetText(std::string_view text, TDataSets& records, const TDataFieldSet& fields,
                      const TTextParsed& parsed, std::size_t partBytes)
{
    const TParsePlan plan(fields);
    partBytes = std::max<std::size_t>(partBytes, 1);
    std::vector<TTextChunk> chunks = SplitText(text, std::min(partBytes, ChunkBytes));
    const std::size_t threads = std::max<std::size_t>(
        1, std::min<std::size_t>({UsableCpuCount(), MostThreads, text.size() / partBytes}));
    // Every record has its place before any is parsed, so that the threads fill theirs at once.
    OnThreads(threads, [&](std::size_t k) {
        for (std::size_t c = k; c < chunks.size(); c += threads)
            chunks[c].Lines = CountLines(text.substr(chunks[c].Begin, chunks[c].End - chunks[c].Begin));
    });
    std::size_t count = 0;
    for (TTextChunk& chunk : chunks) {
        chunk.First = count;
        count += chunk.Lines;
    }
    records.clear();
    records.shrink_to_fit();
    records.reserve(count);
    if (threads == 1) {
        for (TTextChunk& chunk : chunks) {
            records.resize(chunk.First + chunk.Lines);
            ParseChunk(text, chunk, records.data(), plan, parsed);
        }
    } else {
        TChunkQueue queue(chunks.size(), threads + 2);
        TDataSet* const placed = records.data();
        std::jthread maker([&] {
            for (std::size_t c = 0; c < chunks.size(); ++c) {
                records.resize(chunks[c].First + chunks[c].Lines); // within the room reserved
                queue.Made(c + 1);
            }
        });
        OnThreads(threads, [&](std::size_t) {
            for (std::size_t c = queue.Take(); c < chunks.size(); c = queue.Take()) {
                ParseChunk(text, chunks[c], placed, plan, parsed);
                queue.Finished();
            }
        });
    }
    for (const TTextChunk& chunk : chunks) {
        if (chunk.Error) {
            // As a parse from the start leaves it: the failing record as far as it got, all
            // later ones as initialised.
            std::fill(records.begin() + std::ptrdiff_t(chunk.Failed) + 1, records.end(), TDataSet());
            std::rethrow_exception(chunk.Error);
        }
    }
}
