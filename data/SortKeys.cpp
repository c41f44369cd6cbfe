#include "data/SortKeys.h"

#include "text/kpBasic.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_map>

namespace
{

std::string_view FirstValue(const TDataSet& record, TDataField field)
{
    const tArrayOfAnsiString& values = record.TextList(field);
    return values.empty() ? std::string_view() : std::string_view(values.front());
}

// Puts the indexes of the distinct values in their collation order, and returns for each
// place after the first whether its value collates equal to the one before. Collation keys
// make it a sort of plain strings; a final pass checks each neighbour with the collation
// itself and falls back to collating every comparison should the keys ever disagree with it.
std::vector<char> SortByCollation(const std::vector<std::string_view>& values,
                                  std::vector<std::uint32_t>& order)
{
    std::vector<char> equal(order.size(), 0);
    bool keyed = true;
    std::vector<std::wstring> keys(values.size());
    for (std::size_t i = 0; i < values.size() && keyed; ++i)
        keyed = AnsiCollationKey(values[i], keys[i]);
    if (keyed) {
        std::sort(order.begin(), order.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
        for (std::size_t i = 1; i < order.size() && keyed; ++i) {
            const int compared = CompareAnsiLocale(values[order[i - 1]], values[order[i]]);
            keyed = compared <= 0;
            equal[i] = compared == 0;
        }
        if (keyed)
            return equal;
    }
    std::sort(order.begin(), order.end(),
              [&](std::uint32_t a, std::uint32_t b) { return CompareAnsiLocale(values[a], values[b]) < 0; });
    for (std::size_t i = 1; i < order.size(); ++i)
        equal[i] = CompareAnsiLocale(values[order[i - 1]], values[order[i]]) == 0;
    return equal;
}

std::vector<std::int32_t> RanksOf(const TDataSets& dataSets, TDataField field)
{
    // Distinct byte strings first: names repeat, and only distinct ones need collating.
    // Each record keeps the index of its value among them.
    std::vector<std::string_view> distinct;
    std::vector<std::int32_t> ranks(dataSets.size());
    {
        std::unordered_map<std::string_view, std::int32_t> indexOf;
        indexOf.reserve(std::min<std::size_t>(dataSets.size(), 1u << 16));
        for (std::size_t r = 0; r < dataSets.size(); ++r) {
            const std::string_view value = FirstValue(dataSets[r], field);
            const auto [at, added] = indexOf.try_emplace(value, std::int32_t(distinct.size()));
            if (added)
                distinct.push_back(value);
            ranks[r] = at->second;
        }
    }

    std::vector<std::uint32_t> order(distinct.size());
    std::iota(order.begin(), order.end(), 0u);
    const std::vector<char> equal = SortByCollation(distinct, order);
    // Rank by position in collation order; texts that collate equal share one.
    std::vector<std::int32_t> rankOfDistinct(distinct.size());
    std::int32_t rank = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && !equal[i])
            ++rank;
        rankOfDistinct[order[i]] = rank;
    }
    for (std::int32_t& r : ranks)
        r = rankOfDistinct[std::size_t(r)];
    return ranks;
}

} // namespace

const std::vector<std::int32_t>& TSortKeys::TextRanks(TDataField field) const
{
    const std::size_t slot = std::size_t(field - FirstTextField);
    std::vector<std::int32_t>& ranks = FTextRanks[slot];
    if (ranks.size() != FDataSets.size())
        ranks = RanksOf(FDataSets, field);
    return ranks;
}
