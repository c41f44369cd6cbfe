// Start-up of the main window and the time from a changed search text to the repainted grid.

#include "app/tests/FormParts.h"
#include "app/u_TavroProteomics.h"
#include "bench/BenchWindow.h"
#include "controls/kpEdit.h"
#include "data/Listing.h"
#include "data/Query.h"

#include <QElapsedTimer>
#include <QTest>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{

// Milliseconds since this process was started, from the kernel's record of it.
double MillisecondsSinceProcessStart()
{
    // The whole file is read first because the command name inside the parentheses may itself hold
    // blanks or a ')', so only the text after the last ')' can be split on blanks.
    std::ifstream statFile("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    // Field 22 (start time in clock ticks) follows the command name in parentheses.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    // The text behind the parenthesis begins with field 3, so the loop reads and drops the 19
    // fields 3 to 21, and the next read gives field 22.
    for (int i = 3; i < 22 && fields >> field; ++i) {
    }
    unsigned long long startTicks = 0;
    fields >> startTicks;
    std::ifstream uptimeFile("/proc/uptime");
    double uptime = 0;
    uptimeFile >> uptime;
    // Both values count from boot: with 100 ticks per second, a start at tick 250000 is 2500 s,
    // and an uptime of 2500.8 s gives 800 ms.
    return (uptime - double(startTicks) / double(sysconf(_SC_CLK_TCK))) * 1000.0;
}

// Set once in main before the benchmarks run; it stays -1 if the first window was not exposed in
// time.
double ProcessToWindowMs = -1;

// The queries of the help text, each between two blanks and " -- ".
std::vector<QString> HelpQueries()
{
    std::vector<QString> queries;
    for (const char* line : SearchHelpLines) {
        // For "  kinase -- text" the separator is at index 8, so 8 - 2 = 6 characters from index 2
        // give "kinase".
        const QString text = QString::fromLatin1(line);
        if (text.startsWith(QStringLiteral("  ")))
            queries.push_back(text.mid(2, text.indexOf(QStringLiteral(" -- ")) - 2));
    }
    return queries;
}

void BM_WindowStart(benchmark::State& state)
{
    for (auto _ : state) {
        auto form = std::make_unique<TForm1>();
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()) || form->Listing().Count() != 5028)
            state.SkipWithError("the window did not show the data set");
        QCoreApplication::processEvents();
        // Destroying the window is left out of the time; it happens before the clock resumes, so
        // the next iteration starts without this window.
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
    // This is the value main measured for the first window, not a result of the loop above.
    state.counters["process_start_to_window_ms"] = ProcessToWindowMs;
}
BENCHMARK(BM_WindowStart)->Unit(benchmark::kMillisecond)->Iterations(5);

// Shared by the two benchmarks below: the first search run creates it and the later runs reuse it,
// so the cost of opening a window is paid once and outside the timed loops.
std::unique_ptr<TForm1> SearchForm;

void BM_SearchToRepaintedGrid(benchmark::State& state)
{
    std::unique_ptr<TForm1>& form = SearchForm;
    if (!form) {
        form = std::make_unique<TForm1>();
        form->resize(1200, 850);
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            state.SkipWithError("the window was not shown");
    }
    // The first argument picks the help query; at() throws if the help text gives too few of them.
    const QString query = HelpQueries().at(static_cast<size_t>(state.range(0)));
    state.SetLabel(query.toStdString());
    // With 0 only the setText call is timed, with 1 the grid's repaint as well, so the difference
    // between the two runs is the cost of painting.
    const bool paint = state.range(1) != 0;
    size_t found = 0;
    TEdit* const searchBox = SearchBox(*form);
    QWidget* const grid = Grid(*form)->viewport();
    for (auto _ : state) {
        searchBox->setText(query);
        if (paint)
            grid->repaint();
        // With the clock stopped, the count is read while the query still applies; then the box is
        // emptied and the grid repainted, so that each iteration starts from the same state.
        state.PauseTiming();
        found = form->Listing().Count();
        searchBox->clear();
        grid->repaint();
        state.ResumeTiming();
    }
    state.counters["found"] = static_cast<double>(found);
}
// The grid's repaint alone, for comparison.
void BM_GridRepaint(benchmark::State& state)
{
    // A filter that selects this benchmark alone leaves no window to paint, which is reported as
    // an error.
    if (!SearchForm)
        return state.SkipWithError("runs after the search benchmark");
    SearchBox(*SearchForm)->clear();
    QWidget* const grid = Grid(*SearchForm)->viewport();
    for (auto _ : state)
        grid->repaint();
}

// 14 queries, each without and with the repaint, make 28 runs.
BENCHMARK(BM_SearchToRepaintedGrid)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 13, 1), {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridRepaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    TBenchApplication application(argc, argv);

    // The first window of the process: from process start to a shown window with every
    // record listed.
    {
        // The block ends this window's life before the benchmarks start, and nothing else has
        // opened a window before it.
        TForm1 first;
        first.show();
        if (QTest::qWaitForWindowExposed(&first)) {
            QCoreApplication::processEvents();
            ProcessToWindowMs = MillisecondsSinceProcessStart();
        }
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The application object is local to main while this window is a global, so without the reset
    // the window would be destroyed after the application, which Qt widgets must not outlive.
    SearchForm.reset();
    return 0;
}
