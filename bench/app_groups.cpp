// A keystroke with the Groups panel shown: each key of a query typed into the real search
// box, and the Backspace that clears it, timed from the key event until the window has
// painted the listing's change (key), and until the panel has painted its result of that
// key too (last paint), as a person sees it and as typing-latency times it: to the last
// change on the screen. Run offscreen by default, as the other window benchmarks; the same
// keys on a real X server: bench/typing-groups.sh.

#include "app/tests/FormParts.h"
#include "app/u_TavroProteomics.h"
#include "bench/BenchWindow.h"
#include "controls/kpEdit.h"
#include "data/Listing.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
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
std::vector<double> AllLastPaints;

// Counts the shown page's table updates, each the panel's result of a listing.
struct TPanelUpdates {
    explicit TPanelUpdates(int page)
    {
        const QAbstractItemModel* model =
            Form->findChild<QTableView*>(page == 0 ? QStringLiteral("GroupsTerms")
                                                   : QStringLiteral("GroupsByMeasure"))
                ->model();
        for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            Connections.push_back(QObject::connect(model, signal, [this] { ++Count; }));
        Connections.push_back(QObject::connect(model, &QAbstractItemModel::dataChanged, [this] { ++Count; }));
    }
    ~TPanelUpdates()
    {
        for (const QMetaObject::Connection& connection : Connections)
            QObject::disconnect(connection);
    }
    int Count = 0;
    std::vector<QMetaObject::Connection> Connections;
};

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
    const TPanelUpdates updates(std::max(page, 0));
    TEdit* edit = SearchBox(*Form);
    edit->setFocus();
    std::vector<double> keys;
    std::vector<double> lastPaints;
    // One key: the window's frame, then, when the listing changed, the panel's.
    const auto timedKey = [&](Qt::Key key, char letter) {
        const tInt32s before = Form->Listing().Matches();
        const int updatesBefore = updates.Count;
        QElapsedTimer timer;
        timer.start();
        if (letter)
            QTest::keyClick(edit, letter);
        else
            QTest::keyClick(edit, key);
        Settle();
        keys.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (page >= 0 && Form->Listing().Matches() != before) {
            // Woken by the result as it arrives: no polling interval in the figure.
            QElapsedTimer limit;
            limit.start();
            while (updates.Count == updatesBefore && limit.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            Settle();
        }
        lastPaints.push_back(double(timer.nsecsElapsed()) / 1e6);
    };
    for (auto _ : state) {
        for (const char letter : query)
            timedKey(Qt::Key_unknown, letter);
        QTest::keyClick(edit, 'a', Qt::ControlModifier);
        timedKey(Qt::Key_Backspace, 0);
    }
    state.counters["max_key_ms"] = *std::max_element(keys.begin(), keys.end());
    state.counters["median_key_ms"] = Median(keys);
    state.counters["max_last_paint_ms"] = *std::max_element(lastPaints.begin(), lastPaints.end());
    state.counters["median_last_paint_ms"] = Median(lastPaints);
    if (page >= 0) {
        AllKeys.insert(AllKeys.end(), keys.begin(), keys.end());
        AllLastPaints.insert(AllLastPaints.end(), lastPaints.begin(), lastPaints.end());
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
    if (!AllKeys.empty()) {
        std::printf("keys with the panel shown: %zu, window's frame median %.2f ms, slowest %.2f ms\n",
                    AllKeys.size(), Median(AllKeys), *std::max_element(AllKeys.begin(), AllKeys.end()));
        std::printf("  to the panel's last paint: median %.2f ms, slowest %.2f ms\n", Median(AllLastPaints),
                    *std::max_element(AllLastPaints.begin(), AllLastPaints.end()));
    }
    Form.reset();
    return 0;
}
