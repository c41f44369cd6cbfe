/*
 * Orders a list of record numbers by one field and leaves the records themselves in place. One
 * SortItemIndexes overload calls CompareRecords on the records at each comparison; the other first
 * gathers one key per listed record and sorts keys and list together. Both must compare alike to
 * give the same order, so a changed rule for a field belongs in CompareRecords and in the keyed
 * overload.
 */
#include "data/ResultList.h"

#include "text/kpQuickSort.h"

#include <string_view>
#include <vector>

namespace
{

// A record with no values for the field sorts as empty text. The view points into the record's own
// string and must not outlive it.
std::string_view FirstValue(const TDataSet& record, TDataField field)
{
    const tArrayOfAnsiString& values = record.TextList(field);
    return values.empty() ? std::string_view() : std::string_view(values.front());
}

// Sorts itemIndexes by keys[itemIndexes[i]], with compare giving CompareRecords' result
// for two keys. The keys travel with the indexes so each comparison reads two
// neighbouring values instead of two records.
template <typename TKey, typename TCompare>
void SortByKeys(tInt32s& itemIndexes, std::vector<TKey> keys, TCompare compare)
{
    // The callbacks receive positions in the list, not record numbers. Both arrays are swapped
    // together, or keys[a] would no longer belong to itemIndexes[a].
    QuickSortIndexesWith(
        0, int(itemIndexes.size()) - 1, [&](int a, int b) { return compare(keys[a], keys[b]); },
        [&](int a, int b) {
            std::swap(itemIndexes[a], itemIndexes[b]);
            std::swap(keys[a], keys[b]);
        });
}

// Keys follow list positions: itemIndexes {7, 2} gives {keyOf(7), keyOf(2)}.
template <typename TKey, typename TKeyOf>
std::vector<TKey> GatherKeys(const tInt32s& itemIndexes, TKeyOf keyOf)
{
    std::vector<TKey> keys(itemIndexes.size());
    for (std::size_t i = 0; i < itemIndexes.size(); ++i)
        keys[i] = keyOf(itemIndexes[i]);
    return keys;
}

} // namespace

int CompareRecords(const TDataSet& a, const TDataSet& b, int field)
{
    if (IsTextField(field))
        return CompareAnsiLocale(FirstValue(a, TDataField(field)), FirstValue(b, TDataField(field)));
    if (field == dfProteinLength)
        return int(a.ProteinLength) - int(b.ProteinLength);
    if (IsNumberField(field))
        return a.Value(TDataField(field)) > b.Value(TDataField(field)) ? 1 : -1;
    return 0;
}

void SortItemIndexes(const TDataSets& dataSets, tInt32s& itemIndexes, int field)
{
    if (itemIndexes.size() < 2)
        return;
    if (field == dfIndex || !IsValidField(field))
        return;
    QuickSortIndexes(
        0, int(itemIndexes.size()) - 1,
        [&](int a, int b) {
            return CompareRecords(dataSets[itemIndexes[a]], dataSets[itemIndexes[b]], field);
        },
        [&](int a, int b) { std::swap(itemIndexes[a], itemIndexes[b]); });
}

void SortItemIndexes(const TDataSets& dataSets, const TSortKeys& sortKeys, tInt32s& itemIndexes, int field)
{
    if (itemIndexes.size() < 2)
        return;
    if (field == dfIndex || !IsValidField(field))
        return;
    if (IsTextField(field)) {
        // Ranks are looked up by record number, so the list may hold just some of the records.
        // Texts that collate equal share a rank and compare as 0; ranks 2 and 5 give 0 - 1 = -1.
        const std::vector<std::int32_t>& ranks = sortKeys.TextRanks(TDataField(field));
        SortByKeys(itemIndexes,
                   GatherKeys<std::int32_t>(itemIndexes, [&](std::int32_t r) { return ranks[r]; }),
                   [](std::int32_t a, std::int32_t b) { return (a > b) - (a < b); });
    } else if (field == dfProteinLength) {
        SortByKeys(
            itemIndexes,
            GatherKeys<std::int32_t>(itemIndexes, [&](std::int32_t r) { return dataSets[r].ProteinLength; }),
            [](std::int32_t a, std::int32_t b) { return a - b; });
    } else if (IsNumberField(field)) {
        const TDataField number = TDataField(field);
        SortByKeys(itemIndexes,
                   GatherKeys<double>(itemIndexes, [&](std::int32_t r) { return dataSets[r].Value(number); }),
                   [](double a, double b) { return a > b ? 1 : -1; });
    }
}
