#pragma once

// How the grid's columns share the room the window gives them.

#include <vector>

struct TColumnRoomItem {
    int Width = 0;      // measured: header and text, a text column at most 300 pixels
    int FullWidth = 0;  // the widest text whole
    bool Text = false;  // names and descriptions, which can give room or take it
    int TitleWidth = 0; // the header's title whole: a text column gives no more than that
};

inline constexpr int MinTextColumnWidth = 90;

// On a narrow grid the text columns give up width (down to their title's width, at least
// MinTextColumnWidth, never more than they have) until the columns fit or no more can be given, so the
// number columns come into view; on a wide grid they grow towards their widest text,
// sharing the spare room in proportion to what each still lacks. Other columns keep theirs.
std::vector<int> ShareColumnRoom(const std::vector<TColumnRoomItem>& columns, int room);
