/*
 * Follows a query from typed text to its hits: NormalizeQuery trims and lowers it, ParseQuery
 * splits it into groups of keywords and a key, and RecordMatches or MatchKeywordGroups applies the
 * groups to search texts. A record matches when one group holds, and a group holds when its plain
 * keywords are found and its excluded ones are not. Expected groups are built with K and compared
 * as strings through Describe, so a failure shows readable text. Further tests hold the hint for
 * an empty result, the help lines and the hit counts over the shipped data.
 */
#include "data/KeywordMatcher.h"
#include "data/Query.h"
#include "data/ResultList.h"

#include "data/tests/RealDataSet.h"
#include "data/tests/ReferenceMatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{

// Narrow text for the failure messages, since a std::ostream does not take UTF-16 strings.
std::string Utf8(std::u16string_view text)
{
    return StrToUtf8(text);
}

// Builds an expected keyword. The three flags follow the order excluded, word start, word end, so
// K(u"lamin", true, true, true) stands for /@lamin. Term keeps its default, so field terms cannot
// be expected this way.
TKeyword K(std::u16string text, bool excluded = false, bool wordStart = false, bool wordEnd = false)
{
    TKeyword keyword;
    keyword.Text = std::move(text);
    keyword.Excluded = excluded;
    keyword.WordStart = wordStart;
    keyword.WordEnd = wordEnd;
    return keyword;
}

// Groups as text: "-" marks Excluded, "<" WordStart and ">" WordEnd.
std::string Describe(const TKeywordGroups& groups)
{
    // For example /@lamin gives "[-<lamin>,]", and a query without groups gives "". Term is not
    // written, so two keywords that differ only there look equal.
    std::string text;
    for (const TKeywords& group : groups) {
        text += "[";
        // The comma after each keyword tells one keyword with a blank, "[a b,]", from two
        // keywords, "[a,b,]".
        for (const TKeyword& k : group)
            text += (k.Excluded ? "-" : "") + std::string(k.WordStart ? "<" : "") + Utf8(k.Text) +
                    (k.WordEnd ? ">" : "") + ",";
        text += "]";
    }
    return text;
}

TEST(NormalizeQuery, TrimsBlanksAndLowersOnlyAscii)
{
    // Control codes go at both ends along with the blanks, here code 1 and the line break, while
    // the blank inside the query stays.
    EXPECT_EQ(NormalizeQuery(u" \t\x01GTPase Rho\r\n "), u"gtpase rho");
    EXPECT_EQ(NormalizeQuery(u"\u00C4BC \u0394"), u"\u00C4bc \u0394");
    EXPECT_EQ(NormalizeQuery(u"   "), u"");
}

TEST(ParseQuery, KeywordsAndKeys)
{
    // The key is the query's tokens put back together, with one blank between tokens and a bare
    // bar between groups. A lone slash joins the token after it, so "a / b", "a /b" and "a/b"
    // share the key "a /b". Only the first slash is the marker: in "a / / b c" the second one
    // becomes part of the excluded text "/b".
    const struct {
        std::u16string query;
        TKeywordGroups groups;
        std::u16string key;
    } cases[] = {
        {u"gtpase", {{K(u"gtpase")}}, u"gtpase"},
        {u"gtpase  /rho /ras", {{K(u"gtpase"), K(u"rho", true), K(u"ras", true)}}, u"gtpase /rho /ras"},
        {u"a / b", {{K(u"a"), K(u"b", true)}}, u"a /b"},
        {u"a /b", {{K(u"a"), K(u"b", true)}}, u"a /b"},
        {u"a/b", {{K(u"a"), K(u"b", true)}}, u"a /b"},
        {u"a / / b c", {{K(u"a"), K(u"/b", true), K(u"c")}}, u"a //b c"},
        {u"a / /", {{K(u"a"), K(u"/", true)}}, u"a //"},
        {u"a /", {{K(u"a")}}, u"a /"},
        {u"tubulin/tubulin-", {{K(u"tubulin"), K(u"tubulin-", true)}}, u"tubulin /tubulin-"},
        {u"myosin | kinesin|dynein",
         {{K(u"myosin")}, {K(u"kinesin")}, {K(u"dynein")}},
         u"myosin|kinesin|dynein"},
        {u"@lamin", {{K(u"lamin", false, true, true)}}, u"@lamin"},
        {u"^lamin", {{K(u"lamin", false, true, false)}}, u"^lamin"},
        {u"lamin$$", {{K(u"lamin", false, false, true)}}, u"lamin$$"},
        {u"^lamin$", {{K(u"lamin", false, true, true)}}, u"^lamin$"},
        {u"@@lamin", {{K(u"lamin", false, true, true)}}, u"@ @lamin"},
        {u"^@lamin", {{K(u"lamin", false, true, true)}}, u"^ @lamin"},
        {u"lamin /@lamin", {{K(u"lamin"), K(u"lamin", true, true, true)}}, u"lamin /@lamin"},
        {u"\"protein kinase c\"", {{K(u"protein kinase c")}}, u"protein kinase c"},
        {u"\"@protein kinase c\"", {{K(u"protein kinase c", false, true, true)}}, u"@protein kinase c"},
        {u"kinase \"protein kinase c\"",
         {{K(u"kinase"), K(u"protein kinase c")}},
         u"kinase protein kinase c"},
        // A marker before the quote: the closing quote goes as unmatched, the opening one stays.
        {u"/\"protein kinase\"", {{K(u"\"protein kinase", true)}}, u"/\"protein kinase"},
        // An unclosed quote takes the rest of the group.
        {u"a \"b c", {{K(u"a"), K(u"b c")}}, u"a b c"},
        {u"don't stop", {{K(u"don't stop")}}, u"don't stop"},
        {u"a 'b c", {{K(u"a"), K(u"b c")}}, u"a b c"},
        {u"\"a|b\" | c", {{K(u"a|b")}, {K(u"c")}}, u"a|b|c"},
        // Groups without keywords still leave their tokens in the key.
        {u"/", {}, u"/"},
        {u"@", {}, u"@"},
        {u"|", {}, u""},
        {u"\"", {}, u""},
        {u"a | / | ^$", {{K(u"a")}}, u"a|/|^$"},
        {u"||a||", {{K(u"a")}}, u"a"},
        {u"/rho|@lamin|^gtpase$|\"a b\"",
         {{K(u"rho", true)},
          {K(u"lamin", false, true, true)},
          {K(u"gtpase", false, true, true)},
          {K(u"a b")}},
         u"/rho|@lamin|^gtpase$|a b"},
    };
    for (const auto& c : cases) {
        // The query goes in without NormalizeQuery, which is why the table is written in lower
        // case.
        const TParsedQuery parsed = ParseQuery(c.query);
        EXPECT_EQ(Describe(parsed.Groups), Describe(c.groups)) << Utf8(c.query);
        // The key is checked apart from the groups because it also holds tokens that give no
        // keyword: "a /" has the single keyword a but the key "a /".
        EXPECT_EQ(Utf8(parsed.Key), Utf8(c.key)) << Utf8(c.query);
    }
}

// Equal keys do not mean equal matching. The quoted form is one keyword, "[a b,]", and the plain
// form two, "[a,b,]", yet both have the key "a b", so a key alone cannot stand in for the groups.
TEST(ParseQuery, QuotedAndPlainWordsShareAKey)
{
    EXPECT_EQ(ParseQuery(u"a   b").Key, ParseQuery(u"a b").Key);
    EXPECT_EQ(ParseQuery(u"\"a b\"").Key, ParseQuery(u"a b").Key);
    EXPECT_NE(Describe(ParseQuery(u"\"a b\"").Groups), Describe(ParseQuery(u"a b").Groups));
}

TEST(ParseQuery, HostileQueriesEndCleanly)
{
    // The strings with nulls are built with a length, as a constructor from the pointer alone
    // would stop at the first null. The length 11 also takes in the literal's closing null.
    const std::u16string queries[] = {
        std::u16string(10000, u'"'),
        std::u16string(10000, u'\''),
        std::u16string(10000, u'/'),
        std::u16string(5000, u'|'),
        std::u16string(3000, u'@') + std::u16string(3000, u'^') + std::u16string(3000, u'$'),
        std::u16string(1000, u'\t'),
        std::u16string(1000, u'\0'),
        std::u16string(u"a\0b /\0 \"\0|", 11),
        u"/@^$|\"'",
    };
    const std::u16string text = u"\x02lamin\x03" + std::u16string(u"a\0b", 3);
    for (const std::u16string& query : queries) {
        const TParsedQuery parsed = ParseQuery(NormalizeQuery(query));
        for (const TKeywords& group : parsed.Groups) {
            // An empty group would match every text: RecordMatches starts each group as holding
            // and would find no keyword to end that.
            ASSERT_FALSE(group.empty());
            for (const TKeyword& keyword : group)
                ASSERT_FALSE(keyword.Text.empty());
        }
        // The result is not looked at; the call only has to return for a text that holds border
        // codes and a null.
        RecordMatches(text, parsed.Groups);
    }
    // A run of lone slashes joins into one excluded keyword; paired quotes enclose the rest.
    EXPECT_EQ(Describe(ParseQuery(std::u16string(10000, u'/')).Groups), "[-" + std::string(9999, '/') + ",]");
    // The first and last quote go as the pair, which leaves 10000 - 2 = 9998 quotes as the text of
    // one keyword. Of the 10000 slashes above only the first goes, as the marker.
    EXPECT_EQ(Describe(ParseQuery(std::u16string(10000, u'"')).Groups), "[" + std::string(9998, '"') + ",]");
}

// Code 2 stands before each field, an empty one included, and code 3 between the values of a
// field. These borders keep a phrase from matching across two values.
TEST(SearchText, FieldsAndValuesAreBordered)
{
    TDataSet record;
    record.TextList(dfProteinIDs) = {"IPI1"};
    record.TextList(dfProteinNames) = {"Lamin", "B1"};
    record.TextList(dfProteinDescs) = {"Desc \xC4"}; // Windows-1252 A with diaeresis
    record.TextList(dfMGI_IDs) = {"MGI:1"};
    // The two codes 2 in a row are the empty gene names between names and description. The literal
    // is split after \x03 and \x02 because b and d are hex digits and would be read as part of the
    // escape.
    EXPECT_EQ(SearchText(record, true), u"\x02lamin\x03"
                                        u"b1\x02\x02"
                                        u"desc \u00C4");
    // With the identifiers searched, the protein IDs come first. After the description four empty
    // fields give four codes 2, and the fifth opens the MGI field.
    EXPECT_EQ(SearchText(record, false), u"\x02ipi1\x02lamin\x03"
                                         u"b1\x02\x02"
                                         u"desc \u00C4\x02\x02\x02\x02\x02mgi:1");
}

TEST(RecordMatches, WordBordersAndGroups)
{
    TDataSet record;
    record.TextList(dfProteinNames) = {"Lamin-A", "Lamin", "B1"};
    record.TextList(dfGeneNames) = {"Lmna2"};
    const std::u16string text = SearchText(record, true);
    // The gene name Lmna2 tells the markers apart: ^lmna holds, while lmna$ and @lmna fail on the
    // 2 that follows. An excluded keyword holds by being absent, so "x | /y" matches through its
    // second group alone.
    const struct {
        std::u16string query;
        bool matches;
    } cases[] = {
        {u"LAMIN", true},         {u"@lamin-a", true}, {u"@b1", true},     {u"lamin b1", true},
        {u"\"lamin b1\"", false}, // no match across two values
        {u"@lmna", false},        {u"lmna$", false},   {u"^lmna", true},   {u"amin$", true},
        {u"^amin", false},        {u"/lamin", false},  {u"/@lmna", true},  {u"x | /y", true},
        {u"x | y", false},        {u"/", false},       {u"gtpase", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RecordMatches(text, ParseQuery(NormalizeQuery(c.query)).Groups), c.matches)
            << Utf8(c.query);
    // No groups means no match, the opposite of what one empty group would give.
    EXPECT_FALSE(RecordMatches(text, {}));
}

// A query that lists nothing names the slip its text shows, if any.
TEST(EmptyResultHint, NamesTheLikelySlip)
{
    // An unknown name before a comparison is reported even when no alias is near, as with xyzzy>5.
    // Before a colon it is reported only when an alias is near, because identifiers such as
    // mgi:1354961 have the same form. For a reversed range in a list only that part is named:
    // /length:10,300..200 speaks of 300..200.
    const struct {
        std::u16string query;
        std::string hint;
    } cases[] = {
        {u"halfife>100", "No field \"halfife\"; did you mean halflife?"},
        {u"kinase /copis:na", "No field \"copis\"; did you mean copies?"},
        {u"a | mrnahalflive<=3", "No field \"mrnahalflive\"; did you mean mrnahalflife?"},
        {u"xyzzy>5", "No field \"xyzzy\""},
        {u"mgi:1354961 | foo:bar", ""}, // identifiers, far from every alias
        {u"mgi:1354961 halfife:1..5", "No field \"halfife\"; did you mean halflife?"},
        {u"halflife > 100", "write halflife>100 without blanks"},
        {u"halflife >100", "write halflife>100 without blanks"},
        {u"kinase copies <= 5", "write copies<=5 without blanks"},
        {u"copies:5..1", "copies:5..1 holds no value; did you mean 1..5?"},
        {u"/length:10,300..200", "300..200 holds no value; did you mean 200..300?"},
        {u"mrnahalflife:p75..p25", "mrnahalflife:p75..p25 holds no value; did you mean p25..p75?"},
        // Nothing to say.
        {u"copies:1..5", ""},
        {u"copies:5..p10", ""}, // a number and a percentile: only the data can tell
        {u"zzzqqq", ""},
        {u"halflife>100", ""},
        {u"copies:", ""},
        {u"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EmptyResultHint(NormalizeQuery(c.query)), c.hint) << StrToUtf8(c.query);
}

TEST(SearchHelp, TwentyOneLines)
{
    EXPECT_STREQ(SearchHelpLines[0],
                 "Search is by keywords and only items that contain all keywords match and will be shown.");
    EXPECT_STREQ(SearchHelpLines[5], "");
    EXPECT_STREQ(SearchHelpLines[18],
                 "  ^Lamin | lamin$ -- Show items with word starting or ending with \"lamin\"");
    const std::string text = SearchHelpText();
    // Twenty-one lines have 20 breaks between them and none after the last, so the text ends with
    // the last line's own words.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 20);
    EXPECT_NE(text.find(".\r\n\r\nExamples:\r\n  GTPase --"), std::string::npos);
    EXPECT_TRUE(text.ends_with("Note that @ is inside."));
}

TEST(SearchCounts, HelpExamplesOverTheShippedData)
{
    const TSearchTexts texts(RealDataSets());
    // Stops here on another number of records, since the counts below hold for this data only.
    ASSERT_EQ(texts.Count(), 5028u);
    // The counts check each other. GTPase with rho and GTPase without it add up to 13 + 38 = 51.
    // Of the 15 records for ^Lamin and the 10 for Lamin$, 4 are in both, so the query with either
    // has 15 + 10 - 4 = 21. P22752 is found only when identifiers are searched.
    const struct {
        std::u16string query;
        bool doNotSearchIDs;
        std::size_t count;
    } cases[] = {
        {u"GTPase", true, 51},
        {u"GTPase rho", true, 13},
        {u"GTPase /rho", true, 38},
        {u"GTPase /rho /ras", true, 27},
        {u"\"protein kinase C\"", true, 22},
        {u"\"@protein kinase C\"", true, 13},
        {u"kinase \"protein kinase C\"", true, 22},
        {u"myosin | kinesin | dynein", true, 64},
        {u"tubulin/tubulin-", true, 16},
        {u"@Lamin", true, 4},
        {u"^Lamin", true, 15},
        {u"Lamin$", true, 10},
        {u"^Lamin$", true, 4},
        {u"^Lamin | lamin$", true, 21},
        {u"Lamin /@Lamin", true, 31},
        {u"P22752", true, 0},
        {u"P22752", false, 1},
    };
    for (const auto& c : cases) {
        const TParsedQuery parsed = ParseQuery(NormalizeQuery(c.query));
        EXPECT_EQ(MatchKeywordGroups(texts, parsed.Groups, c.doNotSearchIDs).size(), c.count)
            << Utf8(c.query);
    }
}

} // namespace
