#pragma once

// What assistive technology reads of a string grid: the grid is a table whose children are
// its cells, row by row, the fixed rows first (their cells are the column headers). The
// table's rows are the scrollable rows; its columns are all the grid's columns. The cells of
// the fixed columns are the rows' headers. Every cell offers its shown text as text.
//
// Qt 6.4's AT-SPI bridge exports no TableCell interface: a reader asks the table for a cell's
// row, column and headers (GetRowAtIndex, GetColumnAtIndex, GetRowHeader, GetColumnHeader),
// and the bridge answers those from the cell's QAccessibleTableCellInterface, but for a cell
// whose role is RowHeader it reports the column as the row. So a row's header cell keeps the
// role Cell and is named as the header through rowHeaderCells(). A Qt whose bridge exports
// TableCell lets readers take position, spans and headers from the cell itself.

#include <QAccessibleWidget>
#include <QHash>
#include <QString>

class QObject;

namespace platform
{

class TStringGrid;

class TGridAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
  public:
    explicit TGridAccessible(TStringGrid& grid);
    ~TGridAccessible() override;

    TStringGrid& Grid() const;
    // The child index of a grid cell, -1 for none.
    int ChildIndexOf(int col, int row) const;

    // QAccessibleInterface
    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedColumnCount() const override { return static_cast<int>(selectedColumns().size()); }
    int selectedRowCount() const override { return static_cast<int>(selectedRows().size()); }
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override;
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int column) override;
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

  private:
    void ForgetCells();

    // The cells asked for so far, by child index; the cache owns them.
    mutable QHash<int, QAccessible::Id> FCells;
};

// One cell of the grid: a column header in a fixed row, a table cell elsewhere.
class TGridCellAccessible : public QAccessibleInterface,
                            public QAccessibleTableCellInterface,
                            public QAccessibleTextInterface
{
  public:
    TGridCellAccessible(TStringGrid& grid, int col, int row);

    // QAccessibleInterface
    void* interface_cast(QAccessible::InterfaceType type) override;
    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;

    // QAccessibleTableCellInterface
    bool isSelected() const override;
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override;
    int columnIndex() const override { return FCol; }
    int rowIndex() const override;
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    // QAccessibleTextInterface: the shown text, read only, with no caret or selection.
    void selection(int, int* startOffset, int* endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int) const override { return rect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    int Col() const { return FCol; }
    int Row() const { return FRow; }

  private:
    QString Shown() const;

    TStringGrid* FGrid;
    int FCol;
    int FRow;
};

// Gives every string grid the interface above; the program calls it once at start.
void InstallGridAccessibility();

// What the grid tells assistive technology when its current cell, its selection or its
// layout changes (cheap while no one listens).
void NotifyGridCurrentMoved(TStringGrid& grid);
void NotifyGridSelectionExtended(TStringGrid& grid);
void NotifyGridLayoutChanged(TStringGrid& grid);

// Hears every event the grids send, before Qt passes it to an active screen-reader bridge
// (Qt drops events while none is active, which is always so on the offscreen platform).
using TGridAccessibleListener = void (*)(QAccessibleEvent* event);
void SetGridAccessibleListener(TGridAccessibleListener listener);

} // namespace platform
