// A keystroke with the Groups panel shown: each key of a query typed into the real search
// box, timed from the key event until the window has painted what it changed, while the
// panel follows the listing. Also the time until the panel shows the result of the last
// key. Run offscreen by default, as the other window benchmarks.

#include "app/tests/FormParts.h"
#include "app/u_TavroProteomics.h"
#include "bench/BenchWindow.h"
#include "controls/kpEdit.h"
#include "data/Listing.h"

#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTabWidget>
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

void Settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QGuiApplication::sync();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

QLabel* PanelLine(int page)
{
    return Form->findChild<QLabel*>(page == 0 ? QStringLiteral("GroupsMapped")
                                              : QStringLiteral("GroupsMeasured"));
}

// Waits until the panel's line names the listing's count, the sign of a finished computation.
double WaitForPanel(int page)
{
    QElapsedTimer timer;
    timer.start();
    const QString listed = QString::fromStdU16String(
        IntToStrGrouped(static_cast<std::int64_t>(Form->Listing().Count()), UserNumberSeparators()));
    const bool shown = QTest::qWaitFor(
        [&] {
            const QString text = PanelLine(page)->text();
            return text.contains(listed) || text.contains(QStringLiteral("No records"));
        },
        5000);
    return shown ? double(timer.nsecsElapsed()) / 1e6 : -1.0;
}

std::vector<double> AllKeys;

// page -1: the panel hidden, for the same keys without it.
void BM_TypeWithGroups(benchmark::State& state, const std::string& query, int page)
{
    auto* dock = Form->findChild<QDockWidget*>(QStringLiteral("GroupsDock"));
    dock->setVisible(page >= 0);
    Settle();
    if (page >= 0) {
        Form->findChild<QTabWidget*>(QStringLiteral("GroupsPages"))->setCurrentIndex(page);
        WaitForPanel(page);
    }
    TEdit* edit = SearchBox(*Form);
    edit->setFocus();
    std::vector<double> keys;
    std::vector<double> panel;
    for (auto _ : state) {
        for (const char key : query) {
            QElapsedTimer timer;
            timer.start();
            QTest::keyClick(edit, key);
            Settle();
            keys.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        if (page >= 0)
            panel.push_back(WaitForPanel(page));
        QTest::keyClick(edit, 'a', Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Backspace);
        Settle();
        if (page >= 0)
            WaitForPanel(page);
    }
    state.counters["max_key_ms"] = *std::max_element(keys.begin(), keys.end());
    state.counters["median_key_ms"] = Median(keys);
    if (page >= 0) {
        AllKeys.insert(AllKeys.end(), keys.begin(), keys.end());
        state.counters["panel_after_last_key_ms"] = Median(panel);
    }
}

} // namespace

int main(int argc, char** argv)
{
    TBenchApplication application(argc, argv);
    {
        const QString settings = TForm1::OpenSettingsStore()->FileName();
        QDir().mkpath(QFileInfo(settings).path());
        QFile file(settings);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write("[Main]\nGroupsPanel-Visible=1\nDataPanel-Visible=1\n");
    }
    Form = std::make_unique<TForm1>();
    Form->resize(1200, 850);
    Form->show();
    Form->activateWindow();
    if (!QTest::qWaitForWindowExposed(Form.get()))
        return 1;
    Settle();

    for (const char* query : {"kinase", "myosin", "ribosomal", "mitochondrial"})
        for (const int page : {-1, 0, 1})
            benchmark::RegisterBenchmark((std::string("BM_TypeWithGroups/") +
                                          (page < 0    ? "hidden/"
                                           : page == 0 ? "enrichment/"
                                                       : "measures/") +
                                          query)
                                             .c_str(),
                                         BM_TypeWithGroups, std::string(query), page)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(5);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!AllKeys.empty())
        std::printf("keys with the panel shown: %zu, median %.2f ms, slowest %.2f ms\n", AllKeys.size(),
                    Median(AllKeys), *std::max_element(AllKeys.begin(), AllKeys.end()));
    Form.reset();
    return 0;
}
