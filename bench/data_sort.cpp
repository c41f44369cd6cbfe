// Sorting the full result list by fields of each kind, as a click on a header does.
#include "data/DataSetParser.h"
#include "data/ResultList.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

const TDataSets& Records()
{
    static const TDataSets records = [] {
        std::ifstream file(TAVRO_DATA_DIR "/TavroDataSet.txt", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        TDataSets parsed;
        ParseDataSetText(text, parsed);
        return parsed;
    }();
    return records;
}

void BM_SortAllRecords(benchmark::State& state)
{
    const TDataSets& records = Records();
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
