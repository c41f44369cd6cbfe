/*
 * Checks what a screen reader is told about the main window, by asking Qt's accessibility
 * interfaces rather than the widgets. The tests find widgets and commands by object name in Form,
 * change them as a user would, and compare the role, name or state reported with what the widget
 * holds. Tests that change the search text or toggle a command put it back before they end.
 */
#include "app/AccessibleParts.h"

#include "app/ExportDialog.h"
#include "app/tests/WindowTestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class AccessiblePartsTest : public TSharedWindowTest
{
  protected:
    // The interface belongs to Qt's own cache, so no caller deletes it. The tests use the result
    // directly, without a null check.
    static QAccessibleInterface* Of(QObject* object) { return QAccessible::queryAccessibleInterface(object); }
};

// Counts the status notices that appear: each is one announcement.
class TNoticeCounter : public QObject
{
  public:
    // A filter on the application object sees the events of the widgets too, so a notice is
    // counted even if it is created later than the counter.
    TNoticeCounter() { qApp->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<TStatusNotice*>(watched))
            ++Shown;
        // False lets the event go on to its receiver; the counter only watches.
        return false;
    }
    int Shown = 0;
};

// Every item under a menu bar or menu, as a screen reader walks it.
void WalkItems(QAccessibleInterface* menu, std::vector<QAccessibleInterface*>& items)
{
    // Items are collected in reading order, each before whatever lies under it. The recursion
    // takes a child of an item as a further menu, so that child is not added itself, only its
    // items. A failed ASSERT leaves just this call, not the test.
    for (int i = 0; i < menu->childCount(); ++i) {
        QAccessibleInterface* item = menu->child(i);
        ASSERT_NE(item, nullptr);
        // A reader that finds no index for an item takes it for gone and reads nothing.
        EXPECT_EQ(menu->indexOfChild(item), i);
        EXPECT_EQ(item->parent(), menu);
        items.push_back(item);
        for (int j = 0; j < item->childCount(); ++j)
            WalkItems(item->child(j), items);
    }
}

} // namespace

TEST(SpokenCaption, DropsMnemonicMarksAndKeepsADoubledOne)
{
    struct TCase {
        const char* Caption;
        const char* Spoken;
    };
    // A single mark vanishes wherever it stands, even at the end with no letter after it, while a
    // doubled one leaves one "&".
    for (const TCase& c : {TCase{"&Show &all proteins", "Show all proteins"}, TCase{"E&xit", "Exit"},
                           TCase{"Copy && paste", "Copy & paste"}, TCase{"End&", "End"}, TCase{"", ""}})
        EXPECT_EQ(SpokenCaption(QString::fromUtf8(c.Caption)), QString::fromUtf8(c.Spoken)) << c.Caption;
}

TEST_F(AccessiblePartsTest, MenuItemsReadWithoutMarksAndTogglesAsCheckBoxesWithTheirState)
{
    std::vector<QAccessibleInterface*> items;
    WalkItems(Of(Named<QMenuBar>(*Form, "MainMenu1")), items);
    // Without a lower bound, a walk that found nothing would pass the loop below without a single
    // check.
    ASSERT_GT(items.size(), 40u);
    int toggles = 0;
    for (QAccessibleInterface* item : items) {
        auto* action = qobject_cast<QAction*>(item->object());
        if (!action) {
            // A submenu: named after its item.
            EXPECT_FALSE(item->text(QAccessible::Name).isEmpty());
            EXPECT_EQ(item->role(), QAccessible::PopupMenu);
            continue;
        }
        SCOPED_TRACE(action->text().toStdString());
        EXPECT_FALSE(item->text(QAccessible::Name).contains(QLatin1Char('&')));
        EXPECT_TRUE(item->parent() != nullptr);
        // A separator needs no name and no particular role, but the checks above on marks and
        // parent hold for it too.
        if (action->isSeparator())
            continue;
        EXPECT_FALSE(item->text(QAccessible::Name).isEmpty());
        // An action that opens a menu is left out of the toggles even when it is checkable; it
        // must read as a plain menu item.
        if (action->isCheckable() && !action->menu()) {
            ++toggles;
            EXPECT_EQ(item->role(), QAccessible::CheckBox);
            EXPECT_TRUE(item->state().checkable);
            EXPECT_EQ(item->state().checked, action->isChecked());
        } else {
            EXPECT_EQ(item->role(), QAccessible::MenuItem);
        }
    }
    EXPECT_GT(toggles, 20); // the View menu's and every column's
    EXPECT_EQ(Of(Action(*Form, "acShowAll"))->text(QAccessible::Name), QStringLiteral("Show all proteins"));
}

TEST_F(AccessiblePartsTest, AToggleItemPressedThroughItsInterfaceTogglesTheCommand)
{
    QAction* alternating = Action(*Form, "acAlternatingBg");
    const bool before = alternating->isChecked();
    // The same interface is asked again after the toggle, so its state has to follow the action
    // and not be a copy from when it was fetched.
    QAccessibleInterface* item = Of(alternating);
    ASSERT_NE(item->actionInterface(), nullptr);
    item->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_NE(alternating->isChecked(), before);
    EXPECT_EQ(item->state().checked, alternating->isChecked());
    // The second press leaves the command as the test found it.
    item->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(alternating->isChecked(), before);
}

TEST_F(AccessiblePartsTest, ADockedPanelIsAPaneAndAFloatingOneAWindow)
{
    auto* dock = Named<QDockWidget>(*Form, "PanelDock");
    // The test relies on starting docked: the same command first floats the panel and then docks
    // it again, and the role must follow both ways.
    ASSERT_FALSE(dock->isFloating());
    EXPECT_EQ(Of(dock)->role(), QAccessible::Pane);
    EXPECT_EQ(Of(dock)->text(QAccessible::Name), QStringLiteral("Data panel"));
    Action(*Form, "acDockDataPanel")->trigger();
    ASSERT_TRUE(dock->isFloating());
    EXPECT_EQ(Of(dock)->role(), QAccessible::Window);
    Action(*Form, "acDockDataPanel")->trigger();
    EXPECT_FALSE(dock->isFloating());
    EXPECT_EQ(Of(dock)->role(), QAccessible::Pane);
}

TEST_F(AccessiblePartsTest, TheStatusSectionsReadTheirShownTextAsText)
{
    SearchBox(*Form)->setText(QStringLiteral("kinase"));
    for (const char* name : {"StatusCount", "StatusBar1"}) {
        SCOPED_TRACE(name);
        auto* section = Named<QLabel>(*Form, name);
        QAccessibleInterface* iface = Of(section);
        ASSERT_NE(iface->textInterface(), nullptr);
        EXPECT_EQ(iface->text(QAccessible::Name), section->text());
        // The range from 0 to -1 is expected to give the whole text.
        EXPECT_EQ(iface->textInterface()->text(0, -1), section->text());
        EXPECT_FALSE(iface->text(QAccessible::Description).isEmpty());
    }
    SearchBox(*Form)->clear();
}

TEST_F(AccessiblePartsTest, TheCountIsAnnouncedAsANotificationOnceTheTypingPauses)
{
    auto* count = Named<TStatusSection>(*Form, "StatusCount");
    const QString before = count->text();
    TNoticeCounter notices;
    QWidget* box = SearchBox(*Form);
    box->setFocus();
    // The waits run the event loop, so a timer that fires too early would show its notice here.
    // With 60 ms after each key, an announcement must hold back longer than that.
    for (const char key : std::string("kinase")) {
        QTest::keyClick(box, key);
        QTest::qWait(60);
    }
    EXPECT_EQ(notices.Shown, 0) << "talked over the typing";
    // Polls in steps of 50 ms for at most about 3 seconds, so a slow machine has time and a fast
    // one does not wait it out.
    for (int waited = 0; notices.Shown == 0 && waited < 3000; waited += 50)
        QTest::qWait(50);
    // One more full pause gives a second, unwanted notice the time to appear; only then does a
    // count of 1 prove a single announcement.
    QTest::qWait(TStatusSection::AnnouncePauseMs + 100);
    EXPECT_EQ(notices.Shown, 1);
    // The notice is looked up below the count section, so it has to be its child and still exist
    // after it was shown.
    auto* notice = count->findChild<TStatusNotice*>();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(Of(notice)->role(), QAccessible::Notification);
    EXPECT_NE(count->text(), before);
    EXPECT_EQ(Of(notice)->text(QAccessible::Name), count->text());
    SearchBox(*Form)->clear();
}

TEST_F(AccessiblePartsTest, FieldsAreNamedWithoutStrayBlanks)
{
    // The search box's label is read before it; its trailing blank was heard twice.
    EXPECT_EQ(Of(Named<QLabel>(*Form, "Label1"))->text(QAccessible::Name), QStringLiteral("Search for"));
    Action(*Form, "acFindList")->trigger();
    EXPECT_FALSE(Of(Named<QPlainTextEdit>(*Form, "ListEdit"))->text(QAccessible::Name).isEmpty());
    // Closed again so that the box does not stay open for what follows.
    Named<QWidget>(*Form, "IdListBox")->close();
    // The dialog is never shown here: its field must have its name from construction on.
    TExportDialog exportDialog(Form.get());
    EXPECT_EQ(Of(Named<QLineEdit>(exportDialog, "edFileName"))->text(QAccessible::Name),
              QStringLiteral("File"));
}
