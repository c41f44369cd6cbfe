/*
 * Presents the detail tree to assistive tools as nested items instead of a flat table. The factory
 * makes one interface for a tree, and that one makes the item interfaces on demand and caches them
 * by item. Item interfaces reach parents and children through the tree's interface, so they share
 * its cache. The widget's overrides report focus and selection changes, and empty the cache when
 * items are reset or removed, because the interfaces hold plain item pointers.
 */
#include "app/DetailTree.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

namespace
{

class TDetailTreeAccessible;

// One item of the tree, with its child items as its children.
class TDetailItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
  public:
    TDetailItemAccessible(TDetailTree& tree, QTreeWidgetItem* item) : FTree(&tree), FItem(item) {}

    QTreeWidgetItem* Item() const { return FItem; }
    // The tree forgets its items (cleared or rows removed): this one is read no more.
    void Forget() { FItem = nullptr; }

    // The cast matters: the action base lies at another address within the object than the first
    // base, and a void pointer cannot correct that later.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    // Both can go separately: the tree by being destroyed, the item through Forget(). Methods that
    // read the item test this first.
    bool isValid() const override { return FTree && FItem; }
    // A tree item is no QObject, so events about it have to be built from the interface itself.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return FTree ? FTree->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override { return isValid() ? FItem->childCount() : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text type) const override
    {
        if (!isValid())
            return {};
        if (type == QAccessible::Name)
            return FItem->text(0);
        if (type == QAccessible::Description && FTree->DescribeItem)
            return FTree->DescribeItem(FItem);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // An item under a collapsed parent has an empty rectangle; mapping that to the screen
        // would report a place where nothing is shown.
        const QRect local = FTree->visualItemRect(FItem);
        if (local.isEmpty())
            return {};
        return {FTree->viewport()->mapToGlobal(local.topLeft()), local.size()};
    }
    QAccessible::Role role() const override { return QAccessible::TreeItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid())
            return state;
        state.focusable = true;
        state.selectable = true;
        state.selected = FItem->isSelected();
        state.focused = FTree->hasFocus() && FTree->currentItem() == FItem;
        const bool parentNode = FItem->childCount() > 0;
        // A leaf has none of these three states, and a parent is either expanded or collapsed.
        state.expandable = parentNode;
        state.expanded = parentNode && FItem->isExpanded();
        state.collapsed = parentNode && !FItem->isExpanded();
        const QRect local = FTree->visualItemRect(FItem);
        state.offscreen = local.isEmpty() || !FTree->viewport()->rect().intersects(local);
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        // The description doubles as the test for a link: a row that DescribeItem answers with
        // empty text offers no press action.
        if (isValid() && !text(QAccessible::Description).isEmpty())
            names << pressAction();
        if (isValid() && FItem->childCount() > 0)
            names << toggleAction();
        return names;
    }
    void doAction(const QString& name) override
    {
        if (!isValid())
            return;
        if (name == pressAction() && FTree->OpenItem)
            FTree->OpenItem(FItem);
        else if (name == toggleAction() && FItem->childCount() > 0)
            FItem->setExpanded(!FItem->isExpanded());
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    // Clears itself when the widget is destroyed. The item pointer beside it cannot do that and
    // depends on Forget().
    QPointer<TDetailTree> FTree;
    QTreeWidgetItem* FItem;
};

// The tree: its children are the top-level items.
class TDetailTreeAccessible : public QAccessibleWidget
{
  public:
    explicit TDetailTreeAccessible(TDetailTree& tree) : QAccessibleWidget(&tree, QAccessible::Tree) {}
    // The item interfaces are registered with QAccessible, not owned as members, so they have to
    // be deleted here.
    ~TDetailTreeAccessible() override { Forget(); }

    TDetailTree& Tree() const { return *static_cast<TDetailTree*>(widget()); }

    // The interface of an item, made on first use and kept until the items go.
    QAccessibleInterface* ItemInterface(QTreeWidgetItem* item) const
    {
        if (!item)
            return nullptr;
        // The cache holds ids, and QAccessible turns an id back into the interface registered
        // under it.
        if (const auto found = FItems.constFind(item); found != FItems.constEnd())
            return QAccessible::accessibleInterface(*found);
        auto* iface = new TDetailItemAccessible(Tree(), item);
        FItems.insert(item, QAccessible::registerAccessibleInterface(iface));
        return iface;
    }
    // Works on the ids alone and never reads an item, so it may run when the items are already
    // deleted. Each interface loses its item pointer before it is deleted.
    void Forget()
    {
        for (const QAccessible::Id id : std::as_const(FItems)) {
            if (auto* iface = static_cast<TDetailItemAccessible*>(QAccessible::accessibleInterface(id)))
                iface->Forget();
            QAccessible::deleteAccessibleInterface(id);
        }
        FItems.clear();
    }

    QAccessibleInterface* child(int index) const override
    {
        return index >= 0 && index < childCount() ? ItemInterface(Tree().topLevelItem(index)) : nullptr;
    }
    int childCount() const override { return Tree().topLevelItemCount(); }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* item = dynamic_cast<const TDetailItemAccessible*>(child);
        // Gives -1 for a nested item, a forgotten one or an interface of another class, as only
        // top-level items are children here.
        return item && item->Item() && !item->Item()->parent() ? Tree().indexOfTopLevelItem(item->Item())
                                                               : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The point comes in screen coordinates, while itemAt() wants the viewport's. A hit on a
        // nested row climbs to its top-level ancestor, the direct child of the tree that contains
        // it.
        QTreeWidgetItem* item = Tree().itemAt(Tree().viewport()->mapFromGlobal(QPoint(x, y)));
        while (item && item->parent())
            item = item->parent();
        return ItemInterface(item);
    }
    QAccessibleInterface* focusChild() const override
    {
        // Unlike child(), this may return an item at any depth.
        return Tree().hasFocus() ? ItemInterface(Tree().currentItem()) : nullptr;
    }

  private:
    // Mutable because const queries fill it. An entry must not outlast its item: a new item at the
    // same address would be given the old interface.
    mutable QHash<QTreeWidgetItem*, QAccessible::Id> FItems;
};

// Asking QAccessible creates the interface if there is none yet. The result is null for a null
// tree, or when the interface is not the class made by the factory below.
TDetailTreeAccessible* TreeInterfaceOf(const TDetailTree* tree)
{
    QAccessibleInterface* iface =
        tree ? QAccessible::queryAccessibleInterface(const_cast<TDetailTree*>(tree)) : nullptr;
    return dynamic_cast<TDetailTreeAccessible*>(iface);
}

// Top-level items answer with the tree itself, and so does a forgotten item whose tree still
// lives.
QAccessibleInterface* TDetailItemAccessible::parent() const
{
    TDetailTreeAccessible* tree = FTree ? TreeInterfaceOf(FTree) : nullptr;
    if (!tree || !FItem)
        return tree;
    return FItem->parent() ? tree->ItemInterface(FItem->parent()) : tree;
}

QAccessibleInterface* TDetailItemAccessible::child(int index) const
{
    TDetailTreeAccessible* tree = isValid() ? TreeInterfaceOf(FTree) : nullptr;
    if (!tree || index < 0 || index >= FItem->childCount())
        return nullptr;
    return tree->ItemInterface(FItem->child(index));
}

int TDetailItemAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const auto* item = dynamic_cast<const TDetailItemAccessible*>(child);
    return isValid() && item && item->Item() && item->Item()->parent() == FItem
               ? FItem->indexOfChild(item->Item())
               : -1;
}

QAccessibleInterface* DetailTreeFactory(const QString& /*className*/, QObject* object)
{
    // The object's type decides, not the class name passed in; null leaves other objects to Qt's
    // other factories.
    if (auto* tree = dynamic_cast<TDetailTree*>(object))
        return new TDetailTreeAccessible(*tree);
    return nullptr;
}

// Told only while someone listens: building the interfaces costs.
bool Listening()
{
    return QAccessible::isActive();
}

} // namespace

TDetailTree::TDetailTree(QWidget* parent) : QTreeWidget(parent) {}

void TDetailTree::TellCurrent()
{
    if (!Listening() || !hasFocus())
        return;
    TDetailTreeAccessible* tree = TreeInterfaceOf(this);
    // Without a current item ItemInterface() returns null, and nothing is told.
    if (QAccessibleInterface* item = tree ? tree->ItemInterface(currentItem()) : nullptr) {
        QAccessibleEvent event(item, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

void TDetailTree::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The tree view's own would name a flat child of a table; the item is told instead.
    QAbstractItemView::currentChanged(current, previous);
    TellCurrent();
}

void TDetailTree::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // Skips QTreeView's override as well, which would report table cells. One event on the tree
    // tells listeners that the selection inside it changed.
    QAbstractItemView::selectionChanged(selected, deselected);
    if (Listening()) {
        QAccessibleEvent event(this, QAccessible::SelectionWithin);
        QAccessible::updateAccessibility(&event);
    }
}

// The queued call runs later, when focus may have moved on; TellCurrent() therefore checks
// hasFocus() again.
void TDetailTree::focusInEvent(QFocusEvent* event)
{
    QTreeWidget::focusInEvent(event);
    // After Qt has told of the tree's own focus, the current item's follows.
    QMetaObject::invokeMethod(
        this, [this] { TellCurrent(); }, Qt::QueuedConnection);
}

void TDetailTree::reset()
{
    // The items go: their interfaces must not outlive them, whoever asked for them.
    if (TDetailTreeAccessible* tree = TreeInterfaceOf(this))
        tree->Forget();
    QTreeWidget::reset();
}

// Drops the whole cache, not just the rows from start to end, since their subtrees go too.
// Interfaces of items that stay are made anew when next asked for.
void TDetailTree::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    if (TDetailTreeAccessible* tree = TreeInterfaceOf(this))
        tree->Forget();
    QTreeWidget::rowsAboutToBeRemoved(parent, start, end);
}

void InstallDetailTreeAccessibility()
{
    // The static makes repeated calls harmless. The first call has to come before anything asks
    // for a tree's interface: Qt keeps the one it made first, and TreeInterfaceOf() would then
    // return null for that tree.
    static const bool installed = [] {
        QAccessible::installFactory(DetailTreeFactory);
        return true;
    }();
    (void)installed;
}
