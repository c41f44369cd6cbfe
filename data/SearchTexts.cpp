#include "data/SearchTexts.h"

#include "data/Query.h"
#include "text/kpBasic.h"

#include <algorithm>
#include <cstring>
#include <span>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <unordered_map>

namespace
{

// A field's values with a code 3 between each two, as AppendSearchBytes writes them.
std::size_t ValuesLength(const tArrayOfAnsiString& values)
{
    std::size_t length = values.empty() ? 0 : values.size() - 1;
    for (const std::string& value : values)
        length += value.size();
    return length;
}

// The length AppendSearchBytes adds, so the whole buffer is allocated once.
std::size_t SearchedLength(const TDataSet& record, bool doNotSearchIDs)
{
    std::size_t length = 0;
    for (TDataField field : SearchedFields(doNotSearchIDs))
        length += 1 + ValuesLength(record.TextList(field));
    return length;
}

// LowerAsciiInPlace over the whole buffer, 16 bytes at a time: a loop a byte at a time
// costs more than gathering the texts.
void LowerAsciiBytes(std::span<char> bytes)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    // A signed compare: bytes from 0x80 up are below 'A' and stay as they are.
    const __m128i beforeA = _mm_set1_epi8('A' - 1);
    const __m128i afterZ = _mm_set1_epi8('Z' + 1);
    const __m128i caseBit = _mm_set1_epi8('a' - 'A');
    for (; i + 16 <= bytes.size(); i += 16) {
        auto* at = reinterpret_cast<__m128i*>(bytes.data() + i);
        const __m128i block = _mm_loadu_si128(at);
        const __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(block, beforeA), _mm_cmplt_epi8(block, afterZ));
        _mm_storeu_si128(at, _mm_add_epi8(block, _mm_and_si128(upper, caseBit)));
    }
#endif
    LowerAsciiInPlace(bytes.subspan(i));
}

// The first occurrence of needle (not empty) in hay at or after from, or npos. Tests 16
// candidate positions at once by their first and last byte; a byte-wise search by first
// character is slow on common letters.
std::size_t FindBytes(std::string_view hay, std::string_view needle, std::size_t from)
{
    const std::size_t n = needle.size();
    if (from > hay.size() || hay.size() - from < n)
        return hay.npos;
    std::size_t i = from;
#if defined(__SSE2__)
    const char* s = hay.data();
    const __m128i first = _mm_set1_epi8(needle.front());
    const __m128i last = _mm_set1_epi8(needle.back());
    for (; i + n - 1 + 16 <= hay.size(); i += 16) {
        const __m128i blockFirst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i blockLast = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + n - 1));
        unsigned mask = unsigned(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(first, blockFirst), _mm_cmpeq_epi8(last, blockLast))));
        while (mask != 0) {
            const unsigned bit = unsigned(__builtin_ctz(mask));
            if (n <= 2 || std::memcmp(s + i + bit + 1, needle.data() + 1, n - 2) == 0)
                return i + bit;
            mask &= mask - 1;
        }
    }
#endif
    return hay.find(needle, i);
}

enum class TEncoding { Encoded, NotPresent, Ambiguous };

// The 8-bit form of a 16-bit keyword, built from the decoding table so that the byte
// scan finds exactly the occurrences of the decoded texts.
TEncoding EncodeKeyword(std::u16string_view keyword, std::string& bytes)
{
    static const std::unordered_map<char16_t, int> preimages = [] {
        std::string all(256, '\0');
        for (int b = 0; b < 256; ++b)
            all[b] = char(b);
        const std::u16string decoded = AnsiToStr(all);
        std::unordered_map<char16_t, int> map;
        for (int b = 0; b < 256 && std::size_t(b) < decoded.size(); ++b) {
            auto [it, added] = map.emplace(decoded[b], b);
            if (!added)
                it->second = -1; // two bytes decode alike
        }
        return map;
    }();
    bytes.clear();
    for (char16_t c : keyword) {
        auto it = preimages.find(c);
        if (it == preimages.end())
            return TEncoding::NotPresent;
        if (it->second < 0)
            return TEncoding::Ambiguous;
        bytes += char(it->second);
    }
    return TEncoding::Encoded;
}

} // namespace

void AppendSearchBytes(const TDataSet& record, bool doNotSearchIDs, std::string& target)
{
    for (TDataField field : SearchedFields(doNotSearchIDs)) {
        target += '\x02';
        const tArrayOfAnsiString& values = record.TextList(field);
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i > 0)
                target += '\x03';
            target += values[i];
        }
    }
}

const TSearchTexts::TScope& TSearchTexts::Scope(bool doNotSearchIDs) const
{
    TScope& scope = FScopes[doNotSearchIDs ? 1 : 0];
    if (scope.Starts.size() != FDataSets.size() + 1) {
        scope.Bytes.clear();
        scope.Starts.clear();
        scope.Starts.reserve(FDataSets.size() + 1);
        std::size_t total = 0;
        for (const TDataSet& record : FDataSets)
            total += SearchedLength(record, doNotSearchIDs);
        scope.Bytes.reserve(total);
        for (const TDataSet& record : FDataSets) {
            scope.Starts.push_back(scope.Bytes.size());
            AppendSearchBytes(record, doNotSearchIDs, scope.Bytes);
        }
        LowerAsciiBytes(std::span(scope.Bytes));
        scope.Starts.push_back(scope.Bytes.size());
        // Decoded record by record when first asked for: a search decodes only the records
        // the byte scan could not rule out. Left uninitialised, untouched pages cost nothing.
        scope.Decoded.reset(new char16_t[scope.Bytes.size() + 1]);
        scope.IsDecoded.assign(FDataSets.size(), false);
    }
    return scope;
}

std::u16string_view TSearchTexts::Text(std::size_t record, bool doNotSearchIDs) const
{
    TScope& scope = FScopes[doNotSearchIDs ? 1 : 0];
    Scope(doNotSearchIDs);
    const std::size_t start = scope.Starts[record];
    const std::size_t length = scope.Starts[record + 1] - start;
    if (!scope.IsDecoded[record]) {
        for (std::size_t i = 0; i < length; ++i)
            scope.Decoded[start + i] = AnsiCharToStr(scope.Bytes[start + i]);
        scope.IsDecoded[record] = true;
    }
    return std::u16string_view(scope.Decoded.get() + start, length);
}

std::string_view TSearchTexts::Bytes(std::size_t record, bool doNotSearchIDs) const
{
    const TScope& scope = Scope(doNotSearchIDs);
    const std::size_t start = scope.Starts[record];
    return std::string_view(scope.Bytes).substr(start, scope.Starts[record + 1] - start);
}

std::u16string_view TSearchTexts::FieldText(std::size_t record, TDataField field) const
{
    // Where the field starts follows from the lengths of the fields before it, which
    // the record has at hand: no scan of the text for its codes.
    const bool names = std::find(NameFields.begin(), NameFields.end(), field) != NameFields.end();
    const TDataSet& data = FDataSets[record];
    std::size_t start = 0;
    for (TDataField searched : SearchedFields(names)) {
        const std::size_t length = ValuesLength(data.TextList(searched));
        ++start; // its code 2
        if (searched == field)
            return Text(record, names).substr(start, length);
        start += length;
    }
    return {};
}

bool TSearchTexts::MarkRecordsContaining(std::u16string_view keyword, bool doNotSearchIDs,
                                         std::vector<char>& present) const
{
    std::string needle;
    const TEncoding encoding = EncodeKeyword(keyword, needle);
    if (encoding == TEncoding::Ambiguous || keyword.empty())
        return false;
    present.assign(Count(), 0);
    if (encoding == TEncoding::NotPresent)
        return true;

    const TScope& scope = Scope(doNotSearchIDs);
    const std::string_view hay(scope.Bytes);
    std::size_t record = 0;
    std::size_t pos = 0;
    while (pos < hay.size()) {
        pos = FindBytes(hay, needle, pos);
        if (pos == hay.npos)
            break;
        while (scope.Starts[record + 1] <= pos)
            ++record;
        if (pos + needle.size() <= scope.Starts[record + 1]) {
            present[record] = 1;
            pos = scope.Starts[record + 1]; // one hit per record is enough
        } else {
            ++pos; // runs across into the next record
        }
    }
    return true;
}
