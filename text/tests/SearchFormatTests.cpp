/*
 * Pins down searching, character classes, number formatting, code page conversion, line breaks and
 * file names, mostly through tables of inputs and expected results. Text positions are 1-based,
 * and a search result below 1 is a miss. Where two functions must agree, one serves as the
 * yardstick for the other: FindWord for ContainsWord, the UTF-16 number formats for the UTF-8
 * ones, and std::to_chars for the rounding of decimals. The generated inputs come from fixed
 * seeds, so failures can be repeated.
 */
#include "text/kpBasic.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <random>
#include <span>
#include <string>

namespace
{

TEST(PosFromTest, StartDecidesTheMissValue)
{
    // A miss answers 0 when the search starts at 1 or below and -1 when it starts later: x in abc
    // gives 0 from 1 but -1 from 2. An empty Sub counts as a miss, and a start below 1, such as
    // -5, still finds b at 2.
    const struct {
        std::u16string_view Sub;
        std::u16string_view Text;
        int Start;
        int Result;
    } cases[] = {
        {u"b", u"abc", 1, 2},        {u"x", u"abc", 1, 0},  {u"x", u"abc", 2, -1},   {u"", u"abc", 1, 0},
        {u"", u"abc", 2, -1},        {u"b", u"abc", -5, 2}, {u"c", u"abc", 3, 3},    {u"c", u"abc", 4, -1},
        {u"bc", u"abc", 3, -1},      {u"a", u"aXa", 2, 3},  {u"abcd", u"abc", 1, 0}, {u"a", u"", 1, 0},
        {u"a", u"abc", INT_MAX, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PosFrom(c.Sub, c.Text, c.Start), c.Result)
            << StrToUtf8(c.Sub) << " in " << StrToUtf8(c.Text) << " from " << c.Start;
}

// The scan of eight characters at a time finds what FindWord finds, wherever the match,
// its neighbours and the ends of the text fall.
TEST(FindWordTest, ContainsWordAgreesWithFindWord)
{
    // The keywords below draw on the first three characters, the texts on all six. So a match can
    // have a letter, a space, a hyphen, a non-ASCII letter or a control code as its neighbour.
    const char16_t alphabet[] = {u'a', u'b', u' ', u'-', u'\u00E9', u'\x02'};
    std::uint32_t seed = 12345;
    // A linear congruential generator: the unsigned product wraps modulo 2^32 by definition, and
    // the shift drops the low bits, which repeat after short periods.
    auto next = [&seed](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (int round = 0; round < 20000; ++round) {
        // Lengths 0 to 39 cover texts shorter than one step of eight as well as several steps with
        // a rest.
        std::u16string text(next(40), u' ');
        for (char16_t& c : text)
            c = alphabet[next(std::size(alphabet))];
        std::u16string keyword(1 + next(3), u' ');
        for (char16_t& c : keyword)
            c = alphabet[next(3)];
        // Bit 0 asks for a word start and bit 1 for a word end, which gives the four combinations.
        for (const int flags : {0, 1, 2, 3}) {
            const bool start = flags & 1;
            const bool end = flags & 2;
            // Comparing with >= 1 folds the two miss values of FindWord, 0 and -1, into false.
            ASSERT_EQ(ContainsWord(keyword, text, start, end), FindWord(keyword, text, start, end, 1) >= 1)
                << StrToUtf8(keyword) << " in " << StrToUtf8(text) << " flags " << flags;
        }
    }
}

TEST(FindWordTest, WordBoundaries)
{
    // Codes 2 and 3 separate the fields and values of a record's search text.
    const std::u16string record = u"\x02lamin b\x03laminin\x02"
                                  u"filamin-a";
    // In record, lamin stands at 2, b at 8 and filamin at 18. Its literal is cut before filamin
    // because f is a hex digit and would join the escape \x02. A neighbour that is a letter or
    // digit blocks a requested boundary, so lamin2 and 2lamin miss, while '_', quotes, '-' and the
    // codes 2 and 3 let the match pass. A blocked place does not end the search: laminin lamin is
    // found at 9.
    const struct {
        std::u16string_view Keyword;
        std::u16string_view Text;
        bool WordStart;
        bool WordEnd;
        int Start;
        int Result; // 0: any miss (below 1)
    } cases[] = {
        {u"lamin", u"lamin", true, true, 1, 1},
        {u"lamin", u"x lamin-b", true, true, 1, 3},
        {u"lamin", record, true, true, 1, 2},
        {u"lamin", u"laminin", true, true, 1, 0},
        {u"lamin", u"lamin2", true, true, 1, 0},
        {u"lamin", u"2lamin", true, false, 1, 0},
        {u"lamin", u"filamin", true, false, 1, 0},
        {u"lamin", u"filamin", false, true, 1, 3},
        {u"lamin", u"laminin lamin", true, true, 1, 9},
        {u"lamin", u"laminin", true, false, 1, 1},
        {u"lamin", u"laminin", false, false, 1, 1},
        {u"a", u"_a_", true, true, 1, 2},
        {u"a", u"'a'", true, true, 1, 2},
        {u"caf", u"caf\u00E9", false, true, 1, 0},       // é is a letter
        {u"\u03B1", u"\u03B2\u03B1", true, false, 1, 0}, // so is Greek
        {u"ab", u"ab ab", true, true, 2, 4},
        {u"ab", u"ab", true, true, 2, 0},
        {u"", u"abc", true, true, 1, 0},
        {u"a", u"", true, true, 1, 0},
        {u"filamin", record, true, true, 1, 18},
        {u"b", record, false, true, 1, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StrToUtf8(c.Keyword) + " in " + StrToUtf8(c.Text));
        const int p = FindWord(c.Keyword, c.Text, c.WordStart, c.WordEnd, c.Start);
        if (c.Result == 0)
            EXPECT_LT(p, 1);
        else
            EXPECT_EQ(p, c.Result);
    }
    for (const auto& c : cases) {
        // ContainsWord takes no start position, so just the cases that search from the beginning
        // can be compared.
        if (c.Start == 1) {
            EXPECT_EQ(ContainsWord(c.Keyword, c.Text, c.WordStart, c.WordEnd), c.Result != 0)
                << StrToUtf8(c.Keyword) << " in " << StrToUtf8(c.Text);
        }
    }
    // Empty inputs answer 0, a miss of PosFrom keeps its own value.
    EXPECT_EQ(FindWord(u"", u"abc", true, false, 3), 0);
    EXPECT_EQ(FindWord(u"x", u"abc", false, false, 1), 0);
    EXPECT_EQ(FindWord(u"x", u"abc", false, false, 2), -1);
}

TEST(CharClassTest, RangeBorders)
{
    // Many of the values are neighbours on two sides of a class border, so a range that is off by
    // one fails here: 0x24E9 is a letter and 0x24EA a number, 0xFF5A is a letter and 0xFF5B
    // neither.
    const struct {
        char16_t C;
        bool Letter;
        bool Number;
    } cases[] = {
        {u'A', true, false},    {u'z', true, false},   {u'0', false, true},    {u'9', false, true},
        {u'_', false, false},   {u'-', false, false},  {u'\'', false, false},  {u':', false, false},
        {2, false, false},      {3, false, false},     {0, false, false},      {0xD7, false, false},
        {0xF7, false, false},   {0xF8, false, false},  {0xF9, true, false},    {0x2FE, true, false},
        {0x2FF, false, false},  {0x384, false, false}, {0x385, true, false},   {0x1FFF, true, false},
        {0xB0, false, false},   {0xB1, false, true},   {0xB3, false, true},    {0xB4, false, false},
        {0xB9, false, true},    {0xBC, false, true},   {0xBF, false, false},   {0x2070, false, true},
        {0x2071, false, false}, {0x24E9, true, false}, {0x24EA, false, true},  {0xFF10, false, true},
        {0xFF21, true, false},  {0xFF5A, true, false}, {0xFF5B, false, false}, {0xFFFF, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.C));
        EXPECT_EQ(IsLetterChar(c.C), c.Letter);
        EXPECT_EQ(IsNumberChar(c.C), c.Number);
        // A word character is a letter or a number; '_' and the apostrophe are neither, which is
        // why FindWord accepts a in _a_ and 'a'.
        EXPECT_EQ(IsWordChar(c.C), c.Letter || c.Number);
    }
}

TEST(CharClassTest, AsciiCaseChangesOnlyAsciiLetters)
{
    // '@', '[', '`' and '{' directly enclose the two ASCII letter ranges. Letters beyond ASCII
    // stay as they are, even those that have another case, such as 0xC9 and 0xE9.
    const struct {
        char16_t C;
        char16_t Lower;
        char16_t Upper;
    } cases[] = {
        {u'A', u'a', u'A'},       {u'Z', u'z', u'Z'},
        {u'a', u'a', u'A'},       {u'z', u'z', u'Z'},
        {u'@', u'@', u'@'},       {u'[', u'[', u'['},
        {u'`', u'`', u'`'},       {u'{', u'{', u'{'},
        {u'_', u'_', u'_'},       {0, 0, 0},
        {0xC9, 0xC9, 0xC9},       {0xE9, 0xE9, 0xE9},
        {0xFF21, 0xFF21, 0xFF21}, {0x0141, 0x0141, 0x0141},
        {0xFFFF, 0xFFFF, 0xFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.C));
        EXPECT_EQ(LowerAscii(c.C), c.Lower);
        EXPECT_EQ(UpperAscii(c.C), c.Upper);
        // Codes from 0x100 on do not fit into one byte and would be cut to a different character.
        if (c.C < 0x100) {
            EXPECT_EQ(LowerAscii(char(c.C)), char(c.Lower)) << "the 8-bit form alike";
        }
    }

    std::string bytes = "AZaz@[\xC9\xE9 Mixed";
    LowerAsciiInPlace(bytes);
    EXPECT_EQ(bytes, "azaz@[\xC9\xE9 mixed");
    std::u16string text = u"AZ\u00C9\u0141 Mixed";
    // The span starts at the second character, so the leading A must stay a capital.
    LowerAsciiInPlace(std::span(text).subspan(1));
    EXPECT_EQ(text, u"Az\u00C9\u0141 mixed");

    EXPECT_TRUE(EqualsIgnoringAsciiCase("Gene Names", "gENE nAMES"));
    EXPECT_FALSE(EqualsIgnoringAsciiCase("Gene Names", "Gene Name"));
    EXPECT_FALSE(EqualsIgnoringAsciiCase("\xC9", "\xE9"));
    // '[' is 0x5B and '{' is 0x7B: they differ by 0x20, just as a capital and its small letter do.
    // A comparison that merely ignores that bit would call them equal.
    EXPECT_FALSE(EqualsIgnoringAsciiCase("[", "{"));
    EXPECT_TRUE(EqualsIgnoringAsciiCase(u"Zip\u00E9", u"zIP\u00E9"));
    EXPECT_FALSE(EqualsIgnoringAsciiCase(u"\u00C9", u"\u00E9"));
    EXPECT_TRUE(EqualsIgnoringAsciiCase(u"", u""));
}

TEST(FormatTest, IntToStrGrouped)
{
    // The sign does not count as a digit, so -100 gets no comma behind the minus. INT64_MIN has no
    // positive counterpart in 64 bits; formatting it by plain negation would overflow.
    const std::pair<std::int64_t, std::u16string_view> cases[] = {
        {0, u"0"},
        {999, u"999"},
        {1000, u"1,000"},
        {-1234, u"-1,234"},
        {-100, u"-100"},
        {1234567, u"1,234,567"},
        {INT32_MAX, u"2,147,483,647"},
        {INT64_MIN, u"-9,223,372,036,854,775,808"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(IntToStrGrouped(value), text) << value;

    // The first separator goes between the groups of three, the second is the decimal mark.
    // Integers do not show the second, yet it decides whether the comma may stand in for an empty
    // first one.
    const struct {
        std::int64_t Value;
        TNumberSeparators Separators;
        std::u16string_view Text;
    } grouped[] = {
        {4589, {u".", u","}, u"4.589"},        {-1234567, {u"\u202F", u","}, u"-1\u202F234\u202F567"},
        {1234567, {u",", u"."}, u"1,234,567"}, {1234, {u"", u"."}, u"1,234"}, // no mark of its own: the comma
        {1234, {u"", u","}, u"1234"},                                         // but never the decimal mark
        {999, {u".", u","}, u"999"},
    };
    for (const auto& c : grouped)
        EXPECT_EQ(IntToStrGrouped(c.Value, c.Separators), c.Text) << c.Value;
}

TEST(FormatTest, FloatToStrGrouped)
{
    const TNumberSeparators english{u",", u"."};
    const TNumberSeparators german{u".", u","};
    const TNumberSeparators plain{u"", u"."};
    // Digits is held between 0 and 18: -3 gives none and 40 gives 18. Grouping follows rounding,
    // so 999.96 with one decimal becomes 1,000.0, and a negative value that rounds to zero loses
    // its minus. With an empty group mark the number stays ungrouped, as in 1234.5, whereas
    // IntToStrGrouped falls back to the comma for the same separators.
    const struct {
        long double Value;
        int Digits;
        const TNumberSeparators& Separators;
        std::u16string_view Text;
    } cases[] = {
        {1234.56L, 1, english, u"1,234.6"},
        {0, 2, english, u"0.00"},
        {999.94L, 1, english, u"999.9"},
        {999.96L, 1, english, u"1,000.0"},
        {-1234567.891L, 2, english, u"-1,234,567.89"},
        {123456.0L, 0, english, u"123,456"},
        {-0.04L, 1, english, u"0.0"},
        {1234.5L, 1, german, u"1.234,5"},
        {1234.5L, 1, plain, u"1234.5"},
        {0.25L, -3, english, u"0"},
        {1.0L, 40, english, u"1.000000000000000000"},
        {1e21L, 0, english, u"1,000,000,000,000,000,000,000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStrGrouped(c.Value, c.Digits, c.Separators), c.Text) << static_cast<double>(c.Value);

    EXPECT_EQ(FloatToStrGrouped(NAN, 1, english), u"NAN");
    EXPECT_EQ(FloatToStrGrouped(-INFINITY, 1, english), u"-INF");
    // This needs a long double with a wider exponent than double: its maximum is then about
    // 1.19e4932, which makes 4933 digits before the decimal mark even without the separators.
    const std::u16string huge = FloatToStrGrouped(LDBL_MAX, 18, english);
    EXPECT_GT(huge.size(), 4900u);
    EXPECT_EQ(huge.substr(0, 6), u"1,189,");
    // The marks depend on the user's settings, so the test asks just for a decimal mark to be
    // there.
    EXPECT_FALSE(UserNumberSeparators().Decimal.empty());
}

// The UTF-8 forms, appended after what out holds, are the UTF-16 texts' bytes for every
// kind of separator, also those that take several bytes.
TEST(FormatTest, GroupedNumbersInUtf8)
{
    // U+202F takes three bytes in UTF-8, U+00A0 and U+066B take two.
    const TNumberSeparators separators[] = {
        {u",", u"."}, {u".", u","}, {u"", u"."}, {u"", u","}, {u"\u202F", u","}, {u"\u00A0", u"\u066B"},
    };
    const std::int64_t integers[] = {0, 7, 999, 1000, -1234, 1234567, INT32_MAX, INT64_MIN, INT64_MAX};
    const double decimals[] = {0.0,      -0.0,    0.05,     0.25,         1234.56, 999.96,
                               -0.04,    -1234.5, 1e21,     112195575.48, DBL_MAX, DBL_TRUE_MIN,
                               -DBL_MAX, NAN,     INFINITY, -INFINITY};
    const int digitCounts[] = {-3, 0, 1, 2, 18, 40};
    for (const TNumberSeparators& s : separators) {
        const TNumberSeparatorsUtf8 utf8 = NumberSeparatorsUtf8(s);
        for (const std::int64_t value : integers) {
            // The x shows that the number is appended and that what out held before survives.
            std::string out = "x";
            AppendIntGrouped(out, value, utf8);
            EXPECT_EQ(out, "x" + StrToUtf8(IntToStrGrouped(value, s))) << value;
        }
        for (const double value : decimals) {
            for (const int digits : digitCounts) {
                std::string out = "x";
                AppendFloatGrouped(out, value, digits, utf8);
                // The UTF-16 form takes a long double. Widening a double to it is exact, so both
                // forms round the same value.
                EXPECT_EQ(out, "x" + StrToUtf8(FloatToStrGrouped(value, digits, s)))
                    << value << ", " << digits;
            }
        }
    }
}

// The fixed decimals are the exactly rounded ones of std::to_chars, also right beside the
// ties of each number of decimals and over doubles of every size.
TEST(FormatTest, FixedDecimalsRoundAsTheExactValue)
{
    // No group mark, because std::to_chars writes none.
    const TNumberSeparatorsUtf8 plain{"", "."};
    auto expected = [](double value, int digits) {
        // The largest double has 309 digits before the point, so sign, point and five decimals fit
        // easily.
        char buffer[400];
        char* end =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits).ptr;
        std::string text(buffer, end);
        // Text made of nothing but '-', '0' and '.' is a zero: -0.04 with one decimal comes out as
        // -0.0 and is cut to 0.0.
        if (text.front() == '-' && text.find_first_not_of("-0.") == text.npos)
            text.erase(0, 1); // a value that rounds to zero shows no minus sign
        return text;
    };
    // Returns the outcome as well, because ASSERT macros cannot be used in a function that returns
    // a value. The long loops wrap the call in ASSERT_TRUE and so stop at the first mismatch
    // instead of printing thousands.
    auto check = [&](double value, int digits) {
        std::string text;
        AppendFloatGrouped(text, value, digits, plain);
        EXPECT_EQ(text, expected(value, digits)) << std::hexfloat << value << ", " << digits;
        return text == expected(value, digits);
    };
    for (int digits = 0; digits <= 5; ++digits) {
        // Half a unit of the last decimal shown: 0.05 for one decimal.
        const double half = 0.5 * std::pow(10.0, -digits);
        for (int k = 0; k < 4000; ++k) {
            // Odd multiples of half lie midway between two printable values. With one decimal, k =
            // 3 gives 7 * 0.05 = 0.35, between 0.3 and 0.4; k = 10 gives 1.05 plus 1e6. Many of
            // these have no exact double, so the stored value, not the decimal one, decides the
            // rounding.
            const double tie = (2 * k + 1) * half + std::floor(k / 7.0) * 1e6;
            // The closest doubles below and above the tie may have to round to different sides.
            for (const double value : {tie, std::nextafter(tie, 0.0), std::nextafter(tie, 1e300), -tie})
                ASSERT_TRUE(check(value, digits));
        }
    }
    for (const double value : {0.0, -0.0, DBL_TRUE_MIN, 0x1p40, std::nextafter(0x1p40, 0.0), 1e15, 0.5, 2.5})
        for (int digits = 0; digits <= 5; ++digits)
            check(value, digits);
    std::mt19937_64 random(15);
    for (int i = 0; i < 60000; ++i) {
        // The shift leaves 53 bits, as many as a double holds, so the conversion loses nothing.
        // The exponent then runs from -90 to 19.
        const double value = std::ldexp(double(random() >> 11), int(random() % 110) - 90);
        ASSERT_TRUE(check(value, int(i % 4)));
    }
}

TEST(CodePageTest, UnicodeForms)
{
    using namespace std::string_view_literals;
    // The sv suffix keeps the embedded NULs, which the UTF-16 forms decode as characters. A tail
    // too short for a whole unit is dropped: three bytes of UTF-16 give one character. In UTF-32,
    // 0xFFFF, 0x1FFFE and anything above 0x10FFFF become '?', while U+FFFD passes, and 0x1F600
    // turns into a surrogate pair.
    const struct {
        std::string_view Bytes;
        unsigned CodePage;
        std::u16string_view Text;
    } cases[] = {
        {"A\0B\0"sv, cpUtf16LE, u"AB"},
        {"A\0B"sv, cpUtf16LE, u"A"},
        {"\0A\0\0\x20\xAC"sv, cpUtf16BE, u"A\0\u20AC"sv},
        {"\x00\xF6\x01\x00"sv, cpUtf32LE, u"\U0001F600"},
        {"\x00\x01\xF6\x00"sv, cpUtf32BE, u"\U0001F600"},
        {"A\0\0\0\xFD\xFF\0\0\xFF\xFF\0\0"sv, cpUtf32LE, u"A\uFFFD?"},
        {"\0\x11\0\0\0\x01\xFF\xFE\0\0\0B\0\0"sv, cpUtf32BE, u"??B"},
        {"\xFF\xFF\xFF\xFF"sv, cpUtf32LE, u"?"},
        {"\0\0\0"sv, cpUtf32LE, u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BytesToStr(c.Bytes, c.CodePage), c.Text) << c.CodePage;
}

TEST(CodePageTest, EightBitCodePages)
{
    using namespace std::string_view_literals;
    // In these code pages a NUL ends the text. Broken UTF-8 gives replacement characters: one for
    // the cut sequence E2 82, but one per byte for the overlong C0 AF, the encoded surrogate ED A0
    // 80 and F4 90 80 80, which lies above U+10FFFF. An unknown code page gives an empty text.
    const struct {
        std::string_view Bytes;
        unsigned CodePage;
        std::u16string_view Text;
    } cases[] = {
        {"caf\xC3\xA9", cpUtf8, u"caf\u00E9"},
        {"a\0b"sv, cpUtf8, u"a"},
        {"\xF0\x9F\x98\x80!", cpUtf8, u"\U0001F600!"},
        {"\xC3(", cpUtf8, u"\uFFFD("},
        {"x\xE2\x82", cpUtf8, u"x\uFFFD"},
        {"\xC0\xAF", cpUtf8, u"\uFFFD\uFFFD"},
        {"\xED\xA0\x80", cpUtf8, u"\uFFFD\uFFFD\uFFFD"},
        {"\xF4\x90\x80\x80", cpUtf8, u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\x80\x81\x9F\xE9", cp1252, u"\u20AC\u0081\u0178\u00E9"},
        {"\x80z\0\x80"sv, cpAnsi, u"\u20ACz"},
        {"\xC0\xFF", 1251, u"\u0410\u044F"},
        {"\x82\x99", 850, u"\u00E9\u00D6"},
        {"\x82\xA0", 932, u"\u3042"},
        {"a\x82", 932, u"a\uFFFD"},
        {"\xA4", 28605, u"\u20AC"},
        {"abc", 12345, u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BytesToStr(c.Bytes, c.CodePage), c.Text) << c.CodePage;
}

TEST(CodePageTest, AnsiRoundTrip)
{
    // Every byte value has its own character, NUL included, so converting there and back loses
    // nothing. Unlike BytesToStr, AnsiToStr does not stop at the NUL.
    std::string all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<char>(i);
    const std::u16string wide = AnsiToStr(all);
    ASSERT_EQ(wide.size(), 256u);
    EXPECT_EQ(StrToAnsi(wide), all);
    // A character without an ANSI code becomes '?'.
    EXPECT_EQ(StrToAnsi(u"\u03A9\u20AC"), "?\x80");

    std::u16string appended = u"x";
    AppendAnsi(appended, "\x93q\x94");
    EXPECT_EQ(appended, u"x\u201Cq\u201D");
    EXPECT_EQ(StrToUtf8(u"\u00E9\U0001F600"), "\xC3\xA9\xF0\x9F\x98\x80");
}

// ASCII before, after and between the others: the leading ASCII run takes a way of its own.
TEST(ConversionTest, Utf8OfMixedTexts)
{
    const struct {
        std::u16string text;
        std::string utf8;
    } cases[] = {
        {u"", ""},
        {u"Histone H2A 1,234.5", "Histone H2A 1,234.5"},
        {u"ab\u00E9", "ab\xC3\xA9"},
        {u"\u007F\u0080x", "\x7F\xC2\x80x"},
        {u"1\u202F234", "1\xE2\x80\xAF"
                        "234"},
        {u"x\U0001F600y", "x\xF0\x9F\x98\x80y"},
        {std::u16string(u"ok") + char16_t(0xD800), "ok\xEF\xBF\xBD"},
        {std::u16string(u"ok") + char16_t(0xDC00) + u"z", "ok\xEF\xBF\xBDz"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToUtf8(c.text), c.utf8) << c.utf8;
}

TEST(ConversionTest, SurrogatesAndByteSwap)
{
    char16_t high = 0;
    char16_t low = 0;
    // The first and the last code point that need a pair, so both halves are seen at their lowest
    // and highest values.
    CodePointToSurrogates(0x10000, high, low);
    EXPECT_EQ(high, 0xD800);
    EXPECT_EQ(low, 0xDC00);
    CodePointToSurrogates(0x10FFFF, high, low);
    EXPECT_EQ(high, 0xDBFF);
    EXPECT_EQ(low, 0xDFFF);
    EXPECT_EQ(SwapBytes32(0x11223344u), 0x44332211u);
}

TEST(ConversionTest, VarRecToStr)
{
    TShortString shortString;
    // The characters get no terminating NUL; the length alone says where the text ends.
    shortString.Length = 3;
    std::copy_n("ab\xE9", 3, shortString.Chars);
    // The variable gives the null pointer its type, so it is taken as a text: the answer is true
    // and the result empty.
    const char* nullText = nullptr;
    const struct {
        TVarRec Arg;
        // The expected answer: false for numbers, booleans and plain pointers, which must leave
        // the result as it was.
        bool Text;
        std::u16string_view Result;
    } cases[] = {
        {TVarRec('\xE9'), true, u"\u00E9"},
        {TVarRec(u'\u03A9'), true, u"\u03A9"},
        {TVarRec(&shortString), true, u"ab\u00E9"},
        {TVarRec("x\x80"), true, u"x\u20AC"},
        {TVarRec(u"wide"), true, u"wide"},
        {TVarRec(std::string_view("a\0b", 3)), true, std::u16string_view(u"a\0b", 3)},
        {TVarRec(std::u16string_view(u"view")), true, u"view"},
        {TVarRec(nullText), true, u""},
        {TVarRec(std::int32_t(5)), false, u"unchanged"},
        {TVarRec(std::int64_t(5)), false, u"unchanged"},
        {TVarRec(1.5L), false, u"unchanged"},
        {TVarRec(true), false, u"unchanged"},
        {TVarRec(static_cast<const void*>(&shortString)), false, u"unchanged"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::u16string result = u"unchanged";
        EXPECT_EQ(VarRecToStr(cases[i].Arg, result), cases[i].Text) << i;
        EXPECT_EQ(result, cases[i].Result) << i;
    }
}

TEST(LineBreakTest, Counting)
{
    // a CRLF b CR c LF d: positions 1..8
    const std::u16string text = u"a\r\nb\rc\nd";
    // Breaks counts CR, LF and CRLF as one each; Pairs counts CRLF alone and needs both halves
    // inside the range. From 3 the first LF has lost its CR and counts as a break of its own.
    // Ranges outside the text give 0, and INT_MAX + INT_MAX shows that adding start and count must
    // not overflow. INT_MIN with INT_MAX characters ends before position 1.
    const struct {
        int Start;
        int Count;
        int Breaks;
        int Pairs;
    } cases[] = {
        {1, 100, 3, 1},
        {3, 100, 3, 0},
        {2, 1, 1, 0},
        {2, 2, 1, 1},
        {1, 2, 1, 0},
        {9, 5, 0, 0},
        {1, 0, 0, 0},
        {4, -3, 0, 0},
        {INT_MAX, INT_MAX, 0, 0},
        {INT_MIN, INT_MAX, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Start) + "+" + std::to_string(c.Count));
        EXPECT_EQ(CountLineBreaks(text, c.Start, c.Count), c.Breaks);
        EXPECT_EQ(CountCRLF(text, c.Start, c.Count), c.Pairs);
    }
    // Read as CR, CRLF, LF.
    EXPECT_EQ(CountLineBreaks(u"\r\r\n\n", 1, 4), 3);
    EXPECT_EQ(CountCRLF(u"\r\r\n\n", 1, 4), 1);
    EXPECT_EQ(CountLineBreaks(u"", 1, 10), 0);
}

TEST(LineBreakTest, Replacing)
{
    std::u16string text = u"a\r\nb\rc\nd\n\r";
    // A CRLF shrinks to one character, but LF followed by CR is two breaks and leaves two spaces.
    ReplaceLineBreaks(text, u' ');
    EXPECT_EQ(text, u"a b c d  ");

    std::u16string path = u"dir/sub/file.txt";
    ReplaceChar(path, u'/', u'\\');
    EXPECT_EQ(path, u"dir\\sub\\file.txt");
    ReplaceChar(path, u'\\', u'\\');
    EXPECT_EQ(path, u"dir\\sub\\file.txt");

    char16_t buffer[] = u"aaaa";
    // The count limits the work to the first two characters; a negative count changes nothing.
    ReplaceWideChar(buffer, 2, u'a', u'b');
    EXPECT_EQ(std::u16string(buffer), u"bbaa");
    ReplaceWideChar(buffer, -1, u'a', u'b');
    EXPECT_EQ(std::u16string(buffer), u"bbaa");
}

TEST(FileNameTest, ExtractFileTitle)
{
    // Both slashes and the drive colon end the directory part. The last dot behind it starts the
    // extension, so a.b.c keeps a.b and the dot in my.dir does not matter.
    const std::pair<std::u16string_view, std::u16string_view> cases[] = {
        {u"C:\\dir\\prog.exe", u"prog"},
        {u"/usr/bin/tavro-viewer", u"tavro-viewer"},
        {u"/home/my.dir/prog", u"prog"},
        {u"a.b.c", u"a.b"},
        {u"c:file.txt", u"file"},
        {u"noext", u"noext"},
        {u"dir\\", u""},
        {u"", u""},
    };
    for (const auto& [path, title] : cases)
        EXPECT_EQ(ExtractFileTitle(path), title) << StrToUtf8(path);
}

TEST(FileNameTest, AppRegistryKeyNamesThisProgram)
{
    // The last part is the name of the running program, so renaming the test executable means
    // changing this text.
    EXPECT_EQ(AppRegistryKey(u"Velmora"), u"Software\\Velmora\\tavro_text_tests");
    EXPECT_EQ(MakePair(3, -4), (TPoint{3, -4}));
    EXPECT_EQ(MakeRect(1, 2, 3, 4), (TRect{1, 2, 3, 4}));
}

} // namespace
