// The column and sort menus: which fields the grid shows and which one it sorts by.

#include "app/FieldMenus.h"

#include "controls/kpVCLControlEx.h"
#include "data/FieldText.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <utility>
#include <vector>

namespace
{

// The field number an item of a field menu stands for.
constexpr const char* FieldProperty = "Tag";
// Which kind of menu an item was made for: its triggered signal depends on it.
constexpr const char* MenuModeProperty = "FieldMenuMode";

} // namespace

TFieldMenus::TFieldMenus(TDataGrid& grid, QAction& ascending, QAction& descending)
    : FGrid(grid), FAscending(ascending), FDescending(descending)
{
}

void TFieldMenus::SetMenus(QMenu* columnPopup, QMenu* columnsMenu, QMenu* sortByMenu)
{
    FColumnPopup = columnPopup;
    FColumnsMenu = columnsMenu;
    FSortByMenu = sortByMenu;
}

void TFieldMenus::FillColumnMenus()
{
    FillFieldMenu(FColumnPopup, TFieldMenuMode::Columns);
    FillFieldMenu(FColumnsMenu, TFieldMenuMode::Columns);
}

void TFieldMenus::FillSortMenu()
{
    FillFieldMenu(FSortByMenu, TFieldMenuMode::Sort);
}

void TFieldMenus::ShowSortDirection()
{
    FAscending.setChecked(!FGrid.Descending());
    FDescending.setChecked(FGrid.Descending());
}

void TFieldMenus::FillFieldMenu(QMenu* menu, TFieldMenuMode mode)
{
    if (!menu)
        return;

    const std::vector<std::uint32_t>& columns = FGrid.ColumnFields();
    std::vector<std::pair<std::uint32_t, bool>> wanted; // field, shown
    for (size_t column = 1; column < columns.size(); ++column)
        wanted.emplace_back(columns[column], true);
    for (TDataField field : MenuFields) {
        if (std::find(columns.begin(), columns.end(), static_cast<std::uint32_t>(field)) == columns.end())
            wanted.emplace_back(field, false);
    }

    auto setState = [&](QAction* item, std::uint32_t field, bool shown) {
        const QString title = QString::fromStdU16String(HeaderText(static_cast<int>(field)));
        // The measures the program computes are told apart from the study's own.
        item->setText(IsDerivedField(static_cast<int>(field)) ? title + QStringLiteral(" (computed)")
                                                              : title);
        if (mode == TFieldMenuMode::Columns) {
            item->setChecked(shown);
            item->setToolTip((shown ? QStringLiteral("Hide ") : QStringLiteral("Show ")) + title);
        } else {
            item->setChecked(field == FGrid.SortedField());
            item->setToolTip(QStringLiteral("Sort results by ") + title);
        }
    };

    // The same fields in the same order (every keystroke of a search): the items stay and
    // only their states are brought up to date.
    const QList<QAction*> current = menu->actions();
    bool same = current.size() == static_cast<qsizetype>(wanted.size());
    for (qsizetype i = 0; same && i < current.size(); ++i) {
        same = current[i]->property(MenuModeProperty).toInt() == static_cast<int>(mode) &&
               current[i]->property(FieldProperty).toUInt() == wanted[static_cast<size_t>(i)].first;
    }
    if (same) {
        for (qsizetype i = 0; i < current.size(); ++i)
            setState(current[i], wanted[static_cast<size_t>(i)].first, wanted[static_cast<size_t>(i)].second);
        return;
    }

    // The clicked item may be the one being replaced, so items are freed once its
    // signal has returned.
    for (QAction* item : current) {
        menu->removeAction(item);
        item->deleteLater();
    }
    for (const auto& entry : wanted) {
        // Named copies: clang 14 cannot capture structured bindings in a lambda.
        const std::uint32_t field = entry.first;
        const bool shown = entry.second;
        auto* item = new QAction(menu);
        item->setCheckable(true);
        item->setProperty(FieldProperty, field);
        item->setProperty(MenuModeProperty, static_cast<int>(mode));
        setState(item, field, shown);
        if (mode == TFieldMenuMode::Columns) {
            connect(item, &QAction::triggered, this, [this, field] { FieldMenuClick(field); });
        } else {
            connect(item, &QAction::triggered, this, [this, field, item] {
                SortMenuClick(field);
                item->setChecked(field == FGrid.SortedField());
            });
        }
        menu->addAction(item);
    }
}

void TFieldMenus::FieldMenuClick(std::uint32_t field)
{
    FGrid.ToggleField(field);
    FillColumnMenus();
}

void TFieldMenus::SortMenuClick(std::uint32_t field)
{
    FGrid.SetSortedField(field);
}
