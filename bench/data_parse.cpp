// Parsing the shipped data-set text.
#include "bench/BenchData.h"
#include "data/DataSetParser.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

// Every field (0), or only the names a plain search reads (1), as tavro-query --count does.
void BM_ParseDataSetText(benchmark::State& state)
{
    const std::string& text = DataSetText();
    if (text.empty()) {
        state.SkipWithError("TavroDataSet.txt not found");
        return;
    }
    const TDataFieldSet fields =
        state.range(0) == 0 ? AllDataFields
                            : TDataFieldSet().set(dfProteinNames).set(dfGeneNames).set(dfProteinDescs);
    for (auto _ : state) {
        TDataSets records;
        ParseDataSetText(text, records, fields);
        benchmark::DoNotOptimize(records.data());
        // Freeing the table is not part of the parse.
        state.PauseTiming();
        TDataSets().swap(records);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_ParseDataSetText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
