#pragma once

#include <QObject>

#include <cstdint>

class QAction;
class QMenu;
class TDataGrid;

// What the items of a field menu do: show or hide a column, or sort by the field.
enum class TFieldMenuMode { Columns, Sort };

// The column menus (the grid's header popup and "&Columns") and the sort menu ("&Sort by")
// with one item per column of the grid, then the other fields it can show; and the check
// marks of the sort direction. The owner makes the menus and the two direction actions and
// tells it when the grid's columns or sort have changed.
class TFieldMenus : public QObject
{
    Q_OBJECT

  public:
    TFieldMenus(TDataGrid& grid, QAction& ascending, QAction& descending);

    // The menus to fill; a null menu is left out.
    void SetMenus(QMenu* columnPopup, QMenu* columnsMenu, QMenu* sortByMenu);

    // Both column menus after the grid's columns.
    void FillColumnMenus();
    // The sort menu after the grid's sort field.
    void FillSortMenu();
    // The check marks of "&Ascending" and "&Descending" after the grid's direction.
    void ShowSortDirection();

  private:
    void FillFieldMenu(QMenu* menu, TFieldMenuMode mode);
    void FieldMenuClick(std::uint32_t field);
    void SortMenuClick(std::uint32_t field);

    TDataGrid& FGrid;
    QAction& FAscending;
    QAction& FDescending;
    QMenu* FColumnPopup = nullptr;
    QMenu* FColumnsMenu = nullptr;
    QMenu* FSortByMenu = nullptr;
};
