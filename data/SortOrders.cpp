/*
 * Fills an order with the record sequence and sorts it whenever its size differs from the record
 * count.
 */
#include "data/SortOrders.h"

#include "data/ResultList.h"

const tInt32s& TSortOrders::AllRecords(int field) const
{
    tInt32s& order = IsValidField(field) ? FOrders[std::size_t(field)] : FUnsorted;
    if (order.size() != FRecords.size()) {
        SetSequence(order, int(FRecords.size()));
        SortItemIndexes(FRecords, FSortKeys, order, field);
    }
    return order;
}
