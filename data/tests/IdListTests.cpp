/*
 * Tests the path of a pasted list: ReadIdList cuts text into distinct entries within fixed bounds,
 * FindIdList looks them up in the search texts, and IdListStatusText words the outcome. The lookup
 * is also held against the ordinary query parser and matcher, which must find the same records for
 * an "id:" term.
 */
#include "data/IdList.h"
#include "data/KeywordMatcher.h"

#include "data/tests/RealDataSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace
{

// Converts to plain strings, which compare with the literals and print readably on failure.
std::vector<std::string> Utf8(const std::vector<std::u16string>& entries)
{
    std::vector<std::string> result;
    for (const std::u16string& entry : entries)
        result.push_back(StrToUtf8(entry));
    return result;
}

TEST(ReadIdList, CutsAtEverySeparatorAndKeepsEachEntryOnce)
{
    // A pair of quotes around an entry is removed, and a pair with nothing inside gives no entry,
    // while a single quote stays part of the text. Repeats are found without regard to case, and
    // the first spelling is kept.
    const struct {
        std::u16string text;
        std::vector<std::string> entries;
    } cases[] = {
        {u"", {}},
        {u" \r\n\t,;", {}},
        {u"P22752", {"P22752"}},
        {u"P22752\r\nActb\nTubb5\r\n", {"P22752", "Actb", "Tubb5"}},
        {u"a\tb,c;d e  f", {"a", "b", "c", "d", "e", "f"}},
        {u"\"P22752\"\n\"\"\n\"x", {"P22752", "\"x"}},
        {u"Actb\nACTB\nactb\nTubb5\nactb", {"Actb", "Tubb5"}},
        {u"MGI:2448319;IPI00282848.1", {"MGI:2448319", "IPI00282848.1"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8(ReadIdList(c.text)), c.entries) << StrToUtf8(c.text);
}

TEST(ReadIdList, RefusesAListPastItsBounds)
{
    std::u16string entries;
    for (std::size_t i = 0; i < IdListMaxEntries; ++i)
        entries += AnsiToStr(std::to_string(i)) + u'\n';
    entries += u"1\n2\n"; // entries given again count once
    EXPECT_EQ(ReadIdList(entries).size(), IdListMaxEntries);
    entries += u"one-more";
    EXPECT_THROW(ReadIdList(entries), EIdListTooLong);
    // Blanks alone hold no entry, yet the text is refused for its length.
    EXPECT_THROW(ReadIdList(std::u16string(IdListMaxChars + 1, u' ')), EIdListTooLong);
}

TEST(FindIdList, ListsEveryCarrierOnceAndKeepsTheEntriesNotFound)
{
    const TDataSets& records = RealDataSets();
    const TSearchTexts texts(records);
    // Record 3 carries both P84228 and Hist1h3b: listed once.
    std::vector<std::u16string> entries = {
        u"P84228",    u"hist1h3b", u"nosuch",   u"IPI00282848", u"MGI:2448319", u"ENSMUST00000075558",
        u"NP_835734", u"Actb",     u"\u0394bc", u"Q61668"};
    const TIdListResult result = FindIdList(texts, entries);
    // Two of the ten entries match nothing, which leaves the 8 in the status text.
    EXPECT_EQ(result.Listed, 10u);
    EXPECT_EQ(Utf8(result.Unmatched), (std::vector<std::string>{"nosuch", "\u0394bc"}));
    EXPECT_EQ(IdListStatusText(result), u"8 of 10 listed entries found");
    EXPECT_TRUE(std::is_sorted(result.Matches.begin(), result.Matches.end()));
    // Sorted and without equal neighbours means that no record is listed twice.
    EXPECT_EQ(std::adjacent_find(result.Matches.begin(), result.Matches.end()), result.Matches.end());

    // The same records as the term "id:" with these values.
    std::u16string query = u"id:";
    for (const std::u16string& entry : entries)
        query += entry + u",";
    const TParsedQuery parsed = ParseQuery(NormalizeQuery(query));
    EXPECT_EQ(result.Matches, MatchKeywordGroups(texts, parsed.Groups, true));

    // The noun follows the number listed: singular for 1, plural for 0.
    EXPECT_EQ(IdListStatusText(FindIdList(texts, {u"P22752"})), u"1 of 1 listed entry found");
    EXPECT_EQ(IdListStatusText(FindIdList(texts, {})), u"0 of 0 listed entries found");
}

} // namespace
