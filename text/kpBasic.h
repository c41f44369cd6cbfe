#pragma once

// The maker's basic text and array routines: splitting, joining, cleaning,
// lookups, the callback quicksort, keyword finding, number formatting and
// code-page decoding.
//
// 8-bit texts (std::string) hold Windows-1252 bytes, the ANSI code page of the
// data set; 16-bit texts (std::u16string) hold UTF-16 code units. Positions in
// texts are 1-based; "not found" is 0 or -1, so callers test for a result
// below 1. "Blank" is any character of code 0 to 32.

#include "text/kpAnsiCodePage.h"
#include "text/kpGeometry.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

using tInt32s = std::vector<std::int32_t>;
using tUInt8s = std::vector<std::uint8_t>;
using tUInt32s = std::vector<std::uint32_t>;
using tObjects = std::vector<void*>;
using tArrayOfAnsiString = std::vector<std::string>;
using tArrayOfUnicodeString = std::vector<std::u16string>;

// ---------------------------------------------------------------------------
// Splitting. With quote handling on, a " or ' met outside quotes opens a
// stretch that runs to the next quote of the same kind; delimiters inside it
// do not split and the quotes stay in the pieces. The delimiter test comes
// first, so a delimiter that is itself a quote never opens a stretch.

// Empty text: no pieces; otherwise n delimiters give n + 1 pieces.
void SplitAnsi(std::string_view text, char delimiter, tArrayOfAnsiString& result, bool quotes);
void SplitStr(std::u16string_view text, char16_t delimiter, tArrayOfUnicodeString& result, bool quotes);
// An empty delimiter gives the whole text as one piece.
void SplitStrByStr(std::u16string_view text, std::u16string_view delimiter, tArrayOfUnicodeString& result,
                   bool quotes);
// Splits at every character of delimiters; each piece but the first begins
// with the delimiter character that opened it.
void SplitStrKeepDelims(std::u16string_view text, std::u16string_view delimiters,
                        tArrayOfUnicodeString& result, bool quotes);

// ---------------------------------------------------------------------------
// Joining. The range joins take items first..min(last, size - 1); empty when
// last < first or first is not below the size. first must not be negative.

std::string JoinAnsiRange(const tArrayOfAnsiString& items, std::string_view separator, int first, int last);
std::u16string JoinStrRange(const tArrayOfUnicodeString& items, std::u16string_view separator, int first,
                            int last);
std::string JoinAnsi(const tArrayOfAnsiString& items, std::string_view separator);
std::u16string JoinStr(const tArrayOfUnicodeString& items, std::u16string_view separator);
// first below 0 counts as 0, last beyond the end as size - 1.
std::u16string JoinInts(const tInt32s& items, std::u16string_view separator, int first, int last);
// Items 0..count joined with CR LF (count + 1 lines); empty when count is -1.
// A count beyond the array stops at its last item.
std::u16string JoinLines(const tArrayOfUnicodeString& lines, int count);

// ---------------------------------------------------------------------------
// Clean-up.

std::string TrimAnsi(std::string_view text);
std::u16string TrimStr(std::u16string_view text);
void TrimAnsiItems(tArrayOfAnsiString& items);
void TrimItems(tArrayOfUnicodeString& items);
void RemoveEmptyAnsi(tArrayOfAnsiString& items);
void RemoveEmpty(tArrayOfUnicodeString& items);
// Drops a lone quote, or a leading/trailing quote without its partner.
void RemoveUnmatchedQuote(std::u16string& text);
void RemoveUnmatchedQuotes(tArrayOfUnicodeString& items);
// Items of two or more characters wrapped in '' or "" lose the pair.
void RemoveEnclosingQuotes(tArrayOfUnicodeString& items);
void RemoveNulChars(std::u16string& text);

// ---------------------------------------------------------------------------
// ASCII letter case. Only A to Z and a to z change; every other character,
// Windows-1252 and UTF-16 letters included, stays as it is. Inline: the search
// texts of all records are lowered through these.

constexpr char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}
constexpr char16_t LowerAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}
// The platform's CompareText orders by the upper-case forms.
constexpr char16_t UpperAscii(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
}
inline void LowerAsciiInPlace(std::span<char> text)
{
    for (char& c : text)
        c = LowerAscii(c);
}
inline void LowerAsciiInPlace(std::span<char16_t> text)
{
    for (char16_t& c : text)
        c = LowerAscii(c);
}
// Only bytes below 0x80: the same text in the ANSI code page and in UTF-8.
constexpr bool IsAsciiText(std::string_view text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}
// Same length and the same characters once ASCII letters are lowered.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);
bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b);

// ---------------------------------------------------------------------------
// Lookups, sequences, sorting, comparison. Lookups return -1 when absent.

int IndexOfInt(const tInt32s& items, std::int32_t value);
int IndexOfStr(const tArrayOfUnicodeString& items, std::u16string_view text);
// ASCII letters compare without regard to case, other characters exactly.
int IndexOfText(const tArrayOfUnicodeString& items, std::u16string_view text);

void FillSequence(std::int32_t* buffer, std::int32_t start, int count);
void SetSequence(tInt32s& items, int n);

// compare(a, b) > 0: the item at position a belongs after the item at b.
using TIndexCompare = std::function<int(int a, int b)>;
using TIndexSwap = std::function<void(int a, int b)>;
// Sorts the caller's positions first..last; the exact sequence of compares
// and swaps is fixed, so equal items end in a reproducible order.
void QuickSortIndexes(int first, int last, const TIndexCompare& compare, const TIndexSwap& swap);

// -1, 0 or 1 by the collation of the user's locale, case-sensitive.
int CompareAnsiLocale(std::string_view a, std::string_view b);
// A key of text under the same collation: comparing two keys (as wide strings) orders
// their texts as CompareAnsiLocale does, without collating afresh. False, and key left
// empty, for a text holding a zero byte (CompareAnsiLocale compares its parts one by one).
bool AnsiCollationKey(std::string_view text, std::wstring& key);
// -1, 0 or 1; runs of digits compare by their numeric value.
int CompareNatural(std::u16string_view a, std::u16string_view b);

// ---------------------------------------------------------------------------
// Search primitives.

// start <= 1: first occurrence or 0. start >= 2: occurrence at or after
// start, or -1 (also -1 for an empty substring or one that cannot fit).
int PosFrom(std::u16string_view sub, std::u16string_view text, int start);
// As PosFrom, but the occurrence must begin a word (wordStart) and/or end one
// (wordEnd). 0 for an empty keyword or text.
int FindWord(std::u16string_view keyword, std::u16string_view text, bool wordStart, bool wordEnd, int start);
// FindWord(keyword, text, wordStart, wordEnd, 1) >= 1, scanning eight characters at a time:
// a search of every record for a short word start meets its first letter everywhere.
bool ContainsWord(std::u16string_view keyword, std::u16string_view text, bool wordStart, bool wordEnd);

bool IsLetterChar(char16_t c);
bool IsNumberChar(char16_t c);
bool IsWordChar(char16_t c);

// ---------------------------------------------------------------------------
// Conversions and formatting.

// Always "," between groups of three digits: 1234567 -> "1,234,567".
std::u16string IntToStrGrouped(std::int64_t value);

struct TNumberSeparators {
    std::u16string Thousands; // may be empty: no grouping mark
    std::u16string Decimal;
};
// Grouped with the given grouping mark, so that whole numbers read like the decimals
// beside them (German: "4.589" beside "521,9"). Without a grouping mark the groups keep
// the ",", unless that is the decimal mark.
std::u16string IntToStrGrouped(std::int64_t value, const TNumberSeparators& separators);
// The user's locale separators, read once.
const TNumberSeparators& UserNumberSeparators();
// Fixed-point with exactly digits decimals (0..18) and grouped thousands.
std::u16string FloatToStrGrouped(long double value, int digits);
std::u16string FloatToStrGrouped(long double value, int digits, const TNumberSeparators& separators);

// The same texts in UTF-8, appended to out, for output that never needs UTF-16: the bytes
// are StrToUtf8 of what IntToStrGrouped and FloatToStrGrouped give.
struct TNumberSeparatorsUtf8 {
    std::string Thousands;
    std::string Decimal;
};
TNumberSeparatorsUtf8 NumberSeparatorsUtf8(const TNumberSeparators& separators);
void AppendIntGrouped(std::string& out, std::int64_t value, const TNumberSeparatorsUtf8& separators);
void AppendFloatGrouped(std::string& out, double value, int digits, const TNumberSeparatorsUtf8& separators);

// Code pages by their Windows numbers.
inline constexpr unsigned cpAnsi = 0; // the ANSI code page: Windows-1252
inline constexpr unsigned cp1252 = 1252;
inline constexpr unsigned cpUtf16LE = 1200;
inline constexpr unsigned cpUtf16BE = 1201;
inline constexpr unsigned cpUtf32LE = 65005;
inline constexpr unsigned cpUtf32BE = 65006;
inline constexpr unsigned cpUtf8 = 65001;
// Decodes bytes of a code page. For code pages other than UTF-16/UTF-32 the
// bytes up to the first zero byte are decoded; an unknown code page gives an
// empty text; an undecodable byte becomes U+FFFD.
std::u16string BytesToStr(std::string_view bytes, unsigned codePage);

// The whole 8-bit text (zero bytes included) from Windows-1252, appended.
void AppendAnsi(std::u16string& target, std::string_view ansi);
std::u16string AnsiToStr(std::string_view ansi);
// To Windows-1252; characters it cannot hold become '?'.
std::string StrToAnsi(std::u16string_view text);
std::string StrToUtf8(std::u16string_view text);

void CodePointToSurrogates(std::uint32_t codePoint, char16_t& high, char16_t& low);
std::uint32_t SwapBytes32(std::uint32_t value);

// One tagged argument of an argument list.
struct TShortString {
    std::uint8_t Length = 0;
    char Chars[255] = {};
};
using TVarRec = std::variant<bool, std::int32_t, std::int64_t, long double, const void*,
                             char,                // 8-bit character
                             char16_t,            // 16-bit character
                             const TShortString*, // counted 8-bit short string
                             const char*,         // zero-terminated 8-bit text
                             const char16_t*,     // zero-terminated 16-bit text
                             std::string_view,    // 8-bit string
                             std::u16string_view  // 16-bit string
                             >;
// Characters and strings give their text (8-bit ones from Windows-1252) and
// true; other kinds give false and leave result alone. A null pointer is an
// empty text.
bool VarRecToStr(const TVarRec& arg, std::u16string& result);

// ---------------------------------------------------------------------------
// Line breaks and characters.

// CR LF counts once, a lone CR or LF once, over positions
// max(start, 1)..min(length, start + count - 1).
int CountLineBreaks(std::u16string_view text, int start, int count);
int CountCRLF(std::u16string_view text, int start, int count);
void ReplaceLineBreaks(std::u16string& text, char16_t c);
void ReplaceWideChar(char16_t* buffer, int count, char16_t oldValue, char16_t newValue);
void ReplaceChar(std::u16string& text, char16_t oldChar, char16_t newChar);

// ---------------------------------------------------------------------------
// Other routines.

// The file name after the last "\", "/" or ":", without its extension.
std::u16string ExtractFileTitle(std::u16string_view path);
// The running program's file path (empty if it cannot be read).
const std::u16string& ApplicationFilePath();
// "Software\<company>\<program file title>".
std::u16string AppRegistryKey(std::u16string_view company);

TPoint MakePair(int x, int y);
TRect MakeRect(int left, int top, int right, int bottom);
