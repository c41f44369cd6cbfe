// The column and sort menus and the grid's popup menus.

#include "app/u_TavroProteomics.h"

#include "data/FieldText.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace {

// The field number an item of a field menu stands for.
constexpr const char* FieldProperty = "Tag";

} // namespace

void TForm1::FillFieldMenu(QMenu* menu, TFieldMenuMode mode)
{
    if (!menu)
        return;
    // The clicked item may be the one being replaced, so items are freed once its
    // signal has returned.
    for (QAction* item : menu->actions()) {
        menu->removeAction(item);
        item->deleteLater();
    }

    const std::vector<std::uint32_t>& columns = SG->ColumnFields();
    auto addItem = [&](std::uint32_t field, bool shown) {
        const QString title = QString::fromStdU16String(HeaderText(static_cast<int>(field)));
        auto* item = new QAction(title, menu);
        item->setCheckable(true);
        item->setProperty(FieldProperty, field);
        if (mode == TFieldMenuMode::Columns) {
            item->setChecked(shown);
            item->setToolTip((shown ? QStringLiteral("Hide ") : QStringLiteral("Show ")) + title);
            connect(item, &QAction::triggered, this, [this, field] { FieldMenuClick(field); });
        } else {
            item->setChecked(field == SG->SortedField());
            item->setToolTip(QStringLiteral("Sort results by ") + title);
            connect(item, &QAction::triggered, this, [this, field, item] {
                SortMenuClick(field);
                item->setChecked(field == SG->SortedField());
            });
        }
        menu->addAction(item);
    };
    for (size_t column = 1; column < columns.size(); ++column)
        addItem(columns[column], true);
    for (TDataField field : MenuFields) {
        if (std::find(columns.begin(), columns.end(), static_cast<std::uint32_t>(field)) == columns.end())
            addItem(field, false);
    }
}

void TForm1::FieldMenuClick(std::uint32_t field)
{
    SG->ToggleField(field);
    FillFieldMenu(PopupMenu1, TFieldMenuMode::Columns);
    FillFieldMenu(ColumnsMenu->menu(), TFieldMenuMode::Columns);
}

void TForm1::SortMenuClick(std::uint32_t field)
{
    SG->SetSortedField(field);
}

void TForm1::SGSortChange()
{
    acAscending->setChecked(!SG->Descending());
    acDescending->setChecked(SG->Descending());
    std::uint8_t& remembered = FSearchState.SearchActive() ? FSearchSortingField : FSortingField;
    if (SG->SortedField() == remembered)
        return;
    remembered = static_cast<std::uint8_t>(SG->SortedField());
    SortItems();
    FillFieldMenu(SortByMenu->menu(), TFieldMenuMode::Sort);
}

void TForm1::SGColumnMoved(int /*fromIndex*/, int /*toIndex*/)
{
    FillFieldMenu(PopupMenu1, TFieldMenuMode::Columns);
    FillFieldMenu(ColumnsMenu->menu(), TFieldMenuMode::Columns);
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
