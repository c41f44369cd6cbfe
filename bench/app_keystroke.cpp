// Keystroke to painted frame in the main window: each key of a query typed into the real
// search box, timed from the key event until the window has painted what it changed
// (the grid, the status bar, the data panel). Run offscreen by default; under xvfb with
// QT_QPA_PLATFORM=xcb the frame also goes to the X server before the clock stops.

#include "app/tests/FormParts.h"
#include "app/u_TavroProteomics.h"
#include "bench/BenchWindow.h"
#include "controls/kpEdit.h"
#include "data/Query.h"

#include <QElapsedTimer>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

std::unique_ptr<TForm1> Form;

// The queries of the help text, each between two blanks and " -- ", and three words.
std::vector<std::string> Queries()
{
    std::vector<std::string> queries;
    for (const char* line : SearchHelpLines) {
        const std::string text = line;
        if (text.starts_with("  "))
            queries.push_back(text.substr(2, text.find(" -- ") - 2));
    }
    for (const char* word : {"kinase", "myosin", "ribosomal"})
        queries.emplace_back(word);
    return queries;
}

// Delivers what the key posted (the search, then the repaint and its flush to the screen).
void Settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QGuiApplication::sync();
}

double TimedKey(QWidget* target, char key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(target, key, modifiers);
    Settle();
    return double(timer.nsecsElapsed()) / 1e6;
}

double TimedKey(QWidget* target, Qt::Key key)
{
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(target, key);
    Settle();
    return double(timer.nsecsElapsed()) / 1e6;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

std::vector<double> AllKeys; // the median of each key over the iterations, of every query

// One iteration types the query from an empty box, one key at a time, then clears the
// box (select all, then Backspace). Reports each key's median over the iterations.
void BM_TypeQuery(benchmark::State& state, const std::string& query)
{
    TEdit* edit = SearchBox(*Form);
    edit->setFocus();
    std::vector<std::vector<double>> times(query.size() + 1);
    for (auto _ : state) {
        for (std::size_t i = 0; i < query.size(); ++i)
            times[i].push_back(TimedKey(edit, query[i]));
        QTest::keyClick(edit, 'a', Qt::ControlModifier);
        Settle();
        times[query.size()].push_back(TimedKey(edit, Qt::Key_Backspace));
        if (!edit->text().isEmpty())
            state.SkipWithError("the box was not cleared");
    }
    std::vector<double> medians;
    std::string slowest;
    double worst = 0;
    for (std::size_t i = 0; i < times.size(); ++i) {
        const double median = Median(times[i]);
        medians.push_back(median);
        AllKeys.push_back(median);
        if (median > worst) {
            worst = median;
            slowest = i < query.size() ? query.substr(0, i + 1) : std::string("(clear)");
        }
    }
    state.counters["max_key_ms"] = worst;
    state.counters["median_key_ms"] = Median(medians);
    state.SetLabel("slowest: " + slowest);
}

} // namespace

int main(int argc, char** argv)
{
    TBenchApplication application(argc, argv);

    Form = std::make_unique<TForm1>();
    Form->resize(1200, 850);
    Form->show();
    Form->activateWindow();
    if (!QTest::qWaitForWindowExposed(Form.get()))
        return 1;
    Settle();

    for (const std::string& query : Queries())
        benchmark::RegisterBenchmark(("BM_TypeQuery/" + query).c_str(), BM_TypeQuery, query)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!AllKeys.empty())
        std::printf("all keys: %zu, median %.2f ms, slowest %.2f ms\n", AllKeys.size(), Median(AllKeys),
                    *std::max_element(AllKeys.begin(), AllKeys.end()));
    Form.reset();
    return 0;
}
