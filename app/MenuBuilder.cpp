#include "app/MenuBuilder.h"

#include "app/AccessibleParts.h"

#include <QAction>
#include <QMenu>

namespace
{

QString StripAccelerator(QString caption)
{
    return caption.remove(QLatin1Char('&'));
}

void BuildLevel(QWidget* parent, const TMenuDescription& description, size_t& position);

// The item that an image index or a click handler goes to; there must be one.
QAction& CurrentItem(QAction* current)
{
    if (!current)
        throw EMenuError(MenuErrorMessage);
    return *current;
}

void BindClick(QAction& item, const TMenuEntry::TClick& click)
{
    QObject::connect(&item, &QAction::triggered, &item, [handler = click] {
        if (handler)
            handler();
    });
}

// An entry other than a caption: an action joins the menu and becomes the current item, an
// image index or a click handler goes to the current item, anything else is skipped.
// Returns the current item.
QAction* AddEntry(QWidget* parent, QAction* current, const TMenuEntry& entry)
{
    const auto& value = entry.Value;
    if (const auto* action = std::get_if<QAction*>(&value); action && *action) {
        parent->addAction(*action);
        return *action;
    }
    if (const auto* imageIndex = std::get_if<int>(&value))
        CurrentItem(current).setProperty(ImageIndexProperty, *imageIndex);
    else if (const auto* click = std::get_if<TMenuEntry::TClick>(&value))
        BindClick(CurrentItem(current), *click);
    return current;
}

// A separator for "-", otherwise an item with the caption.
QAction* AddCaptionItem(QWidget* parent, const QString& caption)
{
    auto* item = new QAction(parent);
    if (caption == QLatin1String("-"))
        item->setSeparator(true); // without the text, which some styles draw
    else
        item->setText(caption);
    parent->addAction(item);
    return item;
}

// Fills the current item's submenu (made on first use) from the entries after the "<" at
// position, and returns with position on the submenu's closing ">" or at the end.
void BuildSubmenu(QWidget* parent, QAction* current, const TMenuDescription& description, size_t& position)
{
    if (!current || current->isSeparator())
        throw EMenuError(MenuErrorMessage);
    QMenu* submenu = current->menu();
    if (!submenu) {
        submenu = new QMenu(current->text(), parent);
        current->setMenu(submenu);
    }
    ++position;
    BuildLevel(submenu, description, position);
}

// Walks one level of the description from position, appending to parent, and returns
// with position on the level's closing ">" or at the end.
void BuildLevel(QWidget* parent, const TMenuDescription& description, size_t& position)
{
    QAction* current = nullptr;
    for (; position < description.size(); ++position) {
        const auto* caption = std::get_if<QString>(&description[position].Value);
        if (!caption)
            current = AddEntry(parent, current, description[position]);
        else if (*caption == QLatin1String(">"))
            return;
        else if (*caption == QLatin1String("<"))
            BuildSubmenu(parent, current, description, position);
        else
            current = AddCaptionItem(parent, *caption);
    }
}

} // namespace

void BuildMenu(QWidget* parent, const TMenuDescription& description)
{
    size_t position = 0;
    BuildLevel(parent, description, position);
}

void NameSubmenus(QWidget* parent)
{
    for (QAction* action : parent->actions()) {
        if (QMenu* submenu = action->menu()) {
            submenu->setAccessibleName(SpokenCaption(action->text()));
            NameSubmenus(submenu);
        }
    }
}

QAction* FindMenuItem(QWidget* parent, const QString& caption)
{
    const QString wanted = StripAccelerator(caption);
    for (QAction* action : parent->actions()) {
        if (!action->isSeparator() &&
            StripAccelerator(action->text()).compare(wanted, Qt::CaseInsensitive) == 0)
            return action;
    }
    return nullptr;
}
