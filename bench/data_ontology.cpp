// The gene ontology: reading and propagating the embedded annotation, the records of a
// term (the "go:" search term), a result's enrichment and the measures by function.
#include "bench/BenchData.h"
#include "data/GeneOntology.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

// Built on the first call and then shared by the benchmarks that only query it. Each of them calls
// this before its timed loop, so the load stays out of their figures.
const TGeneOntology& Ontology()
{
    static const TGeneOntology ontology(EmbeddedGeneOntologyArchive(), DataSetRecords());
    return ontology;
}

void BM_LoadAndPropagate(benchmark::State& state)
{
    const TDataSets& records = DataSetRecords();
    for (auto _ : state) {
        // The ontology is destroyed at the end of each pass, still inside the timed region, so the
        // figure covers freeing as well as building.
        auto ontology = std::make_unique<TGeneOntology>(EmbeddedGeneOntologyArchive(), records);
        benchmark::DoNotOptimize(ontology.get());
    }
}
// Wall-clock time sets the number of iterations here; the default, the main thread's CPU time,
// would leave out work done on other threads.
BENCHMARK(BM_LoadAndPropagate)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RecordsInTerm(benchmark::State& state)
{
    const TGeneOntology& ontology = Ontology();
    const auto number = std::uint32_t(state.range(0));
    std::size_t count = 0;
    for (auto _ : state) {
        const tInt32s records = ontology.RecordsInTerm(number);
        // Every pass asks for the same term, so the size left by the last pass stands for all of
        // them in the counter below.
        count = records.size();
        benchmark::DoNotOptimize(records.data());
    }
    state.counters["records"] = double(count);
}
// The citric acid cycle, and biological process (the root, every mapped record).
BENCHMARK(BM_RecordsInTerm)->Arg(6099)->Arg(8150)->Unit(benchmark::kMicrosecond);

void BM_RecordsInTermsNamed(benchmark::State& state)
{
    const TGeneOntology& ontology = Ontology();
    for (auto _ : state)
        benchmark::DoNotOptimize(ontology.RecordsInTermsNamed(u"kinase", true, false).data());
}
BENCHMARK(BM_RecordsInTermsNamed)->Unit(benchmark::kMicrosecond);

// 300 records spread over the data set.
void BM_EnrichBiologicalProcess(benchmark::State& state)
{
    const TGeneOntology& ontology = Ontology();
    tInt32s result;
    // Indexes 0, 16, 32 up to 299 * 16 = 4784, so the data set must hold at least 4,785 records
    // for all of them to exist.
    for (std::int32_t r = 0; r < 300; ++r)
        result.push_back(r * 16);
    std::size_t rows = 0;
    for (auto _ : state) {
        const std::vector<TEnrichmentRow> enriched = ontology.Enrich(result, TOntology::BiologicalProcess);
        rows = enriched.size();
        benchmark::DoNotOptimize(enriched.data());
    }
    state.counters["terms"] = double(rows);
}
BENCHMARK(BM_EnrichBiologicalProcess)->Unit(benchmark::kMillisecond);

void BM_GroupsOfAllRecords(benchmark::State& state)
{
    const TGeneOntology& ontology = Ontology();
    tInt32s all;
    // Prepared before the loop, so that only the grouping is timed.
    SetSequence(all, int(DataSetRecords().size()));
    std::size_t rows = 0;
    for (auto _ : state) {
        const std::vector<TGroupRow> groups = ontology.Groups(all, dfProteinHalfLifeA);
        rows = groups.size();
        benchmark::DoNotOptimize(groups.data());
    }
    state.counters["terms"] = double(rows);
}
BENCHMARK(BM_GroupsOfAllRecords)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
