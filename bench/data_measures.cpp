// The computed measures, relative thresholds and fits over all records.
#include "bench/BenchData.h"
#include "data/Fit.h"
#include "data/Listing.h"
#include "data/OntologySource.h"
#include "data/Statistics.h"

#include <benchmark/benchmark.h>

#include <numeric>
#include <string>

namespace
{

// One query through the listing, as a keystroke runs it: parsed, its percentiles put in,
// matched and listed (not sorted: the grid sorts only what it shows).
void RunListingQuery(benchmark::State& state, const std::u16string& query,
                     const TOntologySource* ontology = nullptr)
{
    TListing listing(DataSetRecords());
    listing.SetOntology(ontology);
    listing.Prepare();
    for (auto _ : state) {
        listing.SetQuery(query, TSearchMode::Forced);
        benchmark::DoNotOptimize(listing.Matches().data());
    }
    state.counters["matches"] = double(listing.Count());
}

void BM_DerivedFieldTerm(benchmark::State& state)
{
    RunListingQuery(state, u"permrna>5000");
}
BENCHMARK(BM_DerivedFieldTerm)->Unit(benchmark::kMicrosecond);

// The percentiles are sorted once per field, at the first such term; later keystrokes read them.
void BM_PercentileTerm(benchmark::State& state)
{
    RunListingQuery(state, u"halflife>p90");
}
BENCHMARK(BM_PercentileTerm)->Unit(benchmark::kMicrosecond);

void BM_TwoPercentileTerms(benchmark::State& state)
{
    RunListingQuery(state, u"halflife>p90 mrnahalflife<p10");
}
BENCHMARK(BM_TwoPercentileTerms)->Unit(benchmark::kMicrosecond);

// What the first percentile term of a field pays once: gathering and sorting its values.
void BM_FirstPercentileOfAField(benchmark::State& state)
{
    for (auto _ : state) {
        const TFieldPercentiles percentiles(DataSetRecords());
        benchmark::DoNotOptimize(percentiles.Percentile(dfProteinHalfLifeA, 90));
    }
}
BENCHMARK(BM_FirstPercentileOfAField)->Unit(benchmark::kMicrosecond);

// A term of every tenth record and one of every third, as an annotation gives them.
class TEveryNthRecord : public TOntologySource
{
  public:
    bool Available(std::string&) const override { return true; }
    tInt32s RecordsInTerm(std::uint32_t goNumber) const override
    {
        tInt32s records;
        for (std::size_t r = 0; r < DataSetRecords().size(); r += goNumber)
            records.push_back(std::int32_t(r));
        return records;
    }
    tInt32s RecordsInTermsNamed(std::u16string_view, bool, bool) const override { return RecordsInTerm(3); }
    tInt32s UnmappedRecords() const override { return RecordsInTerm(14); }
};

// The ontology's sets are read anew at each keystroke: the source keeps them.
void BM_OntologyTerms(benchmark::State& state)
{
    const TEveryNthRecord ontology;
    RunListingQuery(state, u"go:0000010 halflife>median | go:metabolic", &ontology);
}
BENCHMARK(BM_OntologyTerms)->Unit(benchmark::kMicrosecond);

// copies~mrna+translation in logs over all 5,028 records.
void BM_FitThreeFields(benchmark::State& state)
{
    const TDataSets& records = DataSetRecords();
    tInt32s all(records.size());
    std::iota(all.begin(), all.end(), 0);
    const TFitFormula formula{dfProteinCopyNumberA, {dfmRNACopyNumberA, dfTranslationRateA}};
    TLeastSquares fit;
    for (auto _ : state) {
        std::string error;
        benchmark::DoNotOptimize(FitFields(records, all, formula, TAxisScale::Log, fit, error));
    }
    state.counters["n"] = double(fit.N);
}
BENCHMARK(BM_FitThreeFields)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
