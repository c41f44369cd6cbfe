/*
 * Turns byte strings in a given code page into UTF-16, and UTF-16 back into ANSI or UTF-8 bytes.
 * BytesToStr is the dispatcher: it picks a hand-written decoder for UTF-16, UTF-32, UTF-8 and the
 * ANSI page, and sends every other number to iconv. The iconv path shares one process-wide cache
 * of open converters, guarded by a lock, because opening is costly and a converter has state.
 * Malformed input doesn't raise an error; it shows up as a replacement character, whereas a code
 * page iconv can't open gives an empty string.
 */
#include "text/kpBasic.h"

#include <cerrno>
#include <cstdio>
#include <iconv.h>
#include <map>
#include <mutex>
#include <utility>

namespace
{

constexpr char16_t kReplacement = 0xFFFD;

// Going through unsigned char keeps bytes from 0x80 up positive; a signed char would sign-extend
// and spoil the shifts and ORs of the callers. The index is not checked.
std::uint32_t Byte(std::string_view bytes, std::size_t i)
{
    return static_cast<unsigned char>(bytes[i]);
}

void AppendCodePoint(std::u16string& target, std::uint32_t codePoint)
{
    if (codePoint <= 0xFFFF) {
        target.push_back(static_cast<char16_t>(codePoint));
        return;
    }
    char16_t high = 0;
    char16_t low = 0;
    CodePointToSurrogates(codePoint, high, low);
    target.push_back(high);
    target.push_back(low);
}

// Each pair of bytes becomes one unit, so surrogates pass through as they are. The halved size
// drops an odd last byte: 5 bytes give 2 units. The bytes 20 AC read big-endian give 0x20AC.
std::u16string DecodeUtf16(std::string_view bytes, bool bigEndian)
{
    std::u16string result;
    result.resize(bytes.size() / 2);
    for (std::size_t i = 0; i < result.size(); ++i) {
        const std::uint32_t first = Byte(bytes, 2 * i);
        const std::uint32_t second = Byte(bytes, 2 * i + 1);
        result[i] = static_cast<char16_t>(bigEndian ? (first << 8 | second) : (second << 8 | first));
    }
    return result;
}

std::u16string DecodeUtf32(std::string_view bytes, bool bigEndian)
{
    std::u16string result;
    result.reserve(bytes.size() / 4);
    // Stops before an incomplete last group, so one to three trailing bytes are ignored.
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        std::uint32_t value =
            Byte(bytes, i) | Byte(bytes, i + 1) << 8 | Byte(bytes, i + 2) << 16 | Byte(bytes, i + 3) << 24;
        // The value was put together as little-endian, so only the big-endian form needs its bytes
        // reversed.
        if (bigEndian)
            value = SwapBytes32(value);
        // Besides values past the Unicode range, this catches the last two code points of each
        // plane, such as 0xFFFE or 0x1FFFF, which are noncharacters. They become a question mark
        // here, not U+FFFD.
        if (value > 0x10FFFF || (value & 0xFFFF) >= 0xFFFE)
            result.push_back(u'?');
        else
            AppendCodePoint(result, value);
    }
    return result;
}

// Ill-formed sequences become one U+FFFD per maximal subpart, as the
// platform's converter does.
std::u16string DecodeUtf8(std::string_view bytes)
{
    std::u16string result;
    // Enough for any input: no sequence yields more units than it has bytes, since four bytes make
    // at most a surrogate pair.
    result.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::uint32_t lead = Byte(bytes, i);
        if (lead < 0x80) {
            result.push_back(static_cast<char16_t>(lead));
            ++i;
            continue;
        }
        std::size_t trail = 0;
        // The range allowed for the next trail byte. Some lead bytes narrow it for the first trail
        // byte only; the loop below widens it again after that byte.
        std::uint32_t low = 0x80;
        std::uint32_t high = 0xBF;
        std::uint32_t codePoint = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            trail = 1;
            codePoint = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            trail = 2;
            codePoint = lead & 0x0F;
            if (lead == 0xE0)
                low = 0xA0; // overlong
            else if (lead == 0xED)
                high = 0x9F; // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            trail = 3;
            codePoint = lead & 0x07;
            // Below 0x90 the sequence would be an overlong form of something under 0x10000; after
            // F4, anything above 0x8F would pass 0x10FFFF.
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            // Stray trail bytes, C0 and C1 (which could only start overlong forms) and F5 upwards
            // end here, one replacement for each byte.
            result.push_back(kReplacement);
            ++i;
            continue;
        }
        std::size_t used = 1;
        bool complete = true;
        for (std::size_t k = 0; k < trail; ++k) {
            if (i + used >= bytes.size()) {
                complete = false;
                break;
            }
            const std::uint32_t b = Byte(bytes, i + used);
            // The offending byte is not counted in used, so it is read again as a possible lead.
            // E2 82 41 thus gives one U+FFFD followed by "A".
            if (b < low || b > high) {
                complete = false;
                break;
            }
            // Each trail byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            codePoint = codePoint << 6 | (b & 0x3F);
            ++used;
            low = 0x80;
            high = 0xBF;
        }
        if (complete)
            AppendCodePoint(result, codePoint);
        else
            result.push_back(kReplacement);
        i += used;
    }
    return result;
}

// iconv's name for a Windows code page number; nullptr: "CP" + number.
const char* IconvName(unsigned codePage)
{
    static constexpr std::pair<unsigned, const char*> names[] = {
        {1, "CP437"},           {2, "MACINTOSH"},       {437, "CP437"},
        {936, "GBK"},           {949, "UHC"},           {950, "BIG5"},
        {1361, "JOHAB"},        {10000, "MACINTOSH"},   {10007, "MAC-CYRILLIC"},
        {12000, "UTF-32LE"},    {12001, "UTF-32BE"},    {20127, "ASCII"},
        {20866, "KOI8-R"},      {21866, "KOI8-U"},      {28591, "ISO-8859-1"},
        {28592, "ISO-8859-2"},  {28593, "ISO-8859-3"},  {28594, "ISO-8859-4"},
        {28595, "ISO-8859-5"},  {28596, "ISO-8859-6"},  {28597, "ISO-8859-7"},
        {28598, "ISO-8859-8"},  {28599, "ISO-8859-9"},  {28603, "ISO-8859-13"},
        {28605, "ISO-8859-15"}, {50220, "ISO-2022-JP"}, {51932, "EUC-JP"},
        {51949, "EUC-KR"},      {54936, "GB18030"},     {65000, "UTF-7"},
    };
    for (const auto& [number, name] : names)
        if (number == codePage)
            return name;
    return nullptr;
}

// Opening a converter loads tables; keep the ones used. A converter carries
// state, so conversions take the lock.
class TConverterCache
{
  public:
    ~TConverterCache()
    {
        // Pages that failed to open are stored as kNone and have no handle to close.
        for (const auto& [codePage, converter] : FConverters)
            if (converter != kNone)
                iconv_close(converter);
    }

    // Runs use on the converter for codePage and returns false, without calling it, if there is
    // none. The lock is held throughout, so use must not call With again: the mutex is not
    // recursive.
    template <typename Use> bool With(unsigned codePage, Use use)
    {
        std::lock_guard lock(FMutex);
        auto it = FConverters.find(codePage);
        if (it == FConverters.end()) {
            const iconv_t converter = Open(codePage);
            if (FConverters.size() >= kMaxConverters) {
                // Beyond the few code pages a program uses: do not keep it.
                if (converter == kNone)
                    return false;
                use(converter);
                iconv_close(converter);
                return true;
            }
            // A failed open is stored as well, so an unknown code page is not looked up in iconv
            // each time.
            it = FConverters.emplace(codePage, converter).first;
        }
        if (it->second == kNone)
            return false;
        // Returns a kept converter to its initial state; otherwise a shift state left by the
        // previous text would colour this one.
        iconv(it->second, nullptr, nullptr, nullptr, nullptr);
        use(it->second);
        return true;
    }

  private:
    static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);
    static constexpr std::size_t kMaxConverters = 32;

    static iconv_t Open(unsigned codePage)
    {
        // Holds "CP", up to ten digits of a 32-bit number and the terminator, 13 characters in
        // all.
        char generated[16];
        const char* name = IconvName(codePage);
        if (name == nullptr) {
            std::snprintf(generated, sizeof generated, "CP%u", codePage);
            name = generated;
        }
        // The byte order is named explicitly because DecodeIconv puts the output units together
        // low byte first.
        return iconv_open("UTF-16LE", name);
    }

    std::mutex FMutex;
    std::map<unsigned, iconv_t> FConverters;
};

std::u16string DecodeIconv(std::string_view bytes, unsigned codePage)
{
    static TConverterCache cache;
    std::u16string result;
    bool failed = false;
    const bool opened = cache.With(codePage, [&](iconv_t converter) {
        // A generous first size, not a limit: if it fills up, E2BIG empties it and the loop goes
        // on.
        std::string out(bytes.size() * 4 + 16, '\0');
        char* in = const_cast<char*>(bytes.data());
        std::size_t inLeft = bytes.size();
        std::size_t done = 0; // bytes of out already filled
        const auto flush = [&] {
            for (std::size_t k = 0; k + 1 < done; k += 2)
                result.push_back(static_cast<char16_t>(Byte(out, k) | Byte(out, k + 1) << 8));
            done = 0;
        };
        while (inLeft > 0) {
            char* outPtr = out.data() + done;
            std::size_t outLeft = out.size() - done;
            const std::size_t rc = iconv(converter, &in, &inLeft, &outPtr, &outLeft);
            done = out.size() - outLeft;
            if (rc != static_cast<std::size_t>(-1))
                break;
            // Units converted before the stop must reach result ahead of any replacement
            // character, and the emptied buffer makes room after E2BIG.
            flush();
            if (errno == E2BIG)
                continue;
            // An invalid sequence, or one cut off by the end of the input. One byte is skipped and
            // the converter reset, so inLeft shrinks and the loop ends.
            if (errno == EILSEQ || errno == EINVAL) {
                result.push_back(kReplacement);
                ++in;
                --inLeft;
                iconv(converter, nullptr, nullptr, nullptr, nullptr);
                continue;
            }
            failed = true;
            return;
        }
        // Shift sequences (ISO-2022, UTF-7) may leave output to finish.
        char* outPtr = out.data() + done;
        std::size_t outLeft = out.size() - done;
        iconv(converter, nullptr, nullptr, &outPtr, &outLeft);
        done = out.size() - outLeft;
        flush();
    });
    if (!opened || failed)
        return {};
    return result;
}

} // namespace

void AppendAnsi(std::u16string& target, std::string_view ansi)
{
    const std::size_t at = target.size();
    target.resize(at + ansi.size());
    // One unit per byte, written straight into the space just added behind the existing text.
    char16_t* out = target.data() + at;
    for (const char c : ansi)
        *out++ = AnsiCharToStr(c);
}

std::u16string AnsiToStr(std::string_view ansi)
{
    std::u16string result;
    AppendAnsi(result, ansi);
    return result;
}

std::string StrToAnsi(std::u16string_view text)
{
    // Prefilled with question marks, so a character found in neither branch below needs no further
    // handling.
    std::string result(text.size(), '?');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            result[i] = static_cast<char>(c);
            continue;
        }
        // The index is the offset from 0x80: a match at k = 5 gives byte 0x85.
        for (unsigned k = 0; k < 32; ++k) {
            if (kAnsiHighChars[k] == c) {
                result[i] = static_cast<char>(0x80 + k);
                break;
            }
        }
    }
    return result;
}

std::string StrToUtf8(std::u16string_view text)
{
    // The ASCII run at the start (most often all of it), a byte per character without the
    // checks of the others.
    std::size_t ascii = 0;
    while (ascii < text.size() && text[ascii] < 0x80)
        ++ascii;
    std::string result(ascii, '\0');
    for (std::size_t i = 0; i < ascii; ++i)
        result[i] = static_cast<char>(text[i]);
    if (ascii == text.size())
        return result;
    // Three bytes for each unit after the ASCII run, the most one can need; a surrogate pair takes
    // four for two units.
    result.reserve(text.size() + (text.size() - ascii) * 2);
    for (std::size_t i = ascii; i < text.size(); ++i) {
        std::uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra increment skips the
            // low half.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement; // a lone surrogate has no UTF-8 form
        }
        if (c < 0x80) {
            result.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            result.push_back(static_cast<char>(0xC0 | c >> 6));
            result.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            result.push_back(static_cast<char>(0xE0 | c >> 12));
            result.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            result.push_back(static_cast<char>(0xF0 | c >> 18));
            result.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return result;
}

std::u16string BytesToStr(std::string_view bytes, unsigned codePage)
{
    // The wide encodings are handled before the cut at the first zero byte, because zero bytes are
    // ordinary parts of their units.
    switch (codePage) {
    case cpUtf16LE:
        return DecodeUtf16(bytes, false);
    case cpUtf16BE:
        return DecodeUtf16(bytes, true);
    case cpUtf32LE:
        return DecodeUtf32(bytes, false);
    case cpUtf32BE:
        return DecodeUtf32(bytes, true);
    default:
        break;
    }
    bytes = bytes.substr(0, bytes.find('\0'));
    switch (codePage) {
    case cpAnsi:
    case 3: // the thread's ANSI code page
    case cp1252:
        return AnsiToStr(bytes);
    case cpUtf8:
        return DecodeUtf8(bytes);
    default:
        return DecodeIconv(bytes, codePage);
    }
}

// Needs a code point from 0x10000 to 0x10FFFF. For 0x1F600 the offset 0xF600 gives 0x3D and so
// D83D; the low ten bits, 0x200, give DE00. Those bits are the same before and after subtracting
// 0x10000.
void CodePointToSurrogates(std::uint32_t codePoint, char16_t& high, char16_t& low)
{
    high = static_cast<char16_t>(((codePoint - 0x10000) >> 10 & 0x3FF) | 0xD800);
    low = static_cast<char16_t>((codePoint & 0x3FF) | 0xDC00);
}

std::uint32_t SwapBytes32(std::uint32_t value)
{
    return (value >> 24) | (value >> 8 & 0xFF00) | (value << 8 & 0xFF0000) | (value << 24);
}

// Returns true and replaces result if arg holds a character or string, with a null pointer
// counting as empty text. For numbers, booleans and untyped pointers it returns false and leaves
// result as it was.
bool VarRecToStr(const TVarRec& arg, std::u16string& result)
{
    struct TVisitor {
        std::u16string& Result;

        bool operator()(char c) const
        {
            Result.assign(1, AnsiCharToStr(c));
            return true;
        }
        bool operator()(char16_t c) const
        {
            Result.assign(1, c);
            return true;
        }
        bool operator()(const TShortString* s) const
        {
            Result = s == nullptr ? std::u16string() : AnsiToStr({s->Chars, s->Length});
            return true;
        }
        bool operator()(const char* s) const
        {
            Result = s == nullptr ? std::u16string() : AnsiToStr(s);
            return true;
        }
        bool operator()(const char16_t* s) const
        {
            Result = s == nullptr ? std::u16string() : std::u16string(s);
            return true;
        }
        bool operator()(std::string_view s) const
        {
            Result = AnsiToStr(s);
            return true;
        }
        bool operator()(std::u16string_view s) const
        {
            Result.assign(s);
            return true;
        }
        bool operator()(bool) const { return false; }
        bool operator()(std::int32_t) const { return false; }
        bool operator()(std::int64_t) const { return false; }
        bool operator()(long double) const { return false; }
        bool operator()(const void*) const { return false; }
    };
    return std::visit(TVisitor{result}, arg);
}
