/*
 * Holds text helpers that work mostly on UTF-16: word search, character classes, grouped number
 * formatting, line break handling and file titles. The search routines share IsWordChar for
 * deciding where a word begins or ends. Number formatting runs through templates, so that the
 * UTF-16 functions and the UTF-8 ones that append to a buffer follow the same rules. The user's
 * separators and the program's path are read once, on first use, and kept for the life of the
 * process. Positions taken and returned by the search and counting functions are 1-based, unlike
 * the indexes used inside.
 */
#include "text/kpBasic.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <locale>
#include <type_traits>
#include <unistd.h>

namespace
{

// Both ends belong to the range.
struct TRange {
    char16_t First;
    char16_t Last;
};

constexpr TRange kLetterRanges[] = {
    {0x41, 0x5A},   {0x61, 0x7A},    {0xC0, 0xD6},     {0xD8, 0xF6},     {0xF9, 0x2FE},
    {0x385, 0x587}, {0x5BE, 0x1FFF}, {0x249C, 0x24E9}, {0xFF21, 0xFF3A}, {0xFF41, 0xFF5A},
};

// Shares no character with the letter ranges: the circled and bracketed letters 0x249C to 0x24E9
// lie in the gap between two entries here.
constexpr TRange kNumberRanges[] = {
    {0x30, 0x39},     {0xB1, 0xB3},     {0xB9, 0xB9},     {0xBC, 0xBE},
    {0x2070, 0x2070}, {0x2074, 0x2079}, {0x2080, 0x2089}, {0x2150, 0x2189},
    {0x2460, 0x249B}, {0x24EA, 0x24FF}, {0x2776, 0x2793}, {0xFF10, 0xFF19},
};

template <std::size_t N> bool InRanges(char16_t c, const TRange (&ranges)[N])
{
    for (const TRange& range : ranges)
        if (c >= range.First && c <= range.Last)
            return true;
    return false;
}

// Appends the integer digits with a separator before every group of three
// counted from the right.
template <class TChar>
void AppendGrouped(std::basic_string<TChar>& target, std::string_view digits,
                   std::basic_string_view<TChar> separator)
{
    if constexpr (std::is_same_v<TChar, char>) {
        // A group at a time: the output of a listing is mostly such numbers.
        const std::size_t head =
            digits.size() % 3 != 0 ? digits.size() % 3 : std::min<std::size_t>(3, digits.size());
        target.append(digits.substr(0, head));
        for (std::size_t i = head; i < digits.size(); i += 3) {
            target.append(separator);
            target.append(digits.substr(i, 3));
        }
    } else {
        for (std::size_t i = 0; i < digits.size(); ++i) {
            if (i > 0 && (digits.size() - i) % 3 == 0)
                target.append(separator);
            target.push_back(static_cast<TChar>(digits[i]));
        }
    }
}

// The grouped integer in UTF-16 or UTF-8, with one rule for both.
template <class TChar>
void AppendIntGroupedTo(std::basic_string<TChar>& target, std::int64_t value,
                        std::basic_string_view<TChar> thousands, std::basic_string_view<TChar> decimal)
{
    static constexpr TChar Comma[] = {TChar(','), TChar(0)};
    std::basic_string_view<TChar> mark = thousands;
    // Without a thousands mark a comma is used, unless the comma is already the decimal mark; then
    // the number stays ungrouped. The fixed-point formatting below has no such fallback.
    if (mark.empty() && decimal != Comma)
        mark = Comma;
    // Negating in unsigned arithmetic also works for the smallest int64, whose magnitude 2^63 has
    // no signed form.
    const std::uint64_t magnitude =
        value < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
    if (value < 0)
        target.push_back(TChar('-'));
    AppendGrouped(target, std::string_view(digits, end - digits), mark);
}

// std::to_chars of a finite value in fixed form with digits (0..18) decimals. Its exact
// conversion costs several hundred instructions a number; a value whose scaled form lies
// clearly off a rounding tie rounds the same from one multiplication, and most do.
std::to_chars_result ToFixedChars(char* first, char* last, double value, int digits)
{
    static constexpr std::uint64_t Scales[] = {1, 10, 100, 1000, 10000};
    // The fast path covers up to four decimals. Below 2^40 the output has at most 13 digits plus
    // sign and point, well within the 32 characters asked for.
    if (digits < int(std::size(Scales)) && last - first >= 32) {
        const std::uint64_t scale = Scales[digits];
        const double scaled = std::fabs(value) * double(scale);
        // Below 2^40 a fraction other than one half lies at least a unit of the product's
        // last place from it, further than the product from the exact one; at one half the
        // product's rounding error, which fma gives exactly, tells the side. An exact tie
        // is left to to_chars.
        if (scaled < 0x1p40) {
            const double whole = std::floor(scaled);
            const double fraction = scaled - whole;
            // For 1.45 with one decimal the product rounds to exactly 14.5, but the stored double
            // is slightly below 1.45. The error comes out negative, so the result is 14 and prints
            // as "1.4", as the exact conversion would.
            const double error = fraction == 0.5 ? std::fma(std::fabs(value), double(scale), -scaled) : 0.0;
            if (fraction != 0.5 || error != 0.0) {
                const bool up = fraction > 0.5 || (fraction == 0.5 && error > 0.0);
                const std::uint64_t rounded = std::uint64_t(whole) + (up ? 1 : 0);
                char* out = first;
                // signbit rather than a comparison, so that -0.0 gets its sign as to_chars would
                // give it; AppendFixedGroupedTo drops the sign of a zero later.
                if (std::signbit(value))
                    *out++ = '-';
                out = std::to_chars(out, last, rounded / scale).ptr;
                if (digits > 0) {
                    *out++ = '.';
                    std::uint64_t decimals = rounded % scale;
                    // Filled from the right over a fixed width, which keeps leading zeros: 105 at
                    // scale 100 leaves 5 and is written as "05".
                    for (int i = digits - 1; i >= 0; --i) {
                        out[i] = char('0' + decimals % 10);
                        decimals /= 10;
                    }
                    out += digits;
                }
                return {out, std::errc()};
            }
        }
    }
    return std::to_chars(first, last, value, std::chars_format::fixed, digits);
}

// text: the plain fixed-point form of a finite value with digits decimals, as to_chars
// writes it; appended with the thousands grouped and the given decimal mark.
template <class TChar>
void AppendFixedGroupedTo(std::basic_string<TChar>& target, std::string_view text, int digits,
                          std::basic_string_view<TChar> thousands, std::basic_string_view<TChar> decimal)
{
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    // With no decimals to_chars writes no point, and the fraction is then empty.
    const std::string_view fraction = point == text.npos ? std::string_view() : text.substr(point + 1);
    // A value that rounds to zero shows no minus sign.
    if (negative && text.find_first_not_of("0.") != text.npos)
        target.push_back(TChar('-'));
    AppendGrouped(target, whole, thousands);
    if (digits > 0) {
        target.append(decimal);
        if constexpr (std::is_same_v<TChar, char>) {
            target.append(fraction);
        } else {
            for (const char c : fraction)
                target.push_back(static_cast<TChar>(c));
        }
    }
}

// wchar_t holds a whole code point on this platform, so one above 0xFFFF needs two units. Values
// past 0x10FFFF add nothing.
void AppendWide(std::u16string& target, wchar_t c)
{
    const auto codePoint = static_cast<std::uint32_t>(c);
    if (codePoint > 0xFFFF && codePoint <= 0x10FFFF) {
        char16_t high = 0;
        char16_t low = 0;
        CodePointToSurrogates(codePoint, high, low);
        target.push_back(high);
        target.push_back(low);
    } else if (codePoint <= 0xFFFF) {
        target.push_back(static_cast<char16_t>(codePoint));
    }
}

TNumberSeparators ReadUserSeparators()
{
    TNumberSeparators result{u",", u"."};
    try {
        // The empty name picks the locale from the environment. The constructor throws if that
        // locale is not available, which leads to the catch below.
        const std::locale user("");
        // The wide facet, since a separator such as a no-break space takes several bytes in UTF-8
        // and would not fit a single char.
        const auto& punct = std::use_facet<std::numpunct<wchar_t>>(user);
        result.Decimal.clear();
        AppendWide(result.Decimal, punct.decimal_point());
        result.Thousands.clear();
        const std::string grouping = punct.grouping();
        // A locale without grouping has no thousands separator to show.
        if (!grouping.empty() && grouping[0] > 0)
            AppendWide(result.Thousands, punct.thousands_sep());
    } catch (const std::exception&) {
        // The classic locale: no grouping mark, a point.
        result = {u"", u"."};
    }
    return result;
}

} // namespace

// Returns the 1-based position of sub at or after start. A miss gives 0 when searching from the
// beginning but -1 when start is above 1, so callers should test for a positive result.
int PosFrom(std::u16string_view sub, std::u16string_view text, int start)
{
    if (start <= 1) {
        if (sub.empty())
            return 0;
        const std::size_t at = text.find(sub);
        return at == text.npos ? 0 : static_cast<int>(at) + 1;
    }
    // Beyond this point sub no longer fits: in a text of 5, a sub of 2 can start at 4 but not at
    // 5. The sum is made in long long so that a large start can't overflow.
    if (sub.empty() || static_cast<long long>(start) + static_cast<long long>(sub.size()) >
                           static_cast<long long>(text.size()) + 1)
        return -1;
    const std::size_t at = text.find(sub, static_cast<std::size_t>(start) - 1);
    return at == text.npos ? -1 : static_cast<int>(at) + 1;
}

int FindWord(std::u16string_view keyword, std::u16string_view text, bool wordStart, bool wordEnd, int start)
{
    if (keyword.empty() || text.empty())
        return 0;
    if (!wordStart && !wordEnd)
        return PosFrom(keyword, text, start);
    // The last 1-based position where keyword still fits; a hit there ends with the text.
    const long long limit = static_cast<long long>(text.size()) - static_cast<long long>(keyword.size()) + 1;
    int p = std::max(start, 1) - 1;
    for (;;) {
        // p is the previous hit, so p + 1 moves on by a single character and overlapping
        // candidates are still seen. Once a hit has been rejected, a miss comes back as -1: "cat"
        // in "concat" with wordStart is found at 4, rejected, and gives -1.
        p = PosFrom(keyword, text, p + 1);
        if (p <= 0)
            return p;
        if (wordStart && p > 1 && IsWordChar(text[p - 2]))
            continue;
        if (!wordEnd || p >= limit)
            return p;
        // The character right after the hit. It exists because p is below limit here.
        if (!IsWordChar(text[p - 1 + keyword.size()]))
            return p;
    }
}

namespace
{

// The index of the first c in text at or after from, or npos.
std::size_t FindUnit(std::u16string_view text, char16_t c, std::size_t from)
{
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i needle = _mm_set1_epi16(static_cast<short>(c));
    // Compares eight units at a time, with an unaligned load as a view can start anywhere. The
    // condition keeps the load inside the text.
    for (; i + 8 <= text.size(); i += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(chunk, needle)));
        // The mask has two bits per unit, hence the halving: a match in unit 3 sets bits 6 and 7,
        // and 6 / 2 is 3.
        if (mask != 0)
            return i + static_cast<std::size_t>(std::countr_zero(mask)) / 2;
    }
#endif
    // The last units, fewer than eight when SSE2 is used, or the whole text without it. A from
    // past the end falls through to npos.
    for (; i < text.size(); ++i)
        if (text[i] == c)
            return i;
    return std::u16string_view::npos;
}

} // namespace

bool ContainsWord(std::u16string_view keyword, std::u16string_view text, bool wordStart, bool wordEnd)
{
    if (keyword.empty() || keyword.size() > text.size())
        return false;
    // The size check above keeps this from wrapping. It also ends the loop, because npos is
    // greater than last.
    const std::size_t last = text.size() - keyword.size();
    for (std::size_t at = FindUnit(text, keyword[0], 0); at <= last;
         at = FindUnit(text, keyword[0], at + 1)) {
        if (text.substr(at, keyword.size()) != keyword)
            continue;
        if (wordStart && at > 0 && IsWordChar(text[at - 1]))
            continue;
        // When at equals last the keyword ends with the text, which counts as a word end, and
        // there is no next character to read.
        if (wordEnd && at < last && IsWordChar(text[at + keyword.size()]))
            continue;
        return true;
    }
    return false;
}

bool IsLetterChar(char16_t c)
{
    return InRanges(c, kLetterRanges);
}

bool IsNumberChar(char16_t c)
{
    return InRanges(c, kNumberRanges);
}

// The ASCII branch is a shortcut that gives the same answers as the tables. The underscore is not
// a word character, nor is a surrogate, as no range contains one.
bool IsWordChar(char16_t c)
{
    if (c < 0x80)
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    return IsLetterChar(c) || IsNumberChar(c);
}

std::u16string IntToStrGrouped(std::int64_t value)
{
    // Always comma and point, whatever the user's locale; the two-argument FloatToStrGrouped uses
    // the user's separators instead.
    return IntToStrGrouped(value, TNumberSeparators{u",", u"."});
}

std::u16string IntToStrGrouped(std::int64_t value, const TNumberSeparators& separators)
{
    std::u16string result;
    result.reserve(32);
    AppendIntGroupedTo<char16_t>(result, value, separators.Thousands, separators.Decimal);
    return result;
}

// Lets a caller convert the separators once and then append many numbers without converting them
// again.
TNumberSeparatorsUtf8 NumberSeparatorsUtf8(const TNumberSeparators& separators)
{
    return {StrToUtf8(separators.Thousands), StrToUtf8(separators.Decimal)};
}

void AppendIntGrouped(std::string& out, std::int64_t value, const TNumberSeparatorsUtf8& separators)
{
    AppendIntGroupedTo<char>(out, value, separators.Thousands, separators.Decimal);
}

const TNumberSeparators& UserNumberSeparators()
{
    // Read on the first call only, so a later change of the locale settings isn't seen.
    static const TNumberSeparators separators = ReadUserSeparators();
    return separators;
}

std::u16string FloatToStrGrouped(long double value, int digits)
{
    return FloatToStrGrouped(value, digits, UserNumberSeparators());
}

std::u16string FloatToStrGrouped(long double value, int digits, const TNumberSeparators& separators)
{
    if (std::isnan(value))
        return u"NAN";
    if (std::isinf(value))
        return value > 0 ? u"INF" : u"-INF";
    digits = std::clamp(digits, 0, 18);
    // Room for the integer digits of the largest long double.
    char buffer[5000];
    // The values shown are doubles; their conversion is much faster than the
    // long double one and gives the same digits.
    const auto asDouble = static_cast<double>(value);
    const auto [end, error] =
        static_cast<long double>(asDouble) == value
            ? ToFixedChars(buffer, buffer + sizeof buffer, asDouble, digits)
            : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
    if (error != std::errc())
        return {};
    const std::string_view text(buffer, end - buffer);
    std::u16string result;
    result.reserve(text.size() + text.size() / 3 * separators.Thousands.size() + 4);
    AppendFixedGroupedTo<char16_t>(result, text, digits, separators.Thousands, separators.Decimal);
    return result;
}

// Adds to out without clearing it, and adds nothing if the conversion fails. NaN and infinity are
// written as words, before digits or separators come into play.
void AppendFloatGrouped(std::string& out, double value, int digits, const TNumberSeparatorsUtf8& separators)
{
    if (std::isnan(value)) {
        out += "NAN";
        return;
    }
    if (std::isinf(value)) {
        out += value > 0 ? "INF" : "-INF";
        return;
    }
    digits = std::clamp(digits, 0, 18);
    // Room for the 309 integer digits of the largest double and 18 decimals.
    char buffer[400];
    const auto [end, error] = ToFixedChars(buffer, buffer + sizeof buffer, value, digits);
    if (error != std::errc())
        return;
    AppendFixedGroupedTo<char>(out, std::string_view(buffer, end - buffer), digits, separators.Thousands,
                               separators.Decimal);
}

int CountLineBreaks(std::u16string_view text, int start, int count)
{
    const long long first = std::max(start, 1);
    // Based on the start as given, not the raised one: start -1 with count 5 covers positions 1 to
    // 3.
    const long long last =
        std::min(static_cast<long long>(text.size()), static_cast<long long>(start) + count - 1);
    int breaks = 0;
    for (long long i = first; i <= last; ++i) {
        const char16_t c = text[i - 1];
        if (c == u'\r') {
            ++breaks;
            // CR LF counts as one break only if both lie inside the range. If a range ends between
            // them, the CR counts here and the LF counts again in a range that begins with it.
            if (i < last && text[i] == u'\n')
                ++i;
        } else if (c == u'\n') {
            ++breaks;
        }
    }
    return breaks;
}

int CountCRLF(std::u16string_view text, int start, int count)
{
    const long long first = std::max(start, 1);
    const long long last =
        std::min(static_cast<long long>(text.size()), static_cast<long long>(start) + count - 1);
    int pairs = 0;
    // Stops one short of last, so the LF of a pair must also lie inside the range.
    for (long long i = first; i < last; ++i) {
        if (text[i - 1] == u'\r' && text[i] == u'\n') {
            ++pairs;
            ++i;
        }
    }
    return pairs;
}

void ReplaceLineBreaks(std::u16string& text, char16_t c)
{
    // The write position never passes the read position, so the text can be rewritten in place. CR
    // LF becomes one c, which is why the text may shrink and is cut at the end.
    std::size_t out = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i];
        if (ch == u'\r') {
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            text[out++] = c;
        } else if (ch == u'\n') {
            text[out++] = c;
        } else {
            text[out++] = ch;
        }
    }
    text.resize(out);
}

void ReplaceWideChar(char16_t* buffer, int count, char16_t oldValue, char16_t newValue)
{
    if (buffer == nullptr || count <= 0)
        return;
    std::replace(buffer, buffer + count, oldValue, newValue);
}

void ReplaceChar(std::u16string& text, char16_t oldChar, char16_t newChar)
{
    if (oldChar == newChar || text.empty())
        return;
    std::replace(text.begin(), text.end(), oldChar, newChar);
}

std::u16string ExtractFileTitle(std::u16string_view path)
{
    // "/" is this platform's folder separator; "\" and ":" those of the
    // paths the program was first written for.
    const std::size_t slash = path.find_last_of(u"\\/:");
    if (slash != path.npos)
        path.remove_prefix(slash + 1);
    // Searched after the folder is removed, so a dot in a folder name doesn't matter:
    // "/opt/app.d/tool" gives "tool". Only the last extension goes, "a.tar.gz" giving "a.tar", and
    // a name such as ".profile" gives an empty title.
    const std::size_t dot = path.rfind(u'.');
    if (dot != path.npos)
        path = path.substr(0, dot);
    return std::u16string(path);
}

const std::u16string& ApplicationFilePath()
{
    static const std::u16string path = [] {
        std::string buffer(4096, '\0');
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        // readlink cuts off silently, so a completely filled buffer may hold only part of the path
        // and is treated as a failure. The empty result is then kept for later calls too.
        if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size())
            return std::u16string();
        // readlink writes no terminator; the returned length alone marks the end.
        buffer.resize(static_cast<std::size_t>(length));
        return BytesToStr(buffer, cpUtf8);
    }();
    return path;
}

std::u16string AppRegistryKey(std::u16string_view company)
{
    std::u16string key = u"Software\\";
    key.append(company);
    key.push_back(u'\\');
    // If the path couldn't be read, the title is empty and the key ends with the backslash.
    key.append(ExtractFileTitle(ApplicationFilePath()));
    return key;
}

TPoint MakePair(int x, int y)
{
    return TPoint{x, y};
}

TRect MakeRect(int left, int top, int right, int bottom)
{
    // The edges are taken as given, not put in order; with right before left, IsEmpty is true and
    // Width negative.
    return TRect{left, top, right, bottom};
}
