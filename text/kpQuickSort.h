#pragma once

// QuickSortIndexes for a compare and a swap known where it is called: the same sequence of
// compares and swaps, so the same order, without a call through std::function for each.
template <typename TCompare, typename TSwap>
void QuickSortIndexesWith(int first, int last, const TCompare& compare, const TSwap& swap)
{
    if (first >= last)
        return;
    if (last == first + 1) {
        if (compare(first, last) > 0)
            swap(first, last);
        return;
    }
    if (last == first + 2) {
        const int m = first + 1;
        if (compare(first, m) > 0)
            swap(first, m);
        if (compare(first, last) > 0)
            swap(first, last);
        if (compare(m, last) > 0)
            swap(m, last);
        return;
    }
    int i = first;
    int j = last;
    int p = (first + last) / 2;
    do {
        // The bounds only matter for a compare that is not a strict order
        // (for instance one that puts an item after itself): it must not
        // walk the scan out of the range.
        while (i <= last && compare(p, i) > 0)
            ++i;
        while (j >= first && compare(j, p) > 0)
            --j;
        if (j > i) {
            swap(i, j);
            if (i == p)
                p = j;
            else if (j == p)
                p = i;
            ++i;
            --j;
        }
    } while (j > i);
    // Without a swap such a compare can leave the whole range to one side;
    // shrink it so that the recursion always ends.
    if (j >= last)
        j = last - 1;
    if (i <= first)
        i = first + 1;
    if (j > first)
        QuickSortIndexesWith(first, j, compare, swap);
    if (i < last)
        QuickSortIndexesWith(i, last, compare, swap);
}
