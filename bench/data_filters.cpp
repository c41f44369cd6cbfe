// Field terms and identifier lists over all records.
#include "bench/BenchData.h"
#include "bench/BenchQuery.h"
#include "data/IdList.h"
#include "data/Query.h"
#include "data/ResultList.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

// A field term and three numeric terms, parsed and matched as one keystroke runs them.
void BM_FieldAndNumericTerms(benchmark::State& state)
{
    const TSearchTexts texts(DataSetRecords());
    const std::u16string query = u"name:^kinase copies>1000 halflife:10..100 /translation:na";
    RunQueryKeystrokes(state, texts, query);
}
BENCHMARK(BM_FieldAndNumericTerms)->Unit(benchmark::kMicrosecond);

// 1,000 identifiers of the records (every fifth record's first UniProt accession, or its
// first gene name), half of them written without their version or in lower case.
std::vector<std::u16string> ThousandEntries()
{
    const TDataSets& records = DataSetRecords();
    std::vector<std::u16string> entries;
    for (std::size_t r = 0; r < records.size() && entries.size() < 1000; r += 5) {
        const TDataField field = r % 2 ? dfUniprot_IDs : dfGeneNames;
        if (!records[r].TextList(field).empty())
            entries.push_back(AnsiToStr(records[r].TextList(field).front()));
    }
    while (entries.size() < 1000)
        entries.push_back(u"nosuch" + AnsiToStr(std::to_string(entries.size())));
    return entries;
}

void BM_IdTermThousandValues(benchmark::State& state)
{
    const TSearchTexts texts(DataSetRecords());
    std::u16string query = u"id:";
    for (const std::u16string& entry : ThousandEntries())
        query += entry + u",";
    RunQueryKeystrokes(state, texts, query);
}
BENCHMARK(BM_IdTermThousandValues)->Unit(benchmark::kMicrosecond);

// The same through the list box's path: reading the pasted text, searching, the entries not found.
void BM_IdListThousandEntries(benchmark::State& state)
{
    const TSearchTexts texts(DataSetRecords());
    std::u16string pasted;
    for (const std::u16string& entry : ThousandEntries())
        pasted += entry + u"\r\n";
    std::size_t count = 0;
    for (auto _ : state) {
        const TIdListResult result = FindIdList(texts, ReadIdList(pasted));
        count = result.Matches.size();
        benchmark::DoNotOptimize(result.Matches.data());
    }
    state.counters["matches"] = double(count);
}
BENCHMARK(BM_IdListThousandEntries)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
