/*
 * Implements a string grid on a Qt scroll area that scrolls by whole cells. Qt's event handlers
 * unpack their events and call MouseDown, KeyDown and the like, which change the shared state: the
 * current cell, the selection's other corner (the anchor), the first scrolled cell and the drag
 * state. Changes go through MoveCurrent, MoveAnchor and MoveTopLeft, which keep view, scroll bars
 * and editor in step and ask for a repaint. Painting and hit testing both read the layout from
 * short-lived TAxis values, so they agree on where cells lie.
 */
#include "platform/Grids.h"

#include "platform/GridAccessible.h"
#include "platform/MoveEntry.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimerEvent>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

namespace platform
{

namespace
{

// DoMouseWheel() adds up wheel movement until it reaches this amount, then makes one step.
constexpr int WheelDelta = 120;
// Milliseconds between two scroll steps while a drag is held outside the scrolled cells.
constexpr int DragScrollInterval = 60;
constexpr int SizingRange = 7; // width of the zone around a border that starts sizing
// Widths, heights and line widths stay far below the range where summing the cells in
// view could overflow, whatever a caller (or a stored setting) asks for.
constexpr int MaxExtent = 1000000;

int ClampExtent(int value)
{
    // A negative size becomes 0, which keeps the position sums from running backwards.
    return std::clamp(value, 0, MaxExtent);
}

// Index of a cell after the cell at fromIndex has moved to toIndex.
int MoveAdjust(int position, int fromIndex, int toIndex)
{
    // Moving 1 to 3 sends 1 to 3 and shifts 2 and 3 down to 1 and 2; 0 and 4 stay. Moving 3 to 1
    // shifts 1 and 2 up to 2 and 3.
    if (position == fromIndex)
        return toIndex;
    if (position > fromIndex && position <= toIndex)
        return position - 1;
    if (position < fromIndex && position >= toIndex)
        return position + 1;
    return position;
}

// The state a cell is painted in; a fixed cell is never selected or focused.
TGridDrawState DrawStateOf(const TStringGrid& grid, int col, int row, const TGridRect& selection,
                           bool focused)
{
    if (col < grid.FixedCols() || row < grid.FixedRows())
        return gdFixed;
    TGridDrawState state = 0;
    if (focused && col == grid.Col() && row == grid.Row())
        state |= gdFocused;
    // Independent of gdFocused: the current cell is a corner of the selection and so usually
    // carries both flags.
    if (selection.Contains(col, row))
        state |= gdSelected;
    return state;
}

// The default drawing's background; leaves canvas with the cell's font and brush: the
// highlight for a selected cell (the focused one only when it is drawn selected), else the
// fixed or the grid's colour.
void FillCellBackground(TCanvas& canvas, const TStringGrid& grid, const TRect& rect, TGridDrawState state)
{
    canvas.Font = grid.Font();
    canvas.Brush.Style = bsSolid;
    const bool highlighted = (state & gdSelected) &&
                             (!(state & gdFocused) || (grid.Options() & (goDrawFocusSelected | goRowSelect)));
    if (highlighted) {
        canvas.Brush.Color = clHighlight;
        canvas.Font.Color = clHighlightText;
    } else {
        canvas.Brush.Color = (state & gdFixed) ? grid.FixedColor() : grid.Color();
    }
    canvas.FillRect(rect);
}

// Black lines vanish on a dark desktop's fixed cells: there they take the middle between
// the buttons' colour and their text.
QColor FixedLineColour(const QPalette& colours)
{
    const QColor buttonText = colours.color(QPalette::ButtonText);
    const QColor button = colours.color(QPalette::Button);
    // The theme counts as dark when its window background is darker than its window text.
    const bool dark =
        colours.color(QPalette::Window).lightness() < colours.color(QPalette::WindowText).lightness();
    return dark ? QColor((buttonText.red() + button.red()) / 2, (buttonText.green() + button.green()) / 2,
                         (buttonText.blue() + button.blue()) / 2)
                : ToQColor(clBlack);
}

} // namespace

// ---------------------------------------------------------------------------------------
// One axis of the grid as it lies in view: fixed cells from 0, then the scrolled cells
// from First. Every cell is followed by a grid line of LineWidth pixels.

struct TStringGrid::TAxis {
    // A reference to the grid's own sizes, while the numbers below are copies. After a scroll or a
    // change of counts an axis is out of date and a new one must be taken from HorzAxis() or
    // VertAxis().
    const std::vector<int>& Extents;
    int LineWidth;
    int FixedCount;
    int Count;
    int First;
    int ClientExtent;

    int Extent(int i) const { return Extents[static_cast<std::size_t>(i)]; }

    // The first pixel of the scrolled cells: two fixed cells of 40 and 30 with lines of 1 give 72.
    int FixedBoundary() const
    {
        int pos = 0;
        for (int i = 0; i < FixedCount; ++i)
            pos += Extent(i) + LineWidth;
        return pos;
    }

    // Start of cell i in view, -1 when it is scrolled out of view.
    int Start(int i) const
    {
        if (i < 0 || i >= Count)
            return -1;
        int pos = 0;
        if (i < FixedCount) {
            for (int j = 0; j < i; ++j)
                pos += Extent(j) + LineWidth;
            return pos;
        }
        // Cells from FixedCount up to First - 1 are scrolled away under the fixed ones.
        if (i < First)
            return -1;
        pos = FixedBoundary();
        for (int j = First; j < i; ++j) {
            pos += Extent(j) + LineWidth;
            // Leaving at the client edge bounds the work by the cells in view, however great i is.
            if (pos >= ClientExtent)
                return -1;
        }
        return pos < ClientExtent ? pos : -1;
    }

    // The last scrolled cell that is wholly in view (First - 1 when none is).
    int LastFullVisible() const
    {
        int pos = FixedBoundary();
        int last = First - 1;
        for (int i = First; i < Count; ++i) {
            // The trailing line may fall outside. With fixed cells up to 20, cells of 30, lines of
            // 1 and a client of 100, cells start at 20, 51 and 82; the third would end at 112, so
            // the second is the answer.
            if (pos + Extent(i) > ClientExtent)
                break;
            last = i;
            pos += Extent(i) + LineWidth;
        }
        return last;
    }

    // The cell whose area (with its trailing line) holds pos, -1 for none.
    int CellAt(int pos) const
    {
        if (pos < 0)
            return -1;
        int start = 0;
        int stop = FixedCount;
        int line = 0;
        // Past the fixed cells the count starts at First, since the cells before it take no room
        // in view. The client edge is not tested here: a pos beyond it can give a cell that is not
        // in view.
        if (pos >= FixedBoundary()) {
            start = First;
            stop = Count;
            line = FixedBoundary();
        }
        for (int i = start; i < stop; ++i) {
            line += Extent(i) + LineWidth;
            if (pos < line)
                return i;
        }
        return -1;
    }

    // The cells in view with their start positions, fixed ones first.
    TAxisCells Visible() const
    {
        TAxisCells cells;
        int pos = 0;
        for (int i = 0; i < FixedCount && pos < ClientExtent; ++i) {
            cells.emplace_back(i, pos);
            pos += Extent(i) + LineWidth;
        }
        // Only the start is tested, so a last cell that is cut off by the edge is still listed and
        // painted.
        for (int i = First; i < Count && pos < ClientExtent; ++i) {
            cells.emplace_back(i, pos);
            pos += Extent(i) + LineWidth;
        }
        return cells;
    }

    // Where the grid ends in view: after the line of the last of the cells (from Visible,
    // not empty), within the client area.
    int End(const TAxisCells& cells) const
    {
        const auto& [last, start] = cells.back();
        return std::min(start + Extent(last) + LineWidth, ClientExtent);
    }

    // The greatest first scrolled cell that still fills the view from the end.
    int MaxFirst() const
    {
        // Without scrolled cells the first one is FixedCount by convention, which gives the scroll
        // bars an empty range.
        if (Count <= FixedCount)
            return FixedCount;
        const int room = ClientExtent - FixedBoundary();
        int first = Count - 1;
        int used = Extent(first);
        // Walks back from the last cell while one more still fits. With room 100, cells of 30 and
        // lines of 1 the sums are 30, 61, 92 and then 123, so three fit and of 10 cells the answer
        // is 7. A last cell larger than the room is taken all the same.
        while (first - 1 >= FixedCount && used + LineWidth + Extent(first - 1) <= room) {
            --first;
            used += LineWidth + Extent(first);
        }
        return std::max(first, FixedCount);
    }
};

// ---------------------------------------------------------------------------------------

TInplaceEdit::TInplaceEdit(TStringGrid& grid) : QLineEdit(grid.viewport()), FGrid(grid)
{
    // The editor is a child of the viewport, so CellRect() positions serve as its geometry without
    // conversion.
    setFrame(false);
    hide();
    // textEdited comes from the user's typing and not from setText(), so loading a cell into the
    // editor does not write it back. Code that sets the text and wants it stored must call
    // SetEditText() itself.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (FGrid.FInplaceCol >= 0 && FGrid.FInplaceRow >= 0)
            FGrid.SetEditText(FGrid.FInplaceCol, FGrid.FInplaceRow, text);
    });
}

void TInplaceEdit::UpdateContents()
{
    // The limit goes first, because setText() cuts the text to the limit in force. A limit of 0 or
    // less means the line edit's usual 32767.
    setMaxLength(FGrid.GetEditLimit() > 0 ? FGrid.GetEditLimit() : 32767);
    setText(FGrid.GetEditText(FGrid.Col(), FGrid.Row()));
}

void TInplaceEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // Typing has been stored key by key, so cancelling must put the text from before the edit
        // back into both the editor and the cell.
        setText(FGrid.FEditorOriginal);
        if (FGrid.FInplaceCol >= 0 && FGrid.FInplaceRow >= 0)
            FGrid.SetEditText(FGrid.FInplaceCol, FGrid.FInplaceRow, FGrid.FEditorOriginal);
        [[fallthrough]];
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With goAlwaysShowEditor the editor stays open; Escape then only restores the text.
        if (!(FGrid.Options() & goAlwaysShowEditor)) {
            FGrid.HideEditor();
            FGrid.setFocus(Qt::OtherFocusReason);
        }
        event->accept();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Vertical moves belong to the grid, even while editing; Left, Right, Home and End stay
        // with the line edit.
        FGrid.KeyDown(event->key(), event->modifiers());
        event->accept();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void TInplaceEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    BoundsChanged();
}

void TInplaceEdit::moveEvent(QMoveEvent* event)
{
    QLineEdit::moveEvent(event);
    BoundsChanged();
}

// ---------------------------------------------------------------------------------------

TStringGrid::TStringGrid(QWidget* parent) : QAbstractScrollArea(parent)
{
    FColWidths.assign(static_cast<std::size_t>(FColCount), FDefaultColWidth);
    FRowHeights.assign(static_cast<std::size_t>(FRowCount), FDefaultRowHeight);
    // Columns start without any stored text; SetCells() makes room up to the row it needs.
    FCells.assign(static_cast<std::size_t>(FColCount), {});
    // Focus is taken by MouseDown itself, as the class library's grid does.
    setFocusPolicy(Qt::TabFocus);
    // Moves without a pressed button are needed too, for the sizing cursor over header borders.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // Paint fills the whole clip first: what lies below need not be painted.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The view follows the thumb only on release, until SetOptions() turns tracking on with
    // goThumbTracking.
    verticalScrollBar()->setTracking(false);
    horizontalScrollBar()->setTracking(false);
    FCanvas.Font = FFont;
    UpdateScrollRange();
}

TStringGrid::~TStringGrid() = default;

int TStringGrid::HorzLineWidth() const
{
    // The width of the vertical lines, which lie along the horizontal axis. The gap is there as
    // soon as either the fixed or the scrolled cells show lines; which parts are coloured is
    // decided in PaintVertLines().
    return (FOptions & (goFixedVertLine | goVertLine)) ? FGridLineWidth : 0;
}

int TStringGrid::VertLineWidth() const
{
    return (FOptions & (goFixedHorzLine | goHorzLine)) ? FGridLineWidth : 0;
}

TStringGrid::TAxis TStringGrid::HorzAxis() const
{
    // A fresh view of the columns as they are now; cheap to make, so callers take a new one after
    // each change.
    return {FColWidths, HorzLineWidth(), FFixedCols, FColCount, FTopLeft.X, viewport()->width()};
}

TStringGrid::TAxis TStringGrid::VertAxis() const
{
    return {FRowHeights, VertLineWidth(), FFixedRows, FRowCount, FTopLeft.Y, viewport()->height()};
}

int TStringGrid::MaxTopRow() const
{
    return VertAxis().MaxFirst();
}

int TStringGrid::MaxLeftCol() const
{
    return HorzAxis().MaxFirst();
}

// --- Counts and sizes ------------------------------------------------------------------

void TStringGrid::SetColCount(int value)
{
    value = std::max(value, 1);
    if (value == FColCount)
        return;
    // At least one column must stay scrollable. Shrinking to 3 columns with 3 fixed ones first
    // lowers the fixed count to 2; doing this before ChangeSize() keeps the fixed count below the
    // column count throughout.
    if (value <= FFixedCols)
        SetFixedCols(value - 1);
    ChangeSize(value, FRowCount);
}

void TStringGrid::SetRowCount(int value)
{
    value = std::max(value, 1);
    if (value == FRowCount)
        return;
    // As for columns: the fixed rows give way before the row count shrinks.
    if (value <= FFixedRows)
        SetFixedRows(value - 1);
    ChangeSize(FColCount, value);
}

void TStringGrid::ChangeSize(int newColCount, int newRowCount)
{
    // The editor is closed while its column and row still mean the cell it was opened on.
    if (FEditorMode)
        HideEditor();
    const int oldColCount = FColCount;
    const int oldRowCount = FRowCount;
    FColCount = newColCount;
    FRowCount = newRowCount;
    // Existing sizes are kept and added cells get the default one.
    FColWidths.resize(static_cast<std::size_t>(FColCount), FDefaultColWidth);
    FRowHeights.resize(static_cast<std::size_t>(FRowCount), FDefaultRowHeight);
    // A column holds the texts up to the last row that was given one.
    FCells.resize(static_cast<std::size_t>(FColCount));
    // Columns are only ever shortened here; an added row costs no storage until it gets a text.
    for (auto& column : FCells)
        if (column.size() > static_cast<std::size_t>(FRowCount))
            column.resize(static_cast<std::size_t>(FRowCount));

    auto clampCoord = [this](TGridCoord& c) {
        // The inner min keeps the lower limit from passing the upper one, for which std::clamp is
        // undefined.
        c.X = std::clamp(c.X, std::min(FFixedCols, FColCount - 1), FColCount - 1);
        c.Y = std::clamp(c.Y, std::min(FFixedRows, FRowCount - 1), FRowCount - 1);
    };
    clampCoord(FCurrent);
    clampCoord(FAnchor);
    // With row selection the anchor stays in the last column, so that the selection spans the row.
    if (FOptions & goRowSelect)
        FAnchor.X = FColCount - 1;
    // Called when the new counts, texts and selection are in place; the old counts come as
    // arguments.
    SizeChanged(oldColCount, oldRowCount);
    UpdateScrollRange();
    Invalidate();
    // Last, so that a reader that asks at once finds the finished layout.
    NotifyGridLayoutChanged(*this);
}

void TStringGrid::SetFixedCols(int value)
{
    // The upper limit leaves one scrollable column; in a grid of one column the fixed count can
    // only be 0.
    SetFixedCount(FFixedCols, std::clamp(value, 0, FColCount - 1));
}

void TStringGrid::SetFixedRows(int value)
{
    SetFixedCount(FFixedRows, std::clamp(value, 0, FRowCount - 1));
}

// A new count of fixed columns or rows sends the view and the current cell back to the
// first scrollable cell.
void TStringGrid::SetFixedCount(int& count, int value)
{
    if (value == count)
        return;
    if (FEditorMode)
        HideEditor();
    // count refers to FFixedCols or FFixedRows itself, so it has to be set before the next line
    // reads both.
    count = value;
    FTopLeft = {FFixedCols, FFixedRows};
    FCurrent = FTopLeft;
    FAnchor = FCurrent;
    if (FOptions & goRowSelect)
        FAnchor.X = FColCount - 1;
    UpdateScrollRange();
    Invalidate();
}

void TStringGrid::SetDefaultColWidth(int value)
{
    value = ClampExtent(value);
    FDefaultColWidth = value;
    // Widths that were set for single columns are lost: the default replaces them all.
    std::fill(FColWidths.begin(), FColWidths.end(), value);
    ColWidthsChanged();
}

void TStringGrid::SetDefaultRowHeight(int value)
{
    value = ClampExtent(value);
    FDefaultRowHeight = value;
    std::fill(FRowHeights.begin(), FRowHeights.end(), value);
    RowHeightsChanged();
}

int TStringGrid::ColWidths(int col) const
{
    // An index outside the grid gets the default instead of reading past the vector.
    return col >= 0 && col < FColCount ? FColWidths[static_cast<std::size_t>(col)] : FDefaultColWidth;
}

void TStringGrid::SetColWidths(int col, int width)
{
    if (col < 0 || col >= FColCount)
        return;
    width = ClampExtent(width);
    // An unchanged width causes no new scroll range and no repaint.
    if (FColWidths[static_cast<std::size_t>(col)] == width)
        return;
    FColWidths[static_cast<std::size_t>(col)] = width;
    ColWidthsChanged();
}

int TStringGrid::RowHeights(int row) const
{
    return row >= 0 && row < FRowCount ? FRowHeights[static_cast<std::size_t>(row)] : FDefaultRowHeight;
}

void TStringGrid::SetRowHeights(int row, int height)
{
    if (row < 0 || row >= FRowCount)
        return;
    height = ClampExtent(height);
    if (FRowHeights[static_cast<std::size_t>(row)] == height)
        return;
    FRowHeights[static_cast<std::size_t>(row)] = height;
    RowHeightsChanged();
}

void TStringGrid::SetGridLineWidth(int value)
{
    value = ClampExtent(value);
    if (value == FGridLineWidth)
        return;
    FGridLineWidth = value;
    UpdateScrollRange();
    // A thicker line pushes the cells after the first one along, so an open editor has to move
    // with its cell.
    UpdateEdit();
    Invalidate();
}

void TStringGrid::SetOptions(TGridOptions value)
{
    if (value == FOptions)
        return;
    FOptions = value;
    // Row selection and editing exclude each other, as in CanEditShow().
    if (!(FOptions & goEditing) || (FOptions & goRowSelect))
        HideEditor();
    if (FOptions & goRowSelect) {
        // The current cell and the anchor go to the two ends of the row, which is how row
        // selection is represented throughout.
        FCurrent.X = std::min(FFixedCols, FColCount - 1);
        FAnchor = {FColCount - 1, FCurrent.Y};
    }
    verticalScrollBar()->setTracking((FOptions & goThumbTracking) != 0);
    horizontalScrollBar()->setTracking((FOptions & goThumbTracking) != 0);
    ShowEditorIfAlways();
    // Line options change the room between cells, and with it the last possible scroll position.
    UpdateScrollRange();
    Invalidate();
}

// --- Appearance ------------------------------------------------------------------------

void TStringGrid::SetColor(TColor value)
{
    if (value == FColor)
        return;
    FColor = value;
    Invalidate();
}

void TStringGrid::SetFixedColor(TColor value)
{
    if (value == FFixedColor)
        return;
    FFixedColor = value;
    Invalidate();
}

void TStringGrid::SetFont(const TFont& value)
{
    if (value == FFont)
        return;
    FFont = value;
    FCanvas.Font = value;
    // The editor is made on first use and may not exist yet; UpdateEdit() gives a new one the
    // font.
    if (FEditor)
        FEditor->setFont(value.ToQFont());
    Invalidate();
}

void TStringGrid::SetCtl3D(bool value)
{
    if (value == FCtl3D)
        return;
    FCtl3D = value;
    Invalidate();
}

void TStringGrid::SetDefaultDrawing(bool value)
{
    if (value == FDefaultDrawing)
        return;
    FDefaultDrawing = value;
    Invalidate();
}

// --- Cells -----------------------------------------------------------------------------

QString TStringGrid::Cells(int col, int row) const
{
    if (col < 0 || row < 0 || col >= FColCount || row >= FRowCount)
        return {};
    const std::vector<QString>& column = FCells[static_cast<std::size_t>(col)];
    // A row past the stored part of its column has simply had no text yet and reads as empty.
    return static_cast<std::size_t>(row) < column.size() ? column[static_cast<std::size_t>(row)] : QString();
}

void TStringGrid::SetCells(int col, int row, const QString& value)
{
    if (col < 0 || row < 0 || col >= FColCount || row >= FRowCount)
        return;
    std::vector<QString>& column = FCells[static_cast<std::size_t>(col)];
    if (static_cast<std::size_t>(row) >= column.size()) {
        // Clearing a cell that was not stored needs no room. A text for row 4 of an empty column
        // makes it 5 entries long.
        if (value.isEmpty())
            return;
        column.resize(static_cast<std::size_t>(row) + 1);
    }
    QString& cell = column[static_cast<std::size_t>(row)];
    if (cell == value)
        return;
    cell = value;
    InvalidateCell(col, row);
}

// --- Current cell, selection, scrolling -------------------------------------------------

void TStringGrid::SetCol(int value)
{
    // Setting the same column again raises no Click(); FocusCell() itself would.
    if (value != FCurrent.X)
        FocusCell(value, FCurrent.Y);
}

void TStringGrid::SetRow(int value)
{
    if (value != FCurrent.Y)
        FocusCell(FCurrent.X, value);
}

bool TStringGrid::FocusCell(int col, int row)
{
    return FocusCellFrom(col, row, true);
}

bool TStringGrid::FocusCellFrom(int col, int row, bool moveAnchor)
{
    const bool moved = MoveCurrent(col, row, moveAnchor, true);
    // The editor update and Click() follow even when the move was refused; only the result tells
    // the caller about that.
    UpdateEdit();
    Click();
    return moved;
}

bool TStringGrid::MoveCurrent(int col, int row, bool moveAnchor, bool show)
{
    if (col < 0 || row < 0 || col >= FColCount || row >= FRowCount)
        return false;
    // Asked before anything changes, so a refusal leaves current cell, selection and view
    // untouched.
    if (!SelectCell(col, row))
        return false;
    FCurrent = {col, row};
    // Closing the editor also clears FEditorMode, so the caller's UpdateEdit() opens none on the
    // new cell unless the editor is always shown.
    if (!(FOptions & goAlwaysShowEditor))
        HideEditor();
    // Without goRangeSelect the anchor follows in any case, whatever the caller asked for.
    if (moveAnchor || !(FOptions & goRangeSelect)) {
        FAnchor = FCurrent;
        if (FOptions & goRowSelect)
            FAnchor.X = FColCount - 1;
    }
    // Comes after the anchor was taken from FCurrent. Whatever column was clicked, the current
    // cell rests in the first scrollable one and the anchor in the last.
    if (FOptions & goRowSelect)
        FCurrent.X = std::min(FFixedCols, FColCount - 1);
    if (show)
        ClampInView(FCurrent.X, FCurrent.Y);
    Invalidate();
    NotifyGridCurrentMoved(*this);
    return true;
}

void TStringGrid::MoveAnchor(int col, int row)
{
    // Ranges exist only with goRangeSelect and without goEditing. In other grids a drag or a Shift
    // click moves the current cell instead.
    if ((FOptions & (goRangeSelect | goEditing)) != goRangeSelect) {
        MoveCurrent(col, row, true, true);
        return;
    }
    col = std::clamp(col, std::min(FFixedCols, FColCount - 1), FColCount - 1);
    row = std::clamp(row, std::min(FFixedRows, FRowCount - 1), FRowCount - 1);
    FAnchor = {col, row};
    if (FOptions & goRowSelect)
        FAnchor.X = FColCount - 1;
    // Uses the column asked for, not FAnchor.X: with row selection that is the last column, and
    // the view would jump to the right.
    ClampInView(col, row);
    Invalidate();
    NotifyGridSelectionExtended(*this);
}

TGridRect TStringGrid::Selection() const
{
    // The anchor may lie on either side of the current cell, so the corners are sorted: current 4,
    // 2 and anchor 1, 5 give columns 1 to 4 and rows 2 to 5.
    return {std::min(FCurrent.X, FAnchor.X), std::min(FCurrent.Y, FAnchor.Y), std::max(FCurrent.X, FAnchor.X),
            std::max(FCurrent.Y, FAnchor.Y)};
}

void TStringGrid::SetSelection(const TGridRect& value)
{
    auto clampCol = [this](int c) {
        return std::clamp(c, std::min(FFixedCols, FColCount - 1), FColCount - 1);
    };
    auto clampRow = [this](int r) {
        return std::clamp(r, std::min(FFixedRows, FRowCount - 1), FRowCount - 1);
    };
    // The top left corner becomes the current cell and the opposite one the anchor. The cells are
    // set directly: SelectCell() is not asked and Click() is not raised.
    FCurrent = {clampCol(value.Left), clampRow(value.Top)};
    FAnchor = {clampCol(value.Right), clampRow(value.Bottom)};
    if (FOptions & goRowSelect) {
        FCurrent.X = std::min(FFixedCols, FColCount - 1);
        FAnchor.X = FColCount - 1;
    }
    ClampInView(FCurrent.X, FCurrent.Y);
    UpdateEdit();
    Invalidate();
}

void TStringGrid::SetTopRow(int value)
{
    if (value != FTopLeft.Y)
        MoveTopLeft(FTopLeft.X, value);
}

void TStringGrid::SetLeftCol(int value)
{
    if (value != FTopLeft.X)
        MoveTopLeft(value, FTopLeft.Y);
}

void TStringGrid::MoveTopLeft(int col, int row)
{
    // MaxLeftCol() stops the scrolling where the last column is wholly in view, so no empty room
    // opens behind it.
    col = std::clamp(col, FFixedCols, std::max(FFixedCols, MaxLeftCol()));
    row = std::clamp(row, FFixedRows, std::max(FFixedRows, MaxTopRow()));
    if (col == FTopLeft.X && row == FTopLeft.Y)
        return;
    FTopLeft = {col, row};
    SyncScrollBars();
    Invalidate();
    // Comes after the scroll bars are in step, so that the editor and OnTopLeftChanged meet the
    // finished position.
    TopLeftChanged();
}

void TStringGrid::ClampInView(int col, int row)
{
    TGridCoord topLeft = FTopLeft;
    // Fixed rows are in view at any scroll position and ask for no scrolling.
    if (row >= FFixedRows) {
        const TAxis vert = VertAxis();
        if (row < topLeft.Y) {
            topLeft.Y = row;
        } else if (row > vert.LastFullVisible()) {
            // Make row the last wholly visible one.
            const int room = vert.ClientExtent - vert.FixedBoundary();
            int first = row;
            int used = vert.Extent(row);
            // Rows above are added while they fit. With room 100, rows of 30 and lines of 1, row 9
            // takes rows 8 and 7 with it (92 in all), and row 7 becomes the top. A row higher than
            // the room becomes the top itself.
            while (first - 1 >= FFixedRows && used + vert.LineWidth + vert.Extent(first - 1) <= room) {
                --first;
                used += vert.LineWidth + vert.Extent(first);
            }
            topLeft.Y = first;
        }
    }
    // The same for columns, independently of the rows.
    if (col >= FFixedCols) {
        const TAxis horz = HorzAxis();
        if (col < topLeft.X) {
            topLeft.X = col;
        } else if (col > horz.LastFullVisible()) {
            const int room = horz.ClientExtent - horz.FixedBoundary();
            int first = col;
            int used = horz.Extent(col);
            while (first - 1 >= FFixedCols && used + horz.LineWidth + horz.Extent(first - 1) <= room) {
                --first;
                used += horz.LineWidth + horz.Extent(first);
            }
            topLeft.X = first;
        }
    }
    // One call for both axes, so a diagonal jump raises TopLeftChanged() once. It does nothing
    // when neither changed.
    MoveTopLeft(topLeft.X, topLeft.Y);
}

int TStringGrid::VisibleColCount() const
{
    // Counts scrolled columns that are wholly in view. LastFullVisible() gives First - 1 when
    // there is none, which makes 0.
    return std::max(0, HorzAxis().LastFullVisible() - FTopLeft.X + 1);
}

int TStringGrid::VisibleRowCount() const
{
    return std::max(0, VertAxis().LastFullVisible() - FTopLeft.Y + 1);
}

TRect TStringGrid::CellRect(int col, int row) const
{
    const TAxis horz = HorzAxis();
    const TAxis vert = VertAxis();
    const int left = horz.Start(col);
    const int top = vert.Start(row);
    if (left < 0 || top < 0)
        return {};
    // The trailing grid line is left out. A cell cut off by the edge keeps its full size, so the
    // rectangle may reach past the viewport.
    return {left, top, left + horz.Extent(col), top + vert.Extent(row)};
}

TGridCoord TStringGrid::MouseCoord(int x, int y) const
{
    const int col = HorzAxis().CellAt(x);
    const int row = VertAxis().CellAt(y);
    // Both directions must hit; beside the last column or below the last row there is no cell at
    // all.
    if (col < 0 || row < 0)
        return {-1, -1};
    return {col, row};
}

void TStringGrid::MouseToCell(int x, int y, int& col, int& row) const
{
    const TGridCoord coord = MouseCoord(x, y);
    col = coord.X;
    row = coord.Y;
}

void TStringGrid::CalcSizingState(int x, int y, TGridState& state, int& index, int& sizingPos,
                                  int& sizingOfs) const
{
    // state and index are set in every case, but sizingPos and sizingOfs only when a border is
    // hit, so callers look at state first.
    state = gsNormal;
    index = -1;
    if (!(FOptions & (goColSizing | goRowSizing)))
        return;
    const TAxis horz = HorzAxis();
    const TAxis vert = VertAxis();

    // Borders of the scrolled cells on one axis; the zone is at least SizingRange wide.
    auto findBorder = [&](const TAxis& axis, int pos, TGridState newState) {
        int range = axis.LineWidth;
        int back = 0;
        if (range < SizingRange) {
            range = SizingRange;
            // The zone is centred on the line: a line of 1 gives a zone of 7 that begins 3 pixels
            // before the border.
            back = (range - axis.LineWidth) / 2;
        }
        int line = axis.FixedBoundary();
        // Borders between fixed cells are not offered, since the walk begins at the first scrolled
        // cell.
        for (int i = axis.First; i < axis.Count; ++i) {
            line += axis.Extent(i);
            if (line > axis.ClientExtent)
                break;
            if (pos >= line - back && pos <= line - back + range) {
                state = newState;
                index = i;
                sizingPos = line;
                // The distance from the pointer to the border. MouseMove() adds it again, so a
                // border gripped 2 pixels off does not jump to the pointer.
                sizingOfs = line - pos;
                return;
            }
            line += axis.LineWidth;
        }
    };

    if (x > horz.FixedBoundary() && (FOptions & goColSizing)) {
        // Columns are sized only by their header borders. Without fixed rows the boundary is 0,
        // and no point of the viewport lies above it.
        if (y >= vert.FixedBoundary())
            return;
        findBorder(horz, x, gsColSizing);
    } else if (y > vert.FixedBoundary() && (FOptions & goRowSizing)) {
        // In the same way rows are sized only within the fixed columns.
        if (x >= horz.FixedBoundary())
            return;
        findBorder(vert, y, gsRowSizing);
    }
}

// --- Columns and rows ------------------------------------------------------------------

void TStringGrid::MoveColumn(int fromIndex, int toIndex)
{
    if (fromIndex == toIndex || fromIndex < 0 || toIndex < 0 || fromIndex >= FColCount ||
        toIndex >= FColCount)
        return;
    if (FEditorMode)
        HideEditor();
    // Only the widths move here; the texts follow in ColumnMoved().
    MoveEntry(FColWidths, fromIndex, toIndex);
    // Current cell and anchor stay with their contents: after moving column 1 to 3, a current cell
    // in column 2 is in column 1.
    FCurrent.X = MoveAdjust(FCurrent.X, fromIndex, toIndex);
    FAnchor.X = MoveAdjust(FAnchor.X, fromIndex, toIndex);
    // Row selection is tied to the ends of the row and not to contents, so the shift is undone
    // here.
    if (FOptions & goRowSelect) {
        FCurrent.X = std::min(FFixedCols, FColCount - 1);
        FAnchor.X = FColCount - 1;
    }
    ColumnMoved(fromIndex, toIndex);
    ColWidthsChanged();
    UpdateEdit();
    Invalidate();
    NotifyGridLayoutChanged(*this);
}

void TStringGrid::MoveRow(int fromIndex, int toIndex)
{
    if (fromIndex == toIndex || fromIndex < 0 || toIndex < 0 || fromIndex >= FRowCount ||
        toIndex >= FRowCount)
        return;
    if (FEditorMode)
        HideEditor();
    // Heights here, texts in RowMoved().
    MoveEntry(FRowHeights, fromIndex, toIndex);
    FCurrent.Y = MoveAdjust(FCurrent.Y, fromIndex, toIndex);
    FAnchor.Y = MoveAdjust(FAnchor.Y, fromIndex, toIndex);
    RowMoved(fromIndex, toIndex);
    RowHeightsChanged();
    UpdateEdit();
    Invalidate();
}

void TStringGrid::FitColumnToText(int col)
{
    if (col < 0 || col >= FColCount)
        return;
    // An empty column keeps 8 pixels, so that its border can still be gripped.
    SetColWidths(col, std::max(ColumnTextWidth(col), 8));
}

int TStringGrid::ColumnTextWidth(int col)
{
    // The default drawing puts the text 2 pixels in; as much room is left after it.
    FCanvas.Font = FFont;
    int widest = 0;
    // Every row is measured, the fixed ones and those out of view included, so the cost grows with
    // the row count.
    for (int row = 0; row < FRowCount; ++row)
        widest = std::max(widest, FCanvas.TextWidth(DisplayText(col, row)));
    return widest + 4;
}

void TStringGrid::DeleteColumn(int col)
{
    if (col < 0 || col >= FColCount)
        return;
    // Moving the column to the end first keeps the texts and widths of the others in order, since
    // SetColCount() cuts at the end. The move raises ColumnMoved(). A single column stays, because
    // the count does not go below 1.
    MoveColumn(col, FColCount - 1);
    SetColCount(FColCount - 1);
}

// --- Editing ---------------------------------------------------------------------------

bool TStringGrid::EditorMode() const
{
    return FEditorMode;
}

bool TStringGrid::CanEditShow() const
{
    // Both counts are tested because the current cell must be a scrollable one; a fixed cell is
    // not edited.
    return (FOptions & (goRowSelect | goEditing)) == goEditing && FEditorMode && FColCount > FFixedCols &&
           FRowCount > FFixedRows;
}

void TStringGrid::ShowEditor()
{
    // The wish is recorded even if CanEditShow() then says no; UpdateEdit() decides whether an
    // editor appears.
    FEditorMode = true;
    UpdateEdit();
}

void TStringGrid::HideEditor()
{
    FEditorMode = false;
    if (FEditor && FEditor->isVisible()) {
        // Read before hide(), because a hidden widget loses the focus. The grid takes it back, so
        // that the keyboard keeps working on it.
        const bool hadFocus = FEditor->hasFocus();
        FEditor->hide();
        if (hadFocus)
            setFocus(Qt::OtherFocusReason);
    }
    // With no cell noted, the next UpdateEdit() loads the text afresh, and the editor's own
    // handlers write nothing.
    FInplaceCol = -1;
    FInplaceRow = -1;
}

void TStringGrid::UpdateEdit()
{
    if (!CanEditShow())
        return;
    // The viewport is the editor's parent and deletes it.
    if (!FEditor) {
        FEditor = CreateEditor();
        FEditor->setFont(FFont.ToQFont());
    }
    // The text is loaded only for a new cell or a hidden editor. Calls during an edit, as after a
    // change of width, must not overwrite what is being typed or the cursor's place.
    if (FInplaceCol != FCurrent.X || FInplaceRow != FCurrent.Y || !FEditor->isVisible()) {
        FInplaceCol = FCurrent.X;
        FInplaceRow = FCurrent.Y;
        FEditor->UpdateContents();
        // Taken back from the editor, so it is the text as shown there; Escape returns to it.
        FEditorOriginal = FEditor->text();
        FEditor->selectAll();
    }
    PlaceEditor();
}

void TStringGrid::PlaceEditor()
{
    if (!FEditor || !FEditorMode)
        return;
    const TRect rect = CellRect(FInplaceCol, FInplaceRow);
    // The cell is scrolled out of view. FEditorMode stays set, so the editor comes back when
    // TopLeftChanged() places it again.
    if (rect.IsEmpty()) {
        FEditor->hide();
        return;
    }
    FEditor->setGeometry(ToQRect(rect));
    if (!FEditor->isVisible()) {
        FEditor->show();
        // An editor that reappears must not take the focus from another widget, unless it is meant
        // to be always shown.
        if (hasFocus() || (FOptions & goAlwaysShowEditor))
            FEditor->setFocus(Qt::OtherFocusReason);
    }
}

void TStringGrid::ShowEditorIfAlways()
{
    if ((FOptions & (goEditing | goAlwaysShowEditor)) == (goEditing | goAlwaysShowEditor) && hasFocus())
        ShowEditor();
}

QString TStringGrid::GetEditText(int col, int row)
{
    QString value = Cells(col, row);
    // Runs after the stored text was fetched, so a handler starts from that text.
    if (OnGetEditText)
        OnGetEditText(*this, col, row, value);
    return value;
}

void TStringGrid::SetEditText(int col, int row, const QString& value)
{
    // The cell is stored before the handler runs, so Cells() already gives the new text there.
    SetCells(col, row, value);
    if (OnSetEditText)
        OnSetEditText(*this, col, row, value);
}

TInplaceEdit* TStringGrid::CreateEditor()
{
    return new TInplaceEdit(*this);
}

// --- Painting --------------------------------------------------------------------------

void TStringGrid::Invalidate()
{
    viewport()->update();
}

void TStringGrid::InvalidateCell(int col, int row)
{
    const TRect rect = CellRect(col, row);
    // The margin takes in the cell's trailing lines and one pixel more on each side.
    if (!rect.IsEmpty())
        viewport()->update(ToQRect(rect).adjusted(-1, -1, FGridLineWidth + 1, FGridLineWidth + 1));
}

void TStringGrid::PaintTo(QPainter& painter, const QRect& clip)
{
    painter.save();
    // Intersecting keeps a clip that the caller has already set on the painter.
    painter.setClipRect(clip, Qt::IntersectClip);
    QPainter* previous = FCanvas.Painter();
    FCanvas.SetPainter(&painter);
    Paint();
    // The canvas must not keep a painter that ends after this call; putting the former one back
    // also allows a nested call.
    FCanvas.SetPainter(previous);
    painter.restore();
}

void TStringGrid::Paint()
{
    // Needs a painter on the canvas, which PaintTo() provides.
    QPainter& painter = *FCanvas.Painter();
    const QRect clip =
        painter.hasClipping() ? painter.clipBoundingRect().toAlignedRect() : viewport()->rect();
    painter.fillRect(clip, ToQColor(FColor));
    // The order is the stacking: lines go over the cells' edges, and drag marks over both.
    PaintCells(clip);
    PaintLines(clip);
    PaintDragMarks();
}

// Each cell in view that the clip touches, with its trailing grid line, row by row.
void TStringGrid::PaintCells(const QRect& clip)
{
    const TAxis horz = HorzAxis();
    const TAxis vert = VertAxis();
    const auto cols = horz.Visible();
    const TGridRect selection = Selection();
    const bool focused = hasFocus();
    for (const auto& [row, top] : vert.Visible()) {
        const int bottom = top + vert.Extent(row);
        // The trailing line counts as part of the cell here, so a clip that touches only the line
        // does not skip it.
        if (bottom + vert.LineWidth <= clip.top() || top > clip.bottom())
            continue;
        for (const auto& [col, left] : cols) {
            const int right = left + horz.Extent(col);
            if (right + horz.LineWidth <= clip.left() || left > clip.right())
                continue;
            const TRect rect{left, top, right, bottom};
            const TGridDrawState state = DrawStateOf(*this, col, row, selection, focused);
            // Without default drawing nothing is prepared: background, font and text are left to
            // DrawCell() and its handler.
            if (FDefaultDrawing)
                PaintCellByDefault(col, row, rect, state);
            else
                DrawCell(col, row, rect, state);
        }
    }
}

// DrawCell within what the default drawing adds: the background before, the edges and the
// focus rectangle after.
void TStringGrid::PaintCellByDefault(int col, int row, const TRect& rect, TGridDrawState state)
{
    FillCellBackground(FCanvas, *this, rect, state);
    DrawCell(col, row, rect, state);
    // After DrawCell(), so that a handler that fills the whole cell does not cover the edges.
    DrawFixedCellEdges(FCanvas, rect, state);
    DrawCellFocusRect(FCanvas, rect, state);
}

// Where a dragged row or column would go, and where a sized border would be.
void TStringGrid::PaintDragMarks()
{
    QPainter& painter = *FCanvas.Painter();
    const QColor mark = ToQColor(clHighlight);
    if (FGridState == gsColMoving && FMovePos >= 0) {
        // The first scrollable row is used only to find the column's place; the mark itself runs
        // over the full height.
        const TRect r = CellRect(FMovePos, std::min(FFixedRows, FRowCount - 1));
        if (!r.IsEmpty()) {
            // The mark stands where the column will land: dragging 2 onto 5 puts it behind 5,
            // dragging 5 onto 2 puts it before 2.
            const int x = FMovePos > FMoveIndex ? r.Right : r.Left;
            painter.fillRect(QRect(x - 1, 0, 3, viewport()->height()), mark);
        }
    } else if (FGridState == gsRowMoving && FMovePos >= 0) {
        const TRect r = CellRect(std::min(FFixedCols, FColCount - 1), FMovePos);
        if (!r.IsEmpty()) {
            const int y = FMovePos > FMoveIndex ? r.Bottom : r.Top;
            painter.fillRect(QRect(0, y - 1, viewport()->width(), 3), mark);
        }
    } else if (FGridState == gsColSizing) {
        // Only a preview line; the column keeps its width until MouseUp().
        painter.fillRect(QRect(FSizingPos, 0, 1, viewport()->height()), ToQColor(clWindowText));
    } else if (FGridState == gsRowSizing) {
        painter.fillRect(QRect(0, FSizingPos, viewport()->width(), 1), ToQColor(clWindowText));
    }
}

void TStringGrid::DrawFixedCellEdges(TCanvas& canvas, const TRect& rect, TGridDrawState state) const
{
    if (!FCtl3D || !(state & gdFixed))
        return;
    // A: the sides that a fixed line follows; B: the sides facing the previous cells.
    unsigned sidesA = 0;
    unsigned sidesB = 0;
    if (FOptions & goFixedVertLine) {
        sidesA |= BF_RIGHT;
        sidesB |= BF_LEFT;
    }
    if (FOptions & goFixedHorzLine) {
        sidesA |= BF_BOTTOM;
        sidesB |= BF_TOP;
    }
    // Neither direction has fixed lines, so there is no edge to draw.
    if (!sidesA)
        return;
    // Along a side without a fixed line the edge runs on over the gap that the grid's lines
    // of the other direction leave; without such lines there is no gap.
    TRect edge = rect;
    // At most one of the two sides is missing here, since the case of neither has returned.
    if (!(sidesA & BF_RIGHT))
        edge.Right += HorzLineWidth();
    else if (!(sidesA & BF_BOTTOM))
        edge.Bottom += VertLineWidth();
    canvas.DrawEdge(edge, BDR_RAISEDINNER, sidesA);
    canvas.DrawEdge(edge, BDR_RAISEDINNER, sidesB);
}

void TStringGrid::DrawCellFocusRect(TCanvas& canvas, const TRect& rect, TGridDrawState state) const
{
    const TGridOptions alwaysEditing = goEditing | goAlwaysShowEditor;
    // An always shown editor covers the cell, and with row selection the whole row shows the
    // place, so neither gets a rectangle.
    if ((state & gdFocused) && (FOptions & alwaysEditing) != alwaysEditing && !(FOptions & goRowSelect)) {
        canvas.DrawFocusRect(rect);
        DrawFocusFrame(canvas, rect);
    }
}

void TStringGrid::DrawFocusFrame(TCanvas& canvas, const TRect& rect) const
{
    // The dotted rectangle alone hardly shows on the highlight: a solid frame in the text
    // colour tells the focused grid from one whose selection only waits.
    QPainter* painter = canvas.Painter();
    // At 6 pixels the inner rectangle is 4 wide, just enough for two bars of 2; anything smaller
    // would be filled solid.
    if (!painter || rect.Width() < 6 || rect.Height() < 6)
        return;
    const QRect inner = ToQRect(rect).adjusted(1, 1, -1, -1);
    const QColor colour = ToQColor(clWindowText);
    painter->fillRect(QRect(inner.left(), inner.top(), inner.width(), 2), colour);
    painter->fillRect(QRect(inner.left(), inner.bottom() - 1, inner.width(), 2), colour);
    painter->fillRect(QRect(inner.left(), inner.top(), 2, inner.height()), colour);
    painter->fillRect(QRect(inner.right() - 1, inner.top(), 2, inner.height()), colour);
}

// The grid lines' colours: over the fixed cells and over the others.
struct TStringGrid::TLineColours {
    QColor Fixed;
    QColor Scrolled;
};

// The line after each cell in view, the vertical lines first; each runs to the end of the
// last cell in view across it.
void TStringGrid::PaintLines(const QRect& clip)
{
    const TAxis horz = HorzAxis();
    const TAxis vert = VertAxis();
    const auto cols = horz.Visible();
    const auto rows = vert.Visible();
    // End() reads the last entry and needs at least one cell in each direction.
    if (cols.empty() || rows.empty())
        return;
    const TLineColours colours{FixedLineColour(palette()), ToQColor(clSilver)};
    if (horz.LineWidth > 0)
        PaintVertLines(clip, horz, cols, vert.FixedBoundary(), vert.End(rows), colours);
    if (vert.LineWidth > 0)
        PaintHorzLines(clip, vert, rows, horz.FixedBoundary(), horz.End(cols), colours);
}

// Down from the top: across the fixed rows, then across the scrolled rows (after a fixed
// column only with fixed lines, and in their colour).
void TStringGrid::PaintVertLines(const QRect& clip, const TAxis& horz, const TAxisCells& cols,
                                 int fixedHeight, int gridBottom, const TLineColours& colours)
{
    QPainter& painter = *FCanvas.Painter();
    for (const auto& [col, left] : cols) {
        const int x = left + horz.Extent(col);
        if (x > clip.right() || x + horz.LineWidth <= clip.left())
            continue;
        const bool fixedCol = col < FFixedCols;
        // With fixed lines, every column's line crosses the fixed rows in the fixed colour. The
        // min stops it at the grid's end when the fixed rows are higher than the view.
        if (FOptions & goFixedVertLine)
            painter.fillRect(QRect(x, 0, horz.LineWidth, std::min(fixedHeight, gridBottom)), colours.Fixed);
        // Below the fixed rows the column decides: a fixed one follows goFixedVertLine, a scrolled
        // one goVertLine. If that option is off, the gap keeps the colour filled in by Paint().
        if (fixedCol ? (FOptions & goFixedVertLine) : (FOptions & goVertLine))
            painter.fillRect(QRect(x, fixedHeight, horz.LineWidth, gridBottom - fixedHeight),
                             fixedCol ? colours.Fixed : colours.Scrolled);
    }
}

// From the left: across the fixed columns, then across the scrolled columns (after a fixed
// row only with fixed lines, and in their colour).
void TStringGrid::PaintHorzLines(const QRect& clip, const TAxis& vert, const TAxisCells& rows, int fixedWidth,
                                 int gridRight, const TLineColours& colours)
{
    QPainter& painter = *FCanvas.Painter();
    for (const auto& [row, top] : rows) {
        const int y = top + vert.Extent(row);
        if (y > clip.bottom() || y + vert.LineWidth <= clip.top())
            continue;
        const bool fixedRow = row < FFixedRows;
        // The same two parts as for the vertical lines, with rows and columns exchanged.
        if (FOptions & goFixedHorzLine)
            painter.fillRect(QRect(0, y, std::min(fixedWidth, gridRight), vert.LineWidth), colours.Fixed);
        if (fixedRow ? (FOptions & goFixedHorzLine) : (FOptions & goHorzLine))
            painter.fillRect(QRect(fixedWidth, y, gridRight - fixedWidth, vert.LineWidth),
                             fixedRow ? colours.Fixed : colours.Scrolled);
    }
}

// --- Hooks -----------------------------------------------------------------------------

void TStringGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state)
{
    // Font and brush come from FillCellBackground(). The handler runs after the text and can draw
    // over it.
    if (FDefaultDrawing)
        FCanvas.TextRect(rect, rect.Left + 2, rect.Top + 2, Cells(col, row));
    if (OnDrawCell)
        OnDrawCell(*this, col, row, rect, state);
}

bool TStringGrid::SelectCell(int col, int row)
{
    // Without a handler every cell may be selected.
    bool canSelect = true;
    if (OnSelectCell)
        OnSelectCell(*this, col, row, canSelect);
    return canSelect;
}

void TStringGrid::Click()
{
    if (OnClick)
        OnClick(*this);
}

void TStringGrid::DblClick()
{
    if (OnDblClick)
        OnDblClick(*this);
}

void TStringGrid::ColumnMoved(int fromIndex, int toIndex)
{
    // The texts are moved before the handler runs, so it sees the new order.
    MoveEntry(FCells, fromIndex, toIndex);
    if (OnColumnMoved)
        OnColumnMoved(*this, fromIndex, toIndex);
}

void TStringGrid::RowMoved(int fromIndex, int toIndex)
{
    for (auto& column : FCells) {
        if (column.empty())
            continue;
        // A column may be stored only up to its last text. Both indexes must exist for the move,
        // so it is filled up to the full row count; columns without texts have nothing to move.
        column.resize(static_cast<std::size_t>(FRowCount));
        MoveEntry(column, fromIndex, toIndex);
    }
    if (OnRowMoved)
        OnRowMoved(*this, fromIndex, toIndex);
}

void TStringGrid::SizeChanged(int oldColCount, int oldRowCount)
{
    (void)oldColCount;
    (void)oldRowCount;
}

void TStringGrid::ColWidthsChanged()
{
    // The scroll range goes first, because it can change the first column in view, and the editor
    // is placed by that.
    UpdateScrollRange();
    UpdateEdit();
    Invalidate();
}

void TStringGrid::RowHeightsChanged()
{
    UpdateScrollRange();
    UpdateEdit();
    Invalidate();
}

void TStringGrid::TopLeftChanged()
{
    // An open editor follows its cell, or hides when the cell has left the view.
    PlaceEditor();
    if (OnTopLeftChanged)
        OnTopLeftChanged(*this);
}

void TStringGrid::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    if (focusPolicy() != Qt::NoFocus && isEnabled())
        setFocus(Qt::MouseFocusReason);
    // The second press of a double click takes this way, so it neither selects nor starts a drag,
    // but still reaches OnMouseDown below.
    if (button == Qt::LeftButton && FDoubleClickPress) {
        DblClick();
    } else if (button == Qt::LeftButton) {
        // Writes straight into the grid's state: either a sizing drag begins here or the state is
        // reset to gsNormal.
        CalcSizingState(x, y, FGridState, FSizingIndex, FSizingPos, FSizingOfs);
        if (FGridState != gsNormal) {
            Invalidate();
            return; // a sizing press raises no OnMouseDown
        }
        const TGridCoord cell = MouseCoord(x, y);
        if (cell.X >= FFixedCols && cell.Y >= FFixedRows) {
            if (FOptions & goEditing) {
                // The first click makes a cell current, a second one on it opens the editor.
                if (cell == FCurrent)
                    ShowEditor();
                else {
                    MoveCurrent(cell.X, cell.Y, true, true);
                    UpdateEdit();
                }
                // An editable grid has no selecting drag, so the click counts at the press. The
                // branch below leaves it to MouseUp().
                Click();
            } else {
                FGridState = gsSelecting;
                // Moves stop when the pointer rests outside the cells; the timer keeps the view
                // scrolling then.
                FDragTimer.start(DragScrollInterval, this);
                if (shift & Qt::ShiftModifier)
                    MoveAnchor(cell.X, cell.Y);
                else
                    MoveCurrent(cell.X, cell.Y, true, true);
            }
        } else if ((FOptions & goRowMoving) && cell.X >= 0 && cell.X < FFixedCols && cell.Y >= FFixedRows) {
            // The first is the row being dragged, the second its target. As long as they are
            // equal, MouseUp() moves nothing.
            FMoveIndex = cell.Y;
            FMovePos = cell.Y;
            FGridState = gsRowMoving;
            FDragTimer.start(DragScrollInterval, this);
            Invalidate();
        } else if ((FOptions & goColMoving) && cell.Y >= 0 && cell.Y < FFixedRows && cell.X >= FFixedCols) {
            FMoveIndex = cell.X;
            FMovePos = cell.X;
            FGridState = gsColMoving;
            FDragTimer.start(DragScrollInterval, this);
            Invalidate();
        }
    }
    if (OnMouseDown)
        OnMouseDown(*this, button, shift, x, y);
}

void TStringGrid::MouseMove(Qt::KeyboardModifiers shift, int x, int y)
{
    switch (FGridState) {
    case gsSelecting: {
        const TGridCoord cell = MouseCoord(x, y);
        // Over the fixed cells or outside the grid the selection stays; scrolling in that
        // direction is DragScroll()'s work.
        if (cell.X >= FFixedCols && cell.Y >= FFixedRows)
            MoveAnchor(cell.X, cell.Y);
        break;
    }
    case gsColSizing:
        // Adds the offset from the press, so the border keeps its distance from the pointer.
        FSizingPos = x + FSizingOfs;
        Invalidate();
        break;
    case gsRowSizing:
        FSizingPos = y + FSizingOfs;
        Invalidate();
        break;
    case gsColMoving: {
        const int col = HorzAxis().CellAt(x);
        // Repaints only when the target changes, not at every pixel.
        if (col >= FFixedCols && col != FMovePos) {
            FMovePos = col;
            Invalidate();
        }
        break;
    }
    case gsRowMoving: {
        const int row = VertAxis().CellAt(y);
        if (row >= FFixedRows && row != FMovePos) {
            FMovePos = row;
            Invalidate();
        }
        break;
    }
    default:
        UpdateCursor(x, y);
        break;
    }
    if (OnMouseMove)
        OnMouseMove(*this, shift, x, y);
}

void TStringGrid::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    switch (FGridState) {
    case gsSelecting:
        // Takes in the release position, which may differ from the last move reported.
        MouseMove(shift, x, y);
        FDragTimer.stop();
        UpdateEdit();
        Click();
        break;
    case gsColSizing: {
        FSizingPos = x + FSizingOfs;
        // The cell's start is looked up again, since the view may have changed during the drag; it
        // is -1 if the cell is no longer in view.
        const int left = HorzAxis().Start(FSizingIndex);
        const int newSize = FSizingPos - left;
        // A border dragged to or before the cell's start is ignored, so the mouse cannot shrink a
        // column to nothing.
        if (left >= 0 && newSize > 1)
            SetColWidths(FSizingIndex, newSize);
        break;
    }
    case gsRowSizing: {
        FSizingPos = y + FSizingOfs;
        const int top = VertAxis().Start(FSizingIndex);
        const int newSize = FSizingPos - top;
        if (top >= 0 && newSize > 1)
            SetRowHeights(FSizingIndex, newSize);
        break;
    }
    case gsColMoving:
        FDragTimer.stop();
        if (FMoveIndex != FMovePos)
            MoveColumn(FMoveIndex, FMovePos);
        UpdateEdit();
        break;
    case gsRowMoving:
        FDragTimer.stop();
        if (FMoveIndex != FMovePos)
            MoveRow(FMoveIndex, FMovePos);
        UpdateEdit();
        break;
    default:
        UpdateEdit();
        break;
    }
    if (OnMouseUp)
        OnMouseUp(*this, button, shift, x, y);
    // Reset only after the handlers, which can still find the drag state, and then repainted to
    // remove the marks.
    if (FGridState != gsNormal) {
        FGridState = gsNormal;
        FMoveIndex = -1;
        FMovePos = -1;
        Invalidate();
    }
}

void TStringGrid::KeyDown(int key, Qt::KeyboardModifiers shift)
{
    // With no scrollable cell there is nowhere to go, and the clamps below would have no valid
    // range.
    if (FColCount <= FFixedCols || FRowCount <= FFixedRows)
        return;
    const bool rowSelect = (FOptions & goRowSelect) != 0;
    // At least 1, so that paging still advances when no cell fits wholly into the view.
    const int pageWidth = std::max(1, VisibleColCount());
    const int pageHeight = std::max(1, VisibleRowCount());
    // The keys change copies that may run out of range for the moment; both are clamped once at
    // the end.
    TGridCoord newTopLeft = FTopLeft;
    TGridCoord newCurrent = FCurrent;
    if (shift & Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_Up:
            // Ctrl+Up and Ctrl+Down scroll the view and leave the current cell where it is.
            --newTopLeft.Y;
            break;
        case Qt::Key_Down:
            ++newTopLeft.Y;
            break;
        case Qt::Key_Left:
            if (!rowSelect) {
                newCurrent.X -= pageWidth;
                newTopLeft.X -= pageWidth;
            }
            break;
        case Qt::Key_Right:
            if (!rowSelect) {
                newCurrent.X += pageWidth;
                newTopLeft.X += pageWidth;
            }
            break;
        case Qt::Key_PageUp:
            newCurrent.Y = FTopLeft.Y;
            break;
        case Qt::Key_PageDown:
            // LastFullVisible() lies before the top row when no row fits; the max keeps the target
            // at the top row then.
            newCurrent.Y = std::max(FTopLeft.Y, VertAxis().LastFullVisible());
            break;
        case Qt::Key_Home:
            newCurrent = {FFixedCols, FFixedRows};
            newTopLeft = {FFixedCols, FFixedRows};
            break;
        case Qt::Key_End:
            newCurrent = {FColCount - 1, FRowCount - 1};
            break;
        default:
            return;
        }
    } else {
        switch (key) {
        case Qt::Key_Up:
            --newCurrent.Y;
            break;
        case Qt::Key_Down:
            ++newCurrent.Y;
            break;
        case Qt::Key_Left:
            // With row selection the current column is fixed, so Left and Right scroll the view
            // instead.
            if (rowSelect)
                --newTopLeft.X;
            else
                --newCurrent.X;
            break;
        case Qt::Key_Right:
            if (rowSelect)
                ++newTopLeft.X;
            else
                ++newCurrent.X;
            break;
        case Qt::Key_PageDown:
            // Current cell and view move by the same page, so the cell keeps its place on screen:
            // with 10 rows in view, top 1 and current 4 become 11 and 14, as far as the grid
            // reaches.
            newCurrent.Y += pageHeight;
            newTopLeft.Y += pageHeight;
            break;
        case Qt::Key_PageUp:
            newCurrent.Y -= pageHeight;
            newTopLeft.Y -= pageHeight;
            break;
        case Qt::Key_Home:
            if (rowSelect)
                newCurrent.Y = FFixedRows;
            else
                newCurrent.X = FFixedCols;
            break;
        case Qt::Key_End:
            if (rowSelect)
                newCurrent.Y = FRowCount - 1;
            else
                newCurrent.X = FColCount - 1;
            break;
        case Qt::Key_F2:
            if (FOptions & goEditing)
                ShowEditor();
            return;
        default:
            return;
        }
    }
    newTopLeft.X = std::clamp(newTopLeft.X, FFixedCols, std::max(FFixedCols, MaxLeftCol()));
    newTopLeft.Y = std::clamp(newTopLeft.Y, FFixedRows, std::max(FFixedRows, MaxTopRow()));
    // The view moves first; MoveCurrent() then scrolls further only if the new cell is still not
    // wholly in view.
    if (newTopLeft != FTopLeft)
        MoveTopLeft(newTopLeft.X, newTopLeft.Y);
    newCurrent.X = std::clamp(newCurrent.X, FFixedCols, FColCount - 1);
    newCurrent.Y = std::clamp(newCurrent.Y, FFixedRows, FRowCount - 1);
    // Shift leaves the anchor behind, which extends the selection where goRangeSelect allows it.
    if (newCurrent != FCurrent)
        FocusCellFrom(newCurrent.X, newCurrent.Y, !(shift & Qt::ShiftModifier));
}

bool TStringGrid::RaiseMouseWheelDown(Qt::KeyboardModifiers shift, const QPoint& mousePos)
{
    bool handled = false;
    if (OnMouseWheelDown)
        OnMouseWheelDown(*this, shift, mousePos, handled);
    return handled;
}

bool TStringGrid::RaiseMouseWheelUp(Qt::KeyboardModifiers shift, const QPoint& mousePos)
{
    bool handled = false;
    if (OnMouseWheelUp)
        OnMouseWheelUp(*this, shift, mousePos, handled);
    return handled;
}

bool TStringGrid::DoMouseWheel(Qt::KeyboardModifiers shift, int wheelDelta, const QPoint& mousePos)
{
    bool handled = false;
    if (OnMouseWheel)
        OnMouseWheel(*this, shift, wheelDelta, mousePos, handled);
    if (handled)
        return true;
    // Fine wheels send small steps, which add up. Three times -50 gives -150: one step down, and
    // -30 is kept for the next event.
    FWheelAccumulator += wheelDelta;
    while (std::abs(FWheelAccumulator) >= WheelDelta) {
        const bool down = FWheelAccumulator < 0;
        // The rest is taken without its sign, which the downward branch puts back.
        FWheelAccumulator = std::abs(FWheelAccumulator) - WheelDelta;
        if (down) {
            FWheelAccumulator = -FWheelAccumulator;
            handled = DoMouseWheelDown(shift, mousePos);
        } else {
            handled = DoMouseWheelUp(shift, mousePos);
        }
    }
    return handled;
}

bool TStringGrid::DoMouseWheelDown(Qt::KeyboardModifiers shift, const QPoint& mousePos)
{
    if (RaiseMouseWheelDown(shift, mousePos))
        return true;
    // The wheel moves the current row, and the view follows through ClampInView(). At the last row
    // the event still counts as used.
    if (FCurrent.Y < FRowCount - 1)
        SetRow(FCurrent.Y + 1);
    return true;
}

bool TStringGrid::DoMouseWheelUp(Qt::KeyboardModifiers shift, const QPoint& mousePos)
{
    if (RaiseMouseWheelUp(shift, mousePos))
        return true;
    // Stops at the first scrollable row, since the fixed ones cannot be current.
    if (FCurrent.Y > FFixedRows)
        SetRow(FCurrent.Y - 1);
    return true;
}

void TStringGrid::DoContextPopup(const QPoint& mousePos, bool& handled)
{
    if (OnContextPopup)
        OnContextPopup(*this, mousePos, handled);
    // A handler that has dealt with the request keeps the popup menu from appearing.
    if (!handled && FPopupMenu) {
        // A negative x is the sign for a request from the keyboard, which has no mouse position;
        // the menu then opens in the middle of the view.
        const QPoint at = mousePos.x() < 0 ? viewport()->rect().center() : mousePos;
        FPopupMenu->popup(viewport()->mapToGlobal(at));
        handled = true;
    }
}

// --- Qt plumbing -----------------------------------------------------------------------

void TStringGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    PaintTo(painter, event->rect());
}

void TStringGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A larger view may show the end of the grid from an earlier cell, so the first cell may have
    // to move back.
    UpdateScrollRange();
    PlaceEditor();
}

void TStringGrid::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // Kept for timerEvent(), which has no position of its own.
    FLastMouse = pos;
    MouseDown(event->button(), event->modifiers(), pos.x(), pos.y());
    event->accept();
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    FLastMouse = pos;
    if (event->button() == Qt::LeftButton && (FOptions & goColSizing)) {
        // On a header border, as in Qt's own views: the column fits its widest text.
        TGridState state = gsNormal;
        int index = -1;
        int sizingPos = 0;
        int sizingOfs = 0;
        CalcSizingState(pos.x(), pos.y(), state, index, sizingPos, sizingOfs);
        if (state == gsColSizing && index >= 0 && index < FColCount) {
            // No sizing drag starts, and MouseDown() with its DblClick() is passed over.
            FGridState = gsNormal;
            FitColumnToText(index);
            event->accept();
            return;
        }
    }
    // MouseDown() reads the flag; the rollback clears it again however the call is left.
    const QScopedValueRollback<bool> doubleClickPress(FDoubleClickPress, true);
    MouseDown(event->button(), event->modifiers(), pos.x(), pos.y());
    event->accept();
}

void TStringGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    FLastMouse = pos;
    MouseMove(event->modifiers(), pos.x(), pos.y());
    event->accept();
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    FLastMouse = pos;
    MouseUp(event->button(), event->modifiers(), pos.x(), pos.y());
    event->accept();
}

void TStringGrid::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    // A purely horizontal movement is left to the parent.
    if (delta == 0) {
        event->ignore();
        return;
    }
    if (DoMouseWheel(event->modifiers(), delta, event->position().toPoint()))
        event->accept();
    else
        event->ignore();
}

void TStringGrid::keyPressEvent(QKeyEvent* event)
{
    FKeyPopupShown = false;
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if (event->key() == Qt::Key_Menu || shiftF10) {
        // The menu of the current cell; a platform that also sends a context-menu event for
        // the Menu key gets no second one.
        bool handled = false;
        // The negative position marks the request as one from the keyboard.
        DoContextPopup(QPoint(-1, -1), handled);
        // contextMenuEvent() swallows the next keyboard request if this is set; Shift+F10 leaves
        // it clear.
        FKeyPopupShown = event->key() == Qt::Key_Menu;
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_F2:
        KeyDown(event->key(), event->modifiers());
        event->accept();
        return;
    default:
        break;
    }
    // Typing into an editable grid starts the editor with what was typed.
    const QString typed = event->text();
    // Control characters such as Tab or Escape also carry text, so the first one must be
    // printable. Ctrl and Alt mark shortcuts.
    if ((FOptions & goEditing) && !(FOptions & goRowSelect) && !typed.isEmpty() && typed[0].isPrint() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        ShowEditor();
        if (FEditor && FEditor->isVisible()) {
            // ShowEditor() has loaded the old text and kept it as the original, so Escape still
            // brings it back after this replacement.
            FEditor->setText(typed);
            // setText() does not raise textEdited, so the first character has to be stored by
            // hand.
            SetEditText(FInplaceCol, FInplaceRow, typed);
            FEditor->setFocus(Qt::OtherFocusReason);
        }
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void TStringGrid::contextMenuEvent(QContextMenuEvent* event)
{
    const bool fromKeyboard = event->reason() == QContextMenuEvent::Keyboard;
    // Reading the flag clears it, so one key press suppresses one event at most.
    if (fromKeyboard && std::exchange(FKeyPopupShown, false)) {
        event->accept();
        return;
    }
    const QPoint pos = fromKeyboard ? QPoint(-1, -1) : event->pos();
    bool handled = false;
    DoContextPopup(pos, handled);
    event->accept();
}

void TStringGrid::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The current cell is painted differently with and without the focus.
    InvalidateCell(FCurrent.X, FCurrent.Y);
    ShowEditorIfAlways();
    // Qt tells of the grid's own focus only after this handler: the current cell is told
    // once that is done, so that the reader's focus ends on the cell, not on the table.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The call runs later from the event queue, and the focus may have moved on by then.
            // With this as context it is dropped if the grid is deleted first.
            if (hasFocus())
                NotifyGridCurrentMoved(*this);
        },
        Qt::QueuedConnection);
}

void TStringGrid::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    InvalidateCell(FCurrent.X, FCurrent.Y);
}

void TStringGrid::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == FDragTimer.timerId()) {
        // The timer runs on until a tick finds no drag that scrolls, and then stops itself.
        if (FGridState == gsSelecting || FGridState == gsColMoving || FGridState == gsRowMoving)
            DragScroll(FLastMouse.x(), FLastMouse.y());
        else
            FDragTimer.stop();
        return;
    }
    QAbstractScrollArea::timerEvent(event);
}

void TStringGrid::DragScroll(int x, int y)
{
    const TAxis horz = HorzAxis();
    const TAxis vert = VertAxis();
    int dx = 0;
    int dy = 0;
    // A dragged row moves only up and down, a dragged column only sideways; selecting scrolls both
    // ways.
    if (FGridState != gsRowMoving) {
        // The fixed cells count as outside, so holding the pointer over them scrolls back towards
        // the start.
        if (x < horz.FixedBoundary())
            dx = -1;
        else if (x >= horz.ClientExtent)
            dx = 1;
    }
    if (FGridState != gsColMoving) {
        if (y < vert.FixedBoundary())
            dy = -1;
        else if (y >= vert.ClientExtent)
            dy = 1;
    }
    if (dx == 0 && dy == 0)
        return;
    // The target is clamped there, so at the end of the grid the view rests while the timer goes
    // on.
    MoveTopLeft(FTopLeft.X + dx, FTopLeft.Y + dy);
    // After a scroll the outermost cell in that direction is the target, read from a new axis
    // because First has changed. Without a scroll in this direction the axis taken above still
    // holds.
    const int col = dx < 0   ? FTopLeft.X
                    : dx > 0 ? std::max(FTopLeft.X, HorzAxis().LastFullVisible())
                             : horz.CellAt(x);
    const int row = dy < 0   ? FTopLeft.Y
                    : dy > 0 ? std::max(FTopLeft.Y, VertAxis().LastFullVisible())
                             : vert.CellAt(y);
    switch (FGridState) {
    case gsSelecting:
        // The selection grows with the view, one cell per tick.
        if (col >= FFixedCols && row >= FFixedRows)
            MoveAnchor(col, row);
        break;
    case gsColMoving:
        if (col >= FFixedCols)
            FMovePos = col;
        Invalidate();
        break;
    case gsRowMoving:
        if (row >= FFixedRows)
            FMovePos = row;
        Invalidate();
        break;
    default:
        break;
    }
}

void TStringGrid::UpdateCursor(int x, int y)
{
    TGridState state;
    int index;
    int pos;
    int ofs;
    // Only state is used here; the other results serve a sizing drag.
    CalcSizingState(x, y, state, index, pos, ofs);
    if (state == gsColSizing)
        viewport()->setCursor(Qt::SplitHCursor);
    else if (state == gsRowSizing)
        viewport()->setCursor(Qt::SplitVCursor);
    else
        viewport()->unsetCursor();
}

void TStringGrid::scrollContentsBy(int dx, int dy)
{
    (void)dx;
    (void)dy;
    // The bars are being set from the grid itself, and their values must not come back as a scroll
    // request.
    if (FSyncingScrollBars)
        return;
    // The bars count cells and not pixels, so their values are the new first column and row, and
    // the pixel distances are not needed.
    MoveTopLeft(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void TStringGrid::UpdateScrollRange()
{
    const TGridCoord clamped{std::clamp(FTopLeft.X, FFixedCols, std::max(FFixedCols, MaxLeftCol())),
                             std::clamp(FTopLeft.Y, FFixedRows, std::max(FFixedRows, MaxTopRow()))};
    // The bars are set even if the first cell stays, because their range may have changed;
    // MoveTopLeft() would return early in that case.
    SyncScrollBars();
    if (clamped != FTopLeft)
        MoveTopLeft(clamped.X, clamped.Y);
}

void TStringGrid::SyncScrollBars()
{
    // setRange() and setValue() can call scrollContentsBy(), which would lead back here through
    // MoveTopLeft().
    const QScopedValueRollback<bool> syncing(FSyncingScrollBars, true);
    QScrollBar* vert = verticalScrollBar();
    // The range runs over the possible first rows: 100 rows with one fixed and the last three
    // filling the view give 1 to 97.
    vert->setRange(FFixedRows, std::max(FFixedRows, MaxTopRow()));
    // One page is the number of rows wholly in view, and at least 1 so that paging by the bar
    // still moves.
    vert->setPageStep(std::max(1, VisibleRowCount()));
    vert->setSingleStep(1);
    vert->setValue(FTopLeft.Y);
    QScrollBar* horz = horizontalScrollBar();
    horz->setRange(FFixedCols, std::max(FFixedCols, MaxLeftCol()));
    horz->setPageStep(std::max(1, VisibleColCount()));
    horz->setSingleStep(1);
    horz->setValue(FTopLeft.X);
}

} // namespace platform
