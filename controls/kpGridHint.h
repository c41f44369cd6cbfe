#pragma once

#include "controls/kpHintWindow.h"

#include <QMargins>
#include <QRect>

#include <functional>

namespace kp
{
class TStringGrid;
}

// Event (Sender, ACol, ARow, var Width, var Height, var Show): the handler may change the
// hint's size or force the hint with Show := true.
using TCellHintShowEvent =
    std::function<void(QObject* sender, int aCol, int aRow, int& width, int& height, bool& show)>;
// Event (Sender, ACol, ARow, Canvas, Rect): draws the whole hint in place of the cell.
using TCellHintDrawEvent =
    std::function<void(QObject* sender, int aCol, int aRow, platform::TCanvas& canvas, const QRect& rect)>;

// The window a grid lays over a cell whose text does not fit: same font, colours (tinted
// light yellow), alignment and margins, stretched to the whole text.
class TGridHint : public TMouseOffHintWindow
{
    Q_OBJECT

  public:
    // The grid is the hint's owner and its watched control.
    explicit TGridHint(kp::TStringGrid* grid);
    ~TGridHint() override;

    kp::TStringGrid* Grid() const { return FGrid; }
    int HintCol() const { return FHintCol; }
    int HintRow() const { return FHintRow; }
    const QMargins& HintInsets() const { return FHintInsets; }

    // For the cell under the mouse at every mouse move; (-1, -1) over no cell.
    void ShowCellHint(int aCol, int aRow, int delay);
    // The window colour becomes 20 % light yellow (C0FFFF) over colour.
    void SetHintColor(platform::TColor colour);

    void DrawHintText(QObject* sender, platform::TCanvas& canvas, const QRect& rect,
                      const QString& text) override;
    void HideNow() override;

    TCellHintShowEvent OnShowCellHint;
    TCellHintDrawEvent OnDrawCellHint;

  protected:
    void HintHidden() override;

  private:
    kp::TStringGrid* FGrid = nullptr;
    int FHintCol = -1;
    int FHintRow = -1;
    QMargins FHintInsets;
    platform::TCanvas FCanvas; // measures and resolves cell styles
};
