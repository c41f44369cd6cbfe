#pragma once

// The string grid the controls derive from: cells, fixed rows and columns, widths and
// heights, the current cell and selection, scrolling, keyboard moves, mouse sizing and
// moving of rows and columns, grid lines, an in-place editor slot and the virtual hooks
// of the Windows class library's grid. It paints only the cells in view.

#include "platform/Graphics.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QLineEdit>
#include <QPoint>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QMenu;

namespace platform
{

class TStringGrid;

enum TGridOption : unsigned {
    goFixedVertLine = 1u << 0,
    goFixedHorzLine = 1u << 1,
    goVertLine = 1u << 2,
    goHorzLine = 1u << 3,
    goRangeSelect = 1u << 4,
    goDrawFocusSelected = 1u << 5,
    goRowSizing = 1u << 6,
    goColSizing = 1u << 7,
    goRowMoving = 1u << 8,
    goColMoving = 1u << 9,
    goEditing = 1u << 10,
    goTabs = 1u << 11,
    goRowSelect = 1u << 12,
    goAlwaysShowEditor = 1u << 13,
    goThumbTracking = 1u << 14,
};
using TGridOptions = unsigned;

constexpr TGridOptions DefaultGridOptions =
    goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;

enum TGridDrawStateFlag : unsigned { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using TGridDrawState = unsigned;

enum TGridState { gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving };

struct TGridCoord {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TGridCoord&, const TGridCoord&) = default;
};

// A block of cells, inclusive on all sides.
struct TGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool Contains(int col, int row) const
    {
        return col >= Left && col <= Right && row >= Top && row <= Bottom;
    }
    friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

// The in-place editor: a line edit that the grid lays over the current cell.
class TInplaceEdit : public QLineEdit
{
    Q_OBJECT
  public:
    explicit TInplaceEdit(TStringGrid& grid);

    TStringGrid& Grid() const { return FGrid; }

    // Takes text and length limit from the grid for its current cell.
    virtual void UpdateContents();
    // Called whenever the editor's bounds change.
    virtual void BoundsChanged() {}

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

  private:
    TStringGrid& FGrid;
};

class TStringGrid : public QAbstractScrollArea
{
    Q_OBJECT
  public:
    explicit TStringGrid(QWidget* parent = nullptr);
    ~TStringGrid() override;

    // --- Events (sender first) -----------------------------------------------------------
    std::function<void(TStringGrid& sender, int col, int row, const TRect& rect, TGridDrawState state)>
        OnDrawCell;
    std::function<void(TStringGrid& sender, int fromIndex, int toIndex)> OnColumnMoved;
    std::function<void(TStringGrid& sender, int fromIndex, int toIndex)> OnRowMoved;
    std::function<void(TStringGrid& sender, int col, int row, bool& canSelect)> OnSelectCell;
    std::function<void(TStringGrid& sender)> OnTopLeftChanged;
    std::function<void(TStringGrid& sender)> OnClick;
    std::function<void(TStringGrid& sender)> OnDblClick;
    std::function<void(TStringGrid& sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                       int y)>
        OnMouseDown;
    std::function<void(TStringGrid& sender, Qt::KeyboardModifiers shift, int x, int y)> OnMouseMove;
    std::function<void(TStringGrid& sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                       int y)>
        OnMouseUp;
    std::function<void(TStringGrid& sender, Qt::KeyboardModifiers shift, int wheelDelta,
                       const QPoint& mousePos, bool& handled)>
        OnMouseWheel;
    std::function<void(TStringGrid& sender, Qt::KeyboardModifiers shift, const QPoint& mousePos,
                       bool& handled)>
        OnMouseWheelDown;
    std::function<void(TStringGrid& sender, Qt::KeyboardModifiers shift, const QPoint& mousePos,
                       bool& handled)>
        OnMouseWheelUp;
    // mousePos is in viewport coordinates, (-1, -1) for a popup from the keyboard.
    std::function<void(TStringGrid& sender, const QPoint& mousePos, bool& handled)> OnContextPopup;
    std::function<void(TStringGrid& sender, int col, int row, QString& value)> OnGetEditText;
    std::function<void(TStringGrid& sender, int col, int row, const QString& value)> OnSetEditText;

    // --- Counts and sizes ----------------------------------------------------------------
    int ColCount() const { return FColCount; }
    void SetColCount(int value);
    int RowCount() const { return FRowCount; }
    void SetRowCount(int value);
    int FixedCols() const { return FFixedCols; }
    void SetFixedCols(int value);
    int FixedRows() const { return FFixedRows; }
    void SetFixedRows(int value);

    int DefaultColWidth() const { return FDefaultColWidth; }
    void SetDefaultColWidth(int value); // resets every column to it
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int value); // resets every row to it
    int ColWidths(int col) const;
    void SetColWidths(int col, int width);
    int RowHeights(int row) const;
    void SetRowHeights(int row, int height);
    int GridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int value);

    TGridOptions Options() const { return FOptions; }
    void SetOptions(TGridOptions value);

    // --- Appearance ----------------------------------------------------------------------
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    TColor FixedColor() const { return FFixedColor; }
    void SetFixedColor(TColor value);
    const TFont& Font() const { return FFont; }
    void SetFont(const TFont& value);
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool value);
    // Off: DrawCell alone paints a cell (no fill, text, 3D edges or focus rectangle).
    bool DefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool value);
    bool UseRightToLeftAlignment() const { return layoutDirection() == Qt::RightToLeft; }
    // The canvas DrawCell paints on; outside painting it only measures.
    TCanvas& Canvas() { return FCanvas; }
    // Opened by a right click that OnContextPopup leaves unhandled.
    QMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(QMenu* menu) { FPopupMenu = menu; }

    // --- Cells ---------------------------------------------------------------------------
    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString& value);
    // The text the cell shows, as assistive technology reads it.
    virtual QString DisplayText(int col, int row) { return Cells(col, row); }

    // --- Current cell, selection, scrolling -----------------------------------------------
    int Col() const { return FCurrent.X; }
    void SetCol(int value);
    int Row() const { return FCurrent.Y; }
    void SetRow(int value);
    // Moves the current cell (and the selection with it); false when SelectCell refuses.
    bool FocusCell(int col, int row);
    TGridRect Selection() const;
    void SetSelection(const TGridRect& value);
    int TopRow() const { return FTopLeft.Y; }
    void SetTopRow(int value);
    int LeftCol() const { return FTopLeft.X; }
    void SetLeftCol(int value);
    // Scrollable columns and rows that are wholly in view.
    int VisibleColCount() const;
    int VisibleRowCount() const;

    // Cell rectangle in viewport coordinates; empty for a cell out of view.
    TRect CellRect(int col, int row) const;
    // The cell under (x, y) in viewport coordinates; (-1, -1) outside all cells.
    TGridCoord MouseCoord(int x, int y) const;
    void MouseToCell(int x, int y, int& col, int& row) const;
    // Is (x, y) on a sizable column border (header) or row border (fixed column)?
    // Fills state (gsColSizing, gsRowSizing or gsNormal), the index being sized, the
    // border's position and the offset border - mouse.
    void CalcSizingState(int x, int y, TGridState& state, int& index, int& sizingPos, int& sizingOfs) const;
    TGridState GridState() const { return FGridState; }

    // --- Columns and rows ----------------------------------------------------------------
    // Sizes the column to its widest text, as a double click on its header border does.
    virtual void FitColumnToText(int col);
    // Takes the column at fromIndex out and puts it at toIndex; widths and cells move too.
    void MoveColumn(int fromIndex, int toIndex);
    void MoveRow(int fromIndex, int toIndex);
    // Moves the column to the end, then removes the last column (never the only one).
    virtual void DeleteColumn(int col);

    // --- Editing -------------------------------------------------------------------------
    bool EditorMode() const;
    void ShowEditor();
    void HideEditor();
    TInplaceEdit* InplaceEditor() const { return FEditor; }
    virtual QString GetEditText(int col, int row);
    virtual void SetEditText(int col, int row, const QString& value);
    // Length limit of the editor, 0 for none.
    virtual int GetEditLimit() { return 0; }

    // --- Painting ------------------------------------------------------------------------
    void Invalidate();
    void InvalidateCell(int col, int row);
    // Paints the viewport's content within clip into painter (what paintEvent does).
    void PaintTo(QPainter& painter, const QRect& clip);

  protected:
    // --- Hooks, called the way the Windows class library's grid calls them ---------------
    virtual void Paint();
    virtual void DrawCell(int col, int row, const TRect& rect, TGridDrawState state);
    virtual bool SelectCell(int col, int row);
    virtual void Click();
    virtual void DblClick();
    virtual void ColumnMoved(int fromIndex, int toIndex);
    virtual void RowMoved(int fromIndex, int toIndex);
    virtual void SizeChanged(int oldColCount, int oldRowCount);
    virtual void ColWidthsChanged();
    virtual void RowHeightsChanged();
    virtual void TopLeftChanged();
    virtual void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    virtual void MouseMove(Qt::KeyboardModifiers shift, int x, int y);
    virtual void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    virtual void KeyDown(int key, Qt::KeyboardModifiers shift);
    // Raises OnMouseWheel; unhandled, turns every 120 units of delta into
    // DoMouseWheelDown or DoMouseWheelUp.
    virtual bool DoMouseWheel(Qt::KeyboardModifiers shift, int wheelDelta, const QPoint& mousePos);
    // Raise the wheel events; unhandled, move the current row down or up.
    virtual bool DoMouseWheelDown(Qt::KeyboardModifiers shift, const QPoint& mousePos);
    virtual bool DoMouseWheelUp(Qt::KeyboardModifiers shift, const QPoint& mousePos);
    // Raises OnContextPopup; unhandled, opens PopupMenu.
    virtual void DoContextPopup(const QPoint& mousePos, bool& handled);
    virtual TInplaceEdit* CreateEditor();
    // The width the column needs to show its widest text whole.
    virtual int ColumnTextWidth(int col);

    // What the default drawing adds to a cell, for a grid that draws its cells on its own:
    // the raised edges of a fixed cell (none with Ctl3D off) and the focus rectangle of the
    // focused cell (none while an editor is always shown or whole rows are selected).
    void DrawFixedCellEdges(TCanvas& canvas, const TRect& rect, TGridDrawState state) const;
    void DrawCellFocusRect(TCanvas& canvas, const TRect& rect, TGridDrawState state) const;
    void DrawFocusFrame(TCanvas& canvas, const TRect& rect) const;

    // Only the wheel events, as a plain control raises them (true = handled).
    bool RaiseMouseWheelDown(Qt::KeyboardModifiers shift, const QPoint& mousePos);
    bool RaiseMouseWheelUp(Qt::KeyboardModifiers shift, const QPoint& mousePos);
    // True while MouseDown runs for the second press of a double click.
    bool IsDoubleClickPress() const { return FDoubleClickPress; }
    // Moves the current cell; moveAnchor false extends the selection instead.
    bool MoveCurrent(int col, int row, bool moveAnchor, bool show);
    void MoveTopLeft(int col, int row);
    // Writes the editor's text to the cell and repositions it.
    void UpdateEdit();

    // Qt plumbing.
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    friend class TInplaceEdit;

    struct TAxis; // one axis' layout for the current scroll position
    // The cells of an axis in view, with their start positions.
    using TAxisCells = std::vector<std::pair<int, int>>;
    struct TLineColours; // of the grid lines over fixed and scrolled cells
    TAxis HorzAxis() const;
    TAxis VertAxis() const;
    int HorzLineWidth() const;
    int VertLineWidth() const;
    int MaxTopRow() const;
    int MaxLeftCol() const;
    void ChangeSize(int newColCount, int newRowCount);
    void SetFixedCount(int& count, int value);
    void ClampInView(int col, int row);
    void UpdateScrollRange();
    void SyncScrollBars();
    void PaintCells(const QRect& clip);
    void PaintCellByDefault(int col, int row, const TRect& rect, TGridDrawState state);
    void PaintLines(const QRect& clip);
    void PaintVertLines(const QRect& clip, const TAxis& horz, const TAxisCells& cols, int fixedHeight,
                        int gridBottom, const TLineColours& colours);
    void PaintHorzLines(const QRect& clip, const TAxis& vert, const TAxisCells& rows, int fixedWidth,
                        int gridRight, const TLineColours& colours);
    void PaintDragMarks();
    void UpdateCursor(int x, int y);
    void DragScroll(int x, int y);
    void ShowEditorIfAlways();
    void PlaceEditor();
    bool CanEditShow() const;
    bool FocusCellFrom(int col, int row, bool moveAnchor);
    void MoveAnchor(int col, int row);

    int FColCount = 5;
    int FRowCount = 5;
    int FFixedCols = 1;
    int FFixedRows = 1;
    int FDefaultColWidth = 64;
    int FDefaultRowHeight = 24;
    std::vector<int> FColWidths;  // one per column
    std::vector<int> FRowHeights; // one per row
    int FGridLineWidth = 1;
    TGridOptions FOptions = DefaultGridOptions;
    TColor FColor = clWindow;
    TColor FFixedColor = clBtnFace;
    TFont FFont;
    bool FCtl3D = true;
    bool FDefaultDrawing = true;
    TCanvas FCanvas;
    QMenu* FPopupMenu = nullptr;
    std::vector<std::vector<QString>> FCells; // [col][row], each column up to its last text

    TGridCoord FCurrent{1, 1};
    TGridCoord FAnchor{1, 1};
    TGridCoord FTopLeft{1, 1};

    TGridState FGridState = gsNormal;
    int FSizingIndex = -1;
    int FSizingPos = 0;
    int FSizingOfs = 0;
    int FMoveIndex = -1;
    int FMovePos = -1;
    QPoint FLastMouse;
    QBasicTimer FDragTimer;
    bool FDoubleClickPress = false;
    int FWheelAccumulator = 0;
    bool FSyncingScrollBars = false;
    // The Menu key opened the popup itself.
    bool FKeyPopupShown = false;

    TInplaceEdit* FEditor = nullptr;
    bool FEditorMode = false;
    int FInplaceCol = -1;
    int FInplaceRow = -1;
    QString FEditorOriginal;
};

} // namespace platform
