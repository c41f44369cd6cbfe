#pragma once

#include "data/DataSet.h"
#include "data/SortKeys.h"

#include "text/kpBasic.h"

#include <array>

// All records sorted by a field from record order, kept once sorted. A full listing (the
// search box cleared) is sorted from record order every time, and the sort leaves the same
// order every time, ties included: at 100 times the records it is a copy instead of a sort.
// Borrows the records and their sort keys: construct it beside them; a field is sorted again
// when the records' count changes. Not for use from several threads.
class TSortOrders
{
  public:
    TSortOrders(const TDataSets& records, const TSortKeys& sortKeys) : FRecords(records), FSortKeys(sortKeys)
    {
    }

    // Every record ascending by field, as SortItemIndexes leaves the records in record order.
    const tInt32s& AllRecords(int field) const;

  private:
    const TDataSets& FRecords;
    const TSortKeys& FSortKeys;
    mutable std::array<tInt32s, DataFieldCount> FOrders;
    // For a field number outside the catalogue, which leaves the records as they are.
    mutable tInt32s FUnsorted;
};
