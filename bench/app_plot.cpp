// The plot panel: redrawing the scatter of every record with a highlighted result, finding
// the point under the mouse, and a keystroke in the search box to the repainted grid and plot.

#include "app/PlotView.h"
#include "app/tests/FormParts.h"
#include "app/tests/PlotTestSupport.h"
#include "app/u_TavroProteomics.h"
#include "bench/BenchWindow.h"
#include "controls/kpEdit.h"
#include "data/Listing.h"
#include "platform/SettingsStore.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace
{

// Benchmarks the plot panel inside one real main window, which the first benchmark to run opens
// and the later ones reuse. Each benchmark calls OpenForm first and skips with an error if the
// panel is not there. They share the window's search text and toggles, so each sets the ones it
// depends on or puts them back afterwards. Drawing is timed through repaint(), which paints before
// it returns, so the cost falls inside the measured iteration.
std::unique_ptr<TForm1> Form;
// Points into Form's widget tree and is not owned here; it is valid only while Form lives.
TPlotView* View = nullptr;

// The window with the plot panel shown and "kinase" listed.
bool OpenForm()
{
    // Later calls do no setup; a null View means that the first attempt ended before the panel was
    // found.
    if (Form)
        return View != nullptr;
    const QString fileName = TForm1::OpenSettingsStore()->FileName();
    QDir().mkpath(QFileInfo(fileName).path());
    QFile file(fileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write("[Main]\nPlotPanel-Visible=1\n");
    // Closing flushes the text to disk, so the settings are complete before the form is
    // constructed.
    file.close();
    Form = std::make_unique<TForm1>();
    Form->resize(1400, 900);
    Form->show();
    if (!QTest::qWaitForWindowExposed(Form.get()))
        return false;
    View = Form->findChild<TPlotView*>(QStringLiteral("PlotView"));
    if (!View || !View->isVisible())
        return false;
    SearchBox(*Form)->setText(QStringLiteral("kinase"));
    QCoreApplication::processEvents();
    return true;
}

// arg 0: the faint layer is kept; arg 1: every point is placed and drawn again.
void BM_ScatterRedraw(benchmark::State& state)
{
    if (!OpenForm())
        return state.SkipWithError("the plot panel was not shown");
    const bool whole = state.range(0) != 0;
    state.SetLabel(whole ? "everything" : "kept faint layer");
    for (auto _ : state) {
        // Setting the axes to their present value changes nothing on screen but makes the next
        // repaint place every point again.
        if (whole)
            View->SetAxes(View->Axes());
        View->repaint();
    }
    // Read after the loop, so the counts describe the last drawing.
    const TDrawnPoints drawn = DrawnPoints(*View);
    state.counters["points"] = drawn.Faint;
    state.counters["strong"] = drawn.Strong;
}
BENCHMARK(BM_ScatterRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The figure: 27 listed records named at their points, median lines and the fitted line.
// arg 0: a new listing (labels placed anew, the faint layer kept); arg 1: everything again.
void BM_ScatterWithLabelsAndLine(benchmark::State& state)
{
    if (!OpenForm())
        return state.SkipWithError("the plot panel was not shown");
    for (const char* name : {"PlotLabels", "PlotMedians", "PlotFitLine"}) {
        auto* box = Form->findChild<QCheckBox*>(QLatin1String(name));
        if (!box)
            return state.SkipWithError("a toggle is missing");
        box->setChecked(true);
    }
    SearchBox(*Form)->setText(QStringLiteral("myosin"));
    QCoreApplication::processEvents();
    const bool whole = state.range(0) != 0;
    state.SetLabel(whole ? "everything" : "new listing");
    for (auto _ : state) {
        if (whole)
            View->SetAxes(View->Axes());
        else
            View->SetListed(Form->Listing().Sorted());
        View->repaint();
    }
    int placed = 0;
    // Placed() adds one for a label that found a place, so "placed" can be compared with "labels".
    for (const TPlotLabel& label : View->Labels())
        placed += label.Place.Placed();
    state.counters["labels"] = static_cast<double>(View->Labels().size());
    state.counters["placed"] = placed;
    // The window is shared, so the toggles and the "kinase" query are restored for whichever
    // benchmark runs next.
    for (const char* name : {"PlotLabels", "PlotMedians", "PlotFitLine"})
        Form->findChild<QCheckBox*>(QLatin1String(name))->setChecked(false);
    SearchBox(*Form)->setText(QStringLiteral("kinase"));
    QCoreApplication::processEvents();
}
BENCHMARK(BM_ScatterWithLabelsAndLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_HoverLookup(benchmark::State& state)
{
    if (!OpenForm())
        return state.SkipWithError("the plot panel was not shown");
    // The fixed seed gives every run the same sequence of mouse positions.
    std::mt19937 random(12);
    std::uniform_real_distribution<double> x(0, View->width());
    std::uniform_real_distribution<double> y(0, View->height());
    int hits = 0;
    for (auto _ : state) {
        const int record = View->RecordAt(QPointF(x(random), y(random)));
        // A negative record means no point under the position.
        hits += record >= 0;
        benchmark::DoNotOptimize(record);
    }
    // kAvgIterations divides by the iteration count: 250 hits in 1000 lookups are reported as
    // 0.25.
    state.counters["hit_share"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HoverLookup)->Unit(benchmark::kMicrosecond);

// arg 1: with the labels, the median lines and the fitted line shown.
void BM_KeystrokeToRepaintedGridAndPlot(benchmark::State& state)
{
    if (!OpenForm())
        return state.SkipWithError("the plot panel was not shown");
    const bool figure = state.range(0) != 0;
    state.SetLabel(figure ? "labels, medians, line" : "points");
    for (const char* name : {"PlotLabels", "PlotMedians", "PlotFitLine"})
        Form->findChild<QCheckBox*>(QLatin1String(name))->setChecked(figure);
    TEdit* const searchBox = SearchBox(*Form);
    QWidget* const grid = Grid(*Form)->viewport();
    // One letter short, so that the timed key completes "kinase".
    searchBox->setText(QStringLiteral("kinas"));
    searchBox->setFocus();
    size_t found = 0;
    for (auto _ : state) {
        QTest::keyClick(searchBox, Qt::Key_E);
        grid->repaint();
        View->repaint();
        state.PauseTiming();
        // Counted before the Backspace, while "kinase" is still listed. The Backspace and its
        // repaints run with the clock paused, so each iteration starts again from a painted
        // "kinas".
        found = Form->Listing().Count();
        QTest::keyClick(searchBox, Qt::Key_Backspace);
        grid->repaint();
        View->repaint();
        state.ResumeTiming();
    }
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_KeystrokeToRepaintedGridAndPlot)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    TBenchApplication application(argc, argv);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Form is a global and would outlive application, but widgets must be destroyed while the
    // QApplication still exists.
    Form.reset();
    return 0;
}
