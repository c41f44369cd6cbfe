/*
 * Splits, joins, trims, searches and orders 8-bit and 16-bit texts, and fills and searches integer
 * lists. The work for both character widths sits in templates of the unnamed namespace; the public
 * functions mostly pick the character type and hand over. The splitters write their pieces over
 * the strings already in the result array and cut off leftovers at the end. Locale comparison
 * widens both texts into buffers kept per thread and compares them through one collation object
 * shared by the whole process. Natural comparison needs no locale: it walks both texts segment by
 * segment, from one difference to the next.
 */
#include "text/kpBasic.h"

#include "text/kpQuickSort.h"

#include <algorithm>
#include <charconv>
#include <cwchar>
#include <locale.h>
#include <optional>

namespace
{

// The cast to the unsigned type matters where plain char is signed: byte 0xE9 would be negative
// there and would pass as blank.
template <typename Char> constexpr bool IsBlank(Char c)
{
    return static_cast<std::make_unsigned_t<Char>>(c) <= 32;
}

template <typename Char> constexpr bool IsQuote(Char c)
{
    return c == Char('"') || c == Char('\'');
}

// Writes piece number count of result, reusing the storage of an item that
// is already there (the parser splits line after line into the same arrays).
template <typename String, typename View>
void PutPiece(std::vector<String>& result, std::size_t& count, View piece)
{
    // assign can keep the old string's capacity. The piece must not view a string of result, since
    // writing it would change the text still being split.
    if (count < result.size())
        result[count].assign(piece.data(), piece.size());
    else
        result.emplace_back(piece);
    ++count;
}

// Cuts a piece at each delimiter and always adds the rest after the last one, so "a,,b" gives "a",
// "", "b" and "a," gives "a", "". A quote that is never closed keeps the rest of the text in one
// piece.
template <typename Char>
void SplitChars(std::basic_string_view<Char> text, Char delimiter,
                std::vector<std::basic_string<Char>>& result, bool quotes)
{
    std::size_t count = 0;
    if (!text.empty()) {
        std::size_t pieceStart = 0;
        // Without quotes no state is needed, so find can jump from delimiter to delimiter; the
        // other branch has to look at every character.
        if (!quotes) {
            for (;;) {
                const std::size_t at = text.find(delimiter, pieceStart);
                if (at == text.npos)
                    break;
                PutPiece(result, count, text.substr(pieceStart, at - pieceStart));
                pieceStart = at + 1;
            }
        } else {
            Char closing = 0; // 0: outside quotes
            for (std::size_t i = 0; i < text.size(); ++i) {
                const Char c = text[i];
                if (closing == 0) {
                    // Tested before IsQuote, so that a quote character used as the delimiter
                    // splits instead of opening a stretch.
                    if (c == delimiter) {
                        PutPiece(result, count, text.substr(pieceStart, i - pieceStart));
                        pieceStart = i + 1;
                    } else if (IsQuote(c)) {
                        closing = c;
                    }
                } else if (c == closing) {
                    closing = 0;
                }
            }
        }
        PutPiece(result, count, text.substr(pieceStart));
    }
    // Drops the strings that an earlier, longer split left behind position count; for an empty
    // text this empties the array.
    result.resize(count);
}

template <typename Char> bool EqualsFolded(std::basic_string_view<Char> a, std::basic_string_view<Char> b)
{
    // The sizes are compared first because this form of std::equal takes no end for b and would
    // read past a shorter one.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](Char x, Char y) { return LowerAscii(x) == LowerAscii(y); });
}

template <typename Char> std::basic_string<Char> Trimmed(std::basic_string_view<Char> text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    // The bound is first, not 0, so a text of blanks only ends with last equal to first and gives
    // an empty result.
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return std::basic_string<Char>(text.substr(first, last - first));
}

// Same outcome as Trimmed, but within the string's own storage. The tail goes first, so that the
// erase at the front has fewer characters to move.
template <typename Char> void TrimInPlace(std::basic_string<Char>& text)
{
    std::size_t last = text.size();
    while (last > 0 && IsBlank(text[last - 1]))
        --last;
    text.resize(last);
    std::size_t first = 0;
    while (first < text.size() && IsBlank(text[first]))
        ++first;
    text.erase(0, first);
}

template <typename String> void DropEmpty(std::vector<String>& items)
{
    items.erase(std::remove_if(items.begin(), items.end(), [](const String& s) { return s.empty(); }),
                items.end());
}

template <typename String, typename View>
String JoinRange(const std::vector<String>& items, View separator, int first, int last)
{
    String result;
    if (first < 0)
        first = 0; // a caller's fault; never read before the array
    // Signed, so that size - 1 and the comparisons with first and last work without unsigned
    // wrap-around.
    const int size = static_cast<int>(items.size());
    if (last < first || first >= size)
        return result;
    last = std::min(last, size - 1);
    // Exact final length, so the string is allocated once. For items 0 to 2 of two characters each
    // and a separator of two: 2 * 2 + 6 = 10.
    std::size_t length = separator.size() * static_cast<std::size_t>(last - first);
    for (int i = first; i <= last; ++i)
        length += items[i].size();
    result.reserve(length);
    for (int i = first; i <= last; ++i) {
        if (i > first)
            result.append(separator);
        result.append(items[i]);
    }
    return result;
}

void AppendInt(std::u16string& target, std::int32_t value)
{
    // The longest value, -2147483648, takes 11 characters, so to_chars cannot run out of room. It
    // writes no terminating zero, hence the append up to end.
    char buffer[16];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    target.append(buffer, end);
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The steps of CompareNatural.

// How many characters a and b share from their starts.
std::size_t CommonLength(std::u16string_view a, std::u16string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

// Digits at positions Begin to End - 1.
struct TDigitRun {
    std::size_t Begin = 0;
    std::size_t End = 0;
};

// The digit run of s that holds position at, or ends right before it; it never reaches
// back before the start of s. None when s[at] is no digit and no digit precedes it.
std::optional<TDigitRun> DigitRunAt(std::u16string_view s, std::size_t at)
{
    // at must be below s.size(). Example: in "a12b" with at 3, 'b' is no digit but '2' precedes
    // it, so end stays 3, begin walks back to 1 and the run is "12".
    std::size_t end = at;
    if (IsDigit(s[at])) {
        while (end < s.size() && IsDigit(s[end]))
            ++end;
    } else if (at == 0 || !IsDigit(s[at - 1])) {
        return std::nullopt;
    }
    std::size_t begin = at;
    while (begin > 0 && IsDigit(s[begin - 1]))
        --begin;
    return TDigitRun{begin, end};
}

// The run's digits without leading zeros; a run of zeros keeps one.
std::u16string_view DigitsOf(std::u16string_view s, TDigitRun run)
{
    while (run.End - run.Begin > 1 && s[run.Begin] == u'0')
        ++run.Begin;
    return s.substr(run.Begin, run.End - run.Begin);
}

// -1, 0 or 1 by numeric value: more digits are more, as many compare digit by digit.
int CompareDigitValues(std::u16string_view a, std::u16string_view b)
{
    // Length decides only because DigitsOf has removed the leading zeros: "10" beats "9", while
    // "007" arrives here as "7".
    if (a.size() != b.size())
        return a.size() > b.size() ? 1 : -1;
    const int digits = a.compare(b);
    return (digits > 0) - (digits < 0);
}

// The outcome of one segment. NextA and NextB count only when Result is 0; they can differ, since
// equal numbers may be written with different numbers of zeros.
struct TDifferenceOrder {
    int Result = 0;        // 0: equal numbers, go on after them
    std::size_t NextA = 0; // where a goes on, from the start of its segment
    std::size_t NextB = 0;
};

// Orders two segments that differ first at position at (within both): by the numbers
// there when the difference lies in or right after a digit run on each side, otherwise
// by the codes of the two characters.
TDifferenceOrder OrderAtDifference(std::u16string_view a, std::u16string_view b, std::size_t at)
{
    // The two characters are known to differ here, so this is never 0.
    const int byCode = a[at] > b[at] ? 1 : -1;
    // Covers "file1a" against "file1b": both runs have ended alike before the difference, so the
    // letters decide. It also ensures that at least one side has a digit at position at, so at
    // least one End lies beyond it and the caller's loop moves on.
    if (!IsDigit(a[at]) && !IsDigit(b[at]))
        return {byCode};
    const std::optional<TDigitRun> runA = DigitRunAt(a, at);
    const std::optional<TDigitRun> runB = DigitRunAt(b, at);
    // A digit on one side with no number on the other, as in "a1" against "ab", is ordered by
    // character code.
    if (!runA || !runB)
        return {byCode};
    // For "a12" and "a1b" at position 2 the runs are "12" and "1", so the first is greater. For
    // "a1b" and "a01c" at position 1 both values are "1": the result is 0 and the texts go on at 2
    // and 3.
    return {CompareDigitValues(DigitsOf(a, *runA), DigitsOf(b, *runB)), runA->End, runB->End};
}

// The collation of the user's locale (LC_ALL, LC_COLLATE, LANG), as
// std::locale("") would pick it. Compared through wcscoll_l on our own
// buffers: std::collate::compare copies both texts into new strings on
// every call, and a sort makes tens of thousands of calls.
class TUserCollation
{
  public:
    TUserCollation()
    {
        // The call fails when the environment names a locale that is not installed; "C" then
        // stands in. Should that fail too, FLocale stays null and the methods work on plain
        // character codes.
        FLocale = newlocale(LC_COLLATE_MASK, "", locale_t(nullptr));
        if (FLocale == locale_t(nullptr))
            FLocale = newlocale(LC_COLLATE_MASK, "C", locale_t(nullptr));
    }
    ~TUserCollation()
    {
        // freelocale must not be given a null locale.
        if (FLocale != locale_t(nullptr))
            freelocale(FLocale);
    }
    // The object owns its locale handle; a copy would free it a second time.
    TUserCollation(const TUserCollation&) = delete;
    TUserCollation& operator=(const TUserCollation&) = delete;

    // Both texts end in a zero character; embedded zeros split them into
    // parts compared one after the other.
    int Compare(const std::wstring& a, const std::wstring& b) const
    {
        const wchar_t* pa = a.c_str();
        const wchar_t* pb = b.c_str();
        const wchar_t* endA = pa + a.size();
        const wchar_t* endB = pb + b.size();
        for (;;) {
            const int result =
                FLocale == locale_t(nullptr) ? std::wcscmp(pa, pb) : wcscoll_l(pa, pb, FLocale);
            if (result != 0)
                return result;
            // Each pointer advances by its own length, since parts that collate as equal need not
            // be equally long. Both then stand on a zero character, either an embedded one or the
            // end.
            pa += std::wcslen(pa);
            pb += std::wcslen(pb);
            // When one text has run out, the one with parts left is the greater: 1 if that is a,
            // -1 if b, 0 if both have ended.
            if (pa == endA || pb == endB)
                return (pa != endA) - (pb != endB);
            ++pa;
            ++pb;
        }
    }

    // text ends in a zero character and holds no other.
    void Key(const std::wstring& text, std::wstring& key) const
    {
        // Matches the wcscmp fallback in Compare: without a locale the text is its own key.
        if (FLocale == locale_t(nullptr)) {
            key = text;
            return;
        }
        // A first guess meant to spare the second call. wcsxfrm_l returns the length needed
        // without the terminator, so a result not below the buffer size means the key did not fit
        // and the buffer's content cannot be used.
        key.resize(text.size() * 4 + 16);
        std::size_t length = wcsxfrm_l(key.data(), text.c_str(), key.size(), FLocale);
        if (length >= key.size()) {
            key.resize(length + 1);
            length = wcsxfrm_l(key.data(), text.c_str(), key.size(), FLocale);
        }
        // Cuts off the terminator and the unused rest, which would otherwise take part in
        // comparisons of the key.
        key.resize(length);
    }

  private:
    locale_t FLocale = locale_t(nullptr);
};

const TUserCollation& UserCollation()
{
    // Created on the first call, and only once even if several threads arrive together. Later
    // changes to the locale settings have no effect on it.
    static const TUserCollation collation;
    return collation;
}

void AnsiToWide(std::string_view ansi, std::wstring& wide)
{
    // Widen first (a loop the compiler vectorises), then fix the few bytes
    // where Windows-1252 differs from Latin-1.
    const std::size_t size = ansi.size();
    wide.resize(size);
    // Unsigned, so that bytes from 0x80 up do not widen to negative values.
    const auto* bytes = reinterpret_cast<const unsigned char*>(ansi.data());
    wchar_t* out = wide.data();
    unsigned high = 0;
    std::size_t i = 0;
    for (; i + 16 <= size; i += 16)
        for (std::size_t k = i; k < i + 16; ++k) {
            out[k] = wchar_t(bytes[k]);
            // The unsigned subtraction wraps for bytes below 0x80, so one comparison finds exactly
            // 0x80 to 0x9F: 0x93 gives 0x13 and counts, 0xE9 gives 0x69 and does not. Collecting
            // the flag with "or" keeps branches out of the loop.
            high |= unsigned(bytes[k] - 0x80u < 0x20u);
        }
    for (; i < size; ++i) {
        out[i] = wchar_t(bytes[i]);
        high |= unsigned(bytes[i] - 0x80u < 0x20u);
    }
    // Only a text with at least one such byte pays for the second pass, which converts every byte
    // anew.
    if (high != 0)
        for (i = 0; i < size; ++i)
            out[i] = wchar_t(AnsiCharToStr(char(bytes[i])));
}

} // namespace

void SplitAnsi(std::string_view text, char delimiter, tArrayOfAnsiString& result, bool quotes)
{
    SplitChars(text, delimiter, result, quotes);
}

void SplitStr(std::u16string_view text, char16_t delimiter, tArrayOfUnicodeString& result, bool quotes)
{
    SplitChars(text, delimiter, result, quotes);
}

void SplitStrByStr(std::u16string_view text, std::u16string_view delimiter, tArrayOfUnicodeString& result,
                   bool quotes)
{
    // An empty delimiter would match at every position without moving i, and the loop below would
    // never end.
    if (delimiter.empty()) {
        result.assign(1, std::u16string(text));
        return;
    }
    if (delimiter.size() == 1) {
        SplitStr(text, delimiter[0], result, quotes);
        return;
    }
    std::size_t count = 0;
    if (!text.empty()) {
        std::size_t pieceStart = 0;
        char16_t closing = 0;
        std::size_t i = 0;
        while (i + delimiter.size() <= text.size()) {
            const char16_t c = text[i];
            if (closing == 0) {
                if (text.compare(i, delimiter.size(), delimiter) == 0) {
                    PutPiece(result, count, text.substr(pieceStart, i - pieceStart));
                    // Goes on behind the whole delimiter, so matches never overlap: "aaa" split by
                    // "aa" gives "" and "a".
                    i += delimiter.size();
                    pieceStart = i;
                    continue;
                }
                if (quotes && IsQuote(c))
                    closing = c;
            } else if (c == closing) {
                closing = 0;
            }
            ++i;
        }
        PutPiece(result, count, text.substr(pieceStart));
    }
    result.resize(count);
}

// Splits by one delimiter after another, each pass working on the pieces of the one before.
// "a,b;c" with ",;" first becomes "a" and ",b;c", then "a", ",b" and ";c". Putting the pieces
// together again gives the text.
void SplitStrKeepDelims(std::u16string_view text, std::u16string_view delimiters,
                        tArrayOfUnicodeString& result, bool quotes)
{
    if (delimiters.empty()) {
        result.assign(1, std::u16string(text));
        return;
    }
    // Each delimiter once, in the order of its first occurrence.
    std::u16string unique(delimiters);
    // Repeats are marked with zero and then removed together. A zero character among the
    // delimiters disappears as well, so it never splits.
    for (std::size_t i = 1; i < unique.size(); ++i)
        if (unique.find(unique[i]) < i)
            unique[i] = 0;
    RemoveNulChars(unique);
    if (unique.empty()) {
        result.assign(1, std::u16string(text));
        return;
    }

    SplitStr(text, unique[0], result, quotes);
    for (std::size_t k = 1; k < result.size(); ++k)
        result[k].insert(result[k].begin(), unique[0]);

    tArrayOfUnicodeString next;
    tArrayOfUnicodeString parts;
    for (std::size_t d = 1; d < unique.size(); ++d) {
        const char16_t delimiter = unique[d];
        next.clear();
        next.reserve(result.size());
        for (std::u16string& piece : result) {
            SplitStr(piece, delimiter, parts, quotes);
            // An empty piece, such as the first one of ",a", splits into no parts at all, so
            // parts[0] may not exist here. Moving the piece itself covers that case and the
            // undivided one.
            if (parts.size() <= 1) {
                next.push_back(std::move(piece));
                continue;
            }
            next.push_back(std::move(parts[0]));
            for (std::size_t k = 1; k < parts.size(); ++k) {
                parts[k].insert(parts[k].begin(), delimiter);
                next.push_back(std::move(parts[k]));
            }
        }
        result.swap(next);
    }
}

std::string JoinAnsiRange(const tArrayOfAnsiString& items, std::string_view separator, int first, int last)
{
    return JoinRange<std::string>(items, separator, first, last);
}

std::u16string JoinStrRange(const tArrayOfUnicodeString& items, std::u16string_view separator, int first,
                            int last)
{
    return JoinRange<std::u16string>(items, separator, first, last);
}

std::string JoinAnsi(const tArrayOfAnsiString& items, std::string_view separator)
{
    // For an empty array last becomes -1, which JoinRange answers with an empty text.
    return JoinAnsiRange(items, separator, 0, static_cast<int>(items.size()) - 1);
}

std::u16string JoinStr(const tArrayOfUnicodeString& items, std::u16string_view separator)
{
    return JoinStrRange(items, separator, 0, static_cast<int>(items.size()) - 1);
}

std::u16string JoinInts(const tInt32s& items, std::u16string_view separator, int first, int last)
{
    std::u16string result;
    first = std::max(first, 0);
    last = std::min(last, static_cast<int>(items.size()) - 1);
    for (int i = first; i <= last; ++i) {
        if (i > first)
            result.append(separator);
        AppendInt(result, items[i]);
    }
    return result;
}

std::u16string JoinLines(const tArrayOfUnicodeString& lines, int count)
{
    return JoinStrRange(lines, u"\r\n", 0, count);
}

std::string TrimAnsi(std::string_view text)
{
    return Trimmed(text);
}

std::u16string TrimStr(std::u16string_view text)
{
    return Trimmed(text);
}

void TrimAnsiItems(tArrayOfAnsiString& items)
{
    for (std::string& item : items)
        TrimInPlace(item);
}

void TrimItems(tArrayOfUnicodeString& items)
{
    for (std::u16string& item : items)
        TrimInPlace(item);
}

void RemoveEmptyAnsi(tArrayOfAnsiString& items)
{
    DropEmpty(items);
}

void RemoveEmpty(tArrayOfUnicodeString& items)
{
    DropEmpty(items);
}

void RemoveUnmatchedQuote(std::u16string& text)
{
    if (text.empty())
        return;
    // A lone quote is both head and tail and would look like a matched pair below, so it needs its
    // own case.
    if (text.size() == 1) {
        if (IsQuote(text[0]))
            text.clear();
        return;
    }
    const char16_t head = text.front();
    const char16_t tail = text.back();
    // One call removes at most one character: a text that starts with ' and ends with " loses the
    // head and keeps the tail.
    if ((head == u'\'' && tail != u'\'') || (head == u'"' && tail != u'"')) {
        text.erase(0, 1);
        return;
    }
    if ((tail == u'\'' && head != u'\'') || (tail == u'"' && head != u'"'))
        text.pop_back();
}

void RemoveUnmatchedQuotes(tArrayOfUnicodeString& items)
{
    for (std::u16string& item : items)
        RemoveUnmatchedQuote(item);
}

void RemoveEnclosingQuotes(tArrayOfUnicodeString& items)
{
    for (std::u16string& item : items) {
        // The size test keeps a single quote from counting as its own partner. Only the outermost
        // pair goes; quotes nested inside it stay.
        if (item.size() >= 2 && IsQuote(item.front()) && item.back() == item.front()) {
            item.pop_back();
            item.erase(0, 1);
        }
    }
}

void RemoveNulChars(std::u16string& text)
{
    text.erase(std::remove(text.begin(), text.end(), u'\0'), text.end());
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return EqualsFolded(a, b);
}

bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b)
{
    return EqualsFolded(a, b);
}

int IndexOfInt(const tInt32s& items, std::int32_t value)
{
    const auto it = std::find(items.begin(), items.end(), value);
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

int IndexOfStr(const tArrayOfUnicodeString& items, std::u16string_view text)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == text)
            return static_cast<int>(i);
    return -1;
}

int IndexOfText(const tArrayOfUnicodeString& items, std::u16string_view text)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (EqualsIgnoringAsciiCase(items[i], text))
            return static_cast<int>(i);
    return -1;
}

// The buffer must have room for count values; a count of 0 or less writes nothing.
void FillSequence(std::int32_t* buffer, std::int32_t start, int count)
{
    for (int i = 0; i < count; ++i)
        buffer[i] = start + i;
}

void SetSequence(tInt32s& items, int n)
{
    // A negative n counts as 0 and empties the list; without the max the cast would turn it into a
    // huge size. An n of 3 gives 0, 1, 2.
    items.resize(static_cast<std::size_t>(std::max(n, 0)));
    FillSequence(items.data(), 0, static_cast<int>(items.size()));
}

void QuickSortIndexes(int first, int last, const TIndexCompare& compare, const TIndexSwap& swap)
{
    QuickSortIndexesWith(first, last, compare, swap);
}

int CompareAnsiLocale(std::string_view a, std::string_view b)
{
    // Kept per thread, so that repeated calls in a sort reuse the memory and threads need no lock.
    thread_local std::wstring wideA;
    thread_local std::wstring wideB;
    AnsiToWide(a, wideA);
    AnsiToWide(b, wideB);
    const int result = UserCollation().Compare(wideA, wideB);
    // The collation promises only the sign of its result, so it is reduced to -1, 0 or 1.
    return (result > 0) - (result < 0);
}

bool AnsiCollationKey(std::string_view text, std::wstring& key)
{
    key.clear();
    // wcsxfrm_l stops at the first zero character, so a key would cover only the part before it.
    if (text.find('\0') != text.npos)
        return false;
    thread_local std::wstring wide;
    AnsiToWide(text, wide);
    UserCollation().Key(wide, key);
    return true;
}

// A result of 0 does not mean identical texts: "a01" and "a1" differ at position 1, have equal
// numbers there and then both end.
int CompareNatural(std::u16string_view a, std::u16string_view b)
{
    std::size_t ia = 0;
    std::size_t ib = 0;
    for (;;) {
        // Each pass takes one segment of both texts: a common part, then the first
        // difference. A text that ends first is the smaller one (an empty text too).
        const std::u16string_view restA = a.substr(ia);
        const std::u16string_view restB = b.substr(ib);
        const std::size_t common = CommonLength(restA, restB);
        if (common == restA.size())
            return common == restB.size() ? 0 : -1;
        if (common == restB.size())
            return 1;
        const TDifferenceOrder order = OrderAtDifference(restA, restB, common);
        if (order.Result != 0)
            return order.Result;
        // The next segment starts behind the numbers just found equal, so their digits cannot be
        // joined to a later run.
        ia += order.NextA;
        ib += order.NextB;
    }
}
