/*
 * Lets assistive technology walk a string grid as a table of cells. Qt asks the factory for a
 * grid's interface, and that table makes cell interfaces on demand in child() and caches their
 * ids. A cell holds a grid pointer, a column and a row, and reads its text and place from the grid
 * at each call. Child indexes count the fixed rows while table rows start after them, so methods
 * convert between the two. In the other direction the grid calls the Notify functions, which send
 * events to the listener and then to Qt.
 */
#include "platform/GridAccessible.h"

#include "platform/Grids.h"

#include <QAccessible>
#include <QWidget>

#include <algorithm>

namespace platform
{

namespace
{

// One listener for all grids; null while nobody has set one.
TGridAccessibleListener GridListener = nullptr;

void Send(QAccessibleEvent& event)
{
    if (GridListener)
        GridListener(&event);
    QAccessible::updateAccessibility(&event);
}

TGridAccessible* TableOf(TStringGrid& grid)
{
    // The cast yields null when Qt's interface for the widget is of another type, as when the
    // factory was not installed; SendForCell then sends nothing.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&grid);
    return iface ? dynamic_cast<TGridAccessible*>(iface) : nullptr;
}

QAccessibleInterface* GridAccessibleFactory(const QString& /*className*/, QObject* object)
{
    if (auto* grid = qobject_cast<TStringGrid*>(object))
        return new TGridAccessible(*grid);
    // Null tells Qt that this factory does not serve the object, so that it can go on to others.
    return nullptr;
}

void SendForCell(TStringGrid& grid, QAccessible::Event type, int col, int row)
{
    const TGridAccessible* table = TableOf(grid);
    const int child = table ? table->ChildIndexOf(col, row) : -1;
    // No table interface, or a cell outside the grid: an event without a valid child would speak
    // of the wrong thing.
    if (child < 0)
        return;
    QAccessibleEvent event(&grid, type);
    event.setChild(child);
    Send(event);
}

} // namespace

// --- The table ---------------------------------------------------------------------------

TGridAccessible::TGridAccessible(TStringGrid& grid) : QAccessibleWidget(&grid, QAccessible::Table) {}

TGridAccessible::~TGridAccessible()
{
    // The cells are registered in Qt's cache under their own ids and name no QObject, so they must
    // be deleted here rather than left to go with the widget.
    ForgetCells();
}

TStringGrid& TGridAccessible::Grid() const
{
    // The constructor takes only a TStringGrid, so the static cast back from the widget holds.
    return *static_cast<TStringGrid*>(widget());
}

int TGridAccessible::ChildIndexOf(int col, int row) const
{
    const TStringGrid& grid = Grid();
    if (col < 0 || row < 0 || col >= grid.ColCount() || row >= grid.RowCount())
        return -1;
    // Row by row from grid row 0: with 5 columns, column 2 of row 1 has index 7.
    return row * grid.ColCount() + col;
}

void* TGridAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The result travels as void*, so it must already point at the exact base class; with several
    // bases that address can differ from this.
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessibleInterface* TGridAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    const int cols = Grid().ColCount();
    if (const auto found = FCells.constFind(index); found != FCells.constEnd()) {
        // An index alone does not identify a cell. With 5 columns index 7 is column 2 of row 1,
        // with 4 columns it is column 3 of row 1, so the cached cell's place is compared before it
        // is reused.
        auto* cell = static_cast<TGridCellAccessible*>(QAccessible::accessibleInterface(*found));
        if (cell && cell->Col() == index % cols && cell->Row() == index / cols)
            return cell;
        // Made before the grid changed its column count.
        QAccessible::deleteAccessibleInterface(*found);
        FCells.remove(index);
    }
    auto* cell = new TGridCellAccessible(Grid(), index % cols, index / cols);
    // Registering passes ownership to Qt's cache; FCells keeps the id by which the cell is found
    // and deleted later.
    FCells.insert(index, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

int TGridAccessible::childCount() const
{
    // Counts the fixed rows too, unlike rowCount(): 3 columns and 10 rows, one of them fixed, make
    // 30 children but 9 table rows.
    return Grid().ColCount() * Grid().RowCount();
}

int TGridAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const auto* cell = dynamic_cast<const TGridCellAccessible*>(child);
    // A cell of another grid has another parent and gets no index here.
    if (!cell || cell->parent() != this)
        return -1;
    return ChildIndexOf(cell->Col(), cell->Row());
}

QAccessibleInterface* TGridAccessible::childAt(int x, int y) const
{
    const TStringGrid& grid = Grid();
    // The position comes in screen coordinates, while MouseCoord() wants those of the viewport. A
    // point outside the cells gives -1, -1, which ends as a null child.
    const QPoint local = grid.viewport()->mapFromGlobal(QPoint(x, y));
    const TGridCoord cell = grid.MouseCoord(local.x(), local.y());
    return child(ChildIndexOf(cell.X, cell.Y));
}

QAccessibleInterface* TGridAccessible::focusChild() const
{
    if (!Grid().hasFocus())
        return nullptr;
    return child(ChildIndexOf(Grid().Col(), Grid().Row()));
}

QAccessibleInterface* TGridAccessible::cellAt(int row, int column) const
{
    // Table row 0 is the first row below the fixed ones: with one fixed row, cellAt(0, 2) is
    // column 2 of grid row 1.
    return child(ChildIndexOf(column, row + Grid().FixedRows()));
}

int TGridAccessible::selectedCellCount() const
{
    const TGridRect sel = Grid().Selection();
    // Both ends of the rectangle belong to the selection: columns 1 to 3 of a single row make 3
    // cells.
    return (sel.Right - sel.Left + 1) * (sel.Bottom - sel.Top + 1);
}

QList<QAccessibleInterface*> TGridAccessible::selectedCells() const
{
    const TGridRect sel = Grid().Selection();
    QList<QAccessibleInterface*> cells;
    for (int row = sel.Top; row <= sel.Bottom; ++row)
        for (int col = sel.Left; col <= sel.Right; ++col)
            cells.append(child(ChildIndexOf(col, row)));
    return cells;
}

QString TGridAccessible::columnDescription(int column) const
{
    TStringGrid& grid = Grid();
    if (grid.FixedRows() == 0 || column < 0 || column >= grid.ColCount())
        return {};
    // With several fixed rows the lowest one, next to the scrollable rows, names the column.
    return grid.DisplayText(column, grid.FixedRows() - 1);
}

QString TGridAccessible::rowDescription(int row) const
{
    TStringGrid& grid = Grid();
    const int gridRow = row + grid.FixedRows();
    if (grid.FixedCols() == 0 || gridRow < grid.FixedRows() || gridRow >= grid.RowCount())
        return {};
    // The fixed column nearest the scrollable cells names the row.
    return grid.DisplayText(grid.FixedCols() - 1, gridRow);
}

int TGridAccessible::columnCount() const
{
    return Grid().ColCount();
}

int TGridAccessible::rowCount() const
{
    return Grid().RowCount() - Grid().FixedRows();
}

QList<int> TGridAccessible::selectedColumns() const
{
    QList<int> columns;
    for (int col = 0; col < columnCount(); ++col)
        if (isColumnSelected(col))
            columns.append(col);
    return columns;
}

QList<int> TGridAccessible::selectedRows() const
{
    const TGridRect sel = Grid().Selection();
    QList<int> rows;
    // Only rows inside the selection can qualify, so the rest of the grid is not searched. The
    // loop counts grid rows; the list gets table rows.
    for (int row = sel.Top; row <= sel.Bottom; ++row)
        if (isRowSelected(row - Grid().FixedRows()))
            rows.append(row - Grid().FixedRows());
    return rows;
}

bool TGridAccessible::isColumnSelected(int column) const
{
    const TStringGrid& grid = Grid();
    const TGridRect sel = grid.Selection();
    // A column counts as selected when the selection runs from the first scrollable row to the
    // last; the fixed rows need not be in it.
    return column >= sel.Left && column <= sel.Right && sel.Top <= grid.FixedRows() &&
           sel.Bottom >= grid.RowCount() - 1;
}

bool TGridAccessible::isRowSelected(int row) const
{
    const TStringGrid& grid = Grid();
    const TGridRect sel = grid.Selection();
    const int gridRow = row + grid.FixedRows();
    return gridRow >= sel.Top && gridRow <= sel.Bottom && sel.Left <= grid.FixedCols() &&
           sel.Right >= grid.ColCount() - 1;
}

bool TGridAccessible::selectRow(int row)
{
    TStringGrid& grid = Grid();
    const int gridRow = row + grid.FixedRows();
    if (gridRow < grid.FixedRows() || gridRow >= grid.RowCount())
        return false;
    // Moves the current cell to that row in its present column. It goes through FocusCell(), so
    // SelectCell() may refuse, and Click() is raised.
    return grid.FocusCell(grid.Col(), gridRow);
}

bool TGridAccessible::selectColumn(int column)
{
    TStringGrid& grid = Grid();
    if (column < grid.FixedCols() || column >= grid.ColCount())
        return false;
    return grid.FocusCell(column, grid.Row());
}

void TGridAccessible::modelChange(QAccessibleTableModelChangeEvent* /*event*/)
{
    // Child indexes follow the grid's size: every cell is asked for again.
    ForgetCells();
}

void TGridAccessible::ForgetCells()
{
    // This deletes the interfaces themselves, so pointers that child() gave out earlier must not
    // be used afterwards.
    for (const QAccessible::Id id : std::as_const(FCells))
        QAccessible::deleteAccessibleInterface(id);
    FCells.clear();
}

// --- One cell ----------------------------------------------------------------------------

TGridCellAccessible::TGridCellAccessible(TStringGrid& grid, int col, int row)
    : FGrid(&grid), FCol(col), FRow(row)
{
}

void* TGridCellAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableCellInterface)
        return static_cast<QAccessibleTableCellInterface*>(this);
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return nullptr;
}

bool TGridCellAccessible::isValid() const
{
    // Only the upper limits are tested, since a cell can fall outside when the grid shrinks;
    // child() makes none with a negative place.
    return FCol < FGrid->ColCount() && FRow < FGrid->RowCount();
}

QAccessibleInterface* TGridCellAccessible::parent() const
{
    return QAccessible::queryAccessibleInterface(FGrid);
}

QString TGridCellAccessible::Shown() const
{
    return isValid() ? FGrid->DisplayText(FCol, FRow) : QString();
}

QString TGridCellAccessible::text(QAccessible::Text type) const
{
    if (type != QAccessible::Name && type != QAccessible::Value)
        return {};
    return Shown();
}

QRect TGridCellAccessible::rect() const
{
    const TRect cell = FGrid->CellRect(FCol, FRow);
    // CellRect() is empty for a cell scrolled out of view, and there is no screen place to report.
    if (cell.IsEmpty())
        return {};
    const QPoint topLeft = FGrid->viewport()->mapToGlobal(QPoint(cell.Left, cell.Top));
    return {topLeft, QSize(cell.Width(), cell.Height())};
}

QAccessible::Role TGridCellAccessible::role() const
{
    // A fixed column's cell heads its row through rowHeaderCells(); as a RowHeader the
    // bridge would report its row wrongly (see the header).
    return FRow < FGrid->FixedRows() ? QAccessible::ColumnHeader : QAccessible::Cell;
}

QAccessible::State TGridCellAccessible::state() const
{
    QAccessible::State state;
    if (FRow < FGrid->FixedRows() || FCol < FGrid->FixedCols())
        return state;
    state.focusable = true;
    state.selectable = true;
    state.selected = isSelected();
    state.focused = FGrid->hasFocus() && FCol == FGrid->Col() && FRow == FGrid->Row();
    state.offscreen = FGrid->CellRect(FCol, FRow).IsEmpty();
    return state;
}

bool TGridCellAccessible::isSelected() const
{
    return FRow >= FGrid->FixedRows() && FCol >= FGrid->FixedCols() &&
           FGrid->Selection().Contains(FCol, FRow);
}

QList<QAccessibleInterface*> TGridCellAccessible::columnHeaderCells() const
{
    QList<QAccessibleInterface*> headers;
    QAccessibleInterface* grid = parent();
    if (!grid || FRow < FGrid->FixedRows())
        return headers;
    // The child index is worked out as in ChildIndexOf(), which makes these the same cached cells
    // that the table hands out.
    for (int row = 0; row < FGrid->FixedRows(); ++row)
        headers.append(grid->child(row * FGrid->ColCount() + FCol));
    return headers;
}

QList<QAccessibleInterface*> TGridCellAccessible::rowHeaderCells() const
{
    QList<QAccessibleInterface*> headers;
    QAccessibleInterface* grid = parent();
    if (!grid || FRow < FGrid->FixedRows())
        return headers;
    // The header of a fixed column's own cell is that cell: the bridge finds a row's header
    // through the row's first cell.
    for (int col = 0; col < FGrid->FixedCols(); ++col)
        headers.append(grid->child(FRow * FGrid->ColCount() + col));
    return headers;
}

int TGridCellAccessible::rowIndex() const
{
    return FRow - FGrid->FixedRows();
}

void TGridCellAccessible::selection(int, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

QString TGridCellAccessible::text(int startOffset, int endOffset) const
{
    const QString shown = Shown();
    startOffset = std::clamp(startOffset, 0, static_cast<int>(shown.size()));
    // A negative or too great end means the end of the text: for "Total", 2 and -1 give "tal",
    // while 4 and 2 give an empty string.
    if (endOffset < 0 || endOffset > shown.size())
        endOffset = static_cast<int>(shown.size());
    return endOffset > startOffset ? shown.mid(startOffset, endOffset - startOffset) : QString();
}

int TGridCellAccessible::characterCount() const
{
    return static_cast<int>(Shown().size());
}

QString TGridCellAccessible::attributes(int, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    // The whole text is reported as a single run without attributes.
    return {};
}

// --- Installing and telling --------------------------------------------------------------

void InstallGridAccessibility()
{
    // The static's initialiser runs once, so repeated calls do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(GridAccessibleFactory);
        return true;
    }();
    (void)installed;
}

void NotifyGridCurrentMoved(TStringGrid& grid)
{
    if (!QAccessible::isActive() && !GridListener)
        return;
    const TGridRect sel = grid.Selection();
    // One selected cell is reported as that cell; a larger selection as a change within the table,
    // which spares an event for every cell.
    if (sel.Left == sel.Right && sel.Top == sel.Bottom) {
        SendForCell(grid, QAccessible::Selection, grid.Col(), grid.Row());
    } else {
        QAccessibleEvent event(&grid, QAccessible::SelectionWithin);
        Send(event);
    }
    // Sent after the selection event, and only from the grid that has the focus, so that a move in
    // another grid does not draw the reader there.
    if (grid.hasFocus())
        SendForCell(grid, QAccessible::Focus, grid.Col(), grid.Row());
}

void NotifyGridSelectionExtended(TStringGrid& grid)
{
    if (!QAccessible::isActive() && !GridListener)
        return;
    QAccessibleEvent event(&grid, QAccessible::SelectionWithin);
    Send(event);
}

void NotifyGridLayoutChanged(TStringGrid& grid)
{
    if (!QAccessible::isActive() && !GridListener)
        return;
    // Qt hands this event to the table's modelChange(), which drops the cached cells.
    QAccessibleTableModelChangeEvent event(&grid, QAccessibleTableModelChangeEvent::ModelReset);
    Send(event);
}

void SetGridAccessibleListener(TGridAccessibleListener listener)
{
    // Replaces the listener set before; null turns listening off.
    GridListener = listener;
}

} // namespace platform
