// The whole load of the embedded data set, and its parts: directory, inflate, parse.

#include "archive/kpArchiveZip.h"
#include "archive/kpStreams.h"
#include "data/DataSetLoader.h"
#include "data/DataSetParser.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

// Times loading the embedded data set as a whole and in its separate steps. InflateEntry opens the
// resource as a zip archive and returns the entry's full text; the inflate benchmark times it,
// while the parse benchmark calls it once beforehand for its input. The steps overlap, so their
// times don't add up exactly to the whole load.
std::string InflateEntry()
{
    // The entry stream, the archive and the resource are destroyed in the reverse of this order,
    // so the resource outlives what was opened on it.
    TkpResourceStream resource(DataSetResourceType, DataSetResourceName);
    tZipArchive archive;
    archive.OpenStream(&resource);
    auto entry = archive.CreateEntryStream(DataSetEntryName);
    std::string text(std::size_t(entry->Size()), '\0');
    entry->ReadBuffer(text.data(), entry->Size());
    return text;
}

void BM_LoadDataSets(benchmark::State& state)
{
    for (auto _ : state) {
        // A new, empty set for each load; its destruction at the end of the iteration is timed
        // too.
        TDataSets dataSets;
        LoadDataSets(dataSets);
        benchmark::DoNotOptimize(dataSets.data());
    }
}
BENCHMARK(BM_LoadDataSets)->Unit(benchmark::kMillisecond);

void BM_ReadDirectory(benchmark::State& state)
{
    for (auto _ : state) {
        TkpResourceStream resource(DataSetResourceType, DataSetResourceName);
        tZipArchive archive;
        benchmark::DoNotOptimize(archive.OpenStream(&resource));
    }
}
BENCHMARK(BM_ReadDirectory)->Unit(benchmark::kMicrosecond);

void BM_InflateEntry(benchmark::State& state)
{
    for (auto _ : state) {
        // This includes opening the resource and the archive, not the inflating alone.
        std::string text = InflateEntry();
        benchmark::DoNotOptimize(text.data());
    }
    // The text is inflated once more just for its length, after the loop and so outside the time.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(InflateEntry().size()));
}
BENCHMARK(BM_InflateEntry)->Unit(benchmark::kMillisecond);

void BM_ParseDataSetText(benchmark::State& state)
{
    // Inflated before the loop, so only the parsing is timed.
    const std::string text = InflateEntry();
    for (auto _ : state) {
        TDataSets dataSets;
        ParseDataSetText(text, dataSets);
        benchmark::DoNotOptimize(dataSets.data());
    }
}
BENCHMARK(BM_ParseDataSetText)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
