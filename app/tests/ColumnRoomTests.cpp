#include "app/ColumnRoom.h"

#include <gtest/gtest.h>

#include <numeric>

namespace
{

int Sum(const std::vector<int>& widths)
{
    return std::accumulate(widths.begin(), widths.end(), 0);
}

} // namespace

TEST(ColumnRoom, ANarrowGridTakesFromTheTextColumnsDownToTheirFloor)
{
    // Index, two names, two numbers: 50 + 300 + 200 + 60 + 60 = 670 in 400 pixels.
    const std::vector<TColumnRoomItem> columns{
        {50, 50, false}, {300, 700, true}, {200, 200, true}, {60, 60, false}, {60, 60, false}};
    const std::vector<int> widths = ShareColumnRoom(columns, 400);
    EXPECT_EQ(Sum(widths), 400);
    EXPECT_EQ(widths[0], 50);
    EXPECT_EQ(widths[3], 60);
    EXPECT_EQ(widths[4], 60);
    EXPECT_GE(widths[1], MinTextColumnWidth);
    EXPECT_GE(widths[2], MinTextColumnWidth);
    EXPECT_GT(widths[1], widths[2]); // the wider one gave more, and stays the wider

    // Far too narrow: the text columns stop at the floor, the numbers keep their width.
    const std::vector<int> floor = ShareColumnRoom(columns, 100);
    EXPECT_EQ(floor, (std::vector<int>{50, MinTextColumnWidth, MinTextColumnWidth, 60, 60}));

    // A title wider than the floor stays whole.
    const std::vector<TColumnRoomItem> titled{{50, 50, false}, {300, 700, true, 130}, {60, 60, false}};
    EXPECT_EQ(ShareColumnRoom(titled, 100), (std::vector<int>{50, 130, 60}));
}

TEST(ColumnRoom, AWideGridGivesTheTextColumnsTheirWholeTextAtMost)
{
    const std::vector<TColumnRoomItem> columns{
        {50, 50, false}, {300, 700, true}, {100, 200, true}, {60, 60, false}};
    const std::vector<int> some = ShareColumnRoom(columns, 760);
    EXPECT_EQ(Sum(some), 760);
    EXPECT_EQ(some[1] - 300, 4 * (some[2] - 100)); // in proportion to what each lacks
    EXPECT_EQ(some[0], 50);
    EXPECT_EQ(some[3], 60);

    EXPECT_EQ(ShareColumnRoom(columns, 4000), (std::vector<int>{50, 700, 200, 60}));
}

TEST(ColumnRoom, WithoutTextColumnsOrRoomNothingChanges)
{
    const std::vector<TColumnRoomItem> numbers{{50, 50, false}, {60, 60, false}};
    EXPECT_EQ(ShareColumnRoom(numbers, 40), (std::vector<int>{50, 60}));
    EXPECT_EQ(ShareColumnRoom(numbers, 4000), (std::vector<int>{50, 60}));
    const std::vector<TColumnRoomItem> text{{300, 700, true}};
    EXPECT_EQ(ShareColumnRoom(text, 0), (std::vector<int>{300}));
}
