// Painting a full screen of the data grid (40 rows by 10 columns over 5,028 data rows)
// into an image, and scrolling it by one page.

#include "controls/kpVCLControlEx.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

// Builds a grid with made-up contents and times painting it into an image: in full, without its
// text, and after scrolling by a page. MakeGrid sets up the fields, the callbacks and a window
// size that fits one screen of rows, and each benchmark owns its own grid and an image as large as
// the grid's viewport. The cell texts are computed from row and field inside the callback, so
// their formatting is part of the measured paint. The main function chooses a Qt platform before
// it creates the application, which must exist before a grid is made.
constexpr int DataRows = 5028;
constexpr int Fields = 10;
constexpr int RowHeight = 24;
constexpr int ColWidth = 100;

std::unique_ptr<TDataGrid> MakeGrid()
{
    auto grid = std::make_unique<TDataGrid>();
    grid->SetFixedCols(0);
    grid->SetDefaultRowHeight(RowHeight);
    grid->SetOptions(grid->Options() | platform::goRowSelect);
    grid->BeginUpdate();
    for (std::uint32_t f = 0; f < Fields; ++f) {
        TDataGridFieldInfo& info = grid->FieldInfo(f);
        info.ColWidth = ColWidth;
        info.Style.Trimming = tmEndEllipsis;
        // Fields 0 and 1 hold the row number and the name and keep their default alignment; fields
        // 2 to 9 hold numbers.
        if (f > 1)
            info.Style.Alignment = taRightJustify;
        grid->ShowField(f);
    }
    grid->EndUpdate();
    // The header takes one row of its own, so the grid has 5,029 rows.
    grid->SetRowCount(1 + DataRows);
    grid->SetSortedField(2);
    // The row given here counts data rows from 0: row 0 of field 2 shows 1 * 1.618 * 2 as "3.24".
    grid->OnGetFieldText = [](TDataGrid&, bool isHeader, std::uint32_t field, int row, QString& text) {
        if (isHeader)
            text = QStringLiteral("Field number %1").arg(field);
        else if (field == 0)
            text = QString::number(row + 1);
        else if (field == 1)
            text = QStringLiteral("Protein name of row %1, a long one").arg(row);
        else
            text = QString::number((row + 1) * 1.618 * field, 'f', 2);
    };
    // Only even rows without a background of their own are tinted, so a colour already set in the
    // style is kept.
    grid->OnGetCellStyle = [](kp::TStringGrid&, int, int row, platform::TGridDrawState,
                              TDrawTextStyle& style) {
        if (row % 2 == 0 && style.BackColor == platform::clNone)
            style.BackColor = platform::RGBColor(0xF0, 0xF4, 0xFF);
    };
    // 40 data rows, the header and the grid lines; 10 columns.
    grid->resize(Fields * (ColWidth + 1) + 24, 41 * (RowHeight + 1) + 24);
    grid->show();
    return grid;
}

// The painter lives only for this call, so painting on the image has ended when the function
// returns.
void Paint(TDataGrid& grid, QImage& image)
{
    QPainter painter(&image);
    grid.PaintTo(painter, image.rect());
}

void BM_FullPaint(benchmark::State& state)
{
    auto grid = MakeGrid();
    QImage image(grid->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        Paint(*grid, image);
        // Makes the compiler treat the pixels as used, so writes to the image can't be dropped.
        benchmark::ClobberMemory();
    }
    // Reported so that a changed layout, which would change the amount of painting, shows in the
    // results.
    state.counters["rows"] = grid->VisibleRowCount();
    state.counters["cols"] = grid->VisibleColCount();
}
BENCHMARK(BM_FullPaint)->Unit(benchmark::kMillisecond);

// The same without the text step: what the grid itself costs around the text drawing.
void BM_FullPaintWithoutText(benchmark::State& state)
{
    auto grid = MakeGrid();
    grid->SetDrawLevel(1);
    QImage image(grid->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        Paint(*grid, image);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FullPaintWithoutText)->Unit(benchmark::kMillisecond);

void BM_ScrollPageAndPaint(benchmark::State& state)
{
    auto grid = MakeGrid();
    QImage image(grid->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    // At least 1, so the top row still moves if the grid reports no visible rows.
    const int page = std::max(1, grid->VisibleRowCount());
    for (auto _ : state) {
        int top = grid->TopRow() + page;
        // With a page of 40, a top row beyond 5029 - 40 = 4989 starts over at the first row below
        // the header, so the scrolling can go on for any number of iterations.
        if (top > grid->RowCount() - page)
            top = grid->FixedRows();
        grid->SetTopRow(top);
        Paint(*grid, image);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScrollPageAndPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform when the application is constructed, so the variable must be set
    // before that; a value from the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The application has already taken Qt's own arguments out of argv, so what remains unknown
    // here stops the run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
