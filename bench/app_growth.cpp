// Growth with the size of the data set: synthetic archives of 1x, 10x and 100x the
// records (the real records repeated, the identifiers of each copy made its own), packed
// like the shipped archive and embedded in its place. At each size: the load, a query,
// the sort of all records, the window's start and keystrokes. The 100x case needs about
// 2 GB and a minute; run it by hand with --benchmark_filter=/100.

#include "app/tests/FormParts.h"
#include "app/u_TavroProteomics.h"
#include "archive/kpResources.h"
#include "archive/tests/ZipFixtures.h"
#include "bench/BenchData.h"
#include "bench/BenchWindow.h"
#include "controls/kpEdit.h"
#include "data/DataSetLoader.h"
#include "data/KeywordMatcher.h"
#include "data/Query.h"
#include "data/ResultList.h"
#include "data/SearchTexts.h"
#include "data/SortKeys.h"

#include <QElapsedTimer>
#include <QTest>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace
{

// The cells of a line that hold identifiers: protein IDs, then UniProt to MGI.
bool IsIdentifierCell(int cell)
{
    return cell == 0 || (cell >= 4 && cell <= 8);
}

// The data-set text repeated copies times; copy c > 0 appends "-c" to every identifier.
std::string RepeatedText(int copies)
{
    const std::string& text = DataSetText();
    std::string out;
    out.reserve(text.size() * std::size_t(copies) + text.size() * std::size_t(copies) / 4);
    out += text;
    for (int copy = 1; copy < copies; ++copy) {
        const std::string suffix = "-" + std::to_string(copy);
        int cell = 0;
        bool inValue = false;
        for (char c : text) {
            const bool ends = c == '\t' || c == ';' || c == '\r' || c == '\n';
            if (ends && inValue && IsIdentifierCell(cell))
                out += suffix;
            out += c;
            inValue = !ends;
            if (c == '\t')
                ++cell;
            else if (c == '\r' || c == '\n')
                cell = 0;
        }
    }
    return out;
}

// The archive of each size, built once and then embedded as the data set.
void UseDataSetOfScale(int scale)
{
    static std::map<int, std::string> archives;
    static int current = 0;
    if (current == scale)
        return;
    std::string& zip = archives[scale];
    if (zip.empty())
        zip = MakeZip({ZipEntry("TavroDataSet.txt", RepeatedText(scale))});
    UnregisterEmbeddedResource(DataSetResourceType, DataSetResourceName);
    RegisterEmbeddedResource(
        {"Z", "DATASET", reinterpret_cast<const unsigned char*>(zip.data()), zip.size()});
    current = scale;
}

void BM_Load(benchmark::State& state)
{
    UseDataSetOfScale(int(state.range(0)));
    std::size_t count = 0;
    double bytesPerRecord = 0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        TDataSets records;
        LoadDataSets(records);
        count = records.size();
        bytesPerRecord = double(mallinfo2().uordblks - before) / double(count);
        state.PauseTiming();
        records = TDataSets();
        state.ResumeTiming();
    }
    state.counters["records"] = double(count);
    state.counters["heap_bytes_per_record"] = bytesPerRecord;
}

// The records of the current scale, loaded once, with their search texts (built) and sort
// keys (built by the first sort of each field).
struct TLoaded {
    int Scale = 0;
    TDataSets Records;
    std::unique_ptr<TSearchTexts> Texts;
    std::unique_ptr<TSortKeys> Keys;
};

TLoaded& Loaded(int scale)
{
    static TLoaded loaded;
    if (loaded.Scale != scale) {
        loaded = TLoaded();
        UseDataSetOfScale(scale);
        LoadDataSets(loaded.Records);
        loaded.Texts = std::make_unique<TSearchTexts>(loaded.Records);
        loaded.Texts->Prepare(true); // as the window does after its first paint
        loaded.Keys = std::make_unique<TSortKeys>(loaded.Records);
        loaded.Scale = scale;
    }
    return loaded;
}

void BM_Query(benchmark::State& state)
{
    TLoaded& loaded = Loaded(int(state.range(0)));
    tInt32s items;
    for (auto _ : state) {
        items = MatchKeywordGroups(*loaded.Texts, ParseQuery(NormalizeQuery(u"kinase")).Groups, true);
        SortItemIndexes(loaded.Records, *loaded.Keys, items, DefaultSearchSortingField);
    }
    state.counters["found"] = double(items.size());
}

// The first sort by a text field also prepares its keys; later ones reuse them.
void BM_SortAll(benchmark::State& state)
{
    TLoaded& loaded = Loaded(int(state.range(0)));
    const int field = int(state.range(1));
    state.SetLabel(DataFieldTitle(field));
    QElapsedTimer first;
    first.start();
    loaded.Keys = std::make_unique<TSortKeys>(loaded.Records);
    tInt32s items;
    SetSequence(items, int(loaded.Records.size()));
    SortItemIndexes(loaded.Records, *loaded.Keys, items, field);
    state.counters["first_sort_ms"] = double(first.nsecsElapsed()) / 1e6;
    for (auto _ : state) {
        SetSequence(items, int(loaded.Records.size()));
        SortItemIndexes(loaded.Records, *loaded.Keys, items, field);
    }
}

double KeyMs(QWidget* target, char key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(target, key, modifiers);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

// From the constructor to a shown window listing every record (shown_ms) and ready to
// search (the time of the run), then the slowest of the keystrokes that type "G", "m", "k"
// and "kinase" and clear the box after each.
void BM_WindowStartAndKeys(benchmark::State& state)
{
    UseDataSetOfScale(int(state.range(0)));
    double slowest = 0;
    double first = 0;
    double shown = 0;
    for (auto _ : state) {
        QElapsedTimer start;
        start.start();
        auto form = std::make_unique<TForm1>();
        form->resize(1200, 850);
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            state.SkipWithError("the window was not shown");
        shown = double(start.nsecsElapsed()) / 1e6;
        QCoreApplication::processEvents(); // the search's preparation after the first paint
        state.PauseTiming();
        TEdit* edit = SearchBox(*form);
        edit->setFocus();
        for (const char* query : {"G", "m", "k", "kinase"}) {
            for (const char* c = query; *c != 0; ++c) {
                const double ms = KeyMs(edit, *c);
                slowest = std::max(slowest, ms);
                if (first == 0)
                    first = ms;
            }
            QTest::keyClick(edit, 'a', Qt::ControlModifier);
            slowest = std::max(slowest, KeyMs(edit, '\b'));
        }
        form.reset();
        state.ResumeTiming();
    }
    state.counters["shown_ms"] = shown;
    state.counters["first_key_ms"] = first;
    state.counters["slowest_key_ms"] = slowest;
}

void Scales(benchmark::internal::Benchmark* b)
{
    for (int scale : {1, 10, 100})
        b->Arg(scale);
}

BENCHMARK(BM_Load)->Apply(Scales)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Query)->Apply(Scales)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortAll)
    ->ArgsProduct({{1, 10, 100}, {dfProteinNames, dfProteinCopyNumberA}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_WindowStartAndKeys)->Apply(Scales)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    TBenchApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
