#pragma once

// The benchmark body of a query: parsing and matching, as one keystroke in the search box
// runs them over the names, with the number of matches as a counter.

#include "data/KeywordMatcher.h"
#include "data/Query.h"
#include "data/ResultList.h"
#include "data/SearchTexts.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

inline void RunQueryKeystrokes(benchmark::State& state, const TSearchTexts& texts,
                               const std::u16string& query)
{
    std::size_t count = 0;
    for (auto _ : state) {
        const TParsedQuery parsed = ParseQuery(NormalizeQuery(query));
        const tInt32s matches = MatchKeywordGroups(texts, parsed.Groups, true);
        count = matches.size();
        benchmark::DoNotOptimize(matches.data());
    }
    state.counters["matches"] = double(count);
}
