/*
 * Shows the whole text of a grid cell that is too small for it, in a window laid over the cell.
 * ShowCellHint resolves the cell's style on a private canvas, measures the text and hands a screen
 * rectangle to the base class's ShowDelayed. When the window paints, DrawHintText has the grid
 * draw the same cell into the larger rectangle. FHintCol and FHintRow carry the cell from one to
 * the other and stop repeated moves over one cell from starting again.
 */
#include "controls/kpGridHint.h"

#include "controls/kpDrawStyle.h"
#include "controls/kpVCLControlEx.h"

#include <algorithm>

using platform::TRect;

namespace
{

// The light yellow the cell hint mixes into the cell's background.
constexpr platform::TColor HintTint = 0xC0FFFF;
constexpr int HintTintPercent = 20;

// The platform's div: halves and rounds toward zero, which C++ integer division does.
constexpr int Div2(int value)
{
    return value / 2;
}

} // namespace

TGridHint::TGridHint(kp::TStringGrid* grid) : TMouseOffHintWindow(grid), FGrid(grid)
{
    SetTransparency(40);
    SetTextOffset(QPoint(0, 0));
    if (grid != nullptr) {
        OnShowCellHint = grid->OnCellHintShow;
        OnDrawCellHint = grid->OnCellHintDraw;
    }
    SetWatchedControl(grid);
}

TGridHint::~TGridHint() = default;

void TGridHint::SetHintColor(platform::TColor colour)
{
    // A white FFFFFF cell becomes F2FFFF: the tint's C0 channel gives (255 * 80 + 192 * 20) / 100
    // = 242.
    SetColor(BlendColors(HintTint, colour, HintTintPercent));
}

void TGridHint::ShowCellHint(int aCol, int aRow, int delay)
{
    if (FGrid == nullptr)
        return;
    if (aCol < 0 || aRow < 0 || aCol >= FGrid->ColCount() || aRow >= FGrid->RowCount()) {
        if (FHintCol != -1)
            HideHint();
        // Cleared by hand, because HideHint reaches HintHidden only while a window is up, not
        // while a show is still pending.
        FHintCol = -1;
        FHintRow = -1;
        return;
    }
    if (aCol == FHintCol && aRow == FHintRow)
        return; // a delayed show under way goes on
    FHintCol = aCol;
    FHintRow = aRow;

    TRect cr = FGrid->CellRect(aCol, aRow);
    TRect t = cr;

    // Resolves the cell's style, images, font and brush on a measuring canvas.
    TDrawTextStyle style;
    platform::TImageList* images = nullptr;
    int imageIndex = -1;
    // Both are reset for each cell, since the previous cell's style may still be on the canvas.
    FCanvas.Font = FGrid->Font();
    FCanvas.Brush = platform::TBrush{FGrid->Color(), platform::bsSolid};
    FGrid->DrawCellContent(FCanvas, aCol, aRow, cr, FGrid->CellState(aCol, aRow), dcsNone, style, images,
                           imageIndex);

    QString text;
    FGrid->GetCellText(aCol, aRow, text);
    if (text.isEmpty()) {
        // Hiding clears the remembered cell through HintHidden; storing it again spares further
        // mouse moves over this cell the measuring.
        HideHint();
        FHintCol = aCol;
        FHintRow = aRow;
        return;
    }

    SetHintColor(FCanvas.Brush.Color);

    FCanvas.DrawText(text, t,
                     platform::DT_CALCRECT | AlignmentFlags(style.Alignment) |
                         VertAlignmentFlags(style.VertAlignment) | platform::DT_NOPREFIX);
    const bool hasImage = images != nullptr && imageIndex >= -1;
    const int imageSpace = hasImage ? images->Width() + 1 : 0;
    t.Right += imageSpace;

    TStyleMargins m = style.Margins;
    ClampMargins(m);
    int width = t.Width() + m.Left + m.Right;
    int height = t.Height() + m.Top + m.Bottom;

    bool show = false;
    if (OnShowCellHint)
        OnShowCellHint(this, aCol, aRow, width, height, show);
    if (!show && cr.Width() >= width && cr.Height() >= height) {
        // The text fits: no hint, but the cell stays remembered.
        HideHint();
        FHintCol = aCol;
        FHintRow = aRow;
        return;
    }

    const QPoint origin = FGrid->viewport()->mapToGlobal(QPoint(0, 0));
    cr.Offset(origin.x(), origin.y());

    if (IsEllipsisTrimming(style.Trimming)) {
        cr.Right = cr.Left + width;
    } else if (style.Alignment == taRightJustify) {
        cr.Left = cr.Right - width;
    } else if (style.Alignment == taCenter) {
        // The image space widens the hint to the right only. A cell from 100 to 200 with width 140
        // and equal margins gives 80 to 220; with 17 more for an image, (300 - 157 + 17) / 2 is
        // still 80 and the right edge becomes 237.
        cr.Left = Div2(cr.Right + cr.Left - width + m.Left - m.Right + imageSpace);
        cr.Right = cr.Left + width;
    } else {
        cr.Right = cr.Left + width;
    }

    if (style.VertAlignment == taAlignBottom) {
        cr.Top = cr.Bottom - height;
    } else if (style.VertAlignment == taVerticalCenter) {
        cr.Top = Div2(cr.Bottom + cr.Top - height + m.Top - m.Bottom);
        cr.Bottom = cr.Top + height;
    } else {
        cr.Bottom = cr.Top + height;
    }

    // The window's border, and the text's position within it.
    cr.Inflate(1, 1);
    cr.Offset(0, -1);

    // Keeps at least 2 pixels between border and text: a margin of 0 adds 2, 1 adds 1, 5 adds
    // nothing. DrawHintText takes the same insets off again, so the text does not shift.
    FHintInsets = QMargins(std::max(2 - m.Left, 0), 0, std::max(2 - m.Right, 0), 0);
    cr.Left -= FHintInsets.left();
    cr.Right += FHintInsets.right();

    ShowDelayed(ToQRect(cr), text, delay);
}

void TGridHint::DrawHintText(QObject* sender, platform::TCanvas& canvas, const QRect& rect,
                             const QString& /*text*/)
{
    if (OnDrawCellHint) {
        OnDrawCellHint(sender, FHintCol, FHintRow, canvas, rect);
        return;
    }
    if (FGrid == nullptr || FHintCol < 0 || FHintRow < 0 || FHintCol >= FGrid->ColCount() ||
        FHintRow >= FGrid->RowCount())
        return;
    TRect r = FromQRect(rect);
    DeflateByMargins(
        r, TStyleMargins{FHintInsets.left(), FHintInsets.top(), FHintInsets.right(), FHintInsets.bottom()});
    TDrawTextStyle style;
    platform::TImageList* images = nullptr;
    int imageIndex = -1;
    FGrid->DrawCellContent(canvas, FHintCol, FHintRow, r, FGrid->CellState(FHintCol, FHintRow),
                           dcsDrawImage | dcsDrawText, style, images, imageIndex);
}

void TGridHint::HintHidden()
{
    FHintCol = -1;
    FHintRow = -1;
    TMouseOffHintWindow::HintHidden();
}

void TGridHint::HideNow()
{
    // ShowDelayed calls this after ShowCellHint has stored the new cell, and HintHidden would wipe
    // it before the delayed window paints.
    const int col = FHintCol;
    const int row = FHintRow;
    TMouseOffHintWindow::HideNow();
    FHintCol = col;
    FHintRow = row;
}
