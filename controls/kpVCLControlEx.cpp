/*
 * Draws and drives a string grid whose cells get text, style and image from events, and a data
 * grid on top of it that maps columns to fields and rows to data in either sort order. Cell
 * drawing runs through DrawCellContent, which resolves the style, sets up the canvas, fills, draws
 * image and text, and then calls the handler; measuring uses the same path with no steps. Column
 * styles, image lists and fields are parallel lists that ColumnMoved and SizeChanged keep in step
 * with the columns. Mouse presses on movable headers are held back until they prove to be a click
 * or a drag. The data grid stores widths and styles per field, so they survive hiding a column.
 */
#include "controls/kpVCLControlEx.h"

#include "controls/kpEdit.h"
#include "controls/kpGridHint.h"
#include "platform/MoveEntry.h"

#include <QScopedValueRollback>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>
#include <utility>

using platform::MoveEntry;
using platform::TCanvas;
using platform::TGridDrawState;
using platform::TImageList;
using platform::TRect;

// Each level drops one more step: 1 the text, 2 the image, 3 the background, 4 the 3D edges, 5 the
// focus rectangle and 6 the handler call. At level 5 the OnDrawCell handler is thus all that
// paints; from 6 up nothing is drawn.
TDrawCellSteps DrawStepsOfLevel(std::uint8_t drawLevel)
{
    TDrawCellSteps steps = dcsNone;
    if (drawLevel < 3)
        steps |= dcsFillBackground;
    if (drawLevel < 2)
        steps |= dcsDrawImage;
    if (drawLevel < 1)
        steps |= dcsDrawText;
    if (drawLevel < 6)
        steps |= dcsCallOnDrawCell;
    if (drawLevel < 4)
        steps |= dcsDraw3DEdges;
    if (drawLevel < 5)
        steps |= dcsDrawFocusRect;
    return steps;
}

namespace
{

// The result has Left greater than Right: {10, 0, 50, 20} becomes {50, 0, 10, 20}. Whoever
// receives it must expect a reversed rectangle, with a negative width.
TRect Mirrored(const TRect& rect)
{
    return {rect.Right, rect.Top, rect.Left, rect.Bottom};
}

// The default style with the column's, the fixed, selected and focused styles merged over
// it as the state says, then the application's last word.
void ResolveCellStyle(kp::TStringGrid& grid, int aCol, int aRow, TGridDrawState state, TDrawTextStyle& style)
{
    style = grid.DefaultStyle;
    const std::vector<TDrawTextStyle>& columnStyles = grid.ColumnStyles();
    if (aCol >= 0 && aCol < static_cast<int>(columnStyles.size()))
        MergeTextStyle(style, columnStyles[static_cast<std::size_t>(aCol)]);
    const bool fixed = (state & platform::gdFixed) != 0;
    if (fixed) {
        // The fixed colour is set before the merges, so the fixed styles can still replace it. A
        // corner cell gets both styles, the row's over the column's.
        style.BackColor = grid.FixedColor();
        if (aCol < grid.FixedCols())
            MergeTextStyle(style, grid.FixedColsStyle);
        if (aRow < grid.FixedRows())
            MergeTextStyle(style, grid.FixedRowsStyle);
    }
    if ((state & platform::gdSelected) != 0) {
        // A selected fixed cell keeps its fixed colours and takes just what SelectedStyle brings.
        if (!fixed) {
            style.BackColor = platform::clHighlight;
            style.FontColor = platform::clHighlightText;
        }
        MergeTextStyle(style, grid.SelectedStyle);
    }
    if ((state & platform::gdFocused) != 0)
        MergeTextStyle(style, grid.FocusedStyle);
    grid.GetCellStyle(aCol, aRow, style, state);
}

// The grid's colour and font with what the style sets over them.
void ApplyCellStyle(TCanvas& canvas, const kp::TStringGrid& grid, const TDrawTextStyle& style)
{
    // The canvas serves one cell after another, so brush and font start again from the grid's own
    // values. Otherwise a clear brush or a bold font left by the previous cell would carry over.
    canvas.Brush.Color = grid.Color();
    canvas.Brush.Style = platform::bsSolid;
    ApplyStyleBrush(canvas.Brush, style);
    canvas.Font = grid.Font();
    ApplyStyleFont(canvas.Font, style);
}

// The column's image list, else the grid's; the index -1 without a list or beyond its images.
void ResolveCellImage(kp::TStringGrid& grid, int aCol, int aRow, TImageList*& images, int& imageIndex)
{
    images = grid.ColumnImages(aCol);
    if (images == nullptr)
        images = grid.Images();
    if (images == nullptr) {
        imageIndex = -1;
        return;
    }
    // Negative answers pass through unchanged, because DrawImageAndText tells them apart: -1
    // leaves the image's space blank, anything lower reserves none. With 4 images in the list,
    // index 4 becomes -1.
    imageIndex = grid.GetImageIndex(aCol, aRow);
    if (imageIndex >= images->Count())
        imageIndex = -1;
}

} // namespace

namespace kp
{

TStringGrid::TStringGrid(QWidget* parent) : platform::TStringGrid(parent)
{
    DefaultStyle.Margins = {2, 1, 2, 1};
    // Virtual calls made while the base class is constructed do not reach this class's
    // SizeChanged, so the per-column lists get their first size here.
    FColumnStyles.assign(static_cast<std::size_t>(ColCount()), UnsetTextStyle);
    FColumnImages.assign(static_cast<std::size_t>(ColCount()), nullptr);
    SetDefaultDrawing(false);
    // Without tracking, Qt reports moves only while a button is down, and the cell hints depend on
    // plain hovering. The viewport has its own setting.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
}

TStringGrid::~TStringGrid()
{
    // The hint reads the grid while it goes; let it go while the grid is still whole.
    delete FCellHint;
    FCellHint = nullptr;
}

// --- Cell hint ---------------------------------------------------------------------------

void TStringGrid::HideCellHint()
{
    if (FCellHint != nullptr)
        FCellHint->HideHint();
}

void TStringGrid::UpdateCellHint(int x, int y)
{
    // The hint window is made on the first move that needs it and takes over the two handlers at
    // that moment, so they must be assigned before then.
    if (FCellHint == nullptr) {
        FCellHint = new TGridHint(this);
        FCellHint->OnShowCellHint = OnCellHintShow;
        FCellHint->OnDrawCellHint = OnCellHintDraw;
    }
    int aCol = -1;
    int aRow = -1;
    MouseToCell(x, y, aCol, aRow);
    FCellHint->ShowCellHint(aCol, aRow, CellHintDelay);
}

// --- Images and styles -------------------------------------------------------------------

void TStringGrid::SetImages(TImageList* images)
{
    if (FImages == images)
        return;
    // The list stays the caller's: the grid's destructor deletes no image list, so it has to
    // remain alive while the grid draws with it.
    FImages = images;
    StyleChanged();
}

TImageList* TStringGrid::ColumnImages(int aCol) const
{
    if (aCol < 0 || aCol >= static_cast<int>(FColumnImages.size()))
        return nullptr;
    return FColumnImages[static_cast<std::size_t>(aCol)];
}

void TStringGrid::SetColumnImages(int aCol, TImageList* images)
{
    if (aCol < 0 || aCol >= static_cast<int>(FColumnImages.size()))
        return;
    auto& entry = FColumnImages[static_cast<std::size_t>(aCol)];
    if (entry == images)
        return;
    entry = images;
    StyleChanged();
}

// Named indices are matched first and other non-negative ones count columns. The reference is
// writable, but writing through it repaints nothing; the SetStyle methods do that. A reference to
// a column's style must not be kept across a change of the column count, which may move the
// entries.
TDrawTextStyle& TStringGrid::Styles(int styleIndex)
{
    switch (styleIndex) {
    case siFocused:
        return FocusedStyle;
    case siSelected:
        return SelectedStyle;
    case siFixedRows:
        return FixedRowsStyle;
    case siFixedCols:
        return FixedColsStyle;
    case siDefault:
        return DefaultStyle;
    default:
        break;
    }
    if (styleIndex >= 0 && styleIndex < static_cast<int>(FColumnStyles.size()))
        return FColumnStyles[static_cast<std::size_t>(styleIndex)];
    // An index beyond the columns names no style; changes to it go nowhere.
    static thread_local TDrawTextStyle scratch;
    // Reset on each call, so that a value written through one unknown index is not read back
    // through the next.
    scratch = UnsetTextStyle;
    return scratch;
}

void TStringGrid::SetColumnStyle(int aCol, const TDrawTextStyle& style)
{
    if (aCol < 0 || aCol >= static_cast<int>(FColumnStyles.size()))
        return;
    auto& entry = FColumnStyles[static_cast<std::size_t>(aCol)];
    // Setting an equal style costs no repaint, so RebuildColumns can pass every column through
    // here even if few have changed.
    if (SameTextStyle(entry, style))
        return;
    entry = style;
    StyleChanged();
}

namespace
{

// Compares and writes in place: member is a reference into the style that Styles returned,
// whatever its type. An unchanged value causes no repaint.
template <class T> void SetMember(TStringGrid& grid, T& member, T value)
{
    if (member == value)
        return;
    member = value;
    grid.Invalidate();
}

} // namespace

void TStringGrid::SetStyleAlignment(int styleIndex, std::uint8_t value)
{
    SetMember(*this, Styles(styleIndex).Alignment, value);
}

void TStringGrid::SetStyleBold(int styleIndex, std::uint8_t value)
{
    SetMember(*this, Styles(styleIndex).Bold, value);
}

void TStringGrid::SetStyleLeftMargin(int styleIndex, int value)
{
    SetMember(*this, Styles(styleIndex).Margins.Left, value);
}

void TStringGrid::SetStyleRightMargin(int styleIndex, int value)
{
    SetMember(*this, Styles(styleIndex).Margins.Right, value);
}

void TStringGrid::SetStyleVertAlignment(int styleIndex, std::uint8_t value)
{
    SetMember(*this, Styles(styleIndex).VertAlignment, value);
}

void TStringGrid::SetStyleTrimming(int styleIndex, std::uint8_t value)
{
    SetMember(*this, Styles(styleIndex).Trimming, value);
}

void TStringGrid::SetDrawLevel(std::uint8_t value)
{
    if (FDrawLevel == value)
        return;
    FDrawLevel = value;
    Invalidate();
}

void TStringGrid::StyleChanged()
{
    Invalidate();
}

// --- Cell operations ---------------------------------------------------------------------

TGridDrawState TStringGrid::CellState(int aCol, int aRow) const
{
    TGridDrawState state = 0;
    const bool fixed = aCol < FixedCols() || aRow < FixedRows();
    if (fixed)
        state |= platform::gdFixed;
    // A fixed cell is never marked as focused, and no cell is while the grid lacks the keyboard
    // focus. Under row selection many cells can be selected, yet just the one at Col and Row is
    // focused.
    if (!fixed && hasFocus() && aCol == Col() && aRow == Row())
        state |= platform::gdFocused;
    if (Selection().Contains(aCol, aRow))
        state |= platform::gdSelected;
    return state;
}

// Running the drawing path with no steps paints nothing but leaves the cell's font on the canvas
// and the brush clear, ready for measuring. The style and image index events are still raised.
void TStringGrid::PrepareCellCanvas(int aCol, int aRow)
{
    TDrawTextStyle style;
    TImageList* images = nullptr;
    int imageIndex = -1;
    DrawCellContent(Canvas(), aCol, aRow, TRect{0, 0, 1, 1}, CellState(aCol, aRow), dcsNone, style, images,
                    imageIndex);
}

void TStringGrid::FixedCellClicked(int aCol, int aRow)
{
    if (OnFixedCellClicked)
        OnFixedCellClicked(*this, aCol, aRow);
}

void TStringGrid::ColumnResized(int index, int oldWidth, int newWidth)
{
    if (OnColumnResized)
        OnColumnResized(*this, index, oldWidth, newWidth);
}

void TStringGrid::RowResized(int index, int oldHeight, int newHeight)
{
    if (OnRowResized)
        OnRowResized(*this, index, oldHeight, newHeight);
}

void TStringGrid::GetCellText(int aCol, int aRow, QString& text)
{
    // The stored text goes in first, so a handler can leave it, amend it or replace it.
    text = Cells(aCol, aRow);
    if (UseCellTextEvent && OnGetCellText)
        OnGetCellText(*this, aCol, aRow, text);
}

QString TStringGrid::DisplayText(int aCol, int aRow)
{
    QString text;
    GetCellText(aCol, aRow, text);
    return text;
}

void TStringGrid::FitColumnToText(int aCol)
{
    if (aCol < 0 || aCol >= ColCount())
        return;
    const int oldWidth = ColWidths(aCol);
    platform::TStringGrid::FitColumnToText(aCol);
    // Fitting does not pass through MouseUp, which reports sizes changed by dragging, so the
    // change is reported here, and only if the width really differs.
    if (ColWidths(aCol) != oldWidth)
        ColumnResized(aCol, oldWidth, ColWidths(aCol));
}

int TStringGrid::ColumnTextWidth(int aCol)
{
    // The fixed rows and the first scrollable row stand for the fonts and margins of all.
    int widest = 0;
    // Resolves the style once for styleRow, which also puts its font on the canvas, and then
    // measures a run of rows with it. With 1 fixed row of 100, the calls cover row 0 by itself and
    // rows 1 to 99 together, so that style events are not raised for each row.
    const auto measure = [&](int styleRow, int fromRow, int toRow) {
        TDrawTextStyle style;
        TImageList* images = nullptr;
        int imageIndex = -1;
        DrawCellContent(Canvas(), aCol, styleRow, TRect{0, 0, 1, 1}, CellState(aCol, styleRow), dcsNone,
                        style, images, imageIndex);
        // With side margins of 2 and images 16 wide, this is 2 + 2 + 4 + 17 = 25, so a text of 40
        // pixels asks for 65. The image counts even in rows that have none, to match the space
        // that index -1 reserves.
        const int extra = style.Margins.Left + style.Margins.Right + 4 + (images ? images->Width() + 1 : 0);
        for (int row = fromRow; row < toRow; ++row) {
            QString text;
            GetCellText(aCol, row, text);
            widest = std::max(widest, Canvas().TextWidth(text) + extra);
        }
    };
    for (int row = 0; row < std::min(FixedRows(), RowCount()); ++row)
        measure(row, row, row + 1);
    if (FixedRows() < RowCount())
        measure(FixedRows(), FixedRows(), RowCount());
    return widest;
}

int TStringGrid::GetImageIndex(int aCol, int aRow)
{
    int index = -1;
    if (OnGetImageIndex)
        OnGetImageIndex(*this, aCol, aRow, index);
    return index;
}

void TStringGrid::GetCellStyle(int aCol, int aRow, TDrawTextStyle& style, TGridDrawState state)
{
    if (OnGetCellStyle)
        OnGetCellStyle(*this, aCol, aRow, state, style);
}

void TStringGrid::FillCell(int /*aCol*/, int /*aRow*/, const TRect& rect)
{
    TCanvas& canvas = DrawCanvas();
    canvas.FillRect(rect);
    // Records which canvas was filled and in what colour, so that DrawImageAndText can skip
    // filling behind the text again. A clear brush leaves no colour to rely on and is not
    // recorded.
    if (canvas.Brush.Style != platform::bsClear) {
        FFilledCanvas = &canvas;
        FFilledColor = canvas.Brush.Color;
    }
}

void TStringGrid::DrawCellContent(TCanvas& canvas, int aCol, int aRow, const TRect& rect,
                                  TGridDrawState state, TDrawCellSteps steps, TDrawTextStyle& style,
                                  TImageList*& images, int& imageIndex)
{
    // Cell drawing paths (FillCell, overrides) paint on the canvas handed in here.
    const QScopedValueRollback<TCanvas*> drawCanvas(FDrawCanvas, &canvas);

    ResolveCellStyle(*this, aCol, aRow, state, style);
    ApplyCellStyle(canvas, *this, style);
    // Forgets the previous cell's fill; otherwise a cell whose own fill was skipped could be taken
    // for filled.
    FFilledCanvas = nullptr;
    if ((steps & dcsFillBackground) != 0)
        FillCell(aCol, aRow, rect);
    else
        canvas.Brush.Style = platform::bsClear;

    // This rectangle shrinks on its way: first by the margins, then by the image's space in
    // DrawImageAndText. Outside right-to-left alignment the handler receives what remains, while
    // edges and focus rectangle use the full cell.
    TRect r = rect;
    ApplyStyleMargins(r, style);
    ResolveCellImage(*this, aCol, aRow, images, imageIndex);
    DrawImageAndText(canvas, aCol, aRow, r, steps, style, images, imageIndex);

    // Under right-to-left alignment the handler gets the whole cell, mirrored.
    if ((steps & dcsCallOnDrawCell) != 0 && OnDrawCell)
        OnDrawCell(*this, aCol, aRow, UseRightToLeftAlignment() ? Mirrored(rect) : r, state);
    if ((steps & dcsDraw3DEdges) != 0)
        DrawFixedCellEdges(canvas, rect, state);
    // Only the focused cell can have one; the others spare the layout query.
    if ((steps & dcsDrawFocusRect) != 0 && (state & platform::gdFocused) != 0)
        DrawCellFocusRect(canvas, UseRightToLeftAlignment() ? Mirrored(rect) : rect, state);
}

void TStringGrid::DrawImageAndText(TCanvas& canvas, int aCol, int aRow, TRect& r, TDrawCellSteps steps,
                                   const TDrawTextStyle& style, TImageList* images, int imageIndex)
{
    const bool drawText = (steps & dcsDrawText) != 0;
    // DT_NOPREFIX makes an ampersand in the data appear as itself instead of underlining the next
    // character.
    unsigned flags = StyleTextFlags(style) | platform::DT_NOPREFIX;
    if (UseRightToLeftAlignment())
        flags |= platform::DT_RTLREADING;

    // An index below -1 (a column without a field) reserves no image space.
    if (images != nullptr && imageIndex >= -1) {
        const int imageWidth = images->Width();
        const int imageHeight = images->Height();
        if ((steps & dcsDrawImage) != 0) {
            int y = r.Top;
            if (style.VertAlignment == taAlignBottom)
                y = r.Bottom - imageHeight;
            else if (style.VertAlignment == taVerticalCenter)
                y = (r.Top + r.Bottom - imageHeight) / 2;

            if (style.Alignment == taCenter && drawText) {
                // Image and text side by side, centred together.
                QString text;
                GetCellText(aCol, aRow, text);
                TRect measure{0, 0, std::max(r.Width(), 0), std::max(r.Height(), 0)};
                // DT_CALCRECT only measures, shrinking the rectangle to the text. The alignment
                // flags are removed here and in the real drawing because the left edge is worked
                // out by hand.
                canvas.DrawText(text, measure,
                                (flags & ~(platform::DT_CENTER | platform::DT_RIGHT)) |
                                    platform::DT_CALCRECT);
                const int total = imageWidth + 1 + measure.Width();
                // In a space of 0 to 100, a 16-pixel image and a 40-pixel text total 57, so the
                // image starts at 21 and the text at 38. Content that is too wide starts at the
                // left edge instead of before it.
                const int x = std::max(r.Left, r.Left + (r.Width() - total) / 2);
                if (imageIndex >= 0)
                    images->Draw(canvas, x, y, imageIndex);
                TRect textRect{x + imageWidth + 1, r.Top, r.Right, r.Bottom};
                canvas.DrawText(text, textRect, flags & ~(platform::DT_CENTER | platform::DT_RIGHT));
                r.Left = textRect.Left;
                return;
            }
            // A centred image whose text step is off also lands here and is placed at the left.
            const int x = style.Alignment == taRightJustify ? r.Right - imageWidth : r.Left;
            if (imageIndex >= 0)
                images->Draw(canvas, x, y, imageIndex);
        }
        // Takes the image and one pixel of gap off the side where the image stands. With 0 to 100
        // and a 16-pixel image at the right, the image starts at 84 and the text space ends at 83.
        // This happens even if the image step is off, so the text keeps its place.
        if (style.Alignment == taRightJustify)
            r.Right -= imageWidth + 1;
        else
            r.Left += imageWidth + 1;
    }

    if (drawText) {
        QString text;
        GetCellText(aCol, aRow, text);
        if (!text.isEmpty() && !r.IsEmpty()) {
            TRect textRect = r;
            // On a cell already filled with this brush (the text is clipped to the cell),
            // filling the text's box again would paint the same pixels.
            const bool filled = FFilledCanvas == &canvas && canvas.Brush.Style != platform::bsClear &&
                                canvas.Brush.Color == FFilledColor && (flags & platform::DT_NOCLIP) == 0;
            // The brush style is put back after the text, so the cell's handler finds the brush as
            // the fill left it.
            const QScopedValueRollback<platform::TBrushStyle> brushStyle(canvas.Brush.Style);
            if (filled)
                canvas.Brush.Style = platform::bsClear;
            canvas.DrawText(text, textRect, flags);
        }
    }
}

QString TStringGrid::GetEditText(int aCol, int aRow)
{
    QString text;
    // Editing starts from the text as displayed, including what OnGetCellText made of it; the edit
    // event can then change it.
    GetCellText(aCol, aRow, text);
    if (OnGetEditText)
        OnGetEditText(*this, aCol, aRow, text);
    return text;
}

// --- Painting ----------------------------------------------------------------------------

void TStringGrid::Paint()
{
    // Cells are painted by DrawCell here, so default drawing is switched off again if it was
    // turned on since the last paint.
    if (DefaultDrawing())
        SetDefaultDrawing(false);
    platform::TStringGrid::Paint();
    // The limit of 4 matches DrawStepsOfLevel, where the focus rectangle also disappears from
    // level 5 on.
    if ((Options() & platform::goRowSelect) != 0 && FDrawLevel <= 4 && hasFocus())
        DrawSelectionFocusRect();
}

// The focus rectangle around the part of the selection that is in view.
void TStringGrid::DrawSelectionFocusRect()
{
    const platform::TGridRect sel = Selection();
    // Limits one axis of the selection to what is in view; indices in the fixed part are left
    // alone because they do not scroll. With 1 fixed column and 10 to 20 scrolled into view, a
    // selection of 5 to 12 becomes 10 to 12, while 25 to 30 becomes 25 to 20 and is refused.
    const auto clampRange = [](int first, int last, int fixed, int scrolledFirst, int scrolledLast, int& from,
                               int& to) {
        from = first >= fixed ? std::max(first, scrolledFirst) : first;
        to = last >= fixed ? std::min(last, scrolledLast) : last;
        return from <= to && (from < fixed || from <= scrolledLast);
    };
    int c0 = 0;
    int c1 = 0;
    int r0 = 0;
    int r1 = 0;
    // First index plus count reaches one past the counted columns, to take in one that is partly
    // shown. If it has no rectangle, the loops below drop it again.
    const int lastCol = std::min(ColCount() - 1, LeftCol() + VisibleColCount());
    const int lastRow = std::min(RowCount() - 1, TopRow() + VisibleRowCount());
    if (!clampRange(sel.Left, sel.Right, FixedCols(), LeftCol(), lastCol, c0, c1) ||
        !clampRange(sel.Top, sel.Bottom, FixedRows(), TopRow(), lastRow, r0, r1))
        return;
    // Steps back from cells without a rectangle, so the far corner comes from a cell that has a
    // place on the screen. The near corner always stays in the range.
    while (c1 > c0 && CellRect(c1, r0).IsEmpty())
        --c1;
    while (r1 > r0 && CellRect(c0, r1).IsEmpty())
        --r1;
    const TRect first = CellRect(c0, r0);
    const TRect last = CellRect(c1, r1);
    if (first.IsEmpty() || last.IsEmpty())
        return;
    const TRect box{first.Left, first.Top, last.Right, last.Bottom};
    Canvas().DrawFocusRect(UseRightToLeftAlignment() ? Mirrored(box) : box);
}

void TStringGrid::DrawCell(int aCol, int aRow, const TRect& rect, TGridDrawState state)
{
    TDrawTextStyle style;
    TImageList* images = nullptr;
    int imageIndex = -1;
    DrawCellContent(Canvas(), aCol, aRow, rect, state, DrawStepsOfLevel(FDrawLevel), style, images,
                    imageIndex);
}

// --- Notifications -----------------------------------------------------------------------

bool TStringGrid::SelectCell(int aCol, int aRow)
{
    HideCellHint();
    return platform::TStringGrid::SelectCell(aCol, aRow);
}

void TStringGrid::TopLeftChanged()
{
    // Scrolling puts another cell under the mouse, so a hint for the old one would be wrong.
    HideCellHint();
    platform::TStringGrid::TopLeftChanged();
}

void TStringGrid::DoContextPopup(const QPoint& mousePos, bool& handled)
{
    HideCellHint();
    platform::TStringGrid::DoContextPopup(mousePos, handled);
}

void TStringGrid::ColumnMoved(int fromIndex, int toIndex)
{
    // Styles and image lists travel with their column, and before the base call, so that whatever
    // it sets off finds them in the new order.
    MoveEntry(FColumnStyles, fromIndex, toIndex);
    MoveEntry(FColumnImages, fromIndex, toIndex);
    platform::TStringGrid::ColumnMoved(fromIndex, toIndex);
}

void TStringGrid::SizeChanged(int oldColCount, int oldRowCount)
{
    const auto count = static_cast<std::size_t>(std::max(ColCount(), 0));
    // Entries are added and dropped at the end: new columns start with an unset style and no image
    // list, while the remaining ones keep theirs.
    FColumnStyles.resize(count, UnsetTextStyle);
    FColumnImages.resize(count, nullptr);
    platform::TStringGrid::SizeChanged(oldColCount, oldRowCount);
}

platform::TInplaceEdit* TStringGrid::CreateEditor()
{
    return new TkpInplaceEdit(*this);
}

// --- Mouse -------------------------------------------------------------------------------

void TStringGrid::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    HideCellHint();
    if (button != Qt::LeftButton || IsDoubleClickPress()) {
        platform::TStringGrid::MouseDown(button, shift, x, y);
        return;
    }

    // The sizing index is kept in a member because MouseUp needs it to report which row or column
    // was resized.
    CalcSizingState(x, y, FSizingState, FSizingIndex, FSizingPos, FSizingOfs);
    if (FSizingState != platform::gsNormal) {
        if (OnMouseDown)
            OnMouseDown(*this, button, shift, x, y);
        platform::TStringGrid::MouseDown(button, shift, x, y);
        return;
    }

    const platform::TGridCoord cell = MouseCoord(x, y);
    const bool fixedCol = cell.X >= 0 && cell.X < FixedCols();
    const bool fixedRow = cell.Y >= 0 && cell.Y < FixedRows();
    if (cell.X < 0 || cell.Y < 0 || (!fixedCol && !fixedRow)) {
        platform::TStringGrid::MouseDown(button, shift, x, y);
        return;
    }

    // Such a press may begin a drag or be a click, so it is stored instead of acted on. A move or
    // the timer hands it to the base class as a press; a release before that makes it a click. The
    // corner, fixed in both directions, is not movable and reports its click at once.
    const bool movable = ((Options() & platform::goRowMoving) != 0 && fixedCol && !fixedRow) ||
                         ((Options() & platform::goColMoving) != 0 && fixedRow && !fixedCol);
    if (movable) {
        FPressPending = true;
        FPressButton = button;
        FPressShift = shift;
        FPressX = x;
        FPressY = y;
        FMovePressTimer.start(MovePressDelayMs, this);
        return;
    }
    FixedCellClicked(cell.X, cell.Y);
}

void TStringGrid::CarryOutPendingPress()
{
    // The flag is cleared before the call, so nothing the press sets off can replay it. The stored
    // position is used, so the drag starts at the header that was pressed, not where the mouse has
    // got to.
    FPressPending = false;
    FMovePressTimer.stop();
    platform::TStringGrid::MouseDown(FPressButton, FPressShift, FPressX, FPressY);
}

void TStringGrid::MouseMove(Qt::KeyboardModifiers shift, int x, int y)
{
    // The base class must see the held press before the move, or there would be no drag for the
    // move to continue.
    if (FPressPending)
        CarryOutPendingPress();
    platform::TStringGrid::MouseMove(shift, x, y);
    const platform::TGridState gridState = GridState();
    if (!CellHintsDisabled && gridState != platform::gsRowSizing && gridState != platform::gsColSizing &&
        gridState != platform::gsRowMoving && gridState != platform::gsColMoving)
        UpdateCellHint(x, y);
}

void TStringGrid::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    if (FPressPending) {
        // The press was never passed on, so its side effects are made up for here: the editor
        // closes, the grid takes the focus if it accepts it, and OnMouseDown is raised. The click
        // is reported after that, before the base class sees the release.
        FPressPending = false;
        FMovePressTimer.stop();
        HideEditor();
        if (focusPolicy() != Qt::NoFocus || window() == this)
            setFocus(Qt::MouseFocusReason);
        if (OnMouseDown)
            OnMouseDown(*this, button, shift, x, y);
        const platform::TGridCoord cell = MouseCoord(x, y);
        FixedCellClicked(cell.X, cell.Y);
        platform::TStringGrid::MouseUp(button, shift, x, y);
        return;
    }

    // State and old size are read before the base call, which may end the sizing and set the new
    // size. Dragging a column from 100 to 130 reports 100 and 130. The index is copied as well,
    // and checked again afterwards in case the count has changed meanwhile.
    const platform::TGridState stateBefore = GridState();
    int oldSize = 0;
    if (stateBefore == platform::gsRowSizing && FSizingIndex >= 0 && FSizingIndex < RowCount())
        oldSize = RowHeights(FSizingIndex);
    else if (stateBefore == platform::gsColSizing && FSizingIndex >= 0 && FSizingIndex < ColCount())
        oldSize = ColWidths(FSizingIndex);
    const int index = FSizingIndex;

    platform::TStringGrid::MouseUp(button, shift, x, y);

    if (stateBefore == platform::gsRowSizing && index >= 0 && index < RowCount())
        RowResized(index, oldSize, RowHeights(index));
    else if (stateBefore == platform::gsColSizing && index >= 0 && index < ColCount())
        ColumnResized(index, oldSize, ColWidths(index));
}

void TStringGrid::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == FMovePressTimer.timerId()) {
        TimerMessage(MovePressTimerId);
        return;
    }
    platform::TStringGrid::timerEvent(event);
}

void TStringGrid::TimerMessage(int timerId)
{
    if (timerId != MovePressTimerId)
        return;
    // The timer would go on firing until stopped; stopping it here makes it a single shot.
    FMovePressTimer.stop();
    if (FPressPending)
        CarryOutPendingPress();
}

bool TStringGrid::WheelScroll(int delta)
{
    const int oldTop = TopRow();
    // The order of the limits matters: with 100 rows, 10 visible and 1 fixed, the top row ends at
    // 90. If the rows all fit, say 5 with 8 visible, the second limit gives -3 and the last one
    // brings it back to the first scrollable row.
    int top = std::max(oldTop + delta, 1);
    top = std::min(top, RowCount() - VisibleRowCount());
    top = std::max(top, FixedRows());
    const bool changed = top != oldTop;
    if (changed)
        SetTopRow(top);
    return changed;
}

bool TStringGrid::DoMouseWheelDown(Qt::KeyboardModifiers shift, const QPoint& mousePos)
{
    // The base behaviour applies unless WheelScrollsView is set. Then a handler may claim the turn
    // first, and otherwise the view scrolls by one row; at the end of the range the result is
    // false.
    if (!WheelScrollsView)
        return platform::TStringGrid::DoMouseWheelDown(shift, mousePos);
    if (RaiseMouseWheelDown(shift, mousePos))
        return true;
    return WheelScroll(1);
}

bool TStringGrid::DoMouseWheelUp(Qt::KeyboardModifiers shift, const QPoint& mousePos)
{
    if (!WheelScrollsView)
        return platform::TStringGrid::DoMouseWheelUp(shift, mousePos);
    if (RaiseMouseWheelUp(shift, mousePos))
        return true;
    return WheelScroll(-1);
}

} // namespace kp

// --- Sort glyphs -------------------------------------------------------------------------

namespace
{

int RoundHalfEven(double value)
{
    return static_cast<int>(std::nearbyint(value)); // default rounding mode: ties to even
}

// Gives a pen back its colour, width, style and mode however the drawing that changed it ends.
class TPenRestorer
{
  public:
    explicit TPenRestorer(platform::TPen& pen) : FPen(pen) { SavePen(pen, FSaved); }
    ~TPenRestorer() { RestorePen(FPen, FSaved); }
    // A copy would write the saved state back a second time, so copying is ruled out.
    TPenRestorer(const TPenRestorer&) = delete;
    TPenRestorer& operator=(const TPenRestorer&) = delete;

  private:
    platform::TPen& FPen;
    TPenState FSaved;
};

} // namespace

// Paints from the tip at fromRow towards toRow, which itself stays empty; the order of the two
// decides which way the triangle points. From 1 to 9 with half width 4, row 1 is a single pixel
// and row 5 reaches 2 pixels to either side. The pixels are written as QRgb, so the image must
// have 32 bits per pixel.
void DrawSortTriangle(QImage& bitmap, int fromRow, int toRow, platform::TColor colour, int halfWidth)
{
    bitmap.fill(0);
    if (fromRow == toRow)
        return;
    std::uint8_t bgr[3];
    ColorToBGR(colour, bgr);
    const int width = bitmap.width();
    const int height = bitmap.height();
    const int centre = (width - 1) / 2;
    const int step = toRow > fromRow ? 1 : -1;
    for (int row = fromRow; row != toRow; row += step) {
        if (row < 0 || row >= height)
            continue;
        auto* line = reinterpret_cast<QRgb*>(bitmap.scanLine(row));
        const double x = static_cast<double>(row - fromRow) / (toRow - fromRow) * halfWidth;
        const int h = static_cast<int>(x);
        const double f = x - h;
        for (int col = std::max(centre - h, 0); col <= std::min(width - 1, centre + h); ++col)
            line[col] = qRgba(bgr[2], bgr[1], bgr[0], 255);
        // The fraction left over becomes a partly transparent pixel at either side, which smooths
        // the slope. The colour is scaled along with the alpha, as the premultiplied format
        // requires: in row 2 of the 1 to 9 case f is 0.5 and the alpha 127.5 rounds to 128.
        if (f > 1.0 / 255.0) {
            const QRgb edge = qRgba(RoundHalfEven(bgr[2] * f), RoundHalfEven(bgr[1] * f),
                                    RoundHalfEven(bgr[0] * f), RoundHalfEven(255 * f));
            if (centre - (h + 1) >= 0)
                line[centre - (h + 1)] = edge;
            if (centre + (h + 1) < width)
                line[centre + (h + 1)] = edge;
        }
    }
}

QImage CreateSortGlyph(int fromRow, int toRow)
{
    QImage bitmap(SortGlyphWidth, SortGlyphHeight, QImage::Format_ARGB32_Premultiplied);
    DrawSortTriangle(bitmap, fromRow, toRow, BlendColors(platform::clBtnText, platform::clBtnHighlight, 50),
                     4);
    return bitmap;
}

// --- Data grid ---------------------------------------------------------------------------

TDataGrid::TDataGrid(QWidget* parent)
    : kp::TStringGrid(parent), FSortHeaderColor(BlendColors(platform::clHighlight, platform::clWhite, 40)),
      FSortHeaderBaseColor(FixedColor())
{
}

TDataGrid::~TDataGrid() = default;

void TDataGrid::BeginUpdate()
{
    ++FUpdateCount;
}

void TDataGrid::EndUpdate()
{
    // An unmatched call is ignored, so the count cannot go below zero and block or skip later
    // rebuilds.
    if (FUpdateCount <= 0)
        return;
    --FUpdateCount;
    // Of nested updates only the outermost one rebuilds, and just once, however many changes were
    // noted in between.
    if (FUpdateCount == 0 && FColumnsDirty)
        ColumnsChanged();
}

void TDataGrid::ColumnsChanged()
{
    if (FUpdateCount > 0) {
        FColumnsDirty = true;
        return;
    }
    FColumnsDirty = false;
    RebuildColumns();
}

void TDataGrid::RebuildColumns()
{
    // Without fields the grid falls back to one column and two rows; that column belongs to no
    // field, so GetCellText leaves it blank.
    if (FColumnFields.empty()) {
        SetRowCount(2);
        SetColCount(1);
        return;
    }
    // While this is set, ColWidthsChanged stores nothing. Otherwise setting the first column could
    // copy the old widths of the later ones over the field widths that are still to be applied.
    const QScopedValueRollback<bool> settingWidths(FSettingWidths, true);
    SetColCount(static_cast<int>(FColumnFields.size()));
    for (std::size_t i = 0; i < FColumnFields.size(); ++i) {
        const int col = static_cast<int>(i);
        const std::uint32_t field = FColumnFields[i];
        // A shown field without an entry gets the defaults of a new one.
        const TDataGridFieldInfo info =
            field < FGridFieldInfos.size() ? FGridFieldInfos[field] : TDataGridFieldInfo{};
        SetColumnStyle(col, info.Style);
        SetColumnImages(col, info.Images);
        SetColWidths(col, info.ColWidth > 0 ? info.ColWidth : 100);
    }
}

void TDataGrid::ShowField(std::uint32_t field)
{
    if (FieldShown(field))
        return;
    FColumnFields.push_back(field);
    // Done even during an update, when ColumnsChanged only takes a note: SizeChanged cuts the
    // field list to the column count, so a count left behind would lose the new field.
    SetColCount(static_cast<int>(FColumnFields.size()));
    ColumnsChanged();
}

void TDataGrid::HideField(std::uint32_t field)
{
    const int col = ColumnOfField(field);
    if (col < 0)
        return;
    // The last field is removed by hand, because SizeChanged trims the list to the column count
    // and a count that stays at 1 would keep it.
    if (FColumnFields.size() == 1)
        FColumnFields.clear();
    DeleteColumn(col);
}

void TDataGrid::ToggleField(std::uint32_t field)
{
    if (FieldShown(field))
        HideField(field);
    else
        ShowField(field);
}

int TDataGrid::ColumnOfField(std::uint32_t field) const
{
    const auto it = std::find(FColumnFields.begin(), FColumnFields.end(), field);
    return it == FColumnFields.end() ? -1 : static_cast<int>(it - FColumnFields.begin());
}

// The table is indexed by the field number and fills any gap with default entries. Growing may
// move the entries, so a reference from FieldInfo must not be held across a call for a higher
// field.
void TDataGrid::NeedFieldInfo(std::uint32_t field)
{
    if (field >= FGridFieldInfos.size())
        FGridFieldInfos.resize(static_cast<std::size_t>(field) + 1);
}

TDataGridFieldInfo& TDataGrid::FieldInfo(std::uint32_t field)
{
    NeedFieldInfo(field);
    return FGridFieldInfos[field];
}

std::uint32_t TDataGrid::GetFieldFlags(std::uint32_t field) const
{
    // Reading does not create an entry; a field never set up has no flags.
    return field < FGridFieldInfos.size() ? FGridFieldInfos[field].FieldFlags : 0;
}

void TDataGrid::SetFieldFlags(std::uint32_t field, std::uint32_t flags)
{
    TDataGridFieldInfo& info = FieldInfo(field);
    if (info.FieldFlags == flags)
        return;
    info.FieldFlags = flags;
    RepaintIfShown(field);
}

int TDataGrid::GetFieldWidth(std::uint32_t field) const
{
    return field < FGridFieldInfos.size() ? FGridFieldInfos[field].ColWidth : 0;
}

void TDataGrid::SetFieldWidth(std::uint32_t field, int width)
{
    TDataGridFieldInfo& info = FieldInfo(field);
    if (info.ColWidth == width)
        return;
    // Besides keeping the other widths from being written back, this keeps ColWidthsChanged from
    // growing the table while info still refers into it.
    const QScopedValueRollback<bool> settingWidths(FSettingWidths, true);
    info.ColWidth = width;
    const int col = ColumnOfField(field);
    if (col >= 0 && col < ColCount())
        SetColWidths(col, width);
}

void TDataGrid::RepaintIfShown(std::uint32_t field)
{
    if (FieldShown(field))
        Invalidate();
}

void TDataGrid::SetDescending(bool value)
{
    if (FDescending == value)
        return;
    FDescending = value;
    // Raised before the repaint, so the handler can prepare its data for the new order. The rows
    // themselves are not rearranged: the direction is applied when a row number is turned into a
    // data row.
    if (OnSortChange)
        OnSortChange(*this);
    Invalidate();
}

void TDataGrid::SetSortedField(std::uint32_t field)
{
    if (FSortedField == field)
        return;
    // The direction stays as it was, so a newly chosen field can start out descending.
    FSortedField = field;
    if (OnSortChange)
        OnSortChange(*this);
    Invalidate();
}

void TDataGrid::SetSortIndicator(std::uint8_t value)
{
    if (FSortIndicator == value)
        return;
    FSortIndicator = value;
    Invalidate();
}

// With 11 rows, 1 of them fixed, grid row 1 is data row 0 ascending and 9 descending, and grid row
// 10 is 9 or 0. The range is not checked, so the caller must pass a scrollable row.
int TDataGrid::DataRowOf(int aRow) const
{
    return FDescending ? RowCount() - 1 - aRow : aRow - FixedRows();
}

int TDataGrid::SelectedDataRow() const
{
    if (Row() < FixedRows() || Row() >= RowCount())
        return -1;
    return DataRowOf(Row());
}

int TDataGrid::SelectedField() const
{
    const int col = Col();
    if (col < 0 || col >= static_cast<int>(FColumnFields.size()))
        return -1;
    return static_cast<int>(FColumnFields[static_cast<std::size_t>(col)]);
}

const QImage& TDataGrid::AscendingGlyph()
{
    if (!FAscendingGlyph)
        FAscendingGlyph = std::make_unique<QImage>(CreateSortGlyph(1, 9));
    return *FAscendingGlyph;
}

const QImage& TDataGrid::DescendingGlyph()
{
    if (!FDescendingGlyph)
        FDescendingGlyph = std::make_unique<QImage>(CreateSortGlyph(9, 1));
    return *FDescendingGlyph;
}

void TDataGrid::DeleteColumn(int aCol)
{
    kp::TStringGrid::DeleteColumn(aCol);
}

bool TDataGrid::IsSortHeader(int aCol, int aRow) const
{
    // The indicator belongs to the topmost fixed row, even if there are several.
    return aRow == 0 && FixedRows() > 0 && aCol >= 0 && aCol < static_cast<int>(FColumnFields.size()) &&
           FColumnFields[static_cast<std::size_t>(aCol)] == FSortedField;
}

void TDataGrid::FixedCellClicked(int aCol, int aRow)
{
    if (aCol < 0 || aCol >= static_cast<int>(FColumnFields.size()))
        return;
    // The click event comes first and is raised for any fixed cell over a field; sorting follows
    // only for the top row.
    kp::TStringGrid::FixedCellClicked(aCol, aRow);
    if (aRow != 0 || FixedRows() < 1)
        return;
    // The event handler may have changed the columns.
    if (aCol >= static_cast<int>(FColumnFields.size()))
        return;
    const std::uint32_t field = FColumnFields[static_cast<std::size_t>(aCol)];
    // A click on the sorted field reverses the direction, even if it carries ffNoHeaderSort; that
    // flag just keeps a header click from choosing the field.
    if (field == FSortedField)
        SetDescending(!FDescending);
    else if ((GetFieldFlags(field) & ffNoHeaderSort) == 0)
        SetSortedField(field);
}

void TDataGrid::GetCellText(int aCol, int aRow, QString& text)
{
    if (aCol < 0 || aCol >= static_cast<int>(FColumnFields.size())) {
        text.clear();
        return;
    }
    const std::uint32_t field = FColumnFields[static_cast<std::size_t>(aCol)];
    if (OnGetFieldText) {
        text.clear();
        if (aRow < FixedRows())
            OnGetFieldText(*this, true, field, aRow, text);
        else {
            // A field with ffKeepOrder is numbered from the top in both directions: with 11 rows
            // and 1 fixed, grid row 1 asks for data row 0 even when descending, where other fields
            // ask for 9.
            const bool reversed = FDescending && (GetFieldFlags(field) & ffKeepOrder) == 0;
            OnGetFieldText(*this, false, field, reversed ? RowCount() - 1 - aRow : aRow - FixedRows(), text);
        }
    } else
        kp::TStringGrid::GetCellText(aCol, aRow, text);

    // The arrow is part of the cell's text, so ColumnTextWidth allows room for it.
    if (FSortIndicator == shText && IsSortHeader(aCol, aRow))
        text += FDescending ? QStringLiteral(" \u25BC") : QStringLiteral(" \u25B2");
}

int TDataGrid::GetImageIndex(int aCol, int aRow)
{
    // A column beyond the fields reserves no image space.
    if (aCol < 0 || aCol >= static_cast<int>(FColumnFields.size()))
        return -2;
    return kp::TStringGrid::GetImageIndex(aCol, aRow);
}

void TDataGrid::FillCell(int aCol, int aRow, const platform::TRect& rect)
{
    if (FSortIndicator != shGradient || !IsSortHeader(aCol, aRow)) {
        kp::TStringGrid::FillCell(aCol, aRow, rect);
        return;
    }
    TCanvas& canvas = DrawCanvas();
    platform::TColor c1 = FSortHeaderColor;
    platform::TColor c2 = FSortHeaderBaseColor;
    // Swapping the two ends turns the fade round, which is how the direction shows.
    if (FDescending)
        std::swap(c1, c2);
    const TPenRestorer penRestorer(canvas.Pen);
    canvas.Pen.Width = 1;
    canvas.Pen.Style = platform::psSolid;
    canvas.Pen.Mode = platform::pmCopy;
    const int height = rect.Bottom - rect.Top;
    for (int y = rect.Top; y < rect.Bottom; ++y) {
        // With a height of 20 the blend runs from 0 percent in the first line to 95 in the last.
        // An empty rectangle never enters the loop, so height is not zero here.
        const int percent = RoundHalfEven(static_cast<double>(y - rect.Top) * 100.0 / height);
        canvas.Pen.Color = BlendColors(c1, c2, percent);
        canvas.MoveTo(rect.Left, y);
        canvas.LineTo(rect.Right, y);
    }
    // The text is drawn next, and a solid brush would paint a box over the gradient. No fill is
    // recorded either, as there is no single colour behind the text.
    canvas.Brush.Style = platform::bsClear;
}

void TDataGrid::DrawCell(int aCol, int aRow, const platform::TRect& rect, TGridDrawState state)
{
    TDrawTextStyle style;
    platform::TImageList* images = nullptr;
    int imageIndex = -1;
    DrawCellContent(Canvas(), aCol, aRow, rect, state, DrawStepsOfLevel(DrawLevel()), style, images,
                    imageIndex);
    if (FSortIndicator != shGlyph || !IsSortHeader(aCol, aRow))
        return;
    const QImage& glyph = FDescending ? DescendingGlyph() : AscendingGlyph();
    const int y = (rect.Top + rect.Bottom - glyph.height()) / 2;
    // The glyph goes to the side away from the text, 2 pixels in from the edge: at the left for
    // right-justified cells, else at the right. It is drawn last, whatever the draw level, and so
    // lies over the cell's content.
    const int x = style.Alignment == taRightJustify ? rect.Left + 2 : rect.Right - 2 - glyph.width();
    Canvas().Draw(x, y, glyph);
}

void TDataGrid::SizeChanged(int oldColCount, int oldRowCount)
{
    kp::TStringGrid::SizeChanged(oldColCount, oldRowCount);
    // The list is only ever shortened here; columns beyond it have no field and show no text.
    if (static_cast<int>(FColumnFields.size()) > ColCount())
        FColumnFields.resize(static_cast<std::size_t>(std::max(ColCount(), 0)));
}

void TDataGrid::ColumnMoved(int fromIndex, int toIndex)
{
    // The fields move with their columns, or the cells would show another field's data under the
    // moved header.
    MoveEntry(FColumnFields, fromIndex, toIndex);
    kp::TStringGrid::ColumnMoved(fromIndex, toIndex);
}

void TDataGrid::ColWidthsChanged()
{
    kp::TStringGrid::ColWidthsChanged();
    // Widths that the grid sets from the field entries need no storing. Other changes, such as a
    // dragged column edge, go into the entry, so the width returns when the field is hidden and
    // shown again.
    if (FSettingWidths)
        return;
    const int count = std::min(ColCount(), static_cast<int>(FColumnFields.size()));
    for (int col = 0; col < count; ++col)
        FieldInfo(FColumnFields[static_cast<std::size_t>(col)]).ColWidth = ColWidths(col);
}
