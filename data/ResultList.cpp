#include "data/ResultList.h"

#include "data/KeywordMatcher.h"

#include "text/kpQuickSort.h"

#include <string_view>
#include <vector>

namespace
{

std::string_view FirstValue(const TDataSet& record, TDataField field)
{
    const tArrayOfAnsiString& values = record.TextList(field);
    return values.empty() ? std::string_view() : std::string_view(values.front());
}

std::u16string CountText(const char* before, int count, const char* after)
{
    std::u16string text = AnsiToStr(before);
    text += AnsiToStr(std::to_string(count));
    text += AnsiToStr(after);
    return text;
}

// Sorts itemIndexes by keys[itemIndexes[i]], with compare giving CompareRecords' result
// for two keys. The keys travel with the indexes so each comparison reads two
// neighbouring values instead of two records.
template <typename TKey, typename TCompare>
void SortByKeys(tInt32s& itemIndexes, std::vector<TKey> keys, TCompare compare)
{
    QuickSortIndexesWith(
        0, int(itemIndexes.size()) - 1, [&](int a, int b) { return compare(keys[a], keys[b]); },
        [&](int a, int b) {
            std::swap(itemIndexes[a], itemIndexes[b]);
            std::swap(keys[a], keys[b]);
        });
}

template <typename TKey, typename TKeyOf>
std::vector<TKey> GatherKeys(const tInt32s& itemIndexes, TKeyOf keyOf)
{
    std::vector<TKey> keys(itemIndexes.size());
    for (std::size_t i = 0; i < itemIndexes.size(); ++i)
        keys[i] = keyOf(itemIndexes[i]);
    return keys;
}

} // namespace

bool KeywordFound(const TKeyword& keyword, const TSearchTexts& searchTexts, std::size_t record,
                  bool doNotSearchIDs)
{
    if (keyword.Term)
        return FieldTermHolds(*keyword.Term, searchTexts, record);
    return FindWord(keyword.Text, searchTexts.Text(record, doNotSearchIDs), keyword.WordStart,
                    keyword.WordEnd, 1) >= 1;
}

bool RecordMatches(const TSearchTexts& searchTexts, std::size_t record, const TKeywordGroups& query,
                   bool doNotSearchIDs)
{
    for (const TKeywords& group : query) {
        bool holds = true;
        for (std::size_t k = 0; k < group.size() && holds; ++k)
            holds = KeywordFound(group[k], searchTexts, record, doNotSearchIDs) != group[k].Excluded;
        if (holds)
            return true;
    }
    return false;
}

tInt32s MatchRecords(const TSearchTexts& searchTexts, const TKeywordGroups& query, bool doNotSearchIDs)
{
    return MatchKeywordGroups(searchTexts, query, doNotSearchIDs);
}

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

TSearchOutcome RunSearch(TSearchState& state, std::u16string_view text, TSearchMode mode,
                         const TSearchTexts& searchTexts, bool doNotSearchIDs, tInt32s& itemIndexes)
{
    std::u16string queryText = NormalizeQuery(text);
    if (mode == TSearchMode::IfChanged && queryText == state.QueryText)
        return TSearchOutcome::Unchanged;
    state.QueryText = std::move(queryText);

    if (state.QueryText.empty()) {
        state.QueryKey.clear();
        state.Error.clear();
        SetSequence(itemIndexes, int(searchTexts.Count()));
        return TSearchOutcome::ListedAll;
    }

    TParsedQuery parsed = ParseQuery(state.QueryText);
    if (mode == TSearchMode::IfChanged && parsed.Key == state.QueryKey)
        return TSearchOutcome::KeyUnchanged;
    state.QueryKey = std::move(parsed.Key);
    state.Error = std::move(parsed.Error);
    if (!state.Error.empty()) {
        itemIndexes.clear();
        return TSearchOutcome::Rejected;
    }
    itemIndexes = MatchRecords(searchTexts, parsed.Groups, doNotSearchIDs);
    return TSearchOutcome::Matched;
}

std::u16string ShowingAllText(int count)
{
    return CountText("Showing all ", count, " items.");
}

std::u16string FoundItemsText(int count)
{
    if (count == 0)
        return u"No items has been found.";
    if (count == 1)
        return u"1 items has been found.";
    return CountText("", count, " items have been found.");
}

std::u16string RejectedQueryText(std::string_view error)
{
    return u"Nothing listed: " + BytesToStr(error, cpUtf8) + u".";
}
