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
    int col = -1;
    int row = -1;
    SG->MouseToCell(mousePos.x(), mousePos.y(), col, row);
    handled = true;
    const QPoint screenPos = SG->viewport()->mapToGlobal(mousePos);
    if (row <= 0)
        PopupMenu1->popup(screenPos);
    else if (!FItemIndexes.empty())
        PopupMenu2->popup(screenPos);
}
