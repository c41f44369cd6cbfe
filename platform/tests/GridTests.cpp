/*
 * Drives a string grid through simulated keys, mouse, wheel and scroll bar input as well as direct
 * calls, and checks what it reports, stores and paints. Most tests share a fixture that shows a
 * large grid, while a probe subclass records hook calls before passing them on to the grid. Tests
 * turn cell indexes into view positions with CellRect, so input and pixel checks follow the
 * current scroll position and sizes. Painting is checked by letting PaintTo draw into an image
 * whose pixels match view coordinates. Two tests build a local grid of their own instead, to watch
 * other hooks.
 */
#include "platform/Grids.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <utility>
#include <vector>

using namespace platform;

namespace
{

// A grid that records the hooks the controls override.
class TProbeGrid : public TStringGrid
{
  public:
    // Kept in call order with repeats, so a cell painted twice shows up as two entries.
    std::vector<std::pair<int, int>> Drawn;
    std::vector<std::pair<int, int>> Moved;
    int WidthChanges = 0;
    int MouseDowns = 0;

    // Records first, then hands on to TStringGrid, so the probe still paints, moves and sizes as
    // the plain grid does. The other overrides follow the same pattern.
    void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override
    {
        Drawn.emplace_back(col, row);
        TStringGrid::DrawCell(col, row, rect, state);
    }
    void ColumnMoved(int fromIndex, int toIndex) override
    {
        Moved.emplace_back(fromIndex, toIndex);
        TStringGrid::ColumnMoved(fromIndex, toIndex);
    }
    void ColWidthsChanged() override
    {
        ++WidthChanges;
        TStringGrid::ColWidthsChanged();
    }
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override
    {
        ++MouseDowns;
        TStringGrid::MouseDown(button, shift, x, y);
    }
};

// A shown, focused grid with every cell 64 x 24 and one-pixel lines.
struct GridFixture : ::testing::Test {
    TProbeGrid Grid;

    void SetUp() override
    {
        // At 65 x 25 pixels per cell with its line, 20 columns and 200 rows need about 1300 x 5000
        // pixels. That is far more than the 400 x 300 widget, so both directions can scroll.
        Grid.SetColCount(20);
        Grid.SetRowCount(200);
        Grid.resize(400, 300);
        Grid.show();
        // Keyboard focus takes effect only in the active window, so activation comes before
        // setFocus.
        QApplication::setActiveWindow(&Grid);
        Grid.setFocus();
        // Mouse input and pixel positions rely on a window that is really up. A fatal failure here
        // makes gtest skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Grid));
    }

    QWidget* View() { return Grid.viewport(); }

    // In viewport coordinates, as View() expects them. The cell must be in view, since a cell
    // outside it has an empty rectangle and no usable centre.
    QPoint CenterOf(int col, int row) { return ToQRect(Grid.CellRect(col, row)).center(); }

    // A press, a move and a release with the left button, as a drag of the mouse.
    void Drag(QPoint from, QPoint to)
    {
        // Two moves are sent, one halfway and one at the target, so the grid sees a drag in
        // progress before the release. With equal points this becomes a press and release in one
        // place.
        QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(View(), (from + to) / 2);
        QTest::mouseMove(View(), to);
        QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, to);
    }
};

} // namespace

TEST_F(GridFixture, KeyboardMovesTheCurrentCellAndScrolls)
{
    // A page is the number of rows wholly in view, so page down from row 1 must land on 1 + page.
    const int page = Grid.VisibleRowCount();
    // Page up from row 2 has to overshoot the first row for its case to mean anything: with a page
    // above 3, 2 - page is negative and the result must be held at 1.
    ASSERT_GT(page, 3);
    const struct {
        const char* Name;
        TGridCoord Start;
        int Key;
        Qt::KeyboardModifiers Modifiers;
        TGridCoord Expected;
    } cases[] = {
        {"down", {1, 1}, Qt::Key_Down, Qt::NoModifier, {1, 2}},
        {"up stops at the fixed row", {1, 1}, Qt::Key_Up, Qt::NoModifier, {1, 1}},
        {"right", {1, 1}, Qt::Key_Right, Qt::NoModifier, {2, 1}},
        {"left stops at the fixed column", {1, 5}, Qt::Key_Left, Qt::NoModifier, {1, 5}},
        {"page down", {3, 1}, Qt::Key_PageDown, Qt::NoModifier, {3, 1 + page}},
        {"page up", {3, 100}, Qt::Key_PageUp, Qt::NoModifier, {3, 100 - page}},
        {"page up stops at the first row", {3, 2}, Qt::Key_PageUp, Qt::NoModifier, {3, 1}},
        {"home", {7, 9}, Qt::Key_Home, Qt::NoModifier, {1, 9}},
        {"end", {7, 9}, Qt::Key_End, Qt::NoModifier, {19, 9}},
        {"ctrl home", {7, 90}, Qt::Key_Home, Qt::ControlModifier, {1, 1}},
        {"ctrl end", {2, 3}, Qt::Key_End, Qt::ControlModifier, {19, 199}},
        {"down stops at the last row", {4, 199}, Qt::Key_Down, Qt::NoModifier, {4, 199}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case sets its own starting cell, so a failure in one does not shift the next. The
        // scroll position does carry over from case to case.
        ASSERT_TRUE(Grid.FocusCell(c.Start.X, c.Start.Y));
        QTest::keyClick(&Grid, static_cast<Qt::Key>(c.Key), c.Modifiers);
        EXPECT_EQ(Grid.Col(), c.Expected.X);
        EXPECT_EQ(Grid.Row(), c.Expected.Y);
        // The current cell is always wholly in view.
        EXPECT_GE(Grid.Row(), Grid.TopRow());
        // The upper bound is exclusive: with TopRow 10 and 8 visible rows, rows 10 to 17 are
        // wholly in view and row 18 is at best cut off.
        EXPECT_LT(Grid.Row(), Grid.TopRow() + Grid.VisibleRowCount());
        EXPECT_GE(Grid.Col(), Grid.LeftCol());
        EXPECT_LT(Grid.Col(), Grid.LeftCol() + Grid.VisibleColCount());
    }

    // Shift extends the selection from the anchor instead of moving it.
    Grid.FocusCell(2, 2);
    QTest::keyClick(&Grid, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&Grid, Qt::Key_Right, Qt::ShiftModifier);
    // The anchor stays at (2, 2) while the far corner goes to (2, 3) with the first key and to (3,
    // 3) with the second.
    EXPECT_EQ(Grid.Selection(), (TGridRect{2, 2, 3, 3}));
}

TEST_F(GridFixture, MouseToCellAndCellRectAgreeAlsoAfterScrolling)
{
    // The last value, 200, is one past the last row index. The grid holds it back to the last
    // possible top row, which is why the trace prints TopRow() and not the requested value.
    for (const int topRow : {1, 50, Grid.RowCount()}) {
        Grid.SetTopRow(topRow);
        Grid.SetLeftCol(3);
        SCOPED_TRACE(Grid.TopRow());
        for (int col = 0; col < Grid.ColCount(); ++col) {
            for (int row = 0; row < Grid.RowCount(); ++row) {
                const TRect rect = Grid.CellRect(col, row);
                // Column 0 and row 0 are fixed and so always in view. The <= takes in one cell
                // beyond the wholly visible ones, the one cut off by the edge of the view, which
                // must have a rectangle too.
                const bool inView =
                    (col == 0 || (col >= Grid.LeftCol() && col <= Grid.LeftCol() + Grid.VisibleColCount())) &&
                    (row == 0 || (row >= Grid.TopRow() && row <= Grid.TopRow() + Grid.VisibleRowCount()));
                ASSERT_EQ(!rect.IsEmpty(), inView) << col << "," << row;
                if (rect.IsEmpty())
                    continue;
                // The full size is expected even for a cell cut off by the edge, so CellRect must
                // not clip to the view.
                EXPECT_EQ(rect.Width(), 64);
                EXPECT_EQ(rect.Height(), 24);
                // Right and Bottom are exclusive: the cell at column 0 covers x 0 to 63, its Right
                // is 64, where the grid line runs, and column 1 starts at 65. The three points are
                // the first pixel, the last pixel and the crossing of the lines.
                for (const QPoint p :
                     {QPoint(rect.Left, rect.Top), QPoint(rect.Right - 1, rect.Bottom - 1),
                      QPoint(rect.Right, rect.Bottom)}) { // the grid line belongs to the cell
                    const TGridCoord hit = Grid.MouseCoord(p.x(), p.y());
                    EXPECT_EQ(hit, (TGridCoord{col, row})) << p.x() << "," << p.y();
                }
            }
        }
    }
    // The fixed row and column stay in place while scrolling.
    Grid.SetTopRow(50);
    EXPECT_EQ(Grid.CellRect(0, 0), Bounds(0, 0, 64, 24));
    // The top row sits right below the fixed one: 24 pixels of row 0 plus 1 pixel of line.
    EXPECT_EQ(Grid.CellRect(3, 50).Top, 25);
    // Beyond the last column there is no cell.
    Grid.SetColCount(3);
    // Both start as a valid index, so the -1 below proves that MouseToCell wrote them.
    int col = 0;
    int row = 0;
    // Three columns of 65 pixels end at x 194, so x 200 misses them. Height 30 does lie within a
    // row, yet row must be -1 as well: a miss in one direction voids the whole cell.
    Grid.MouseToCell(3 * 65 + 5, 30, col, row);
    EXPECT_EQ(col, -1);
    EXPECT_EQ(row, -1);
}

TEST_F(GridFixture, ClickSelectsAndShiftClickExtends)
{
    int clicks = 0;
    Grid.OnClick = [&](TStringGrid&) { ++clicks; };
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, CenterOf(2, 3));
    EXPECT_EQ(Grid.Col(), 2);
    EXPECT_EQ(Grid.Row(), 3);
    QTest::mouseClick(View(), Qt::LeftButton, Qt::ShiftModifier, CenterOf(4, 5));
    EXPECT_EQ(Grid.Selection(), (TGridRect{2, 3, 4, 5}));
    EXPECT_EQ(Grid.Col(), 2); // the current cell stays where the selection started
    EXPECT_EQ(clicks, 2);

    // A cell that SelectCell refuses is not entered.
    Grid.OnSelectCell = [](TStringGrid&, int c, int, bool& canSelect) { canSelect = c != 3; };
    // Column 4 is allowed and moves the current cell to (4, 4) first. The refused click on column
    // 3 must then leave it there.
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, CenterOf(4, 4));
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, CenterOf(3, 3));
    EXPECT_EQ(Grid.Col(), 4);
    EXPECT_EQ(Grid.Row(), 4);
}

TEST_F(GridFixture, DraggingAColumnBorderResizesThroughColWidthsChanged)
{
    Grid.SetOptions(Grid.Options() | goColSizing);
    const TRect header = Grid.CellRect(2, 0);
    // Right is the x of the grid line after column 2. Columns 0 to 2 take 65 pixels each, so the
    // header starts at 130 and its line is at 194.
    const QPoint border(header.Right, header.Top + 5);

    TGridState state;
    int index = -1;
    int pos = 0;
    int ofs = 0;
    // The point at x 195 already belongs to column 3, but the sizing zone reaches past the line
    // and names the column to its left. The offset is the line minus the mouse, 194 - 195 = -1, so
    // adding it to a mouse position gives the border.
    Grid.CalcSizingState(border.x() + 1, border.y(), state, index, pos, ofs);
    EXPECT_EQ(state, gsColSizing);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(pos, header.Right);
    EXPECT_EQ(ofs, -1);
    // 20 pixels into the header is far enough from the borders on both sides to count as an
    // ordinary press.
    Grid.CalcSizingState(header.Left + 20, border.y(), state, index, pos, ofs);
    EXPECT_EQ(state, gsNormal);
    Grid.CalcSizingState(border.x(), header.Bottom + 30, state, index, pos, ofs); // not in the header
    EXPECT_EQ(state, gsNormal);

    // Cleared so that the counts below belong to this one drag and not to the setup.
    Grid.WidthChanges = 0;
    Grid.MouseDowns = 0;
    int mouseDownEvents = 0;
    Grid.OnMouseDown = [&](TStringGrid&, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        ++mouseDownEvents;
    };
    Drag(border, border + QPoint(30, 0));
    // 64 + 30 = 94. The drag sends two moves, yet the width change is reported once.
    EXPECT_EQ(Grid.ColWidths(2), 94);
    EXPECT_EQ(Grid.WidthChanges, 1);
    // The MouseDown hook runs for a sizing press too; just the user's event is held back.
    EXPECT_EQ(Grid.MouseDowns, 1);
    EXPECT_EQ(mouseDownEvents, 0); // a sizing press raises no OnMouseDown
    EXPECT_EQ(Grid.GridState(), gsNormal);

    // Without the option the border is an ordinary header press.
    Grid.SetOptions(Grid.Options() & ~goColSizing);
    Drag(border, border + QPoint(30, 0));
    EXPECT_EQ(Grid.ColWidths(2), 94);
    EXPECT_EQ(mouseDownEvents, 1);
}

TEST_F(GridFixture, DraggingAHeaderMovesTheColumnWithItsCellsAndWidth)
{
    Grid.SetOptions(Grid.Options() | goColMoving);
    for (int col = 0; col < Grid.ColCount(); ++col)
        Grid.SetCells(col, 1, QString("c%1").arg(col));
    // The texts and this one odd width mark each column's origin, so the checks can tell whether
    // both travel with a moved column.
    Grid.SetColWidths(1, 50);
    std::vector<std::pair<int, int>> events;
    Grid.OnColumnMoved = [&](TStringGrid&, int from, int to) { events.emplace_back(from, to); };

    // While dragging, a mark shows where the column will go: after column 3.
    QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, CenterOf(1, 0));
    // The press, move and release are sent one by one here, because the grid must be painted and
    // examined between the move and the release.
    QTest::mouseMove(View(), CenterOf(3, 0));
    EXPECT_EQ(Grid.GridState(), gsColMoving);
    QImage image(View()->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    Grid.PaintTo(painter, image.rect());
    painter.end();
    // Row 5 is well below the header, so this also shows that the mark runs down through the
    // cells. Moving to the right puts the column after its target, hence the mark on the right
    // edge of column 3 and none on its left.
    const TRect target = Grid.CellRect(3, 5);
    EXPECT_EQ(QColor(image.pixel(target.Right, target.Top + 5)), ToQColor(clHighlight));
    EXPECT_NE(QColor(image.pixel(target.Left, target.Top + 5)), ToQColor(clHighlight));
    QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, CenterOf(3, 0));
    ASSERT_EQ(Grid.Moved, (std::vector<std::pair<int, int>>{{1, 3}}));
    // The hook and the user's event must report the same move.
    EXPECT_EQ(events, Grid.Moved);
    // Taking column 1 out lets 2 and 3 slide left, so the order c1 c2 c3 becomes c2 c3 c1, and the
    // width of 50 ends up at index 3.
    EXPECT_EQ(Grid.Cells(3, 1), "c1");
    EXPECT_EQ(Grid.Cells(1, 1), "c2");
    EXPECT_EQ(Grid.Cells(2, 1), "c3");
    EXPECT_EQ(Grid.ColWidths(3), 50);
    EXPECT_EQ(Grid.ColWidths(1), 64);

    // Back to the left; a press and release in one place moves nothing.
    Drag(CenterOf(3, 0), CenterOf(1, 0));
    // This move undoes the first one, so the columns are in their original order again for the
    // deletion below.
    EXPECT_EQ(Grid.Moved.back(), std::make_pair(3, 1));
    EXPECT_EQ(Grid.Cells(1, 1), "c1");
    Drag(CenterOf(2, 0), CenterOf(2, 0));
    EXPECT_EQ(Grid.Moved.size(), 2u);

    // DeleteColumn moves the column to the end first, then drops it.
    Grid.DeleteColumn(1);
    // With 20 columns the last index is 19. Column 1 goes there, the others slide left, and
    // cutting the count to 19 drops it, which leaves c2 at index 1.
    EXPECT_EQ(Grid.Moved.back(), std::make_pair(1, 19));
    EXPECT_EQ(Grid.ColCount(), 19);
    EXPECT_EQ(Grid.Cells(1, 1), "c2");
}

TEST_F(GridFixture, PaintsOnlyTheCellsInView)
{
    const QSize size = View()->size();
    // Returns the painted cells as a set, which loses order and repeats. Drawn keeps the raw
    // calls, so a caller can compare both sizes.
    auto paint = [&] {
        Grid.Drawn.clear();
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        Grid.PaintTo(painter, QRect(QPoint(0, 0), size));
        return std::set<std::pair<int, int>>(Grid.Drawn.begin(), Grid.Drawn.end());
    };
    // Works out the visible cells from CellRect alone, independent of the painting code. The lists
    // start with the fixed column 0 and row 0, which the loops from LeftCol and TopRow do not
    // reach.
    auto expected = [&] {
        std::set<std::pair<int, int>> cells;
        std::vector<int> cols{0};
        std::vector<int> rows{0};
        for (int c = Grid.LeftCol(); c < Grid.ColCount() && Grid.CellRect(c, 0).Left < size.width(); ++c)
            if (!Grid.CellRect(c, 0).IsEmpty())
                cols.push_back(c);
        for (int r = Grid.TopRow(); r < Grid.RowCount() && !Grid.CellRect(0, r).IsEmpty(); ++r)
            rows.push_back(r);
        for (int c : cols)
            for (int r : rows)
                cells.emplace(c, r);
        return cells;
    };
    const auto first = paint();
    EXPECT_EQ(Grid.Drawn.size(), first.size()); // each cell once
    EXPECT_EQ(first, expected());
    // At most 7 columns of 65 pixels start within 400 pixels and 12 rows of 25 within 300, which
    // makes 84 cells at the most.
    EXPECT_LT(first.size(), 120u); // far fewer than 20 x 200

    Grid.SetTopRow(120);
    Grid.SetLeftCol(5);
    const auto scrolled = paint();
    EXPECT_EQ(scrolled, expected());
    // The fixed corner stays, (5, 120) is now the first scrolling cell, and (1, 1) has left the
    // view.
    EXPECT_TRUE(scrolled.count({0, 0}));
    EXPECT_TRUE(scrolled.count({5, 120}));
    EXPECT_FALSE(scrolled.count({1, 1}));

    // A partial repaint paints only the cells it touches.
    Grid.Drawn.clear();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // The rectangle leaves out the grid lines and so touches no neighbour. Comparing the raw list
    // also shows that no fixed cell is painted along with it.
    Grid.PaintTo(painter, ToQRect(Grid.CellRect(6, 122)));
    EXPECT_EQ(Grid.Drawn, (std::vector<std::pair<int, int>>{{6, 122}}));
}

TEST_F(GridFixture, WheelMovesTheCurrentRowUnlessAHandlerTakesIt)
{
    Grid.FocusCell(2, 5);
    // Qt reports a normal wheel notch as an angle of 120, negative when turned towards the user,
    // which moves the current row down.
    auto turn = [&](int delta) {
        QWheelEvent event(QPointF(50, 50), View()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(View(), &event);
    };
    turn(-120);
    EXPECT_EQ(Grid.Row(), 6);
    turn(120);
    turn(120);
    EXPECT_EQ(Grid.Row(), 4);
    turn(-60); // half a notch waits for the other half
    EXPECT_EQ(Grid.Row(), 4);
    // -60 and -60 add up to one notch of -120, so the row moves from 4 to 5.
    turn(-60);
    EXPECT_EQ(Grid.Row(), 5);

    Grid.OnMouseWheelDown = [](TStringGrid&, Qt::KeyboardModifiers, const QPoint&, bool& handled) {
        handled = true;
    };
    // A full notch that would go to row 6, but the handler has claimed it.
    turn(-120);
    EXPECT_EQ(Grid.Row(), 5);
}

TEST_F(GridFixture, CountChangesKeepTheCurrentCellInsideAndReportTheOldSize)
{
    struct TSizeProbe : TStringGrid {
        std::vector<std::pair<int, int>> Sizes;
        // Receives the counts from before the change; the new ones are already available from the
        // grid.
        void SizeChanged(int oldColCount, int oldRowCount) override
        {
            Sizes.emplace_back(oldColCount, oldRowCount);
        }
    } grid;
    grid.SetColCount(8);
    grid.SetRowCount(50);
    grid.FocusCell(7, 49);
    grid.SetRowCount(10);
    // Row 49 no longer exists, so the current cell falls back to the last of the ten rows.
    EXPECT_EQ(grid.Row(), 9);
    grid.SetColCount(1); // the fixed column gives way
    // One entry per change, each with the counts it replaced: a new grid is 5 x 5, then 8 x 5, 8 x
    // 50 and 8 x 10.
    EXPECT_EQ(grid.Sizes, (std::vector<std::pair<int, int>>{{5, 5}, {8, 5}, {8, 50}, {8, 10}}));
    EXPECT_EQ(grid.FixedCols(), 0);
    EXPECT_EQ(grid.Col(), 0);
    // A grid keeps at least one column, so a count of 0 becomes 1.
    grid.SetColCount(0);
    EXPECT_EQ(grid.ColCount(), 1);
}

TEST_F(GridFixture, EditorShowsTheCellTextAndWritesItBack)
{
    Grid.SetOptions(Grid.Options() | goEditing);
    Grid.SetCells(2, 2, "old");
    Grid.FocusCell(2, 2);
    QTest::keyClick(&Grid, Qt::Key_F2);
    ASSERT_TRUE(Grid.EditorMode());
    TInplaceEdit* editor = Grid.InplaceEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "old");
    // The editor covers the cell exactly, without its grid lines.
    EXPECT_EQ(editor->geometry(), ToQRect(Grid.CellRect(2, 2)));
    QTest::keyClicks(editor, "new");
    // The typed text replaces the old one as a whole and reaches the cell with the keystrokes,
    // before the editor is closed.
    EXPECT_EQ(Grid.Cells(2, 2), "new");
    QTest::keyClick(editor, Qt::Key_Escape);
    // Since typing has already changed the cell, Escape has to put back the text from before the
    // edit.
    EXPECT_EQ(Grid.Cells(2, 2), "old");
    EXPECT_FALSE(Grid.EditorMode());
    EXPECT_FALSE(editor->isVisible());

    // Typing into the grid starts the editor with the typed character.
    QTest::keyClick(&Grid, Qt::Key_X);
    EXPECT_TRUE(Grid.EditorMode());
    // The character that opens the editor is not lost, and it replaces "old" instead of being
    // appended.
    EXPECT_EQ(Grid.Cells(2, 2), "x");
}

TEST_F(GridFixture, RowsAreSizedAndMovedFromTheFixedColumn)
{
    // Declared before the grid so that it outlives it, as the grid keeps a plain pointer to it.
    struct TRowProbe {
        std::vector<std::pair<int, int>> Moves;
        int HeightChanges = 0;
    } probe;
    struct TRowGrid : TStringGrid {
        TRowProbe* Probe = nullptr;
        void RowMoved(int fromIndex, int toIndex) override
        {
            Probe->Moves.emplace_back(fromIndex, toIndex);
            TStringGrid::RowMoved(fromIndex, toIndex);
        }
        void RowHeightsChanged() override
        {
            ++Probe->HeightChanges;
            TStringGrid::RowHeightsChanged();
        }
    } grid;
    // Set before anything else is called, because both hooks use the pointer without a check.
    grid.Probe = &probe;
    grid.SetRowCount(20);
    grid.resize(400, 300);
    grid.SetOptions(grid.Options() | goRowSizing | goRowMoving);
    for (int row = 0; row < grid.RowCount(); ++row)
        grid.SetCells(1, row, QString("r%1").arg(row));
    grid.SetCells(2, 2, "only"); // the one text of its column
    grid.show();
    QWidget* view = grid.viewport();

    const TRect cell = grid.CellRect(0, 3);
    // Bottom is the y of the grid line under row 3. The point lies in the fixed column, where rows
    // are sized: 16 pixels down give 24 + 16 = 40.
    const QPoint border(cell.Left + 10, cell.Bottom);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, border);
    QTest::mouseMove(view, border + QPoint(0, 16));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, border + QPoint(0, 16));
    EXPECT_EQ(grid.RowHeights(3), 40);
    EXPECT_EQ(probe.HeightChanges, 1);

    // Read after the resize, since the rows below row 3 have shifted down by 16 pixels.
    const QPoint from = ToQRect(grid.CellRect(0, 2)).center();
    const QPoint to = ToQRect(grid.CellRect(0, 5)).center();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(view, to);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
    // Rows r2 r3 r4 r5 at indexes 2 to 5 become r3 r4 r5 r2, and the height of 40 goes with r3 to
    // index 2.
    EXPECT_EQ(probe.Moves, (std::vector<std::pair<int, int>>{{2, 5}}));
    EXPECT_EQ(grid.Cells(1, 5), "r2");
    EXPECT_EQ(grid.Cells(1, 2), "r3"); // the rows between moved up with their heights
    EXPECT_EQ(grid.Cells(2, 5), "only");
    // The old place must be empty, not a leftover copy, even in a column that holds no other text.
    EXPECT_EQ(grid.Cells(2, 2), "");
    EXPECT_EQ(grid.RowHeights(2), 40);

    // Rows cut off take their texts with them.
    grid.SetRowCount(4);
    grid.SetRowCount(20);
    // Row 3 survives the cut to four rows. Rows 4 and up come back blank, although index 5 held
    // texts before.
    EXPECT_EQ(grid.Cells(1, 3), "r4");
    EXPECT_EQ(grid.Cells(1, 5), "");
    EXPECT_EQ(grid.Cells(2, 5), "");
}

TEST_F(GridFixture, ScrollBarsFollowTheCountsAndMoveTheView)
{
    int topLeftChanges = 0;
    Grid.OnTopLeftChanged = [&](TStringGrid&) { ++topLeftChanges; };
    QScrollBar* bar = Grid.verticalScrollBar();
    // The bar's value is the top row itself, so it starts at 1, the first row below the fixed one.
    EXPECT_EQ(bar->minimum(), 1);
    // The last top row that still fills the view: with 10 visible rows it would be 190, showing
    // rows 190 to 199.
    EXPECT_EQ(bar->maximum(), Grid.RowCount() - Grid.VisibleRowCount());

    bar->setValue(40);
    EXPECT_EQ(Grid.TopRow(), 40);
    EXPECT_EQ(topLeftChanges, 1);
    Grid.SetTopRow(1000); // beyond the end: the last rows fill the view
    EXPECT_EQ(Grid.TopRow(), bar->maximum());
    EXPECT_EQ(bar->value(), Grid.TopRow());

    // Dragging the thumb moves the view on release, or at once with thumb tracking.
    for (const bool tracking : {false, true}) {
        Grid.SetOptions(tracking ? Grid.Options() | goThumbTracking : Grid.Options() & ~goThumbTracking);
        Grid.SetTopRow(10);
        // Marking the slider as held down makes the new position count as a drag in progress.
        // Without tracking the top row stays at 10 until the slider is let go.
        bar->setSliderDown(true);
        bar->setSliderPosition(30);
        EXPECT_EQ(Grid.TopRow(), tracking ? 30 : 10);
        bar->setSliderDown(false);
        EXPECT_EQ(Grid.TopRow(), 30);
    }

    Grid.SetRowCount(5);
    // All rows fit now, so the view returns to the first row and the bar's range shrinks to a
    // single value.
    EXPECT_EQ(Grid.TopRow(), 1);
    EXPECT_EQ(bar->maximum(), 1);
    QCoreApplication::processEvents(); // the scroll area hides its bars on a queued call
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(GridFixture, ContextPopupReportsThePositionAndCanBeHandled)
{
    QMenu menu;
    Grid.SetPopupMenu(&menu);
    std::vector<QPoint> positions;
    // Captured by reference, so changing it later changes the handler's answer.
    bool handle = true;
    Grid.OnContextPopup = [&](TStringGrid&, const QPoint& pos, bool& handled) {
        positions.push_back(pos);
        handled = handle;
    };
    QContextMenuEvent mouse(QContextMenuEvent::Mouse, QPoint(30, 40), View()->mapToGlobal(QPoint(30, 40)));
    QApplication::sendEvent(View(), &mouse);
    QContextMenuEvent keyboard(QContextMenuEvent::Keyboard, QPoint(0, 0), View()->mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(View(), &keyboard);
    // A request from the keyboard has no mouse position and is reported as (-1, -1), whatever
    // position the event carries.
    EXPECT_EQ(positions, (std::vector<QPoint>{{30, 40}, {-1, -1}}));
    EXPECT_FALSE(menu.isVisible());

    handle = false; // unhandled, the grid's own menu opens
    QApplication::sendEvent(View(), &mouse);
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
}

TEST_F(GridFixture, DefaultDrawingFillsFixedSelectedAndNormalCells)
{
    // This cell is selected but not current, so its text must take the selection's colour.
    Grid.SetCells(2, 1, "W");
    Grid.FocusCell(1, 1);
    Grid.SetSelection({1, 1, 2, 2});
    Grid.clearFocus(); // unfocused: the current cell is drawn as selected, without a focus rectangle
    QImage image(View()->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    Grid.PaintTo(painter, image.rect());
    painter.end();
    // Reads a pixel by its offset from the cell's top left corner. An offset of 64 is one past the
    // cell's width and so hits its grid line.
    auto at = [&](int col, int row, int dx, int dy) {
        const TRect r = Grid.CellRect(col, row);
        return QColor(image.pixel(r.Left + dx, r.Top + dy));
    };
    EXPECT_EQ(at(3, 0, 10, 10), ToQColor(clBtnFace));
    EXPECT_EQ(at(3, 0, 0, 10), ToQColor(clBtnHighlight)); // raised edge of a fixed cell
    EXPECT_EQ(at(3, 3, 10, 10), ToQColor(clWindow));
    EXPECT_EQ(at(2, 2, 40, 10), ToQColor(clHighlight));
    EXPECT_EQ(at(1, 1, 40, 10), ToQColor(clHighlight));
    // Lines follow each cell: black in the fixed area, silver between normal cells.
    EXPECT_EQ(at(0, 3, 64, 10), ToQColor(clBlack));
    EXPECT_EQ(at(3, 3, 64, 10), ToQColor(clSilver));
    // The cell text is drawn in the highlight text colour.
    bool textInk = false;
    const TRect text = Grid.CellRect(2, 1);
    // The place of the glyph depends on the font, so the whole cell is searched and one exact
    // match is enough.
    for (int y = text.Top; y < text.Bottom; ++y)
        for (int x = text.Left; x < text.Right; ++x)
            textInk |= QColor(image.pixel(x, y)) == ToQColor(clHighlightText);
    EXPECT_TRUE(textInk);
}

TEST_F(GridFixture, OutOfRangeSizesAndIndexesAreClampedOrIgnored)
{
    // Adding sizes this large would overflow an int. With the limit of 1000000 even 200 rows and
    // their lines add up to 400 million, well below 2147483647.
    Grid.SetColWidths(1, std::numeric_limits<int>::max());
    Grid.SetColWidths(2, -5);
    Grid.SetRowHeights(1, std::numeric_limits<int>::max());
    Grid.SetGridLineWidth(std::numeric_limits<int>::max());
    EXPECT_LE(Grid.GridLineWidth(), 1000000);
    // Back to one pixel, so that the layout checks below are not dominated by a huge line.
    Grid.SetGridLineWidth(1);
    // Column 99 does not exist, and neither does cell (-1, 500): writes to them are ignored, and
    // reading such a cell gives an empty text.
    Grid.SetColWidths(99, 10);
    Grid.SetCells(-1, 500, "x");
    EXPECT_LE(Grid.ColWidths(1), 1000000);
    EXPECT_EQ(Grid.ColWidths(2), 0);
    EXPECT_EQ(Grid.Cells(-1, 500), "");

    // The view still lays out, paints, hits and moves.
    const TRect first = Grid.CellRect(1, 1);
    EXPECT_EQ(first.Left, Grid.CellRect(0, 0).Right + Grid.GridLineWidth());
    // Column 1 is wider than the whole view, so column 3 lies outside it.
    EXPECT_TRUE(Grid.CellRect(3, 1).IsEmpty());
    EXPECT_EQ(Grid.MouseCoord(first.Left + 5, first.Top + 5), (TGridCoord{1, 1}));
    QImage image(View()->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    Grid.PaintTo(painter, image.rect());
    painter.end();
    QTest::keyClick(&Grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(Grid.Col(), 19);
    EXPECT_EQ(Grid.Row(), 199);
    // To show the last cell the grid must scroll past the huge column and row.
    EXPECT_FALSE(Grid.CellRect(19, 199).IsEmpty());
}
