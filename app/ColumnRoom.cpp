/*
 * Fits the columns to the room by changing text columns only: it measures each one's slack, hands
 * out shares in proportion, then spreads what rounding left pixel by pixel. With no room, no slack
 * or nothing to correct, the measured widths come back unchanged.
 */
#include "app/ColumnRoom.h"

#include <algorithm>
#include <cstddef>
#include <numeric>

std::vector<int> ShareColumnRoom(const std::vector<TColumnRoomItem>& columns, int room)
{
    std::vector<int> widths;
    widths.reserve(columns.size());
    for (const TColumnRoomItem& column : columns)
        widths.push_back(column.Width);
    const int total = std::accumulate(widths.begin(), widths.end(), 0);
    if (room <= 0 || total == room)
        return widths;

    // What each text column can give (narrow) or still take (wide).
    std::vector<int> slack(columns.size(), 0);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (!columns[i].Text)
            continue;
        const int floor = std::max(MinTextColumnWidth, columns[i].TitleWidth);
        // A column already under its floor gives 0, not a negative amount: width 70 with floor 90
        // yields 70 - 70.
        slack[i] = total > room ? columns[i].Width - std::min(columns[i].Width, floor)
                                : std::max(columns[i].FullWidth - columns[i].Width, 0);
    }
    const long long slackTotal = std::accumulate(slack.begin(), slack.end(), 0LL);
    if (slackTotal == 0)
        return widths;
    const long long wanted = std::min<long long>(total > room ? total - room : room - total, slackTotal);
    long long given = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // Shares round down: 10 wanted from slacks 7, 7 and 7 gives 3 each, and the loop below
        // makes the first one 4.
        const int share = static_cast<int>(wanted * slack[i] / slackTotal);
        widths[i] += total > room ? -share : share;
        given += share;
    }
    // What the rounding left goes to the first columns that have slack.
    for (std::size_t i = 0; i < columns.size() && given < wanted; ++i) {
        if (widths[i] != columns[i].Width + (total > room ? -slack[i] : slack[i])) {
            widths[i] += total > room ? -1 : 1;
            ++given;
        }
    }
    return widths;
}
