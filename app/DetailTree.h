#pragma once

// The data panel's tree as a screen reader meets it: a tree whose items hold their child
// items, so that each item's level is its depth, expandable and expanded only where it has
// children. Qt's own interface of a tree view is a flat table of cells with no levels, and
// the flat focus and selection events it sends would name the wrong objects here, so the
// view sends its own.

#include <QTreeWidget>

#include <functional>

class QTreeWidgetItem;

class TDetailTree : public QTreeWidget
{
  public:
    explicit TDetailTree(QWidget* parent = nullptr);

    // What an item is described as (its link), empty for nothing.
    std::function<QString(const QTreeWidgetItem* item)> DescribeItem;
    // Opens the item's link; false when it has none.
    std::function<bool(QTreeWidgetItem* item)> OpenItem;

  protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void focusInEvent(QFocusEvent* event) override;
    void reset() override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

  private:
    void TellCurrent();
};

// Gives every detail tree the interface above; the window calls it before it builds its parts.
void InstallDetailTreeAccessibility();
