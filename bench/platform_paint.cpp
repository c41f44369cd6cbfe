// Painting costs of the platform layer: a full grid view with 5,028 rows and the text
// call with an ellipsis, the work every repaint of the result list does per cell.

#include "platform/Graphics.h"
#include "platform/Grids.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace platform;

namespace
{

constexpr int DataRows = 5028;

void BM_PaintGridView(benchmark::State& state)
{
    TStringGrid grid;
    grid.SetColCount(9);
    grid.SetRowCount(DataRows + 1);
    // All 9 * 5,029 = 45,261 cells get their text before the timing starts, so the fill is not
    // part of the paint.
    for (int col = 0; col < grid.ColCount(); ++col)
        for (int row = 0; row < grid.RowCount(); ++row)
            grid.SetCells(col, row, QStringLiteral("Protein %1 kinase subunit %2").arg(row).arg(col));
    grid.SetDefaultColWidth(110);
    grid.SetDefaultRowHeight(18);
    grid.resize(1200, 800);
    // Scrolled to about the middle, so a cost that grows with the distance from the first row
    // would show in the figure.
    grid.SetTopRow(2500);
    // Takes the viewport's size, so it has to come after resize().
    QImage image(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        grid.PaintTo(painter, image.rect());
    }
    // Worked out from the grid's size, not counted while painting: 40 visible rows would give 9 *
    // (40 + 2) = 378.
    state.counters["cells"] = benchmark::Counter(double(9 * (grid.VisibleRowCount() + 2)));
}
BENCHMARK(BM_PaintGridView)->Unit(benchmark::kMillisecond);

void BM_DrawTextEndEllipsis(benchmark::State& state)
{
    // The order of these three declarations matters: they are destroyed in reverse, so the canvas
    // goes before the painter it was given, and the painter ends before its image is gone.
    QImage image(300, 40, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    TCanvas canvas(&painter);
    const QString text =
        QStringLiteral("Serine/threonine-protein kinase mTOR, FKBP12-rapamycin complex-associated protein");
    for (auto _ : state) {
        // Made anew in each pass, so a call that changed it could not alter the input of the next
        // one.
        TRect rect = Bounds(2, 1, 150, 16);
        benchmark::DoNotOptimize(canvas.DrawText(text, rect, DT_END_ELLIPSIS | DT_NOPREFIX | DT_RIGHT));
    }
}
BENCHMARK(BM_DrawTextEndEllipsis)->Unit(benchmark::kMicrosecond);

// Uses the text and rectangle of BM_DrawTextEndEllipsis without painting and without DT_RIGHT, so
// comparing the two hints at what the drawing adds.
void BM_LayoutTextEndEllipsis(benchmark::State& state)
{
    const TFont font;
    const QString text =
        QStringLiteral("Serine/threonine-protein kinase mTOR, FKBP12-rapamycin complex-associated protein");
    for (auto _ : state)
        benchmark::DoNotOptimize(
            LayoutText(text, Bounds(2, 1, 150, 16), DT_END_ELLIPSIS | DT_NOPREFIX, font));
}
BENCHMARK(BM_LayoutTextEndEllipsis)->Unit(benchmark::kMicrosecond);

void BM_LayoutTextWordBreak(benchmark::State& state)
{
    QString text;
    // 57 characters taken 100 times make 5,700 without a line break, so every break in the layout
    // has to come from the wrapping.
    for (int i = 0; i < 100; ++i)
        text += QStringLiteral("Search for \"protein kinase\" | phosphatase /mitochondrial ");
    // The default font is built in each pass here, unlike in BM_LayoutTextEndEllipsis, so its
    // construction is timed too.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            LayoutText(text, Bounds(0, 0, 400, 16), DT_WORDBREAK | DT_NOPREFIX, TFont{}));
    state.counters["chars"] = double(text.size());
}
BENCHMARK(BM_LayoutTextWordBreak)->Unit(benchmark::kMillisecond);

void BM_TextWidth(benchmark::State& state)
{
    TCanvas canvas;
    const QString text = QStringLiteral("Mol Weight (kDa)");
    for (auto _ : state)
        benchmark::DoNotOptimize(canvas.TextWidth(text));
}
BENCHMARK(BM_TextWidth)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, whose constructor picks the platform plugin. A value already
    // set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created before any benchmark runs, since widgets need it. It removes the arguments Qt knows
    // from argc and argv, and the benchmark library then reads the rest.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
