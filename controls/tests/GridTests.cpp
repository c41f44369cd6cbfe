/*
 * Tests the extended string grid: where mouse presses go, wheel scrolling, styles per column, cell
 * text events and painting. The fixture shows a grid whose handlers append to lists, and each test
 * sends mouse events to the viewport and compares those lists with the grid's state. A press on a
 * fixed cell may be held back, clicked at once or passed to the platform grid, and the mouse-down
 * counter tells these apart. The painting tests render a grid into an image and read single pixels
 * or count dark ones, so they use plain colours that cannot be confused.
 */
#include "controls/kpEdit.h"
#include "controls/kpVCLControlEx.h"
#include "controls/tests/GridHelpers.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace platform;
using namespace gridtest;

namespace
{

// The defaulted comparison lets whole lists of clicks be compared in one check.
struct Click {
    int Col, Row;
    friend bool operator==(const Click&, const Click&) = default;
};

// A grid of 6 columns and 30 rows, one fixed row and column, recording its events.
class GridTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Grid.SetColCount(6);
        Grid.SetRowCount(30);
        // With column moving on, a press on a header can mean a click or the start of a move, so
        // the grid has to wait to find out. Sizing lets a press on a header border start a resize.
        Grid.SetOptions(Grid.Options() | goColMoving | goColSizing);
        Grid.OnFixedCellClicked = [this](kp::TStringGrid&, int c, int r) { Clicks.push_back({c, r}); };
        // Counts the presses that the platform grid handles, as opposed to those the extended grid
        // keeps to itself.
        Grid.OnMouseDown = [this](platform::TStringGrid&, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
            ++MouseDowns;
        };
        Grid.OnColumnMoved = [this](platform::TStringGrid&, int from, int to) {
            Moves.emplace_back(from, to);
        };
        Grid.OnColumnResized = [this](kp::TStringGrid&, int index, int oldW, int newW) {
            Resized.push_back({index, oldW, newW});
        };
        // Shown last, at a fixed size, so cell rectangles and the number of visible rows are
        // settled before a test uses them.
        ShowGrid(Grid);
    }

    kp::TStringGrid Grid;
    std::vector<Click> Clicks;
    int MouseDowns = 0;
    std::vector<std::pair<int, int>> Moves;
    // Each entry holds the column index, the old width and the new width.
    std::vector<std::vector<int>> Resized;
};

} // namespace

TEST_F(GridTest, QuickHeaderPressAndReleaseClicksTheHeader)
{
    const QPoint header = CellCentre(Grid, 2, 0);
    // The press is held back: until the release neither the click handler nor the platform hears
    // of it.
    Press(Grid, header);
    EXPECT_TRUE(Grid.MovePressPending());
    EXPECT_TRUE(Clicks.empty());
    EXPECT_EQ(MouseDowns, 0);
    Release(Grid, header);

    EXPECT_FALSE(Grid.MovePressPending());
    EXPECT_EQ(Clicks, (std::vector<Click>{{2, 0}}));
    // The platform gets the held press once the release has settled that it was a click, and no
    // move comes of it.
    EXPECT_EQ(MouseDowns, 1);
    EXPECT_TRUE(Moves.empty());
    EXPECT_EQ(Grid.GridState(), gsNormal);
}

TEST_F(GridTest, HeldHeaderPressBecomesAColumnMove)
{
    const QPoint header = CellCentre(Grid, 2, 0);
    Press(Grid, header);
    // Waits past the delay with 150 ms to spare, so the held press has turned into a move by
    // itself, without the mouse moving.
    QTest::qWait(MovePressDelayMs + 150);
    EXPECT_FALSE(Grid.MovePressPending());
    EXPECT_EQ(Grid.GridState(), gsColMoving);
    EXPECT_EQ(MouseDowns, 1); // the platform saw the press
    Release(Grid, header);

    // A press that became a move no longer counts as a click, even when it is released on the same
    // header.
    EXPECT_TRUE(Clicks.empty());
    EXPECT_TRUE(Moves.empty()); // released where it started
    EXPECT_EQ(Grid.GridState(), gsNormal);
}

TEST_F(GridTest, MovingHeaderPressMovesTheColumn)
{
    Grid.SetCells(1, 5, QStringLiteral("first"));
    Press(Grid, CellCentre(Grid, 1, 0));
    // Dragging to another header starts the move at once, without waiting for the delay.
    MoveHeld(Grid, CellCentre(Grid, 2, 0));
    EXPECT_EQ(Grid.GridState(), gsColMoving);
    MoveHeld(Grid, CellCentre(Grid, 3, 0));
    Release(Grid, CellCentre(Grid, 3, 0));

    EXPECT_TRUE(Clicks.empty());
    // The release over column 3 reports one move from 1 to 3, and the cells travel with their
    // column: the text stored in 1,5 is now found in 3,5.
    EXPECT_EQ(Moves, (std::vector<std::pair<int, int>>{{1, 3}}));
    EXPECT_EQ(Grid.Cells(3, 5), QStringLiteral("first"));
}

TEST_F(GridTest, CornerAndUnmovableFixedCellsClickAtOnce)
{
    // The corner cannot be moved, so there is nothing to wait for and the click comes on the
    // press, before the release.
    Press(Grid, CellCentre(Grid, 0, 0));
    EXPECT_EQ(Clicks, (std::vector<Click>{{0, 0}}));
    EXPECT_FALSE(Grid.MovePressPending());
    Release(Grid, CellCentre(Grid, 0, 0));

    // A row header without row moving: also at once, and the platform never sees the press.
    const int rowBefore = Grid.Row();
    Press(Grid, CellCentre(Grid, 0, 3));
    Release(Grid, CellCentre(Grid, 0, 3));
    EXPECT_EQ(Clicks, (std::vector<Click>{{0, 0}, {0, 3}}));
    // Still 0 after both presses, and for that reason the current row has not changed either.
    EXPECT_EQ(MouseDowns, 0);
    EXPECT_EQ(Grid.Row(), rowBefore);
}

TEST_F(GridTest, DataCellPressGoesToThePlatform)
{
    // A data cell is neither held back nor reported as a fixed click; the platform grid makes it
    // the current cell.
    Press(Grid, CellCentre(Grid, 3, 4));
    Release(Grid, CellCentre(Grid, 3, 4));
    EXPECT_TRUE(Clicks.empty());
    EXPECT_EQ(MouseDowns, 1);
    EXPECT_EQ(Grid.Col(), 3);
    EXPECT_EQ(Grid.Row(), 4);
}

TEST_F(GridTest, ColumnBorderDragReportsOldAndNewWidth)
{
    const int oldWidth = Grid.ColWidths(2);
    const TRect header = Grid.CellRect(2, 0);
    // The right edge of the header, where a press takes hold of the border of column 2 instead of
    // the header itself.
    const QPoint border(header.Right, (header.Top + header.Bottom) / 2);
    Press(Grid, border);
    // Already 1 before the release: a press that starts sizing is not held back as a header press
    // is.
    EXPECT_EQ(MouseDowns, 1);
    EXPECT_EQ(Grid.GridState(), gsColSizing);
    MoveHeld(Grid, border + QPoint(30, 0));
    Release(Grid, border + QPoint(30, 0));

    // Unchanged by the release, so the press is not handed over a second time.
    EXPECT_EQ(MouseDowns, 1);
    EXPECT_TRUE(Clicks.empty());
    ASSERT_EQ(Resized.size(), 1u);
    // With an old width of 64, for example, dragging by 30 reports {2, 64, 94}.
    EXPECT_EQ(Resized[0], (std::vector<int>{2, oldWidth, oldWidth + 30}));
    EXPECT_EQ(Grid.ColWidths(2), oldWidth + 30);
}

TEST_F(GridTest, WheelScrollsTheViewOnlyWhereItCan)
{
    Grid.WheelScrollsView = true;
    const int top = Grid.TopRow();
    const int row = Grid.Row();
    // A delta of -120 is one wheel notch downwards, and it scrolls by one row.
    EXPECT_TRUE(Wheel(Grid, -120));
    EXPECT_EQ(Grid.TopRow(), top + 1);
    EXPECT_EQ(Grid.Row(), row); // the current row stays
    EXPECT_TRUE(Wheel(Grid, 120));
    EXPECT_EQ(Grid.TopRow(), top);
    // An event that cannot scroll is left unaccepted, so Qt can offer it to a parent that scrolls.
    EXPECT_FALSE(Wheel(Grid, 120)); // already at the top

    // The highest top row that still fills the view: with 30 rows and 12 visible ones it is 18.
    const int lastPage = Grid.RowCount() - Grid.VisibleRowCount();
    Grid.SetTopRow(lastPage);
    ASSERT_EQ(Grid.TopRow(), lastPage);
    EXPECT_FALSE(Wheel(Grid, -120));
    EXPECT_EQ(Grid.TopRow(), lastPage);

    // Without the mode the wheel moves the current row.
    Grid.WheelScrollsView = false;
    // Row 0 is fixed, so 1 is the topmost position of the scrolling rows.
    Grid.SetTopRow(1);
    Grid.FocusCell(2, 2);
    Wheel(Grid, -120);
    EXPECT_EQ(Grid.Row(), 3);
}

TEST_F(GridTest, ColumnStylesFollowColumnCountAndMoves)
{
    TDrawTextStyle bold;
    bold.Bold = tsOn;
    TDrawTextStyle right;
    right.Alignment = taRightJustify;
    Grid.SetColumnStyle(2, bold);
    Grid.SetColumnStyle(3, right);
    TImageList images(8, 8);
    Grid.SetColumnImages(2, &images);

    // Added columns start with an unset style and no images, and the existing ones keep theirs.
    Grid.SetColCount(8);
    ASSERT_EQ(Grid.ColumnStyles().size(), 8u);
    EXPECT_TRUE(SameTextStyle(Grid.ColumnStyles()[7], UnsetTextStyle));
    EXPECT_EQ(Grid.ColumnImages(7), nullptr);

    // The style moves from 2 to 5 and the right-aligned one from 3 to 2. The images follow their
    // column as well, and the grid hands back the very pointer it was given.
    Grid.MoveColumn(2, 5); // 3, 4 and 5 shift left by one
    EXPECT_TRUE(SameTextStyle(Grid.ColumnStyles()[5], bold));
    EXPECT_TRUE(SameTextStyle(Grid.ColumnStyles()[2], right));
    EXPECT_EQ(Grid.ColumnImages(5), &images);
    EXPECT_EQ(Grid.ColumnImages(2), nullptr);

    Grid.SetColCount(3);
    EXPECT_EQ(Grid.ColumnStyles().size(), 3u);
}

TEST_F(GridTest, StyleIndexesAndSetters)
{
    // One index covers both kinds of style: the named constants reach the shared styles, and a
    // plain column number reaches that column's own. The addresses are compared to show that
    // Styles gives a reference and not a copy.
    EXPECT_EQ(&Grid.Styles(siDefault), &Grid.DefaultStyle);
    EXPECT_EQ(&Grid.Styles(siFixedCols), &Grid.FixedColsStyle);
    EXPECT_EQ(&Grid.Styles(siFixedRows), &Grid.FixedRowsStyle);
    EXPECT_EQ(&Grid.Styles(siSelected), &Grid.SelectedStyle);
    EXPECT_EQ(&Grid.Styles(siFocused), &Grid.FocusedStyle);
    EXPECT_EQ(&Grid.Styles(4), &Grid.ColumnStyles()[4]);
    EXPECT_EQ(Grid.DefaultStyle.Margins, (TStyleMargins{2, 1, 2, 1}));

    Grid.SetStyleAlignment(3, taCenter);
    Grid.SetStyleTrimming(siDefault, tmEndEllipsis);
    Grid.SetStyleRightMargin(siFixedRows, 6);
    EXPECT_EQ(Grid.ColumnStyles()[3].Alignment, taCenter);
    EXPECT_EQ(Grid.DefaultStyle.Trimming, tmEndEllipsis);
    EXPECT_EQ(Grid.FixedRowsStyle.Margins.Right, 6);

    // Beyond the columns an index names no style: setting it reaches none, and it reads unset.
    Grid.SetStyleBold(99, tsOn);
    EXPECT_TRUE(SameTextStyle(Grid.Styles(99), UnsetTextStyle));
    // Goes through the shared styles and then the columns, to show that the write to 99 was not
    // diverted to one of them.
    for (const int index : {siFocused, siSelected, siFixedRows, siFixedCols, siDefault})
        EXPECT_EQ(Grid.Styles(index).Bold, tsUnset) << index;
    for (const TDrawTextStyle& column : Grid.ColumnStyles())
        EXPECT_EQ(column.Bold, tsUnset);
}

TEST_F(GridTest, CellTextAndEditTextGoThroughTheEvent)
{
    Grid.SetCells(2, 3, QStringLiteral("stored"));
    QString text;
    Grid.GetCellText(2, 3, text);
    EXPECT_EQ(text, QStringLiteral("stored"));

    // The text arrives already filled with the stored value, so the handler can append to it or
    // replace it.
    Grid.OnGetCellText = [](kp::TStringGrid&, int c, int r, QString& t) {
        t += QStringLiteral("/%1,%2").arg(c).arg(r);
    };
    Grid.GetCellText(2, 3, text);
    EXPECT_EQ(text, QStringLiteral("stored")); // the event is off until enabled
    Grid.UseCellTextEvent = true;
    Grid.GetCellText(2, 3, text);
    // The variable still held "stored" from the call before; the result shows that GetCellText
    // replaces it rather than adding to it.
    EXPECT_EQ(text, QStringLiteral("stored/2,3"));
    // The editor starts from the same text that the cell shows, not from the stored one.
    EXPECT_EQ(Grid.GetEditText(2, 3), QStringLiteral("stored/2,3"));
}

TEST_F(GridTest, PrepareCellCanvasLeavesTheCellsFontAndBrush)
{
    TDrawTextStyle style;
    style.Bold = tsOn;
    style.BackColor = clYellow;
    style.FontColor = clNavy;
    Grid.SetColumnStyle(2, style);
    // The handler receives the style by reference and can add to it; italic joins the column's
    // bold in row 4 alone.
    Grid.OnGetCellStyle = [](kp::TStringGrid&, int, int r, TGridDrawState, TDrawTextStyle& s) {
        if (r == 4)
            s.Italic = tsOn;
    };
    // Keeps the current cell away from 2,4, so its selection colours do not replace the column's.
    Grid.FocusCell(1, 1);
    Grid.PrepareCellCanvas(2, 4);
    EXPECT_EQ(Grid.Canvas().Brush.Color, clYellow);
    EXPECT_EQ(Grid.Canvas().Font.Color, clNavy);
    EXPECT_EQ(Grid.Canvas().Font.Style, unsigned(fsBold | fsItalic));

    Grid.PrepareCellCanvas(2, 0); // a header: the fixed colour wins over the column's
    EXPECT_EQ(Grid.Canvas().Brush.Color, Grid.FixedColor());
}

// --- Drawing -------------------------------------------------------------------------------

namespace
{

// The flags say which parts are expected to be drawn at Level.
struct LevelCase {
    int Level;
    bool Background, Image, Text, OnDrawCell, Edges;
};

class GridDrawTest : public ::testing::TestWithParam<LevelCase>
{
};

} // namespace

TEST_P(GridDrawTest, DrawLevelSwitchesStepsOff)
{
    const LevelCase c = GetParam();
    kp::TStringGrid grid;
    grid.SetColCount(3);
    grid.SetRowCount(3);
    grid.SetDefaultColWidth(90);
    grid.SetColor(clWhite);
    grid.SetFixedColor(clSilver);
    TDrawTextStyle style;
    // Red differs from the grid's white, so a cell whose background step was left out can be
    // recognised.
    style.BackColor = clRed;
    style.FontColor = clBlack;
    grid.SetColumnStyle(1, style);
    grid.SetCells(1, 2, QStringLiteral("MMMMMM"));
    TImageList images(8, 8);
    QImage green(8, 8, QImage::Format_ARGB32);
    green.fill(Qt::green);
    images.Add(green);
    grid.SetColumnImages(1, &images);
    // Gives the image to row 2 alone; -1 stands for no image.
    grid.OnGetImageIndex = [](kp::TStringGrid&, int, int r, int& index) { index = r == 2 ? 0 : -1; };
    int drawCellCalls = 0;
    grid.OnDrawCell = [&](platform::TStringGrid&, int col, int row, const TRect&, TGridDrawState) {
        if (col == 1 && row == 2)
            ++drawCellCalls;
    };
    grid.SetDrawLevel(static_cast<std::uint8_t>(c.Level));
    ShowGrid(grid, 400, 200);
    // Showing the grid may already have painted it, and just the render below is to be counted.
    drawCellCalls = 0;

    const QImage image = Render(grid);
    const TRect cell = grid.CellRect(1, 2);
    const QColor white = Colour(clWhite);

    // A pixel in the bottom right corner, clear of the image and the text.
    EXPECT_EQ(Pixel(image, cell.Right - 2, cell.Bottom - 2), c.Background ? Colour(clRed) : white);
    EXPECT_EQ(Pixel(image, cell.Left + 5, cell.Top + 4) == QColor(Qt::green), c.Image);
    // Begins after the left margin of 2, the 8-pixel image and a gap of 1, so the green image
    // cannot take part in the count.
    const TRect textArea{cell.Left + 11, cell.Top, cell.Right - 2, cell.Bottom};
    // More than 10 dark pixels count as text, which does not depend on the exact shapes of the
    // font.
    EXPECT_EQ(CountPixels(image, textArea, IsDark) > 10, c.Text);
    EXPECT_EQ(drawCellCalls, c.OnDrawCell ? 1 : 0);

    // The raised edge of a fixed cell shades its bottom side.
    const TRect header = grid.CellRect(1, 0);
    const QColor edge = Pixel(image, (header.Left + header.Right) / 2, header.Bottom - 1);
    // The edge is judged against what lies behind it, which is the fixed colour or, without
    // backgrounds, the grid's white.
    const QColor behind = c.Background ? Colour(clSilver) : white;
    EXPECT_EQ(edge != behind, c.Edges) << edge.name().toStdString();
}

// Each level leaves out what the one before it does and something more: 1 the text, 2 the image, 3
// the background, 4 the edges, 6 the OnDrawCell call. Level 5 has the same flags as 4 because it
// differs in the focus rectangle, which this test does not look at.
INSTANTIATE_TEST_SUITE_P(Levels, GridDrawTest,
                         ::testing::Values(LevelCase{0, true, true, true, true, true},
                                           LevelCase{1, true, true, false, true, true},
                                           LevelCase{2, true, false, false, true, true},
                                           LevelCase{3, false, false, false, true, true},
                                           LevelCase{4, false, false, false, true, false},
                                           LevelCase{5, false, false, false, true, false},
                                           LevelCase{6, false, false, false, false, false}));

TEST(GridDraw, ImageSpaceIsKeptWithoutAnImage)
{
    // Leftmost text pixel of a cell, with and without an image list whose index is -1.
    const auto textStart = [](bool withImages) {
        kp::TStringGrid grid;
        grid.SetColCount(3);
        grid.SetRowCount(3);
        grid.SetDefaultColWidth(120);
        grid.SetColor(clWhite);
        grid.SetCells(2, 2, QStringLiteral("HHHH"));
        TImageList images(16, 16);
        if (withImages)
            grid.SetColumnImages(2, &images);
        ShowGrid(grid, 400, 200);
        const QImage image = Render(grid);
        const TRect cell = grid.CellRect(2, 2);
        // Goes column by column from the left, so the first dark pixel found is the leftmost one
        // in the cell.
        for (int x = cell.Left; x < cell.Right; ++x)
            for (int y = cell.Top; y < cell.Bottom; ++y)
                if (IsDark(image.pixelColor(x, y)))
                    return x - cell.Left;
        return -1;
    };
    // The text starts at least the left margin of 2 into the cell. An image list moves it by its
    // width of 16 and a gap of 1 even though no image is drawn, so texts in a column line up
    // whether or not their row has one.
    const int plain = textStart(false);
    ASSERT_GE(plain, 2);
    EXPECT_EQ(textStart(true), plain + 16 + 1);
}

TEST(GridDraw, SelectedCellsTakeTheHighlight)
{
    kp::TStringGrid grid;
    grid.SetColCount(4);
    grid.SetRowCount(4);
    grid.SetColor(clWhite);
    ShowGrid(grid, 400, 200);
    // The rectangle holds columns and rows as left, top, right, bottom, so cell 2,2 is its last
    // selected cell and 3,3 lies outside.
    grid.SetSelection({1, 1, 2, 2});
    const QImage image = Render(grid);
    const TRect selected = grid.CellRect(2, 2);
    const TRect plain = grid.CellRect(3, 3);
    EXPECT_EQ(Pixel(image, selected.Right - 2, selected.Bottom - 2), Colour(clHighlight));
    EXPECT_EQ(Pixel(image, plain.Right - 2, plain.Bottom - 2), Colour(clWhite));
}

TEST(GridDraw, FixedEdgesStopAtTheCellWithoutVerticalLines)
{
    // Without vertical lines there is no gap after a header for its raised edge to cover:
    // right of the last header both grids leave the grid's colour.
    const auto paintedAfterLastHeader = [](platform::TStringGrid& grid) {
        grid.SetColCount(3);
        grid.SetRowCount(3);
        grid.SetDefaultColWidth(90);
        // Lines of 2 pixels would leave a visible gap if a vertical line were drawn.
        grid.SetGridLineWidth(2);
        grid.SetColor(clWhite);
        // Replaces the whole option set, which drops the vertical lines that the default may
        // contain.
        grid.SetOptions(goFixedHorzLine | goHorzLine);
        ShowGrid(grid, 400, 200);
        const QImage image = Render(grid);
        const TRect last = grid.CellRect(2, 0);
        // Returns two neighbouring pixels of the bottom row: the last one inside the header and
        // the first one past it.
        return std::make_pair(Pixel(image, last.Right - 1, last.Bottom - 1),
                              Pixel(image, last.Right, last.Bottom - 1));
    };
    platform::TStringGrid plain;
    kp::TStringGrid extended;
    // Both grids run through the base class, so the extended one is held to the same edges as the
    // platform's.
    platform::TStringGrid* const grids[] = {&plain, &extended};
    for (platform::TStringGrid* grid : grids) {
        SCOPED_TRACE(grid == &plain ? "platform grid" : "extended grid");
        const auto [edge, after] = paintedAfterLastHeader(*grid);
        EXPECT_EQ(edge, Colour(clBtnShadow)); // the header's own bottom edge
        EXPECT_EQ(after, Colour(clWhite));
    }
}

TEST(GridDraw, RowSelectFocusRectangleOnlyAroundTheSelectionInView)
{
    kp::TStringGrid grid;
    grid.SetColCount(4);
    grid.SetRowCount(100);
    grid.SetOptions(grid.Options() | goRowSelect);
    ShowGrid(grid, 400, 200);
    grid.activateWindow();
    grid.setFocus();
    QApplication::processEvents();
    // The rectangle depends on the focus, so where the window system grants none the test could
    // not tell anything.
    if (!grid.hasFocus())
        GTEST_SKIP() << "the platform gives no focus";
    grid.FocusCell(1, 1);

    // Level 5 leaves the focus rectangle out and is otherwise the same as level 4.
    const auto differs = [&grid] {
        grid.SetDrawLevel(4);
        const QImage withRect = Render(grid);
        grid.SetDrawLevel(5);
        return withRect != Render(grid);
    };
    // The selected row 1 is in view here; with row 50 on top it is scrolled out, and no rectangle
    // may be left anywhere in the image.
    EXPECT_TRUE(differs());
    grid.SetTopRow(50);
    EXPECT_FALSE(differs());
}

TEST_F(GridTest, EditorIsTheStyledInplaceEditWithTheShownText)
{
    Grid.SetOptions(Grid.Options() | goEditing);
    Grid.SetCells(2, 3, QStringLiteral("raw"));
    Grid.UseCellTextEvent = true;
    // Changes the shown text while the stored one stays "raw", so the editor's text tells which of
    // them it was given.
    Grid.OnGetCellText = [](kp::TStringGrid&, int, int, QString& t) { t = t.toUpper(); };
    Grid.FocusCell(2, 3);
    Grid.setFocus();
    QTest::keyClick(Grid.viewport(), Qt::Key_F2);
    // If the key did not open an editor, it is opened directly, as the check concerns its type and
    // text and not the key.
    if (Grid.InplaceEditor() == nullptr)
        Grid.ShowEditor();
    ASSERT_NE(Grid.InplaceEditor(), nullptr);
    EXPECT_NE(dynamic_cast<TkpInplaceEdit*>(Grid.InplaceEditor()), nullptr);
    EXPECT_EQ(Grid.InplaceEditor()->text(), QStringLiteral("RAW"));
}
