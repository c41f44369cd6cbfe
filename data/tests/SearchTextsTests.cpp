/*
 * Holds TSearchTexts and the matcher that reads it to plainer ways of getting the same answer. The
 * prepared texts must equal SearchText built for each record, and MatchKeywordGroups must list the
 * same records as testing them one by one. Small hand-made tables cover empty values, bytes above
 * 127 and hits across borders, and the shipped data covers size. Most checks run with and without
 * the identifier fields, as each setting has its own whole text per record.
 */
#include "data/KeywordMatcher.h"
#include "data/ResultList.h"
#include "data/SearchTexts.h"

#include "data/tests/RealDataSet.h"
#include "data/tests/ReferenceMatch.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Every record tested on its own, as the query language defines matching.
tInt32s MatchOneByOne(const TDataSets& records, const TKeywordGroups& query, bool doNotSearchIDs)
{
    // Indexes are collected in ascending order, and the matcher's list is compared element by
    // element, so it must be ascending too. The text overload of RecordMatches never finds a field
    // term, so the queries given here must have keywords only.
    tInt32s matches;
    for (std::size_t i = 0; i < records.size(); ++i)
        if (RecordMatches(SearchText(records[i], doNotSearchIDs), query))
            matches.push_back(std::int32_t(i));
    return matches;
}

// Written apart from the builders: the values decoded, then lowered, joined by code 3.
std::u16string ExpectedFieldText(const TDataSet& record, TDataField field)
{
    const tArrayOfAnsiString& values = record.TextList(field);
    std::u16string text;
    for (std::size_t v = 0; v < values.size(); ++v) {
        // The code goes before each value but the first, even next to empty ones: {"", "A"} gives
        // code 3 and then a.
        if (v > 0)
            text += u'\x03';
        // Lowering comes after decoding and touches only A to Z, so \xC4 becomes U+00C4 and stays
        // a capital.
        for (char16_t c : AnsiToStr(values[v]))
            text += c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
    }
    return text;
}

void ExpectFieldTextsOfEachField(const TDataSets& records)
{
    const TSearchTexts texts(records);
    for (std::size_t i = 0; i < records.size(); ++i) {
        for (bool doNotSearchIDs : {true, false}) {
            // Puts the whole text together from the separate fields, with code 2 before each, the
            // first included. This ties the order of SearchedFields to the order in which
            // SearchText writes them.
            std::u16string whole;
            for (TDataField field : SearchedFields(doNotSearchIDs))
                whole += u'\x02' + ExpectedFieldText(records[i], field);
            ASSERT_EQ(SearchText(records[i], doNotSearchIDs), whole) << i;
        }
        // The single field texts are asked for whether or not the whole text without identifiers
        // contains them.
        for (TDataField field : AllTextFields)
            ASSERT_EQ(texts.FieldText(i, field), ExpectedFieldText(records[i], field)) << i << " " << field;
    }
}

TEST(SearchTexts, EqualTheRecordsOwnSearchTexts)
{
    const TDataSets& records = RealDataSets();
    const TSearchTexts texts(records);
    for (bool doNotSearchIDs : {true, false})
        for (std::size_t i = 0; i < records.size(); ++i)
            ASSERT_EQ(texts.Text(i, doNotSearchIDs), SearchText(records[i], doNotSearchIDs)) << i;
}

// The field texts the keyword terms read, and the whole texts they are parts of.
TEST(SearchTexts, FieldTextsAreEachFieldsValues)
{
    ExpectFieldTextsOfEachField(RealDataSets());
    // Record 0 stays without values, so its field texts must be empty and not run into those of
    // record 1. Records 1 and 2 have empty values at the start and at the end of a list.
    TDataSets records(3);
    records[1].TextList(dfProteinNames) = {"", "A"};
    records[1].TextList(dfProteinDescs) = {"Desc \xC4", "", ""};
    records[2].TextList(dfGeneNames) = {"G1", "G2"};
    records[2].TextList(dfMGI_IDs) = {"MGI:1"};
    ExpectFieldTextsOfEachField(records);
}

// Every byte value at every place in a run of 16: the texts are lowered many bytes at a time.
TEST(SearchTexts, EveryByteIsLoweredAsInTheRecordsOwnText)
{
    std::string allBytes;
    // Starts at 4 because codes 2 and 3 are the borders and must not occur inside a value.
    for (int b = 4; b < 256; ++b)
        allBytes += char(b);
    TDataSets records;
    // Each shift drops one more byte from the front, so a given byte moves one place within a
    // block of 16; 17 shifts go through all 16 places and come back to the first.
    for (std::size_t shift = 0; shift < 17; ++shift) {
        TDataSet& record = records.emplace_back();
        // The second value holds the neighbours of the letter ranges: @ and [ around A to Z, and
        // the backquote and { around a to z. A range check off by one would change one of them.
        record.TextList(dfProteinNames) = {allBytes.substr(shift), "ZzA@[`{"};
        record.TextList(dfGeneNames) = {std::string(shift, 'Q')};
        record.TextList(dfUniprot_IDs) = {allBytes.substr(0, shift)};
    }
    const TSearchTexts texts(records);
    for (bool doNotSearchIDs : {true, false})
        for (std::size_t i = 0; i < records.size(); ++i)
            ASSERT_EQ(texts.Text(i, doNotSearchIDs), SearchText(records[i], doNotSearchIDs)) << i;
    ExpectFieldTextsOfEachField(records);
}

TEST(SearchTexts, MatchingEqualsTestingEachRecord)
{
    // Record 3 has only a UniProt identifier, so b12 and @ab12 find it only when identifiers are
    // searched.
    TDataSets records(4);
    records[0].TextList(dfProteinNames) = {"Ab"};
    records[1].TextList(dfProteinNames) = {"cd", "\x80uro"}; // the euro sign in Windows-1252
    records[2].TextList(dfProteinDescs) = {"abcd ab-cd"};
    records[3].TextList(dfUniprot_IDs) = {"AB12"};
    const TSearchTexts texts(records);
    // U+4E00 has no place in Windows-1252, so no record can hold it: the plain query matches none
    // and the excluded one matches all four.
    const std::u16string queries[] = {
        u"ab",
        u"@ab",
        u"cd$",
        u"/ab",
        u"ab | \u20ACuro",
        u"\u20AC",
        u"\u4E00",
        u"/\u4E00",
        u"b12",
        u"@ab12",
        std::u16string(u"b\x02\x02\x02"
                       u"c"), // only across two records
        u"abcd ab-cd x",
        u"d",
        u"/d /b",
    };
    for (const std::u16string& query : queries) {
        const TKeywordGroups groups = ParseQuery(NormalizeQuery(query)).Groups;
        for (bool doNotSearchIDs : {true, false})
            EXPECT_EQ(MatchKeywordGroups(texts, groups, doNotSearchIDs),
                      MatchOneByOne(records, groups, doNotSearchIDs))
                << StrToUtf8(query) << " " << doNotSearchIDs;
    }
    const TKeywordGroups euro = ParseQuery(u"\u20ACuro").Groups;
    // A euro sign in the query must meet byte \x80 in record 1, so both sides have to be compared
    // in the same encoding.
    EXPECT_EQ(MatchKeywordGroups(texts, euro, true), tInt32s{1});
    // Without identifiers a text has three fields. Record 0 ends in b and two codes 2 for its
    // empty fields, and record 1 starts with code 2 and c, so this keyword would be found only by
    // a search that ran on from one record into the next.
    const TKeywordGroups border = ParseQuery(u"b\x02\x02\x02"
                                             u"c")
                                      .Groups;
    EXPECT_TRUE(MatchKeywordGroups(texts, border, true).empty());
}

TEST(SearchTexts, ShippedDataMatchesAsEachRecordAlone)
{
    const TDataSets& records = RealDataSets();
    const TSearchTexts texts(records);
    // These go to ParseQuery directly and are therefore in lower case. The queries 1 and - are
    // single characters, which can occur many times in one record.
    for (const char16_t* query : {u"kinase /protein", u"@rab | ^ras$", u"1", u"-", u"ipi0022"}) {
        const TKeywordGroups groups = ParseQuery(query).Groups;
        for (bool doNotSearchIDs : {true, false})
            EXPECT_EQ(MatchKeywordGroups(texts, groups, doNotSearchIDs),
                      MatchOneByOne(records, groups, doNotSearchIDs))
                << StrToUtf8(query);
    }
}

} // namespace
