/*
 * Checks that MatchKeywordGroups, which takes the prepared texts of a whole record set, picks the
 * same records as testing them one after another with RecordMatches. A query goes through
 * NormalizeQuery and ParseQuery once and both sides get the same groups, so the matching is judged
 * and not the parsing. Long queries are generated to get past KeywordScanLimit, where the search
 * changes its method. Both the real data set and small made-up records are searched.
 */
#include "data/KeywordMatcher.h"

#include "data/ResultList.h"
#include "data/tests/RealDataSet.h"
#include "data/tests/ReferenceMatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The plain definition: each record's search text tested on its own.
tInt32s RecordByRecord(const TDataSets& records, const TKeywordGroups& query, bool doNotSearchIDs)
{
    // Indexes are collected in ascending order and the vectors are compared element by element, so
    // the matcher must return its matches ascending and without repeats.
    tInt32s out;
    for (std::size_t r = 0; r < records.size(); ++r)
        if (RecordMatches(SearchText(records[r], doNotSearchIDs), query))
            out.push_back(std::int32_t(r));
    return out;
}

std::u16string Joined(const std::vector<std::u16string>& pieces, std::u16string_view separator)
{
    std::u16string out;
    for (const std::u16string& piece : pieces)
        out += (out.empty() ? u"" : std::u16string(separator)) + piece;
    return out;
}

// More distinct texts than the scan limit: the one-pass search.
std::u16string Many(std::u16string_view separator, std::u16string_view before, std::u16string_view after)
{
    // Each of the 23 words gets before and after around it: "^" in front gives "^kinase |
    // ^protein" and so on. The separator shapes the query: " | " makes one alternative per word, a
    // blank makes one group that must meet every condition.
    static const std::vector<std::u16string> words = {
        u"kinase",   u"protein", u"lamin",     u"rho",    u"gtpase",  u"myosin", u"zinc", u"finger",
        u"p22752",   u"h2a",     u"ubiquitin", u"ligase", u"tubulin", u"actin",  u"nm_",  u"ensmusp",
        u"receptor", u"factor",  u"-1",        u"\u00e9", u"\u20ac",  u"\u4e00", u"c"};
    std::vector<std::u16string> pieces;
    for (const std::u16string& w : words)
        pieces.push_back(std::u16string(before) + w + std::u16string(after));
    return Joined(pieces, separator);
}

TEST(KeywordMatcher, AgreesWithTestingRecordByRecord)
{
    const TDataSets& records = RealDataSets();
    const TSearchTexts texts(records);
    const std::u16string queries[] = {
        u"GTPase /rho",
        u"@Lamin | lamin$ | ^lamin",
        u"tubulin/tubulin-",
        u"\"@protein kinase C\"",
        u"kinase /kinase",
        u"protein protein protein | kinase | kinase",
        Many(u" | ", u"", u""),
        Many(u" | ", u"@", u""),
        Many(u" | ", u"^", u""),
        Many(u" | ", u"", u"$"),
        Many(u" | ", u"/", u""),
        Many(u" ", u"/", u""),
        Many(u" ", u"", u""),
        Many(u" | protein ", u"^", u"$") + u" | kinase /@kinase",
        Many(u" | ", u"", u"") + u" | a | b | ab | abc | bc | n | in | ein | tein | otein",
        Many(u" | ", u"", u"") +
            u" | kinase protein | protein kinase | protein kinase protein | gtpase /rho | " +
            u"/rho gtpase | lamin /lamin | rho /rho kinase | @actin | actin$ | @actin",
    };
    // Guards the test itself: with a limit as high as this list is long, the long queries would
    // not reach the one-pass search and the comparison would pass without testing it.
    ASSERT_GT(ParseQuery(NormalizeQuery(queries[6])).Groups.size(), KeywordScanLimit);
    for (const std::u16string& q : queries) {
        const TParsedQuery parsed = ParseQuery(NormalizeQuery(q));
        for (const bool doNotSearchIDs : {true, false})
            EXPECT_EQ(MatchKeywordGroups(texts, parsed.Groups, doNotSearchIDs),
                      RecordByRecord(records, parsed.Groups, doNotSearchIDs))
                << StrToUtf8(q) << (doNotSearchIDs ? "" : " (all fields)");
    }
}

TEST(KeywordMatcher, WordConditionsAtTheEdgesOfATextAndAField)
{
    TDataSets records(4);
    records[0].TextList(dfProteinNames) = {"ab"};
    records[1].TextList(dfProteinNames) = {"xab", "abx"};
    records[2].TextList(dfGeneNames) = {"ab-1"};
    // The literal is split because a hex escape takes every hex digit after it: written in one
    // piece, a and b would become part of the character code.
    records[3].TextList(dfProteinDescs) = {"\xe9"
                                           "ab\xe9"};
    const TSearchTexts texts(records);
    std::vector<std::u16string> alternatives = {u"@ab", u"^ab", u"ab$", u"@ab-1", u"ab-"};
    // The fillers zz0 to zz19 occur in no record; they only lengthen the list from 5 alternatives
    // to 25.
    for (int i = 0; i < 20; ++i)
        alternatives.push_back(u"zz" + AnsiToStr(std::to_string(i)));
    // In the long form the last group, "/zzz" plus the term, asks the same as the term alone,
    // since no record holds zzz.
    for (const std::u16string& one : alternatives) {
        // Alone (one scan per text) and among many others (the one-pass search).
        for (const std::u16string& q : {one, Joined(alternatives, u" | ") + u" | /zzz " + one}) {
            const TParsedQuery parsed = ParseQuery(NormalizeQuery(q));
            EXPECT_EQ(MatchKeywordGroups(texts, parsed.Groups, true),
                      RecordByRecord(records, parsed.Groups, true))
                << StrToUtf8(q);
        }
    }
}

TEST(KeywordMatcher, FieldTermsAmongManyTexts)
{
    // The one-pass search with field terms: groups of terms alone, excluded alone, holding
    // in chunks where no text does, and beside one long group of texts.
    const TSearchTexts texts(RealDataSets());
    const std::u16string queries[] = {
        Many(u" | ", u"", u"") + u" | length>2000",
        Many(u" | ", u"/", u"") + u" | /copies:na",
        Many(u" | ", u"zq", u"") + u" | gene:actb",
        Many(u" ", u"", u"") + u" length>100 | kinase weight<30",
    };
    for (const std::u16string& q : queries) {
        const TParsedQuery parsed = ParseQuery(NormalizeQuery(q));
        ASSERT_EQ(parsed.Error, "") << StrToUtf8(q);
        for (const bool doNotSearchIDs : {true, false}) {
            // Field terms are judged on a record's values, so the reference is the RecordMatches
            // that takes a record number, not a bare search text.
            tInt32s expected;
            for (std::size_t r = 0; r < texts.Count(); ++r)
                if (RecordMatches(texts, r, parsed.Groups, doNotSearchIDs))
                    expected.push_back(std::int32_t(r));
            EXPECT_EQ(MatchKeywordGroups(texts, parsed.Groups, doNotSearchIDs), expected)
                << StrToUtf8(q) << (doNotSearchIDs ? "" : " (all fields)");
        }
    }
}

TEST(KeywordMatcher, RecordsTooShortToHoldEveryExcludedText)
{
    // Twenty single letters excluded one group each: the short records match unscanned,
    // the one that holds every letter must not.
    TDataSets records(3);
    records[0].TextList(dfProteinNames) = {"abc"};
    records[1].TextList(dfProteinNames) = {"abcdefghijklmnopqrst"};
    records[2].TextList(dfGeneNames) = {"x"};
    const TSearchTexts texts(records);
    std::vector<std::u16string> alternatives;
    for (char letter = 'a'; letter <= 't'; ++letter)
        alternatives.push_back(u"/" + AnsiToStr(std::string(1, letter)));
    for (const std::u16string& q :
         {Joined(alternatives, u" | "), Joined(alternatives, u" | ") + u" | /abc"}) {
        const TParsedQuery parsed = ParseQuery(NormalizeQuery(q));
        // "abc" lacks d, so the group "/d" accepts it; the second record holds all of a to t, and
        // abc too, so every group refuses it. The parentheses keep the comma in the braces from
        // splitting the macro's arguments.
        EXPECT_EQ(MatchKeywordGroups(texts, parsed.Groups, true), (tInt32s{0, 2})) << StrToUtf8(q);
        EXPECT_EQ(MatchKeywordGroups(texts, parsed.Groups, true),
                  RecordByRecord(records, parsed.Groups, true))
            << StrToUtf8(q);
    }
}

} // namespace
