// Parsing the shipped data-set text.
#include "bench/BenchData.h"
#include "data/DataSetParser.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

namespace
{

void BM_ParseDataSetText(benchmark::State& state)
{
    const std::string& text = DataSetText();
    if (text.empty()) {
        state.SkipWithError("TavroDataSet.txt not found");
        return;
    }
    for (auto _ : state) {
        TDataSets records;
        ParseDataSetText(text, records);
        benchmark::DoNotOptimize(records.data());
        // Freeing the table is not part of the parse.
        state.PauseTiming();
        TDataSets().swap(records);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_ParseDataSetText)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
