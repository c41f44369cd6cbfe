/*
 * Checks FitIntoArea with a table of wanted rectangles, work areas and expected results, run
 * through one loop. A rectangle that fits keeps its size and is moved at most; one larger than the
 * area is cut to the area's size on that axis.
 */
#include "app/ScreenFit.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{

// A work area of 1,280 x 984 on a screen right of a 1,920-pixel one, below a panel.
constexpr QRect WorkArea(1920, 40, 1280, 984);

TEST(ScreenFitTest, RectangleIsKeptMovedOrShrunkIntoTheArea)
{
    struct Case {
        const char* Name;
        QRect Wanted;
        QRect Fitted;
        QRect Area = WorkArea;
    };
    // The limits behind the numbers: the area ends at 1920 + 1280 = 3200, so a width of 800 starts
    // at 2400 at the latest; it ends at 40 + 984 = 1024 below, so a height of 600 starts at 424 at
    // the latest.
    const Case cases[] = {
        {"inside: kept", {2000, 100, 800, 600}, {2000, 100, 800, 600}},
        {"the whole area: kept", WorkArea, WorkArea},
        {"past the right edge: moved left", {2900, 100, 800, 600}, {2400, 100, 800, 600}},
        {"above the top: moved down", {2000, 0, 800, 600}, {2000, 40, 800, 600}},
        {"past both far edges: moved up and left", {3000, 900, 800, 600}, {2400, 424, 800, 600}},
        {"on the screen to the left: moved in", {100, 100, 800, 600}, {1920, 100, 800, 600}},
        {"too wide: to the left edge and shrunk", {2000, 100, 5000, 600}, {1920, 100, 1280, 600}},
        {"too tall: to the top and shrunk", {2000, 500, 800, 2000}, {2000, 40, 800, 984}},
        {"the largest size", {0, 0, INT_MAX, INT_MAX}, WorkArea},
        {"the far ends of the range", {INT_MIN, INT_MIN, 1, 1}, {1920, 40, 1, 1}},
        {"a negative size counts as none", {2000, 100, -50, -1}, {2000, 100, 0, 0}},
        {"an empty area changes nothing", {5, 6, 7, 8}, {5, 6, 7, 8}, QRect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(FitIntoArea(c.Wanted, c.Area), c.Fitted);
    }
}

} // namespace
