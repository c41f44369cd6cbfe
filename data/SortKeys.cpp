#include "data/SortKeys.h"

#include "text/kpBasic.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <string_view>

namespace
{

std::string_view FirstValue(const TDataSet& record, TDataField field)
{
    const tArrayOfAnsiString& values = record.TextList(field);
    return values.empty() ? std::string_view() : std::string_view(values.front());
}

// Puts the distinct values in collation order. Collation keys make it a sort of plain
// strings; a final pass checks each neighbour with the collation itself and falls back
// to collating every comparison should the keys ever disagree with it.
void SortByCollation(std::vector<std::string_view>& values)
{
    bool keyed = true;
    std::vector<std::wstring> keys(values.size());
    for (std::size_t i = 0; i < values.size() && keyed; ++i)
        keyed = AnsiCollationKey(values[i], keys[i]);
    if (keyed) {
        std::vector<std::uint32_t> order(values.size());
        std::iota(order.begin(), order.end(), 0u);
        std::sort(order.begin(), order.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
        std::vector<std::string_view> sorted(values.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            sorted[i] = values[order[i]];
        values = std::move(sorted);
        for (std::size_t i = 1; i < values.size() && keyed; ++i)
            keyed = CompareAnsiLocale(values[i - 1], values[i]) <= 0;
        if (keyed)
            return;
    }
    std::sort(values.begin(), values.end(),
              [](std::string_view a, std::string_view b) { return CompareAnsiLocale(a, b) < 0; });
}

std::vector<std::int32_t> RanksOf(const TDataSets& dataSets, TDataField field)
{
    // Distinct byte strings first: names repeat, and only distinct ones need collating.
    std::vector<std::string_view> values;
    values.reserve(dataSets.size());
    for (const TDataSet& record : dataSets)
        values.push_back(FirstValue(record, field));
    std::vector<std::string_view> distinct = values;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());

    std::vector<std::string_view> collated = distinct;
    SortByCollation(collated);
    // Rank by position in collation order; texts that collate equal share one.
    std::vector<std::int32_t> rankOfCollated(collated.size());
    std::int32_t rank = 0;
    for (std::size_t i = 1; i < collated.size(); ++i) {
        if (CompareAnsiLocale(collated[i - 1], collated[i]) != 0)
            ++rank;
        rankOfCollated[i] = rank;
    }
    // The same rank indexed by byte order, for the look-up of each record's value.
    std::vector<std::int32_t> rankOfDistinct(distinct.size());
    for (std::size_t i = 0; i < collated.size(); ++i) {
        const auto at = std::lower_bound(distinct.begin(), distinct.end(), collated[i]);
        rankOfDistinct[std::size_t(at - distinct.begin())] = rankOfCollated[i];
    }
    std::vector<std::int32_t> ranks(values.size());
    for (std::size_t r = 0; r < values.size(); ++r) {
        const auto at = std::lower_bound(distinct.begin(), distinct.end(), values[r]);
        ranks[r] = rankOfDistinct[std::size_t(at - distinct.begin())];
    }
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
