#include "controls/kpSystem.h"

#include <gtest/gtest.h>

namespace
{

struct TLevelCase {
    TPlatformFamily Family;
    int Major;
    int Minor;
    int Level;
};

TEST(WindowsLevel, TableOfVersions)
{
    using enum TPlatformFamily;
    const TLevelCase cases[] = {
        {Win32s, 3, 10, 2},     {Win32s, 10, 0, 2},    {Windows95, 3, 95, 2}, {Windows95, 5, 0, 5},
        {Windows95, 4, 0, 3},   {Windows95, 4, 9, 3},  {Windows95, 4, 10, 4}, {Windows95, 4, 89, 4},
        {Windows95, 4, 90, 5},  {WindowsNT, 3, 51, 6}, {WindowsNT, 4, 0, 7},  {WindowsNT, 5, 0, 8},
        {WindowsNT, 5, 1, 10},  {WindowsNT, 5, 2, 9},  {WindowsNT, 5, 3, 14}, {WindowsNT, 6, 0, 11},
        {WindowsNT, 6, 1, 12},  {WindowsNT, 6, 2, 14}, {WindowsNT, 6, 3, 14}, {WindowsNT, 7, 0, 14},
        {WindowsNT, 10, 0, 14}, {Other, 10, 0, 0},
    };
    for (const TLevelCase& c : cases) {
        EXPECT_EQ(GetWindowsLevel(c.Family, c.Major, c.Minor), c.Level)
            << "family " << static_cast<int>(c.Family) << " version " << c.Major << "." << c.Minor;
    }
}

TEST(WindowsLevel, NtFiveTwoHasLayeredWindowsButNoShadow)
{
    const auto level = GetWindowsLevel(TPlatformFamily::WindowsNT, 5, 2);
    EXPECT_GE(level, WindowsLevelLayered);
    EXPECT_LT(level, WindowsLevelDropShadow);
}

TEST(WindowsLevel, RunningSystemOffersEveryHintFeature)
{
    EXPECT_GE(WindowsLevel(), WindowsLevelThemedTooltip);
}

} // namespace
