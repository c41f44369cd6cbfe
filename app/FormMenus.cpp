// The grid's side of the menus: its sort and column changes and which popup a right click opens.

#include "app/u_TavroProteomics.h"

#include "app/ListingModel.h"
#include "data/Listing.h"

#include <QMenu>

void TForm1::SGSortChange()
{
    // The record the panel describes is the selected row's, until the rows move.
    const int shownRecord = FDataPanel->TreeViewTag();
    FFieldMenus->ShowSortDirection();
    FListing->SetDescending(SG->Descending());
    // The listing remembers the field for the kind of listing in force.
    if (static_cast<int>(SG->SortedField()) != Listing().SortField()) {
        SortItems();
        FFieldMenus->FillSortMenu();
    }
    // The rows moved under the selection: the record shown keeps being the selected one.
    if (!FListingResult && shownRecord >= 0)
        SelectRecord(shownRecord);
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
        if (Listing().Empty())
            return;
        const platform::TRect cell = SG->CellRect(SG->Col(), SG->Row());
        const QPoint at = cell.IsEmpty() ? QPoint(0, 0) : QPoint(cell.Left, cell.Bottom);
        PopupMenu2->popup(SG->viewport()->mapToGlobal(at));
        return;
    }
    int col = -1;
    int row = -1;
    SG->MouseToCell(mousePos.x(), mousePos.y(), col, row);
    // A right click selects the row it is on, so that "Copy row" copies that row.
    if (row >= SG->FixedRows() && row < SG->RowCount() && !Listing().Empty())
        SG->FocusCell(col >= SG->FixedCols() ? col : SG->Col(), row);
    const QPoint screenPos = SG->viewport()->mapToGlobal(mousePos);
    if (row <= 0)
        PopupMenu1->popup(screenPos);
    else if (!Listing().Empty())
        PopupMenu2->popup(screenPos);
}
