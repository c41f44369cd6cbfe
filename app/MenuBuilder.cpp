#include "app/MenuBuilder.h"

#include <QAction>
#include <QMenu>

namespace
{

QString StripAccelerator(QString caption)
{
    return caption.remove(QLatin1Char('&'));
}

// Walks one level of the description from position, appending to parent, and returns
// with position on the level's closing ">" or at the end.
void BuildLevel(QWidget* parent, const TMenuDescription& description, size_t& position)
{
    QAction* current = nullptr;
    for (; position < description.size(); ++position) {
        const auto& value = description[position].Value;
        if (const auto* action = std::get_if<QAction*>(&value)) {
            if (*action) {
                parent->addAction(*action);
                current = *action;
            }
        } else if (const auto* imageIndex = std::get_if<int>(&value)) {
            if (!current)
                throw EMenuError(MenuErrorMessage);
            current->setProperty(ImageIndexProperty, *imageIndex);
        } else if (const auto* click = std::get_if<TMenuEntry::TClick>(&value)) {
            if (!current)
                throw EMenuError(MenuErrorMessage);
            QObject::connect(current, &QAction::triggered, current, [handler = *click] {
                if (handler)
                    handler();
            });
        } else if (const auto* caption = std::get_if<QString>(&value)) {
            if (*caption == QLatin1String(">"))
                return;
            if (*caption == QLatin1String("<")) {
                if (!current || current->isSeparator())
                    throw EMenuError(MenuErrorMessage);
                QMenu* submenu = current->menu();
                if (!submenu) {
                    submenu = new QMenu(current->text(), parent);
                    current->setMenu(submenu);
                }
                ++position;
                BuildLevel(submenu, description, position);
                continue;
            }
            auto* item = new QAction(parent);
            if (*caption == QLatin1String("-"))
                item->setSeparator(true); // without the text, which some styles draw
            else
                item->setText(*caption);
            parent->addAction(item);
            current = item;
        }
    }
}

} // namespace

void BuildMenu(QWidget* parent, const TMenuDescription& description)
{
    size_t position = 0;
    BuildLevel(parent, description, position);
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
