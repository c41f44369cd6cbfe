// Exporting every record with every field: into one text, as File > Export does, and piece
// by piece, as tavro-query --raw writes it.
#include "bench/BenchData.h"
#include "data/Export.h"

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

namespace
{

// Times the export of all records with all fields, once as a single text and once handed over in
// pieces. AllFieldsOptions turns the three benchmark arguments into format, kind of values and
// thread limit, and labels the run with them, so the order of the arguments in the registrations
// must match its reads. Both benchmarks build the options and the row list before the loop and
// report the size of one export in bytes.
TExportOptions AllFieldsOptions(benchmark::State& state)
{
    TExportOptions options;
    options.Format = static_cast<TExportFormat>(state.range(0));
    options.Values = static_cast<TExportValues>(state.range(1));
    options.Fields = AllExportFields();
    options.MostThreads = unsigned(state.range(2));
    state.SetLabel(std::string(options.Format == TExportFormat::Tsv   ? "tsv"
                               : options.Format == TExportFormat::Csv ? "csv"
                                                                      : "json") +
                   (options.Values == TExportValues::Raw ? " raw" : " shown") +
                   (options.MostThreads == 1 ? ", one thread" : ""));
    return options;
}

void BM_ExportAllRecords(benchmark::State& state)
{
    const TDataSets& records = DataSetRecords();
    const TExportOptions options = AllFieldsOptions(state);
    tInt32s rows;
    SetSequence(rows, int(records.size()));
    std::size_t bytes = 0;
    for (auto _ : state) {
        // The text is freed at the end of each iteration, so the time includes building and
        // releasing the whole string.
        const std::string text = ExportText(records, rows, options);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = double(bytes);
}
// Three formats of raw values with thread arguments 1 and 0 make 6 runs, and the shown values as
// CSV add a seventh.
BENCHMARK(BM_ExportAllRecords)
    ->ArgsProduct({{int(TExportFormat::Tsv), int(TExportFormat::Csv), int(TExportFormat::Json)},
                   {int(TExportValues::Raw)},
                   {1, 0}})
    ->Args({int(TExportFormat::Csv), int(TExportValues::Shown), 0})
    ->Unit(benchmark::kMillisecond);

void BM_WriteExportAllRecords(benchmark::State& state)
{
    const TDataSets& records = DataSetRecords();
    const TExportOptions options = AllFieldsOptions(state);
    tInt32s rows;
    SetSequence(rows, int(records.size()));
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Set back for each export; otherwise the counter would give the sum over all iterations.
        bytes = 0;
        // The receiver only adds up the lengths and keeps no piece, so neither joining nor output
        // is part of the time.
        WriteExport(records, rows, options, [&bytes](std::string_view piece) {
            benchmark::DoNotOptimize(piece.data());
            bytes += piece.size();
        });
    }
    state.counters["bytes"] = double(bytes);
}
// The same six raw combinations as above, so the runs of the two benchmarks can be compared pair
// by pair.
BENCHMARK(BM_WriteExportAllRecords)
    ->ArgsProduct({{int(TExportFormat::Tsv), int(TExportFormat::Csv), int(TExportFormat::Json)},
                   {int(TExportValues::Raw)},
                   {1, 0}})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
