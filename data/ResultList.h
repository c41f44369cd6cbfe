#pragma once

#include "data/DataSet.h"
#include "data/SortKeys.h"

#include "text/kpBasic.h"

// The comparison of two records by a field: text fields 2..10 by the locale order of
// their first values, the length by difference, numbers 11..32 by 1 or -1 (never 0,
// so missing values, -1.0, come first). 0 for any other field.
int CompareRecords(const TDataSet& a, const TDataSet& b, int field);

// Sorts itemIndexes ascending by field with QuickSortIndexes. dfIndex and numbers
// above 32 leave the list in the order it was built.
void SortItemIndexes(const TDataSets& dataSets, tInt32s& itemIndexes, int field);
// The same sort with the same comparison results, taken from keys prepared once per
// field (sortKeys, beside dataSets), so it leaves exactly the same order.
void SortItemIndexes(const TDataSets& dataSets, const TSortKeys& sortKeys, tInt32s& itemIndexes, int field);
