/*
 * Gives TNamedComboBox an accessibility interface of its own. The first box constructed installs a
 * factory; when Qt asks for an interface, the factory checks the class name and returns a
 * TNamedComboAccessible, which reports the current item as the value and the popup's view as the
 * child. For other classes the factory returns null, and Qt goes on looking elsewhere.
 */
#include "app/PlotAccessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>

namespace
{

// A combo box with its own name: the popup list as its one child, opened by its action.
class TNamedComboAccessible : public QAccessibleWidget
{
  public:
    explicit TNamedComboAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return Box()->currentText();
        // A box that was given no accessible name falls back to its current item, so that it is
        // not left nameless.
        if (kind == QAccessible::Name && Box()->accessibleName().isEmpty())
            return Box()->currentText();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = Box()->view()->isVisible();
        state.collapsed = !state.expanded;
        return state;
    }

    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(Box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && child->object() == Box()->view() ? 0 : -1;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction(), setFocusAction()}; }
    void doAction(const QString& name) override
    {
        if (name == showMenuAction() || name == pressAction()) {
            if (Box()->view()->isVisible())
                Box()->hidePopup();
            else
                Box()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

  private:
    QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* NamedComboFactory(const QString& className, QObject* object)
{
    // A subclass without Q_OBJECT, such as the plot panel's TFieldComboBox, carries this class's
    // meta-object and so matches here too.
    if (className != QLatin1String(TNamedComboBox::staticMetaObject.className()))
        return nullptr;
    auto* box = qobject_cast<TNamedComboBox*>(object);
    return box ? new TNamedComboAccessible(box) : nullptr;
}

} // namespace

TNamedComboBox::TNamedComboBox(QWidget* parent) : QComboBox(parent)
{
    // The static's initialiser runs once, so later boxes do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(NamedComboFactory);
        return true;
    }();
    (void)installed;
}
