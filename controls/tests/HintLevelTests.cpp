/*
 * Checks how a platform family and version number are turned into one Windows level, and what that
 * level means for a real hint window. The first test feeds fixed versions to GetWindowsLevel, so
 * it doesn't depend on the machine. The second reads the level of the running system and then
 * looks at the window flags left after two hints are activated.
 */
#include "controls/kpSystem.h"

#include "controls/kpHintWindow.h"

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
    // NT 5.2 ranks below 5.1: layered windows (8) but no drop shadow (10).
    const TLevelCase cases[] = {
        {Win32s, 3, 10, 2},     {Win32s, 10, 0, 2},    {Windows95, 3, 95, 2}, {Windows95, 5, 0, 5},
        {Windows95, 4, 0, 3},   {Windows95, 4, 9, 3},  {Windows95, 4, 10, 4}, {Windows95, 4, 89, 4},
        {Windows95, 4, 90, 5},  {WindowsNT, 3, 51, 6}, {WindowsNT, 4, 0, 7},  {WindowsNT, 5, 0, 8},
        {WindowsNT, 5, 1, 10},  {WindowsNT, 5, 2, 9},  {WindowsNT, 5, 3, 14}, {WindowsNT, 6, 0, 11},
        {WindowsNT, 6, 1, 12},  {WindowsNT, 6, 2, 14}, {WindowsNT, 6, 3, 14}, {WindowsNT, 7, 0, 14},
        {WindowsNT, 10, 0, 14}, {Other, 10, 0, 0},
    };
    // One row per range edge: Windows95 4.9 gives 3, 4.10 and 4.89 give 4, and 4.90 gives 5.
    for (const TLevelCase& c : cases) {
        EXPECT_EQ(GetWindowsLevel(c.Family, c.Major, c.Minor), c.Level)
            << "family " << static_cast<int>(c.Family) << " version " << c.Major << "." << c.Minor;
    }
}

TEST(WindowsLevel, RunningSystemShadowsHintsUnlessTheyAskForNone)
{
    ASSERT_GE(WindowsLevel(), WindowsLevelThemedTooltip);
    // At that level the shadow is the window manager's, asked for per hint window.
    TTransparentHint shadowed;
    shadowed.ActivateHint(QRect(10, 10, 60, 20), QStringLiteral("shadowed"));
    EXPECT_FALSE(shadowed.windowFlags().testFlag(Qt::NoDropShadowWindowHint));
    TTransparentHint flat;
    // Set before ActivateHint, because the flag is checked on the window that activation leaves
    // behind.
    flat.SetDropShadow(false);
    flat.ActivateHint(QRect(10, 40, 60, 20), QStringLiteral("flat"));
    EXPECT_TRUE(flat.windowFlags().testFlag(Qt::NoDropShadowWindowHint));
}

} // namespace
