// Accessible interfaces of the window's parts, where Qt's own say too little or the wrong
// thing through Qt 6.4's AT-SPI bridge.

#include "app/AccessibleParts.h"

#include "app/DetailTree.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QActionEvent>
#include <QActionGroup>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace
{

// --- Menu items ----------------------------------------------------------------------------

// The menu or menu bar the item is read in: the one showing it, else the first holding it.
QWidget* OwnerOf(const QAction* action)
{
    QWidget* first = nullptr;
    for (QObject* object : action->associatedObjects()) {
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget || !(qobject_cast<QMenu*>(widget) || qobject_cast<QMenuBar*>(widget)))
            continue;
        if (widget->isVisible())
            return widget;
        if (!first)
            first = widget;
    }
    return first;
}

QRect ItemRect(QWidget* owner, QAction* action)
{
    QRect local;
    if (auto* menu = qobject_cast<QMenu*>(owner))
        local = menu->actionGeometry(action);
    else if (auto* bar = qobject_cast<QMenuBar*>(owner))
        local = bar->actionGeometry(action);
    // A closed menu's items keep their places, as Qt's own items do, so that readers take
    // them for components on the screen.
    if (local.isEmpty())
        return {};
    return {owner->mapToGlobal(local.topLeft()), local.size()};
}

QAction* ActiveActionOf(QWidget* owner)
{
    if (auto* menu = qobject_cast<QMenu*>(owner))
        return menu->activeAction();
    if (auto* bar = qobject_cast<QMenuBar*>(owner))
        return bar->activeAction();
    return nullptr;
}

// A menu item. A toggle item reads as a check box (one of a group as a radio button), so
// that "not checked" is heard too.
class TMenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
  public:
    explicit TMenuItemAccessible(QAction* action) : FAction(action) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    bool isValid() const override { return FAction && OwnerOf(FAction); }
    QObject* object() const override { return FAction; }
    QWindow* window() const override
    {
        QWidget* owner = isValid() ? OwnerOf(FAction) : nullptr;
        return owner ? owner->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override
    {
        QWidget* owner = isValid() ? OwnerOf(FAction) : nullptr;
        return owner ? QAccessible::queryAccessibleInterface(owner) : nullptr;
    }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 && Submenu() ? QAccessible::queryAccessibleInterface(Submenu()) : nullptr;
    }
    int childCount() const override { return Submenu() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && Submenu() && child->object() == Submenu() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text type) const override
    {
        if (!FAction || FAction->isSeparator())
            return {};
        switch (type) {
        case QAccessible::Name:
            return SpokenCaption(FAction->text());
        case QAccessible::Accelerator:
            return FAction->shortcut().toString(QKeySequence::NativeText);
        case QAccessible::Description:
            return FAction->toolTip() == SpokenCaption(FAction->text()) ? QString() : FAction->toolTip();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        QWidget* owner = isValid() ? OwnerOf(FAction) : nullptr;
        return owner ? ItemRect(owner, FAction) : QRect();
    }
    QAccessible::Role role() const override
    {
        if (!FAction || FAction->isSeparator())
            return QAccessible::Separator;
        if (!FAction->isCheckable() || Submenu())
            return QAccessible::MenuItem;
        const QActionGroup* group = FAction->actionGroup();
        return group && group->isExclusive() ? QAccessible::RadioButton : QAccessible::CheckBox;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        QWidget* owner = isValid() ? OwnerOf(FAction) : nullptr;
        if (!owner)
            return state;
        state.focusable = !FAction->isSeparator();
        state.disabled = !FAction->isEnabled();
        state.invisible = !FAction->isVisible();
        state.checkable = FAction->isCheckable();
        state.checked = FAction->isChecked();
        state.hasPopup = Submenu() != nullptr;
        // While its menu is open the focus is in the menu, not on the item that opened it.
        const bool active =
            ActiveActionOf(owner) == FAction && owner->isVisible() && !(Submenu() && Submenu()->isVisible());
        state.focused = active;
        state.hotTracked = active;
        state.offscreen = !owner->isVisible() || ItemRect(owner, FAction).isEmpty();
        return state;
    }

    // QAccessibleActionInterface
    QStringList actionNames() const override
    {
        if (!FAction || FAction->isSeparator() || !FAction->isEnabled())
            return {};
        if (Submenu())
            return {showMenuAction()};
        return {FAction->isCheckable() ? toggleAction() : pressAction()};
    }
    void doAction(const QString& name) override
    {
        if (!FAction || !FAction->isEnabled())
            return;
        QWidget* owner = OwnerOf(FAction);
        if (name == showMenuAction() && Submenu()) {
            if (auto* bar = qobject_cast<QMenuBar*>(owner))
                bar->setActiveAction(FAction);
            else if (auto* menu = qobject_cast<QMenu*>(owner))
                menu->setActiveAction(FAction);
        } else if (name == pressAction() || name == toggleAction()) {
            if (auto* menu = qobject_cast<QMenu*>(owner); menu && menu->isVisible())
                menu->hide();
            FAction->trigger();
        }
    }
    QStringList keyBindingsForAction(const QString&) const override
    {
        const QString key = text(QAccessible::Accelerator);
        return key.isEmpty() ? QStringList() : QStringList{key};
    }

  private:
    QMenu* Submenu() const { return FAction ? FAction->menu() : nullptr; }

    QPointer<QAction> FAction;
};

// A popup menu. Qt's own finds a child's index only for the roles MenuItem and Separator, so
// a toggle item read as a check box would have none (a reader drops it as gone).
class TMenuAccessible : public QAccessibleWidget
{
  public:
    explicit TMenuAccessible(QMenu* menu) : QAccessibleWidget(menu, QAccessible::PopupMenu) {}

    QMenu* Menu() const { return static_cast<QMenu*>(widget()); }

    int childCount() const override { return static_cast<int>(Menu()->actions().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QAction*> actions = Menu()->actions();
        return index >= 0 && index < actions.size() ? QAccessible::queryAccessibleInterface(actions[index])
                                                    : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        auto* action = child ? qobject_cast<QAction*>(child->object()) : nullptr;
        return action ? static_cast<int>(Menu()->actions().indexOf(action)) : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        QAction* action = Menu()->actionAt(Menu()->mapFromGlobal(QPoint(x, y)));
        return action ? QAccessible::queryAccessibleInterface(action) : nullptr;
    }
    QAccessibleInterface* parent() const override
    {
        // A submenu's parent is its item in the menu or menu bar that holds it.
        if (QAction* item = Menu()->menuAction()) {
            for (QObject* object : item->associatedObjects()) {
                auto* holder = qobject_cast<QWidget*>(object);
                if (holder && holder != Menu() &&
                    (qobject_cast<QMenu*>(holder) || qobject_cast<QMenuBar*>(holder)))
                    return QAccessible::queryAccessibleInterface(item);
            }
        }
        return QAccessibleWidget::parent();
    }
    QString text(QAccessible::Text type) const override
    {
        QString text = QAccessibleWidget::text(type);
        if (type == QAccessible::Name && text.isEmpty())
            text = SpokenCaption(Menu()->title());
        return text;
    }
};

// --- Docked panels -------------------------------------------------------------------------

// A dock widget is a pane of the window while docked; only floating is it a window.
class TDockPanelAccessible : public QAccessibleWidget
{
  public:
    explicit TDockPanelAccessible(QDockWidget* dock) : QAccessibleWidget(dock, QAccessible::Pane) {}

    QAccessible::Role role() const override
    {
        return static_cast<QDockWidget*>(widget())->isFloating() ? QAccessible::Window : QAccessible::Pane;
    }
    QString text(QAccessible::Text type) const override
    {
        QString text = QAccessibleWidget::text(type);
        if (type == QAccessible::Name && text.isEmpty())
            text = SpokenCaption(widget()->windowTitle());
        return text;
    }
};

// --- Status sections -----------------------------------------------------------------------

class TStatusSectionAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
  public:
    explicit TStatusSectionAccessible(TStatusSection* section)
        : QAccessibleWidget(section, QAccessible::StaticText)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Name)
            return Shown();
        return QAccessibleWidget::text(type);
    }

    // QAccessibleTextInterface: the shown text, read only.
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        const QString shown = Shown();
        startOffset = std::clamp(startOffset, 0, static_cast<int>(shown.size()));
        if (endOffset < 0 || endOffset > shown.size())
            endOffset = static_cast<int>(shown.size());
        return endOffset > startOffset ? shown.mid(startOffset, endOffset - startOffset) : QString();
    }
    int characterCount() const override { return static_cast<int>(Shown().size()); }
    QRect characterRect(int) const override { return rect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

  private:
    QString Shown() const { return static_cast<QLabel*>(widget())->text(); }
};

// --- Menu titles ---------------------------------------------------------------------------

// A menu opened from the menu bar makes its first item current at once, so the title's focus
// and the item's reach a screen reader together, and Orca drops a focus gain that a newer one
// follows in its queue: the title was never read. (Orca reads the title of a menu of role
// "menu" with each item, but Qt 6.4's bridge has no role that it sends as "menu".) So the
// first item's focus is passed on a moment later, once the reader has taken the title's.
constexpr int TitleReadMs = 150;

QAccessible::UpdateHandler NextHandler = nullptr;
QPointer<QMenu> OpeningMenu;

void HoldFirstItemFocus(QAccessibleEvent* event);

void StopHolding()
{
    OpeningMenu = nullptr;
    QAccessible::UpdateHandler current = QAccessible::installUpdateHandler(NextHandler);
    if (current != HoldFirstItemFocus)
        QAccessible::installUpdateHandler(current); // one installed since stays
    NextHandler = nullptr;
}

// Installed only while a menu of the bar opens.
void HoldFirstItemFocus(QAccessibleEvent* event)
{
    QMenu* menu = OpeningMenu;
    if (menu && event->type() == QAccessible::Focus && event->object() == menu && menu->activeAction()) {
        StopHolding();
        QTimer::singleShot(TitleReadMs, menu, [menu, item = QPointer<QAction>(menu->activeAction())] {
            if (!item || !menu->isVisible() || menu->activeAction() != item || !QAccessible::isActive())
                return;
            QAccessibleEvent focus(menu, QAccessible::Focus);
            focus.setChild(static_cast<int>(menu->actions().indexOf(item)));
            QAccessible::updateAccessibility(&focus);
        });
        return;
    }
    // Everything else goes on as it came (no table changes while a menu opens, whose
    // interfaces would hear of it twice).
    QAccessible::UpdateHandler next = NextHandler;
    QAccessible::installUpdateHandler(next);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(HoldFirstItemFocus);
}

class TMenuTitleHerald : public QObject
{
  public:
    explicit TMenuTitleHerald(QMenuBar* bar) : QObject(bar)
    {
        bar->installEventFilter(this);
        for (QAction* item : bar->actions())
            Watch(item);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // An item may get its menu after it joined the bar.
        if (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionChanged)
            Watch(static_cast<QActionEvent*>(event)->action());
        return QObject::eventFilter(watched, event);
    }

  private:
    void Watch(QAction* item)
    {
        QMenu* menu = item ? item->menu() : nullptr;
        if (!menu || FWatched.contains(menu))
            return;
        FWatched.append(menu);
        connect(menu, &QMenu::aboutToShow, this, [menu] {
            if (!QAccessible::isActive() || OpeningMenu)
                return;
            OpeningMenu = menu;
            NextHandler = QAccessible::installUpdateHandler(HoldFirstItemFocus);
            // The bar makes the first item current, if at all, before it returns to the loop.
            QMetaObject::invokeMethod(
                menu,
                [menu] {
                    if (OpeningMenu == menu)
                        StopHolding();
                },
                Qt::QueuedConnection);
        });
    }

    QList<QPointer<QMenu>> FWatched;
};

class TStatusNoticeAccessible : public QAccessibleWidget
{
  public:
    explicit TStatusNoticeAccessible(TStatusNotice* notice)
        : QAccessibleWidget(notice, QAccessible::Notification)
    {
    }

    QString text(QAccessible::Text type) const override
    {
        return type == QAccessible::Name ? static_cast<TStatusNotice*>(widget())->Text() : QString();
    }
};

QAccessibleInterface* WindowAccessibleFactory(const QString& className, QObject* object)
{
    // Only the classes themselves: a subclass keeps what Qt gives it.
    if (className == QLatin1String("QAction")) {
        if (auto* action = qobject_cast<QAction*>(object); action && OwnerOf(action))
            return new TMenuItemAccessible(action);
    } else if (className == QLatin1String("QMenu")) {
        return new TMenuAccessible(static_cast<QMenu*>(object));
    } else if (className == QLatin1String("QDockWidget")) {
        return new TDockPanelAccessible(static_cast<QDockWidget*>(object));
    } else if (className == QLatin1String("TStatusSection")) {
        return new TStatusSectionAccessible(static_cast<TStatusSection*>(object));
    } else if (className == QLatin1String("TStatusNotice")) {
        return new TStatusNoticeAccessible(static_cast<TStatusNotice*>(object));
    }
    return nullptr;
}

} // namespace

TStatusNotice::TStatusNotice(QWidget* parent) : QWidget(parent)
{
    // Takes no room: it is there to be read, the section shows the text.
    setFixedSize(0, 0);
    setFocusPolicy(Qt::NoFocus);
}

void TStatusNotice::Announce(const QString& text)
{
    // Appearing is what a reader hears of a notification.
    hide();
    FText = text;
    show();
}

TStatusSection::TStatusSection(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

void TStatusSection::ShowText(const QString& text, bool announce)
{
    const QString before = this->text();
    if (text == before)
        return;
    setText(text);
    if (!announce)
        return;
    if (QAccessible::isActive()) {
        QAccessibleTextUpdateEvent event(this, 0, before, text);
        QAccessible::updateAccessibility(&event);
    }
    // The first text is the window's start, not an answer to the user.
    if (before.isEmpty())
        return;
    if (!FPause) {
        FNotice = new TStatusNotice(this);
        FPause = new QTimer(this);
        FPause->setSingleShot(true);
        FPause->setInterval(AnnouncePauseMs);
        connect(FPause, &QTimer::timeout, this, [this] { FNotice->Announce(this->text()); });
    }
    FPause->start();
}

void AnnounceMenuTitles(QMenuBar* bar)
{
    (void)new TMenuTitleHerald(bar);
}

void InstallWindowAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(WindowAccessibleFactory);
        InstallDetailTreeAccessibility();
        return true;
    }();
    (void)installed;
}

QString SpokenCaption(const QString& caption)
{
    QString spoken;
    spoken.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&'))
                spoken += caption[++i];
            continue;
        }
        spoken += caption[i];
    }
    return spoken;
}
