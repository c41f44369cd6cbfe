#pragma once

#include <algorithm>
#include <vector>

namespace platform
{

// Takes the entry at fromIndex out and puts it at toIndex; the entries between shift by
// one towards fromIndex. Equal indexes and an index outside items change nothing: a
// grid's per-column arrays (fields, styles, images) may be shorter than its columns.
template <typename T> void MoveEntry(std::vector<T>& items, int fromIndex, int toIndex)
{
    const int count = static_cast<int>(items.size());
    if (fromIndex == toIndex || fromIndex < 0 || toIndex < 0 || fromIndex >= count || toIndex >= count)
        return;
    const auto from = items.begin() + fromIndex;
    const auto to = items.begin() + toIndex;
    if (fromIndex < toIndex)
        std::rotate(from, from + 1, to + 1);
    else
        std::rotate(to, from, from + 1);
}

} // namespace platform
