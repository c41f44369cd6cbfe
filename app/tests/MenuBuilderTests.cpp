/*
 * Builds menus from flat description lists and compares the result with the tree of actions that
 * Qt holds. In such a list "<" opens a level below the item before it, ">" closes that level and
 * "-" gives a separator; a number or a click handler applies to the item before it. Outline turns
 * a finished menu into text, so that one comparison covers order, nesting and separators, while
 * faulty lists are checked by the EMenuError they raise.
 */
#include "app/MenuBuilder.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace
{

// The menu tree as text: one line per item, two blanks per level.
QString Outline(QWidget* menu, int depth = 0)
{
    QString text;
    for (QAction* action : menu->actions()) {
        text += QString(depth * 2, QLatin1Char(' ')) +
                (action->isSeparator() ? QStringLiteral("-") : action->text()) + QLatin1Char('\n');
        if (action->menu())
            text += Outline(action->menu(), depth + 1);
    }
    return text;
}

TEST(BuildMenuTest, BuildsNestedItemsAndBindsActions)
{
    QMenuBar bar;
    QAction first(QStringLiteral("&First"));
    QAction second(QStringLiteral("&Second"));
    int clicks = 0;
    BuildMenu(&bar, {"&File", "<", &first, 3, TMenuEntry::TClick([&] { ++clicks; }), "-", "&More", "<",
                     &second, ">", ">", "&Help", "<", "&About"}); // the last level lacks its ">"
    EXPECT_EQ(Outline(&bar), QStringLiteral("&File\n  &First\n  -\n  &More\n    &Second\n&Help\n  &About\n"));
    EXPECT_EQ(first.property(ImageIndexProperty).toInt(), 3);
    first.trigger();
    // The 3 and the handler follow &first in the list, so both belong to that action.
    EXPECT_EQ(clicks, 1);
    // The search ignores case and the "&" of a caption. "&Help" is at index 1, because all of
    // "&File" is one action of the bar.
    EXPECT_EQ(FindMenuItem(&bar, QStringLiteral("help")), bar.actions().at(1));
    EXPECT_EQ(FindMenuItem(bar.actions().at(0)->menu(), QStringLiteral("MORE")),
              bar.actions().at(0)->menu()->actions().at(2));
    EXPECT_EQ(FindMenuItem(&bar, QStringLiteral("Edit")), nullptr);
}

TEST(BuildMenuTest, SeparatorsCarryNoCaption)
{
    // Styles such as Fusion draw a separator's text in the line.
    QMenu menu;
    QAction action(QStringLiteral("A"));
    BuildMenu(&menu, {&action, "-", "&More", "<", "-", ">"});
    ASSERT_EQ(menu.actions().size(), 3);
    const QAction* separators[] = {menu.actions().at(1), menu.actions().at(2)->menu()->actions().at(0)};
    for (const QAction* separator : separators) {
        EXPECT_TRUE(separator->isSeparator());
        EXPECT_TRUE(separator->text().isEmpty()) << separator->text().toStdString();
    }
}

TEST(BuildMenuTest, ChangesWithoutAnItemFail)
{
    const TMenuDescription failing[] = {
        {"&File", "<", "<"}, // the new level has no current item yet
        {"-", "<"},          // a separator takes no submenu
        {"<"},
        {2},
        {TMenuEntry::TClick([] {})},
        {"&File", "<", 1},
    };
    for (const TMenuDescription& description : failing) {
        // Each description gets an empty menu, so that no item of an earlier one can serve as its
        // current item.
        QMenu menu;
        try {
            BuildMenu(&menu, description);
            ADD_FAILURE() << "no error for a description of " << description.size() << " entries";
        } catch (const EMenuError& error) {
            EXPECT_STREQ(error.what(), "Menu item/ToolButton must be created before making any changes.");
        }
    }
}

TEST(BuildMenuTest, SkipsObjectsThatAreNoActions)
{
    QMenu menu;
    QObject other;
    QAction action(QStringLiteral("A"));
    // The cast gives the null pointer the type of an action; it is skipped just as the plain
    // QObject is.
    BuildMenu(&menu, {&other, &action, static_cast<QAction*>(nullptr)});
    EXPECT_EQ(Outline(&menu), QStringLiteral("A\n"));
}

} // namespace
