/*
 * Checks how texts are split into lists and joined again, how list items are cleaned and looked
 * up, and how index ranges are sorted and strings compared. The 8-bit and UTF-16 forms share their
 * tables where possible, with Widen or AnsiToStr turning one into the other. The split tests start
 * from filled lists to show that old content is replaced, and random texts must come back
 * unchanged after splitting and joining. The sort tests work through callbacks on positions and
 * fix even the order of equal items.
 */
#include "text/kpBasic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>

namespace
{

// Copies each char as one UTF-16 unit without decoding, which is right for ASCII alone.
std::u16string Widen(std::string_view ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

tArrayOfUnicodeString Widen(const tArrayOfAnsiString& items)
{
    tArrayOfUnicodeString result;
    for (const std::string& item : items)
        result.push_back(Widen(item));
    return result;
}

struct TSplitCase {
    std::string_view Text;
    char Delimiter;
    bool Quotes;
    tArrayOfAnsiString Pieces;
};

// An empty text has no pieces, while a lone delimiter has two empty ones. With Quotes set,
// delimiters inside a quoted stretch do not split and the quotes stay in the piece. The other kind
// of quote inside a stretch is plain text, and a stretch left open runs to the end. That is why
// it's a b stays whole: its apostrophe opens a stretch.
const TSplitCase kSplitCases[] = {
    {"", ';', false, {}},
    {";", ';', false, {"", ""}},
    {"abc", ';', false, {"abc"}},
    {"a;b;", ';', false, {"a", "b", ""}},
    {";a;;b", ';', true, {"", "a", "", "b"}},
    {"a \"b c\" d", ' ', true, {"a", "\"b c\"", "d"}},
    {"a \"b c\" d", ' ', false, {"a", "\"b", "c\"", "d"}},
    {"a \"b c d", ' ', true, {"a", "\"b c d"}},
    {"it's a b", ' ', true, {"it's a b"}},
    {"\"a'b c\" 'd\"e f' g", ' ', true, {"\"a'b c\"", "'d\"e f'", "g"}},
    {"x|\"y|z\"|w", '|', true, {"x", "\"y|z\"", "w"}},
    // A delimiter that is a quote character splits and never opens a stretch.
    {"a\"b\"c", '"', true, {"a", "b", "c"}},
    {std::string_view("a\0b\0", 4), '\0', false, {"a", "b", ""}},
};

TEST(SplitTest, AnsiAndUnicodeSplitAlike)
{
    for (const TSplitCase& c : kSplitCases) {
        SCOPED_TRACE(std::string(c.Text));
        // Seven items are more than any case yields, so a leftover at the end would show.
        tArrayOfAnsiString ansi{"left", "over", "items", "from", "before", "the", "call"};
        SplitAnsi(c.Text, c.Delimiter, ansi, c.Quotes);
        EXPECT_EQ(ansi, c.Pieces);

        tArrayOfUnicodeString wide{u"stale"};
        SplitStr(Widen(c.Text), c.Delimiter, wide, c.Quotes);
        EXPECT_EQ(wide, Widen(c.Pieces));
    }
}

TEST(SplitTest, ManyPiecesKeepOrder)
{
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += std::to_string(i) + ";";
    tArrayOfAnsiString pieces;
    SplitAnsi(text, ';', pieces, false);
    // The text ends with a delimiter, which adds an empty piece behind the 1000 numbers.
    ASSERT_EQ(pieces.size(), 1001u);
    EXPECT_EQ(pieces[0], "0");
    EXPECT_EQ(pieces[999], "999");
    EXPECT_EQ(pieces[1000], "");
}

// Serves two tests that read Delimiter differently: SplitStrByStr looks for the whole string,
// SplitStrKeepDelims for any one of its characters.
struct TSplitByStrCase {
    std::u16string_view Text;
    std::u16string_view Delimiter;
    bool Quotes;
    tArrayOfUnicodeString Pieces;
};

TEST(SplitTest, SplitStrByStr)
{
    // An empty delimiter returns the text as one piece, even an empty text; with a real delimiter
    // an empty text has no pieces. Matches are taken from the left and do not overlap: aaa at aa
    // gives an empty piece and a.
    const TSplitByStrCase cases[] = {
        {u"abc", u"", false, {u"abc"}},
        {u"", u"", false, {u""}},
        {u"", u", ", false, {}},
        {u"a,b", u",", false, {u"a", u"b"}},
        {u"a, b, c", u", ", false, {u"a", u"b", u"c"}},
        {u"a, ", u", ", false, {u"a", u""}},
        {u"a", u", ", false, {u"a"}},
        {u"aaa", u"aa", false, {u"", u"a"}},
        {u"\"x, y\", z", u", ", true, {u"\"x, y\"", u"z"}},
        {u"\"x, y\", z", u", ", false, {u"\"x", u"y\"", u"z"}},
        {u"2, 5,, 7", u",", false, {u"2", u" 5", u"", u" 7"}},
    };
    for (const TSplitByStrCase& c : cases) {
        SCOPED_TRACE(StrToUtf8(c.Text) + " at " + StrToUtf8(c.Delimiter));
        tArrayOfUnicodeString pieces{u"stale"};
        SplitStrByStr(c.Text, c.Delimiter, pieces, c.Quotes);
        EXPECT_EQ(pieces, c.Pieces);
    }
}

TEST(SplitTest, SplitStrKeepDelims)
{
    // A delimiter opens the piece that follows it, so a b /c becomes a, then space and b, then a
    // lone space, then /c. A delimiter at the very start leaves an empty first piece. Repeating a
    // character in the set changes nothing.
    const TSplitByStrCase cases[] = {
        {u"tubulin/tubulin-", u" /^@", true, {u"tubulin", u"/tubulin-"}},
        {u"a b /c", u" /^@", true, {u"a", u" b", u" ", u"/c"}},
        {u"a b /c", u"  //^^@", true, {u"a", u" b", u" ", u"/c"}},
        {u"@lamin", u" /^@", true, {u"", u"@lamin"}},
        {u"x^@y", u" /^@", true, {u"x", u"^", u"@y"}},
        {u"k \"p k/c\" /x", u" /^@", true, {u"k", u" \"p k/c\"", u" ", u"/x"}},
        {u"k \"p k/c\"", u" /^@", false, {u"k", u" \"p", u" k", u"/c\""}},
        {u"abc", u"", true, {u"abc"}},
        {u"", u" /", true, {}},
    };
    for (const TSplitByStrCase& c : cases) {
        SCOPED_TRACE(StrToUtf8(c.Text) + " at " + StrToUtf8(c.Delimiter));
        tArrayOfUnicodeString pieces{u"stale"};
        SplitStrKeepDelims(c.Text, c.Delimiter, pieces, c.Quotes);
        EXPECT_EQ(pieces, c.Pieces);
    }
}

// Whatever the text, the pieces and the delimiters rebuild it.
TEST(SplitTest, PiecesRebuildTheText)
{
    std::mt19937 random(7);
    // The NUL is added as a number because a literal converted to a string would end at it.
    const std::u16string alphabet = std::u16string(u"ab /^@\"'|") + char16_t(0);
    for (int round = 0; round < 2000; ++round) {
        std::u16string text(random() % 24 + 1, u' ');
        for (char16_t& c : text)
            c = alphabet[random() % alphabet.size()];
        const bool quotes = round % 2 == 0;
        SCOPED_TRACE(StrToUtf8(text));

        tArrayOfUnicodeString pieces;
        SplitStr(text, u' ', pieces, quotes);
        // This holds with quotes too, since the pieces keep them.
        EXPECT_EQ(JoinStr(pieces, u" "), text);
        SplitStrByStr(text, u" /", pieces, quotes);
        EXPECT_EQ(JoinStr(pieces, u" /"), text);
        SplitStrKeepDelims(text, u" /^@", pieces, quotes);
        // The delimiters are still in the pieces, so nothing goes between them.
        EXPECT_EQ(JoinStr(pieces, u""), text);
        // The first piece has no delimiter before it and may be empty. Later ones begin with
        // theirs, so front() has something to read.
        for (std::size_t k = 1; k < pieces.size(); ++k)
            EXPECT_NE(std::u16string_view(u" /^@").find(pieces[k].front()), std::u16string::npos);
    }
}

TEST(JoinTest, Ranges)
{
    const tArrayOfAnsiString items{"a", "b", "c"};
    // First and Last are 0-based and both included. Last is cut to the end of the list, so 1 to 5
    // gives b-c; a range that is reversed or starts past the end gives an empty text.
    const struct {
        int First;
        int Last;
        std::string_view Joined;
    } cases[] = {
        {0, 2, "a-b-c"}, {1, 5, "b-c"}, {0, 0, "a"}, {2, 1, ""}, {3, 3, ""}, {5, 9, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.First) + ".." + std::to_string(c.Last));
        EXPECT_EQ(JoinAnsiRange(items, "-", c.First, c.Last), c.Joined);
        EXPECT_EQ(JoinStrRange(Widen(items), u"-", c.First, c.Last), Widen(c.Joined));
    }
    EXPECT_EQ(JoinAnsi(items, ", "), "a, b, c");
    EXPECT_EQ(JoinAnsi({}, ", "), "");
    EXPECT_EQ(JoinStr({u"x"}, u", "), u"x");
    EXPECT_EQ(JoinStr({}, u", "), u"");
}

TEST(JoinTest, Ints)
{
    const tInt32s items{1, -2, 30};
    // Here the lower bound is cut as well: -5 acts as 0.
    EXPECT_EQ(JoinInts(items, u", ", -5, 10), u"1, -2, 30");
    EXPECT_EQ(JoinInts(items, u", ", 1, 1), u"-2");
    EXPECT_EQ(JoinInts(items, u", ", 2, 1), u"");
    EXPECT_EQ(JoinInts(items, u", ", 5, 5), u"");
    EXPECT_EQ(JoinInts({}, u", ", 0, -1), u"");
    EXPECT_EQ(JoinInts({INT32_MIN}, u",", 0, 0), u"-2147483648");
}

TEST(JoinTest, Lines)
{
    const tArrayOfUnicodeString lines{u"a", u"", u"c"};
    // The second argument is the index of the last line to join, so 2 takes three lines, 0 the
    // first alone and -1 none.
    EXPECT_EQ(JoinLines(lines, 2), u"a\r\n\r\nc");
    EXPECT_EQ(JoinLines(lines, 0), u"a");
    EXPECT_EQ(JoinLines(lines, -1), u"");
    // A count past the array stops at its end instead of reading beyond it.
    EXPECT_EQ(JoinLines(lines, 7), u"a\r\n\r\nc");
}

TEST(CleanUpTest, Trim)
{
    // Control codes, NUL among them, count as blanks at both ends, while blanks between other
    // characters stay. The NUL case needs an explicit length, or the view would be empty.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {" \t\r\n", ""},
        {"\x01 a b \x20", "a b"},
        {"\nline", "line"},
        {std::string_view("\0x\0", 3), "x"},
        {"\xA0x\xA0", "\xA0x\xA0"}, // a no-break space is not a blank
    };
    tArrayOfAnsiString ansi;
    tArrayOfUnicodeString wide;
    for (const auto& [text, trimmed] : cases) {
        EXPECT_EQ(TrimAnsi(text), trimmed);
        EXPECT_EQ(TrimStr(AnsiToStr(text)), AnsiToStr(trimmed));
        ansi.emplace_back(text);
        wide.push_back(AnsiToStr(text));
    }
    // The list forms work in place and keep an item that becomes empty, so the indexes still match
    // the table.
    TrimAnsiItems(ansi);
    TrimItems(wide);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(ansi[i], cases[i].second);
        EXPECT_EQ(wide[i], AnsiToStr(cases[i].second));
    }
}

TEST(CleanUpTest, RemoveEmptyKeepsOrder)
{
    tArrayOfAnsiString ansi{"", "a", "", "", "b", ""};
    RemoveEmptyAnsi(ansi);
    EXPECT_EQ(ansi, (tArrayOfAnsiString{"a", "b"}));
    tArrayOfUnicodeString wide{u"", u""};
    RemoveEmpty(wide);
    EXPECT_TRUE(wide.empty());
}

TEST(CleanUpTest, RemoveUnmatchedQuote)
{
    // At most one quote goes. An opening quote without the same kind at the end is removed first,
    // so "abc' keeps its last character; a closing quote goes if the start is no quote. A single
    // quote character cannot match itself and leaves an empty text.
    const std::pair<std::u16string_view, std::u16string_view> cases[] = {
        {u"", u""},           {u"\"", u""},
        {u"'", u""},          {u"a", u"a"},
        {u"\"abc'", u"abc'"}, {u"'abc\"", u"abc\""},
        {u"'abc", u"abc"},    {u"abc\"", u"abc"},
        {u"abc'", u"abc"},    {u"\"abc\"", u"\"abc\""},
        {u"'a'", u"'a'"},     {u"\"\"", u"\"\""},
        {u"ab", u"ab"},       {u"\"'", u"'"},
    };
    tArrayOfUnicodeString items;
    for (const auto& [text, cleaned] : cases) {
        std::u16string s(text);
        RemoveUnmatchedQuote(s);
        EXPECT_EQ(s, cleaned) << StrToUtf8(text);
        items.emplace_back(text);
    }
    RemoveUnmatchedQuotes(items);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(items[i], cases[i].second);
}

TEST(CleanUpTest, RemoveEnclosingQuotesAndNuls)
{
    // Just a pair of one kind is taken off. Mixed or lone quotes stay, which differs from
    // RemoveUnmatchedQuote, and "" becomes empty.
    tArrayOfUnicodeString items{u"\"a b\"", u"'b'", u"\"c'", u"\"", u"\"\"", u"x", u"'"};
    RemoveEnclosingQuotes(items);
    EXPECT_EQ(items, (tArrayOfUnicodeString{u"a b", u"b", u"\"c'", u"\"", u"", u"x", u"'"}));

    // Built from single characters because a plain literal would end at its first NUL.
    std::u16string text{u'\0', u'a', u'\0', u'\0', u'b', u'\0'};
    RemoveNulChars(text);
    EXPECT_EQ(text, u"ab");
}

TEST(LookupTest, IndexOf)
{
    // With duplicates the first index wins.
    EXPECT_EQ(IndexOfInt({4, 7, 7}, 7), 1);
    EXPECT_EQ(IndexOfInt({4, 7}, 5), -1);
    EXPECT_EQ(IndexOfInt({}, 0), -1);

    const tArrayOfUnicodeString items{u"zip", u"ZIP", u"\u00C9t\u00E9"};
    EXPECT_EQ(IndexOfStr(items, u"ZIP"), 1);
    EXPECT_EQ(IndexOfStr(items, u"Zip"), -1);
    // Ignoring case, zip at 0 comes before the ZIP at 1 that the exact search finds. The whole
    // item must match, so zi is not found.
    EXPECT_EQ(IndexOfText(items, u"Zip"), 0);
    EXPECT_EQ(IndexOfText(items, u"zi"), -1);
    // Only ASCII letters fold.
    EXPECT_EQ(IndexOfText(items, u"\u00C9T\u00E9"), 2);
    EXPECT_EQ(IndexOfText(items, u"\u00E9t\u00E9"), -1);
}

TEST(LookupTest, Sequences)
{
    tInt32s items{9, 9, 9, 9, 9, 9, 9};
    // The list is resized to the count and its old values are overwritten.
    SetSequence(items, 4);
    EXPECT_EQ(items, (tInt32s{0, 1, 2, 3}));
    SetSequence(items, 0);
    EXPECT_TRUE(items.empty());

    // The last element is a guard: the sequence -2, -1, 0, 1 would go on with 2 if one number too
    // many were written.
    std::int32_t buffer[5] = {0, 0, 0, 0, -1};
    FillSequence(buffer, -2, 4);
    EXPECT_EQ(std::vector<std::int32_t>(buffer, buffer + 5), (std::vector<std::int32_t>{-2, -1, 0, 1, -1}));
}

// Sorts values in place the way the result list does: compare answers -1 for
// equal items, and every position handed to a callback must be in range.
class TSortProbe
{
  public:
    explicit TSortProbe(std::vector<int> values) : FValues(std::move(values)) {}

    // Both ends are included. The range is stored before the sort starts because Check compares
    // the positions given to the callbacks with it.
    void Sort(int first, int last)
    {
        FFirst = first;
        FLast = last;
        // The sort sees positions alone. Both callbacks read the current FValues, so a compare
        // after a swap sees the moved values.
        QuickSortIndexes(
            first, last,
            [this](int a, int b) {
                Check(a);
                Check(b);
                ++FCompares;
                return FValues[a] > FValues[b] ? 1 : -1;
            },
            [this](int a, int b) {
                Check(a);
                Check(b);
                std::swap(FValues[a], FValues[b]);
            });
    }

    const std::vector<int>& Values() const { return FValues; }
    int Compares() const { return FCompares; }

  private:
    void Check(int position) const
    {
        ASSERT_GE(position, FFirst);
        ASSERT_LE(position, FLast);
    }

    std::vector<int> FValues;
    int FFirst = 0;
    int FLast = 0;
    // Lets a test see whether a range was compared at all.
    int FCompares = 0;
};

TEST(QuickSortTest, SortsWithDuplicates)
{
    std::mt19937 random(11);
    for (int size = 0; size <= 64; ++size) {
        // A spread of 1 makes all values equal, 3 gives many duplicates and 1000 few.
        for (const int spread : {1, 3, 1000}) {
            std::vector<int> values(size);
            for (int& v : values)
                v = static_cast<int>(random() % spread);
            std::vector<int> expected = values;
            std::sort(expected.begin(), expected.end());
            TSortProbe probe(values);
            // Size 0 passes the range 0 to -1, which must be taken as empty.
            probe.Sort(0, size - 1);
            EXPECT_EQ(probe.Values(), expected) << "size " << size << " spread " << spread;
        }
    }
}

TEST(QuickSortTest, SortsOnlyTheGivenRange)
{
    TSortProbe probe({9, 8, 7, 6, 5, 4, 3, 2, 1});
    // Positions 2 to 6 hold 7 6 5 4 3; the two values on either side must not move.
    probe.Sort(2, 6);
    EXPECT_EQ(probe.Values(), (std::vector<int>{9, 8, 3, 4, 5, 6, 7, 2, 1}));

    TSortProbe untouched({2, 1});
    // One item or an empty range needs no compare.
    untouched.Sort(1, 1);
    untouched.Sort(1, 0);
    EXPECT_EQ(untouched.Compares(), 0);
    EXPECT_EQ(untouched.Values(), (std::vector<int>{2, 1}));
}

TEST(QuickSortTest, SmallRangesUseFixedSteps)
{
    std::vector<std::pair<int, int>> compares;
    std::vector<int> values{3, 2, 1};
    const auto compare = [&](int a, int b) {
        compares.emplace_back(a, b);
        return values[a] > values[b] ? 1 : -1;
    };
    const auto swap = [&](int a, int b) { std::swap(values[a], values[b]); };
    QuickSortIndexes(0, 2, compare, swap);
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3}));
    // Three items take these three compares in this order. Swapping whenever the answer is 1 turns
    // 3 2 1 into 2 3 1, then 1 3 2, then 1 2 3.
    EXPECT_EQ(compares, (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {1, 2}}));

    compares.clear();
    values = {2, 1};
    QuickSortIndexes(0, 1, compare, swap);
    EXPECT_EQ(values, (std::vector<int>{1, 2}));
    EXPECT_EQ(compares, (std::vector<std::pair<int, int>>{{0, 1}}));
}

// A compare that never answers 0 (or that is no order at all) must still end
// and stay inside the range.
TEST(QuickSortTest, EndsWithCompareThatNeverAnswersZero)
{
    for (const int answer : {-1, 1}) {
        // The sizes begin just above the three items that the fixed steps handle.
        for (const int size : {4, 5, 17, 1000}) {
            int calls = 0;
            QuickSortIndexes(
                0, size - 1,
                [&](int a, int b) {
                    // Such a compare never marks an item as equal to itself, so a scan that relies
                    // on that to stop would run out of the range.
                    EXPECT_TRUE(a >= 0 && a < size && b >= 0 && b < size);
                    ++calls;
                    return answer;
                },
                [&](int a, int b) { EXPECT_TRUE(a >= 0 && a < size && b >= 0 && b < size); });
            EXPECT_GT(calls, 0);
        }
    }
}

// The result list relies on the exact compare-and-swap sequence for the order
// of equal keys; a different sort would reorder them.
TEST(QuickSortTest, OrderOfEqualKeysIsFixed)
{
    // The keys belong to the letters a to f, not to positions. They are looked up through the tag
    // now at a position, so the letters show where each item went.
    const int keys[] = {1, 0, 1, 0, 1, 0};
    std::string tags = "abcdef";
    QuickSortIndexes(
        0, 5, [&](int a, int b) { return keys[tags[a] - 'a'] > keys[tags[b] - 'a'] ? 1 : -1; },
        [&](int a, int b) { std::swap(tags[a], tags[b]); });
    // d, b and f have key 0 and e, c and a have key 1. The sort is not stable: b came before d at
    // the start.
    EXPECT_EQ(tags, "dbfeca");
}

TEST(CompareTest, AnsiLocale)
{
    EXPECT_EQ(CompareAnsiLocale("", ""), 0);
    EXPECT_EQ(CompareAnsiLocale("abc", "abc"), 0);
    EXPECT_EQ(CompareAnsiLocale("", "a"), -1);
    EXPECT_EQ(CompareAnsiLocale("a", "b"), -1);
    EXPECT_EQ(CompareAnsiLocale("b", "a"), 1);
    // Which case comes first is left to the locale; the test asks that the two differ and that
    // swapping them flips the sign.
    EXPECT_NE(CompareAnsiLocale("a", "A"), 0); // case-sensitive
    EXPECT_EQ(CompareAnsiLocale("A", "a"), -CompareAnsiLocale("a", "A"));
    // The difference lies behind the NUL, so the compare must use the full lengths.
    EXPECT_EQ(CompareAnsiLocale(std::string_view("a\0b", 3), std::string_view("a\0c", 3)), -1);
    EXPECT_EQ(CompareAnsiLocale("\x80", "\x80"), 0);
}

TEST(CompareTest, Natural)
{
    // A run of digits compares by its value, so file2 comes before file10 and leading zeros do not
    // count. With equal numbers the text behind them decides: x007y comes before x7z because y
    // comes before z. If one text ends first, it is the smaller.
    const struct {
        std::u16string_view A;
        std::u16string_view B;
        int Result;
    } cases[] = {
        {u"file2", u"file10", -1}, {u"file01", u"file1", 0}, {u"", u"", 0},        {u"", u"a", -1},
        {u"abc", u"abd", -1},      {u"abc", u"ab", 1},       {u"a1b", u"a12", -1}, {u"x007y", u"x7z", -1},
        {u"x00y", u"x0y", 0},      {u"a10", u"a9b", 1},      {u"1.10", u"1.9", 1}, {u"a2b10", u"a2b9", 1},
        {u"b", u"a10", 1},         {u"file1a", u"file1", 1}, {u"9", u"a", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StrToUtf8(c.A) + " vs " + StrToUtf8(c.B));
        EXPECT_EQ(CompareNatural(c.A, c.B), c.Result);
        // Swapping the texts must flip the sign, which a sort needs for a consistent order.
        EXPECT_EQ(CompareNatural(c.B, c.A), -c.Result);
    }
}

} // namespace
