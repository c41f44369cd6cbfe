#pragma once

#include "controls/kpDrawStyle.h"
#include "controls/kpGridHint.h"
#include "platform/Graphics.h"
#include "platform/Grids.h"
#include "platform/ImgList.h"

#include <QBasicTimer>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TGridHint;

// Style indexes for TStringGrid::Styles; 0 and above name a column's style.
enum TStyleIndex : int {
    siFocused = -5,
    siSelected = -4,
    siFixedRows = -3,
    siFixedCols = -2,
    siDefault = -1
};

// The drawing steps of one cell; DrawLevel switches the later ones off.
enum TDrawCellStep : unsigned {
    dcsFillBackground = 1u << 0,
    dcsDrawImage = 1u << 1,
    dcsDrawText = 1u << 2,
    dcsCallOnDrawCell = 1u << 3,
    dcsDraw3DEdges = 1u << 4,
    dcsDrawFocusRect = 1u << 5,
};
using TDrawCellSteps = unsigned;
inline constexpr TDrawCellSteps dcsNone = 0;
inline constexpr TDrawCellSteps dcsAll = 0x3F;

// The steps a cell gets at a drawing level: 0 everything, 6 and above nothing.
TDrawCellSteps DrawStepsOfLevel(std::uint8_t drawLevel);

// Timer identifier of the delayed press on a movable header cell.
inline constexpr int MovePressTimerId = 0x332944DF;
// How long a press on a movable header waits before it becomes a column or row move.
inline constexpr int MovePressDelayMs = 400;

namespace kp
{

// The string grid with layered cell styles, step-wise cell drawing, cell images, a cell
// hint, fixed-cell clicks told apart from the start of a column move, resize notifications
// and an optional wheel mode that scrolls the view.
class TStringGrid : public platform::TStringGrid
{
    Q_OBJECT

  public:
    using TFixedCellClickEvent = std::function<void(TStringGrid& sender, int aCol, int aRow)>;
    using TResizedEvent = std::function<void(TStringGrid& sender, int index, int oldSize, int newSize)>;
    using TGetImageIndexEvent = std::function<void(TStringGrid& sender, int aCol, int aRow, int& index)>;
    using TGetCellTextEvent = std::function<void(TStringGrid& sender, int aCol, int aRow, QString& text)>;
    using TGetCellStyleEvent = std::function<void(TStringGrid& sender, int aCol, int aRow,
                                                  platform::TGridDrawState state, TDrawTextStyle& style)>;

    explicit TStringGrid(QWidget* parent = nullptr);
    ~TStringGrid() override;

    // --- Cell hint ---------------------------------------------------------------------
    bool CellHintsDisabled = false;
    int CellHintDelay = 700;
    // Handed to the cell hint when it is created; later changes do not reach it.
    TCellHintShowEvent OnCellHintShow;
    TCellHintDrawEvent OnCellHintDraw;
    TGridHint* CellHint() const { return FCellHint; }
    void HideCellHint();
    void UpdateCellHint(int x, int y);

    // --- Options and events ------------------------------------------------------------
    bool WheelScrollsView = false;
    bool UseCellTextEvent = false;
    TFixedCellClickEvent OnFixedCellClicked;
    TGetImageIndexEvent OnGetImageIndex;
    TGetCellTextEvent OnGetCellText;
    TResizedEvent OnRowResized;
    TResizedEvent OnColumnResized;
    TGetCellStyleEvent OnGetCellStyle;

    // --- Images ------------------------------------------------------------------------
    platform::TImageList* Images() const { return FImages; }
    void SetImages(platform::TImageList* images);
    platform::TImageList* ColumnImages(int aCol) const;
    void SetColumnImages(int aCol, platform::TImageList* images);

    // --- Styles ------------------------------------------------------------------------
    TDrawTextStyle DefaultStyle;
    TDrawTextStyle SelectedStyle;
    TDrawTextStyle FocusedStyle;
    TDrawTextStyle FixedColsStyle;
    TDrawTextStyle FixedRowsStyle;
    const std::vector<TDrawTextStyle>& ColumnStyles() const { return FColumnStyles; }
    // The style record of a style index (siFocused .. siDefault, or a column).
    TDrawTextStyle& Styles(int styleIndex);
    void SetColumnStyle(int aCol, const TDrawTextStyle& style);
    void SetStyleAlignment(int styleIndex, std::uint8_t value);
    void SetStyleBold(int styleIndex, std::uint8_t value);
    void SetStyleLeftMargin(int styleIndex, int value);
    void SetStyleRightMargin(int styleIndex, int value);
    void SetStyleVertAlignment(int styleIndex, std::uint8_t value);
    void SetStyleTrimming(int styleIndex, std::uint8_t value);

    std::uint8_t DrawLevel() const { return FDrawLevel; }
    void SetDrawLevel(std::uint8_t value);

    // --- Cell operations ---------------------------------------------------------------
    platform::TGridDrawState CellState(int aCol, int aRow) const;
    // Leaves the grid's canvas with the cell's font and brush, drawing nothing.
    void PrepareCellCanvas(int aCol, int aRow);

    virtual void FixedCellClicked(int aCol, int aRow);
    virtual void ColumnResized(int index, int oldWidth, int newWidth);
    virtual void RowResized(int index, int oldHeight, int newHeight);
    // Every drawing, hint and editor path reads cell text through here.
    virtual void GetCellText(int aCol, int aRow, QString& text);
    QString DisplayText(int aCol, int aRow) override;
    // Fits as the platform's grid does, in each cell's own font and margins, and tells
    // OnColumnResized.
    void FitColumnToText(int aCol) override;
    virtual int GetImageIndex(int aCol, int aRow);
    virtual void GetCellStyle(int aCol, int aRow, TDrawTextStyle& style, platform::TGridDrawState state);
    virtual void FillCell(int aCol, int aRow, const platform::TRect& rect);
    // Resolves the cell's style into style and draws the given steps on canvas; images and
    // imageIndex return the image list and index used (none and -1 without a list).
    virtual void DrawCellContent(platform::TCanvas& canvas, int aCol, int aRow, const platform::TRect& rect,
                                 platform::TGridDrawState state, TDrawCellSteps steps, TDrawTextStyle& style,
                                 platform::TImageList*& images, int& imageIndex);

    QString GetEditText(int aCol, int aRow) override;

    // The window timer message; timers other than MovePressTimerId go to the platform.
    void TimerMessage(int timerId);
    bool MovePressPending() const { return FPressPending; }

    // The canvas cell drawing currently paints on (the grid's own outside painting).
    platform::TCanvas& DrawCanvas() { return FDrawCanvas != nullptr ? *FDrawCanvas : Canvas(); }

  protected:
    void Paint() override;
    void DrawCell(int aCol, int aRow, const platform::TRect& rect, platform::TGridDrawState state) override;
    bool SelectCell(int aCol, int aRow) override;
    void TopLeftChanged() override;
    void DoContextPopup(const QPoint& mousePos, bool& handled) override;
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void MouseMove(Qt::KeyboardModifiers shift, int x, int y) override;
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    bool DoMouseWheelDown(Qt::KeyboardModifiers shift, const QPoint& mousePos) override;
    bool DoMouseWheelUp(Qt::KeyboardModifiers shift, const QPoint& mousePos) override;
    void ColumnMoved(int fromIndex, int toIndex) override;
    void SizeChanged(int oldColCount, int oldRowCount) override;
    platform::TInplaceEdit* CreateEditor() override;
    int ColumnTextWidth(int aCol) override;
    void timerEvent(QTimerEvent* event) override;

    // A changed style or image list repaints the grid.
    void StyleChanged();

  private:
    bool WheelScroll(int delta);
    void DrawSelectionFocusRect();
    void CarryOutPendingPress();
    void DrawImageAndText(platform::TCanvas& canvas, int aCol, int aRow, platform::TRect& r,
                          TDrawCellSteps steps, const TDrawTextStyle& style, platform::TImageList* images,
                          int imageIndex);

    TGridHint* FCellHint = nullptr;
    platform::TImageList* FImages = nullptr;
    std::vector<platform::TImageList*> FColumnImages;
    std::vector<TDrawTextStyle> FColumnStyles;
    std::uint8_t FDrawLevel = 0;
    platform::TCanvas* FDrawCanvas = nullptr;
    // The brush colour the default FillCell last filled a whole cell with, and for which canvas.
    const platform::TCanvas* FFilledCanvas = nullptr;
    platform::TColor FFilledColor{};

    // The grid's own copy of the sizing test for a left press.
    platform::TGridState FSizingState = platform::gsNormal;
    int FSizingIndex = -1;
    int FSizingPos = 0;
    int FSizingOfs = 0;

    // A left press on a movable fixed cell, not yet handed to the platform.
    bool FPressPending = false;
    Qt::MouseButton FPressButton = Qt::NoButton;
    Qt::KeyboardModifiers FPressShift;
    int FPressX = 0;
    int FPressY = 0;
    QBasicTimer FMovePressTimer;
};

} // namespace kp

// Per-field settings of a data grid.
inline constexpr std::uint32_t ffKeepOrder = 1;    // not reversed in descending order
inline constexpr std::uint32_t ffNoHeaderSort = 2; // a header click does not sort by it

struct TDataGridFieldInfo {
    TDrawTextStyle Style;
    std::int32_t ColWidth = -1; // -1 = not set
    platform::TImageList* Images = nullptr;
    std::uint32_t FieldFlags = 0;
};
using TDataGridFieldInfos = std::vector<TDataGridFieldInfo>;

enum TSortIndicator : std::uint8_t { shGradient = 0, shGlyph = 1, shText = 2 };

// Sort glyphs: 15 x 10 pixels, premultiplied alpha.
inline constexpr int SortGlyphWidth = 15;
inline constexpr int SortGlyphHeight = 10;
// Fills bitmap (Format_ARGB32_Premultiplied) with an anti-aliased triangle from fromRow
// (its point) towards toRow (its base, excluded).
void DrawSortTriangle(QImage& bitmap, int fromRow, int toRow, platform::TColor colour, int halfWidth);
// fromRow 1, toRow 9 points up (ascending); 9, 1 points down (descending).
QImage CreateSortGlyph(int fromRow, int toRow);

// A grid over a table the application keeps: columns show fields, each with its own style,
// width, images and flags; every cell text comes from OnGetFieldText. It also presents the
// sort order: the sorted field's header mark and a descending display by reversed rows.
class TDataGrid : public kp::TStringGrid
{
    Q_OBJECT

  public:
    using TNotifyEvent = std::function<void(TDataGrid& sender)>;
    using TGetFieldTextEvent =
        std::function<void(TDataGrid& sender, bool isHeader, std::uint32_t field, int row, QString& text)>;

    explicit TDataGrid(QWidget* parent = nullptr);
    ~TDataGrid() override;

    TNotifyEvent OnSortChange;
    TGetFieldTextEvent OnGetFieldText;

    const std::vector<std::uint32_t>& ColumnFields() const { return FColumnFields; }
    const TDataGridFieldInfos& GridFieldInfos() const { return FGridFieldInfos; }

    void BeginUpdate();
    void EndUpdate();
    void ColumnsChanged();
    virtual void RebuildColumns();
    int UpdateCount() const { return FUpdateCount; }
    bool ColumnsDirty() const { return FColumnsDirty; }

    void ShowField(std::uint32_t field);
    void HideField(std::uint32_t field);
    void ToggleField(std::uint32_t field);
    bool FieldShown(std::uint32_t field) const { return ColumnOfField(field) >= 0; }
    int ColumnOfField(std::uint32_t field) const;

    void NeedFieldInfo(std::uint32_t field);
    // For in-place changes; nothing is repainted or rebuilt.
    TDataGridFieldInfo& FieldInfo(std::uint32_t field);
    std::uint32_t GetFieldFlags(std::uint32_t field) const;
    void SetFieldFlags(std::uint32_t field, std::uint32_t flags);
    int GetFieldWidth(std::uint32_t field) const;
    void SetFieldWidth(std::uint32_t field, int width);

    bool Descending() const { return FDescending; }
    void SetDescending(bool value);
    std::uint32_t SortedField() const { return FSortedField; }
    void SetSortedField(std::uint32_t field);
    std::uint8_t SortIndicator() const { return FSortIndicator; }
    void SetSortIndicator(std::uint8_t value);
    platform::TColor SortHeaderColor() const { return FSortHeaderColor; }
    platform::TColor SortHeaderBaseColor() const { return FSortHeaderBaseColor; }

    // The data row a grid row shows, in the descending mapping whatever the field flags.
    int DataRowOf(int aRow) const;
    int SelectedDataRow() const;
    int SelectedField() const;

    const QImage& AscendingGlyph();
    const QImage& DescendingGlyph();

    void DeleteColumn(int aCol) override;
    void FixedCellClicked(int aCol, int aRow) override;
    void GetCellText(int aCol, int aRow, QString& text) override;
    int GetImageIndex(int aCol, int aRow) override;
    void FillCell(int aCol, int aRow, const platform::TRect& rect) override;

  protected:
    void DrawCell(int aCol, int aRow, const platform::TRect& rect, platform::TGridDrawState state) override;
    void SizeChanged(int oldColCount, int oldRowCount) override;
    void ColumnMoved(int fromIndex, int toIndex) override;
    void ColWidthsChanged() override;

  private:
    bool IsSortHeader(int aCol, int aRow) const;
    void RepaintIfShown(std::uint32_t field);

    std::vector<std::uint32_t> FColumnFields;
    TDataGridFieldInfos FGridFieldInfos;
    bool FDescending = false;
    std::uint32_t FSortedField = 0;
    std::uint8_t FSortIndicator = shGradient;
    int FUpdateCount = 0;
    bool FColumnsDirty = false;
    bool FSettingWidths = false;
    platform::TColor FSortHeaderColor = platform::clNone;
    platform::TColor FSortHeaderBaseColor = platform::clNone;
    std::unique_ptr<QImage> FAscendingGlyph;
    std::unique_ptr<QImage> FDescendingGlyph;
};
