// The grid's side of the menus: its sort and column changes and which popup a right click opens.

#include "app/u_TavroProteomics.h"

#include <QMenu>

void TForm1::SGSortChange()
{
    FFieldMenus->ShowSortDirection();
    std::uint8_t& remembered = FSearchState.SearchActive() ? FSearchSortingField : FSortingField;
    if (SG->SortedField() == remembered)
        return;
    remembered = static_cast<std::uint8_t>(SG->SortedField());
    SortItems();
    FFieldMenus->FillSortMenu();
}

void TForm1::SGColumnMoved(int /*fromIndex*/, int /*toIndex*/)
{
    FFieldMenus->FillColumnMenus();
}

void TForm1::SGContextPopup(const QPoint& mousePos, bool& handled)
{
    handled = true;
    if (mousePos == QPoint(-1, -1)) {
        // From the keyboard: the copy menu at the current cell (the header's menu is the mouse's).
        if (FItemIndexes.empty())
            return;
        const platform::TRect cell = SG->CellRect(SG->Col(), SG->Row());
        const QPoint at = cell.IsEmpty() ? QPoint(0, 0) : QPoint(cell.Left, cell.Bottom);
        PopupMenu2->popup(SG->viewport()->mapToGlobal(at));
        return;
    }
    int col = -1;
    int row = -1;
    SG->MouseToCell(mousePos.x(), mousePos.y(), col, row);
    const QPoint screenPos = SG->viewport()->mapToGlobal(mousePos);
    if (row <= 0)
        PopupMenu1->popup(screenPos);
    else if (!FItemIndexes.empty())
        PopupMenu2->popup(screenPos);
}
