/*
 * Checks that sorting with prepared keys changes nothing but the way to the result. TSortKeys is
 * built once from the records and gives each record a rank per text field; SortItemIndexes with
 * the keys must then return the very list it returns without them.
 */
#include "data/ResultList.h"
#include "data/SortKeys.h"

#include "data/tests/RealDataSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{

TDataSet Named(std::string name)
{
    TDataSet record;
    if (!name.empty())
        record.TextList(dfProteinNames) = {std::move(name)};
    return record;
}

TEST(SortKeys, RanksFollowTheCollationAndShareTies)
{
    const TDataSets records = {Named("beta"), Named(""), Named("alpha"), Named("beta"), Named("\x80uro")};
    const TSortKeys keys(records);
    const std::vector<std::int32_t>& ranks = keys.TextRanks(dfProteinNames);
    ASSERT_EQ(ranks.size(), records.size());
    // The difference of the two comparisons is 1, 0 or -1, so each pair's ranks must give the same
    // sign as CompareRecords, in both directions and for a record against itself.
    for (std::size_t a = 0; a < records.size(); ++a)
        for (std::size_t b = 0; b < records.size(); ++b)
            EXPECT_EQ((ranks[a] > ranks[b]) - (ranks[a] < ranks[b]),
                      CompareRecords(records[a], records[b], dfProteinNames))
                << a << " " << b;
    EXPECT_EQ(ranks[0], ranks[3]);
    EXPECT_EQ(keys.TextRanks(dfGeneNames), std::vector<std::int32_t>(records.size(), 0)); // all empty
}

// The grid shows a descending sort as the ascending list read from the bottom, so the
// same list per field and start holds both directions.
TEST(SortKeys, PreparedSortGivesTheOldOrderForEveryFieldOverTheShippedData)
{
    const TDataSets& records = RealDataSets();
    const TSortKeys keys(records);
    tInt32s all;
    SetSequence(all, int(records.size()));
    tInt32s reversed(all.rbegin(), all.rend());
    tInt32s everyThird;
    for (std::int32_t r = 0; r < std::int32_t(records.size()); r += 3)
        everyThird.push_back(r);
    // How ties come out can depend on the starting list, so the sort runs from three of them; the
    // last also covers a list with only part of the records.
    for (const tInt32s* start : {&all, &reversed, &everyThird}) {
        for (int field = 0; field <= DataFieldCount; ++field) {
            tInt32s old = *start;
            SortItemIndexes(records, old, field);
            tInt32s prepared = *start;
            SortItemIndexes(records, keys, prepared, field);
            ASSERT_EQ(prepared, old) << DataFieldTitle(field) << " from a list of " << start->size();
        }
    }
}

} // namespace
