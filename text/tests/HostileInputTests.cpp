/*
 * Feeds the text helpers with degenerate input: thousands of quotes, embedded NUL characters,
 * megabyte texts, random bytes and integers at the ends of their range. Where a result can be
 * worked out by hand the tests compare it; for random bytes they check a size bound and that the
 * calls return. The random test uses a fixed seed, so a failure there repeats on the next run.
 */
#include "text/kpBasic.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <random>
#include <string>

// Inputs no one types on purpose: they must neither crash nor read out of
// bounds (run under the sanitizers to see the latter).
namespace
{

TEST(HostileInputTest, TenThousandQuotes)
{
    const std::u16string quotes(10000, u'"');
    tArrayOfUnicodeString pieces;
    SplitStr(quotes, u' ', pieces, true);
    EXPECT_EQ(pieces, tArrayOfUnicodeString{quotes});

    std::u16string spaced;
    for (int i = 0; i < 10000; ++i)
        spaced += i % 3 == 0 ? u"' " : u"\" ";
    SplitStrKeepDelims(spaced, u" /^@", pieces, true);
    EXPECT_EQ(JoinStr(pieces, u""), spaced);
    SplitStrByStr(spaced, u"\" ", pieces, true);
    EXPECT_EQ(JoinStr(pieces, u"\" "), spaced);
    RemoveUnmatchedQuotes(pieces);
    RemoveEnclosingQuotes(pieces);

    std::u16string lone = quotes;
    RemoveUnmatchedQuote(lone);
    EXPECT_EQ(lone, quotes); // begins and ends with its kind: matched

    const std::string ansiQuotes(10001, '\''); // the last one stays open
    tArrayOfAnsiString ansiPieces;
    // The open quote swallows the ';' behind it, so nothing is split off.
    SplitAnsi(ansiQuotes + ";x", ';', ansiPieces, true);
    EXPECT_EQ(ansiPieces.size(), 1u);
}

TEST(HostileInputTest, EmbeddedNulBytes)
{
    using namespace std::literals;
    tArrayOfAnsiString pieces;
    // The split leaves a NUL behind a, and NULs plus a line break around b; trimming treats NUL as
    // a blank.
    SplitAnsi("a\0;\0b\0\r\n"sv, ';', pieces, true);
    TrimAnsiItems(pieces);
    EXPECT_EQ(pieces, (tArrayOfAnsiString{"a", "b"}));

    const std::u16string text = u"x\0lamin\0y"s;
    EXPECT_EQ(FindWord(u"lamin", text, true, true, 1), 3);
    EXPECT_EQ(PosFrom(u"\0y"s, text, 1), 8);
    // The literals are cut after \0 because a digit straight behind it would be read as part of
    // the octal escape.
    EXPECT_EQ(CompareNatural(u"a\0"
                             "1"s,
                             u"a\0"
                             "01"s),
              0);
    // Unlike the searches above, this decoding ends at the first NUL.
    EXPECT_EQ(BytesToStr("\0abc"sv, cpUtf8), u"");
    EXPECT_EQ(BytesToStr("a\0b"sv, 1251), u"a");
}

TEST(HostileInputTest, VeryLongTexts)
{
    std::u16string text(1 << 20, u'a');
    text += u" lamin";
    EXPECT_EQ(FindWord(u"lamin", text, true, true, 1), (1 << 20) + 2);
    EXPECT_LT(FindWord(u"aa", text, true, true, 1), 1);

    // Digit runs far longer than any integer type.
    const std::u16string big = u"v" + std::u16string(10000, u'9');
    const std::u16string bigger = u"v1" + std::u16string(10000, u'0');
    // 10000 nines against a number of 10001 digits: the longer run is the larger value.
    EXPECT_EQ(CompareNatural(big, bigger), -1);
    EXPECT_EQ(CompareNatural(u"v" + std::u16string(5000, u'0') + u"7", u"v7"), 0);

    std::u16string lines;
    for (int i = 0; i < 100000; ++i)
        lines += u"a\r\n";
    EXPECT_EQ(CountLineBreaks(lines, 1, INT32_MAX), 100000);
    // Position 3 is the LF of the first pair, whose CR lies before the start, so one pair fewer
    // counts.
    EXPECT_EQ(CountCRLF(lines, 3, INT32_MAX), 99999);
    ReplaceLineBreaks(lines, u'|');
    EXPECT_EQ(lines.size(), 200000u);
}

TEST(HostileInputTest, RandomBytesInEveryCodePage)
{
    std::mt19937 random(3);
    const unsigned codePages[] = {cpAnsi, cp1252, cpUtf8, cpUtf16LE, cpUtf16BE, cpUtf32LE, cpUtf32BE, 437,
                                  932,    936,    949,    950,       1251,      50220,     54936,     65000};
    for (int round = 0; round < 200; ++round) {
        std::string bytes(random() % 64, '\0');
        for (char& b : bytes)
            b = static_cast<char>(random());
        for (const unsigned codePage : codePages) {
            const std::u16string text = BytesToStr(bytes, codePage);
            EXPECT_LE(text.size(), bytes.size() * 2 + 8) << codePage;
            // The results are dropped on purpose: what counts is that whatever was decoded can be
            // passed on.
            StrToUtf8(text);
            StrToAnsi(text);
        }
    }
}

TEST(HostileInputTest, ExtremeNumbers)
{
    const TNumberSeparators separators{u"\u202F", u","};
    EXPECT_FALSE(FloatToStrGrouped(-LDBL_MAX, 18, separators).empty());
    EXPECT_EQ(FloatToStrGrouped(LDBL_TRUE_MIN, 18, separators), u"0,000000000000000000");
    EXPECT_EQ(FloatToStrGrouped(1234.0L, 0, separators), u"1\u202F234");
    // Starts below 1 act as 1 and ranges are cut to the array, even at the integer limits.
    EXPECT_EQ(PosFrom(u"a", u"a", INT32_MIN), 1);
    EXPECT_EQ(FindWord(u"a", u"a", true, true, INT32_MIN), 1);
    EXPECT_LT(FindWord(u"a", u"a", true, true, INT32_MAX), 1);
    EXPECT_EQ(JoinInts({1, 2}, u",", INT32_MIN, INT32_MAX), u"1,2");
    EXPECT_EQ(JoinAnsiRange({"a"}, ",", 0, INT32_MAX), "a");
}

} // namespace
