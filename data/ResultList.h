#pragma once

#include "data/DataSet.h"
#include "data/Query.h"
#include "data/SearchTexts.h"
#include "data/SortKeys.h"

#include "text/kpBasic.h"

#include <string>
#include <string_view>

// Whether a keyword or field term is found in a record (before Excluded is applied).
bool KeywordFound(const TKeyword& keyword, const TSearchTexts& searchTexts, std::size_t record,
                  bool doNotSearchIDs);
// Whether one record matches the query, field terms included.
bool RecordMatches(const TSearchTexts& searchTexts, std::size_t record, const TKeywordGroups& query,
                   bool doNotSearchIDs);

// The indexes of all records that match the query, in record order.
tInt32s MatchRecords(const TSearchTexts& searchTexts, const TKeywordGroups& query, bool doNotSearchIDs);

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

// What a search left to do for its caller.
enum class TSearchOutcome {
    Unchanged,    // same normal form as the last query: nothing changes
    KeyUnchanged, // only the query text was stored; the result list stays
    ListedAll,    // empty query: itemIndexes holds every record
    Matched,      // itemIndexes holds the matches of a new query
    Rejected,     // a field term could not be read: itemIndexes is empty, state.Error says why
};

enum class TSearchMode {
    IfChanged, // skip when the text or the key equals the last one
    Forced,    // always run (an option that changes the matching was toggled)
};

// The last query that reached the search. Starts as one space, which no normal form
// can be, so that the first search always lists.
struct TSearchState {
    std::u16string QueryText = u" ";
    std::u16string QueryKey;
    // Why the last query was rejected; empty when it ran.
    std::string Error;
    bool SearchActive() const { return !QueryText.empty(); }
};

// Runs the search for a text typed by the user: normalises it, compares with the
// state, and on ListedAll or Matched replaces itemIndexes (unsorted, record order).
// The caller then sets the sort field, sorts and shows the list.
TSearchOutcome RunSearch(TSearchState& state, std::u16string_view text, TSearchMode mode,
                         const TSearchTexts& searchTexts, bool doNotSearchIDs, tInt32s& itemIndexes);

// Status texts: "Showing all %d items." and the count of a search.
std::u16string ShowingAllText(int count);
std::u16string FoundItemsText(int count);
// The status of a rejected query: what could not be read.
std::u16string RejectedQueryText(std::string_view error);
