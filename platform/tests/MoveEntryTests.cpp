/*
 * Checks that MoveEntry moves one vector entry to another index and leaves the vector unchanged
 * when an index is out of range.
 */
#include "platform/MoveEntry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::MoveEntry;

TEST(MoveEntry, MovesOneEntryAndShiftsThoseBetween)
{
    const struct {
        const char* Name;
        int From;
        int To;
        std::string Expected;
    } cases[] = {
        {"forwards", 1, 3, "acdbe"},          {"backwards", 3, 1, "adbce"},
        {"first to last", 0, 4, "bcdea"},     {"last to first", 4, 0, "eabcd"},
        {"equal indexes", 2, 2, "abcde"},     {"from beyond the end", 5, 1, "abcde"},
        {"to beyond the end", 1, 5, "abcde"}, {"negative from", -1, 2, "abcde"},
        {"negative to", 2, -1, "abcde"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Fresh for each case, as MoveEntry changes it in place. From 1 to 3, b leaves, c and d
        // slide left, and b lands at index 3: acdbe.
        std::vector<char> items{'a', 'b', 'c', 'd', 'e'};
        MoveEntry(items, c.From, c.To);
        EXPECT_EQ(std::string(items.begin(), items.end()), c.Expected);
    }
    std::vector<int> empty;
    // Without entries even index 0 is out of range.
    MoveEntry(empty, 0, 0);
    EXPECT_TRUE(empty.empty());
}
