#pragma once

// Matching one search text on its own, for tests that build a record's text themselves
// (SearchText) instead of reading the search texts of all records.

#include "data/Query.h"

#include "text/kpBasic.h"

#include <string_view>

// For keywords without field terms; a field term never holds here (see the overload of
// ResultList.h, which has the record).
inline bool RecordMatches(std::u16string_view searchText, const TKeywordGroups& query)
{
    for (const TKeywords& group : query) {
        bool holds = true;
        for (const TKeyword& keyword : group) {
            const bool found = !keyword.Term &&
                               FindWord(keyword.Text, searchText, keyword.WordStart, keyword.WordEnd, 1) >= 1;
            if (found == keyword.Excluded) {
                holds = false;
                break;
            }
        }
        if (holds)
            return true;
    }
    return false;
}
