// Sorting the full result list by fields of each kind, as a click on a header does.
#include "bench/BenchData.h"
#include "data/DataSetParser.h"
#include "data/ResultList.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

void BM_SortAllRecords(benchmark::State& state)
{
    const TDataSets& records = DataSetRecords();
    const int field = int(state.range(0));
    state.SetLabel(DataFieldTitle(field));
    tInt32s items;
    for (auto _ : state) {
        SetSequence(items, int(records.size()));
        SortItemIndexes(records, items, field);
        benchmark::DoNotOptimize(items.data());
    }
}
BENCHMARK(BM_SortAllRecords)
    ->Arg(dfProteinNames)
    ->Arg(dfGeneNames)
    ->Arg(dfProteinLength)
    ->Arg(dfProteinCopyNumberA)
    ->Arg(dfTranslationRateA)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
