// Any bytes through the text routines, each checked against a plain restatement of
// what it promises: splitting loses nothing, the word search finds the first occurrence
// that meets its flags, and decoding keeps the length its code page gives.
// Input: a flags byte, a delimiter byte, then the text (UTF-16LE for 16-bit routines).
#include "text/kpBasic.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace
{

[[noreturn]] void Fail(const char* what, long long a = 0, long long b = 0)
{
    std::fprintf(stderr, "fuzz_text: %s (%lld, %lld)\n", what, a, b);
    std::abort();
}

// All are ASCII, so the narrowing to char for SplitAnsi loses nothing.
constexpr char16_t Delimiters[] = {u' ', u'|', u'/', u';', u'"', u'\'', u'\t', u'@'};

// Positions are 1-based and 0 means not found; a start below 1 counts as 1. With wordStart set,
// "ab" in "xab ab" is passed over at i = 1 if x is a word character, and found at i = 4, giving 5.
int NaiveFindWord(std::u16string_view keyword, std::u16string_view text, bool wordStart, bool wordEnd,
                  int start)
{
    if (keyword.empty() || text.empty() || keyword.size() > text.size())
        return 0;
    // The bound also covers a start beyond the last possible match: the loop body never runs and
    // the result is 0.
    for (std::size_t i = std::size_t(std::max(start, 1) - 1); i + keyword.size() <= text.size(); ++i) {
        if (text.compare(i, keyword.size(), keyword) != 0)
            continue;
        if (wordStart && i > 0 && IsWordChar(text[i - 1]))
            continue;
        const std::size_t end = i + keyword.size();
        if (wordEnd && end < text.size() && IsWordChar(text[end]))
            continue;
        return int(i + 1);
    }
    return 0;
}

// Each split is joined again with its own separator and must give the input exactly. The same
// pieces array goes into every 16-bit split, still filled from the one before, so leftovers would
// show up as a mismatch.
void CheckSplits(std::u16string_view text, std::string_view bytes, char16_t delimiter, bool quotes)
{
    tArrayOfUnicodeString pieces;
    SplitStr(text, delimiter, pieces, quotes);
    if (JoinStr(pieces, std::u16string(1, delimiter)) != text)
        Fail("SplitStr lost text", long(text.size()));
    // Here the delimiters stay in the array, so the pieces are joined with nothing between them.
    SplitStrKeepDelims(text, u" /^@", pieces, quotes);
    if (JoinStr(pieces, u"") != text)
        Fail("SplitStrKeepDelims lost text", long(text.size()));
    // A separator of two units, such as "|,", which must match as a whole.
    const std::u16string multi = {delimiter, u','};
    SplitStrByStr(text, multi, pieces, quotes);
    if (JoinStr(pieces, multi) != text)
        Fail("SplitStrByStr lost text", long(text.size()));
    // These change the pieces, so they run after the last join check; what is tested afterwards is
    // just that no piece is longer than the whole text.
    TrimItems(pieces);
    RemoveEmpty(pieces);
    RemoveUnmatchedQuotes(pieces);
    RemoveEnclosingQuotes(pieces);
    for (const std::u16string& piece : pieces)
        if (piece.size() > text.size())
            Fail("a piece grew");

    tArrayOfAnsiString ansiPieces;
    SplitAnsi(bytes, char(delimiter), ansiPieces, quotes);
    if (JoinAnsi(ansiPieces, std::string(1, char(delimiter))) != bytes)
        Fail("SplitAnsi lost text", long(bytes.size()));
}

void CheckFindWord(std::u16string_view text, const std::uint8_t* data, std::size_t size)
{
    if (text.empty())
        return;
    // A keyword taken from the text itself, so that it is often found.
    const std::size_t from = data[0] % text.size();
    // One to six units, cut short by substr at the end of the text. The bytes drawn here also
    // serve as flags or text, so the input needs no extra fields.
    const std::size_t length = 1 + (size > 2 ? data[2] : 0) % 6;
    const std::u16string keyword(text.substr(from, length));
    // Runs from 1 to two past the text's length: for 10 units the remainder is 0 to 11 and start 1
    // to 12, so searches starting beyond the end are tried too.
    const int start = 1 + int((size > 3 ? data[3] : 0) % (text.size() + 2));
    for (int flags = 0; flags < 4; ++flags) {
        const bool wordStart = flags & 1, wordEnd = flags & 2;
        const int got = FindWord(keyword, text, wordStart, wordEnd, start);
        const int expected = NaiveFindWord(keyword, text, wordStart, wordEnd, start);
        // Any result below 1 counts as not found, so two such results agree even if their values
        // differ.
        if ((got >= 1 || expected >= 1) && got != expected)
            Fail("FindWord disagrees with a plain scan", got, expected);
    }
}

void CheckDecoding(std::string_view bytes)
{
    // BytesToStr is expected to end ANSI text at the first zero byte, while AnsiToStr below must
    // keep every byte.
    const std::size_t beforeZero =
        bytes.find('\0') == std::string_view::npos ? bytes.size() : bytes.find('\0');
    if (BytesToStr(bytes, cpAnsi).size() != beforeZero)
        Fail("ANSI text of another length", long(BytesToStr(bytes, cpAnsi).size()), long(beforeZero));
    if (AnsiToStr(bytes).size() != bytes.size())
        Fail("AnsiToStr of another length");
    // An odd last byte gives no unit: 7 bytes make 3.
    if (BytesToStr(bytes, cpUtf16LE).size() != bytes.size() / 2)
        Fail("UTF-16 text of another length");
    const std::u16string utf32 = BytesToStr(bytes, cpUtf32LE);
    // Each group of four bytes may become one unit or a surrogate pair, so 8 bytes give 2 to 4
    // units.
    if (utf32.size() < bytes.size() / 4 || utf32.size() > bytes.size() / 2)
        Fail("UTF-32 text of another length", long(utf32.size()), long(bytes.size()));
    // Valid UTF-8 comes back byte for byte.
    const std::u16string utf8 = BytesToStr(bytes.substr(0, beforeZero), cpUtf8);
    const std::string back = StrToUtf8(utf8);
    // A replacement character marks bytes that may not have been valid, so the round trip is not
    // demanded then, even if the input itself encoded U+FFFD.
    if (utf8.find(u'\uFFFD') == std::u16string::npos && back != bytes.substr(0, beforeZero))
        Fail("UTF-8 does not come back", long(back.size()), long(beforeZero));
    (void)StrToAnsi(utf8);
    (void)BytesToStr(bytes, cpUtf16BE);
    (void)BytesToStr(bytes, cpUtf32BE);
    (void)BytesToStr(bytes, 1251);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Both header bytes must exist before they are read and skipped; an empty text after them is
    // allowed.
    if (size < 2)
        return 0;
    const bool quotes = data[0] & 1;
    const char16_t delimiter = Delimiters[data[1] % std::size(Delimiters)];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    std::u16string text;
    // The casts keep bytes from 128 up from being sign-extended into the other half of the unit:
    // 0x41 0x04 gives 0x0441. An odd last byte is left out of text but stays in bytes.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text.push_back(char16_t(std::uint8_t(bytes[i]) | (std::uint8_t(bytes[i + 1]) << 8)));

    CheckSplits(text, bytes, delimiter, quotes);
    CheckFindWord(text, data, size);
    CheckDecoding(bytes);
    (void)CompareNatural(text, std::u16string(text.rbegin(), text.rend()));
    return 0;
}
