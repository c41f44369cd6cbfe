#pragma once

// Matching one record at a time, the plain way: the reference the fast matcher is held to.

#include "data/FieldTerms.h"
#include "data/Query.h"
#include "data/SearchTexts.h"

#include "text/kpBasic.h"

#include <cstddef>
#include <string_view>

// Whether a keyword or field term is found in a record (before Excluded is applied).
inline bool KeywordFound(const TKeyword& keyword, const TSearchTexts& searchTexts, std::size_t record,
                         bool doNotSearchIDs)
{
    if (keyword.Term)
        return FieldTermHolds(*keyword.Term, searchTexts, record);
    return FindWord(keyword.Text, searchTexts.Text(record, doNotSearchIDs), keyword.WordStart,
                    keyword.WordEnd, 1) >= 1;
}

// Whether one record matches the query, field terms included.
inline bool RecordMatches(const TSearchTexts& searchTexts, std::size_t record, const TKeywordGroups& query,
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

// One search text built on its own (SearchText), for keywords without field terms; a
// field term never holds here (see the overload above, which has the record).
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
