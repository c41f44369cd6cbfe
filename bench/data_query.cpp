// One query over all records, for each example of the search help.
#include "bench/BenchData.h"
#include "bench/BenchQuery.h"
#include "data/DataSetParser.h"
#include "data/KeywordMatcher.h"
#include "data/Query.h"
#include "data/ResultList.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

const char16_t* const HelpQueries[] = {
    u"GTPase",
    u"GTPase rho",
    u"GTPase /rho",
    u"GTPase /rho /ras",
    u"\"protein kinase C\"",
    u"myosin | kinesin | dynein",
    u"tubulin/tubulin-",
    u"@Lamin",
    u"^Lamin",
    u"Lamin$",
    u"^Lamin$",
    u"^Lamin | lamin$",
    u"Lamin /@Lamin",
    u"\"@protein kinase C\"",
};

// Parsing and matching, as one keystroke in the search box runs them.
void BM_Query(benchmark::State& state)
{
    const TSearchTexts texts(DataSetRecords());
    const std::u16string query = HelpQueries[state.range(0)];
    state.SetLabel(StrToUtf8(query));
    RunQueryKeystrokes(state, texts, query);
}
BENCHMARK(BM_Query)->DenseRange(0, std::size(HelpQueries) - 1)->Unit(benchmark::kMicrosecond);

void BM_QueryAllTextFields(benchmark::State& state)
{
    const TSearchTexts texts(DataSetRecords());
    const TParsedQuery parsed = ParseQuery(u"p22752");
    for (auto _ : state)
        benchmark::DoNotOptimize(MatchKeywordGroups(texts, parsed.Groups, false).size());
}
BENCHMARK(BM_QueryAllTextFields)->Unit(benchmark::kMicrosecond);

// Building the search texts, once per program run and choice of fields.
void BM_BuildSearchTexts(benchmark::State& state)
{
    for (auto _ : state) {
        const TSearchTexts texts(DataSetRecords());
        benchmark::DoNotOptimize(texts.Text(0, true).data());
    }
}
BENCHMARK(BM_BuildSearchTexts)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
