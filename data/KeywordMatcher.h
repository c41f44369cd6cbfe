#pragma once

// Matching a parsed query against all search texts at a cost bounded by the query's length:
// every distinct keyword is looked for once, and the groups are tested 64 records at a time.

#include "data/Query.h"
#include "data/SearchTexts.h"

#include "text/kpBasic.h"

// The indexes of all records that match the query, in record order (see RecordMatches).
tInt32s MatchKeywordGroups(const TSearchTexts& searchTexts, const TKeywordGroups& query, bool doNotSearchIDs);

// Queries with at most this many distinct keyword texts are searched one keyword at a time
// (a fast scan each); longer ones in one pass over the texts for all keywords at once.
inline constexpr std::size_t KeywordScanLimit = 16;
