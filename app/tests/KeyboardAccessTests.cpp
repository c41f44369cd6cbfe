/*
 * Checks that the main window can be worked without a mouse and read by a screen reader:
 * shortcuts, focus order, menus opened by key, accessible names and focus events, and column
 * widths. Nearly all tests share one shown and active window, and SetUp puts the current cell at
 * column 1, row 1, lists all records and gives the search box the focus, so a test's first key
 * press starts there. Tests that need the grid call FocusGrid first. Grid calls take the column
 * before the row, and grid row 0 holds the titles, so 5028 records make 5029 rows.
 */
#include "app/tests/WindowTestSupport.h"

#include "app/ColumnRoom.h"
#include "platform/GridAccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDockWidget>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

// The focus events the grid sends, with the text of the cell each one names.
std::vector<QString>& HeardFocus()
{
    // The listener is a plain function and can capture nothing, so what it hears is kept here. The
    // list outlives a test; clear it before listening.
    static std::vector<QString> texts;
    return texts;
}

void HearFocus(QAccessibleEvent* event)
{
    // A negative child means that the event is about the grid itself and not about one of its
    // cells.
    if (event->type() != QAccessible::Focus || event->child() < 0)
        return;
    QAccessibleInterface* cell = event->accessibleInterface();
    // An event without an interface is kept as an empty text, so it still counts as heard.
    HeardFocus().push_back(cell ? cell->text(QAccessible::Name) : QString());
}

// One shown, active window for the suite, as a keyboard user meets it.
class KeyboardAccessTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        Environment = std::make_unique<TWindowEnvironment>();
        Form = std::make_unique<TForm1>();
        Form->show();
        // Qt gives keyboard focus only to widgets of the active window; without this the hasFocus
        // checks would fail.
        QApplication::setActiveWindow(Form.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    }

    static void TearDownTestSuite()
    {
        // The window is destroyed while the environment it was built in still exists.
        Form.reset();
        Environment.reset();
    }

    void SetUp() override
    {
        // If the suite's setup failed there is no window, and the test ends here instead of using
        // a null pointer.
        ASSERT_TRUE(Form);
        QApplication::setActiveWindow(Form.get());
        Grid(*Form)->FocusCell(1, 1);
        QTest::mouseClick(Named<QToolButton>(*Form, "sbShowAll"), Qt::LeftButton);
        // Has to be explicit: the click on the tool button above does not move the focus.
        SearchBox(*Form)->setFocus();
        // Tests count the messages, so those of earlier tests must go.
        Environment->Dialogs.Messages.clear();
    }

    static void FocusGrid()
    {
        Grid(*Form)->setFocus();
        // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs
        // on.
        ASSERT_TRUE(Grid(*Form)->hasFocus());
    }

    static inline std::unique_ptr<TWindowEnvironment> Environment;
    static inline std::unique_ptr<TForm1> Form;
};

} // namespace

TEST_F(KeyboardAccessTest, CopyFindHelpAndQuitAreTheDesktopsKeys)
{
    struct TCase {
        const char* Action;
        QKeySequence::StandardKey Key;
    };
    for (const TCase& item :
         {TCase{"acCopyCell", QKeySequence::Copy}, TCase{"acFind", QKeySequence::Find},
          TCase{"acHelp", QKeySequence::HelpContents}, TCase{"acExit", QKeySequence::Quit}}) {
        SCOPED_TRACE(item.Action);
        const QList<QKeySequence> keys = Action(*Form, item.Action)->shortcuts();
        // The bindings depend on the desktop: an action may have several or none. With none this
        // loop checks nothing, so Ctrl+Q is checked on its own below.
        for (const QKeySequence& key : QKeySequence::keyBindings(item.Key))
            EXPECT_TRUE(keys.contains(key)) << key.toString().toStdString();
    }
    // Where the desktop names no Quit key, Ctrl+Q stands in.
    EXPECT_TRUE(Action(*Form, "acExit")->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Q)));
    // shortcut() returns the first of the list, so Alt+X has to stay in front of the Quit keys.
    EXPECT_EQ(Action(*Form, "acExit")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_X));
}

TEST_F(KeyboardAccessTest, CtrlCInTheGridCopiesTheCurrentCell)
{
    FocusGrid();
    // From column 1, row 1, one step down and one to the right lead to column 2, row 2, the cell
    // compared at the end.
    QTest::keyClick(Grid(*Form), Qt::Key_Down);
    QTest::keyClick(Grid(*Form), Qt::Key_Right);
    // Emptied so that text left by an earlier copy cannot make the check pass.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(Grid(*Form), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), CellText(*Form, 2, 2));
}

// Ctrl+C is also the grid's copy key, so with the focus in the search box it must take the
// selected text and not the current cell.
TEST_F(KeyboardAccessTest, CtrlCInTheSearchBoxCopiesItsText)
{
    QTest::keyClicks(SearchBox(*Form), QStringLiteral("kinase"));
    SearchBox(*Form)->selectAll();
    QTest::keyClick(SearchBox(*Form), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kinase"));
}

TEST_F(KeyboardAccessTest, CtrlFGoesToTheSearchBoxWithItsTextSelected)
{
    QTest::keyClicks(SearchBox(*Form), QStringLiteral("myosin"));
    // Moves the focus away first; otherwise the check that Ctrl+F brings it to the search box
    // would prove nothing.
    FocusGrid();
    QTest::keyClick(Grid(*Form), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(SearchBox(*Form)->hasFocus());
    EXPECT_EQ(SearchBox(*Form)->selectedText(), QStringLiteral("myosin"));
}

TEST_F(KeyboardAccessTest, EscapeInTheSearchBoxShowsAllAndDownGoesToTheGrid)
{
    QTest::keyClicks(SearchBox(*Form), QStringLiteral("myosin"));
    // Shows that the search narrowed the grid, so that the full count after Escape means
    // something.
    ASSERT_LT(Grid(*Form)->RowCount(), 5029);
    QTest::keyClick(SearchBox(*Form), Qt::Key_Escape);
    EXPECT_TRUE(SearchBox(*Form)->text().isEmpty());
    EXPECT_EQ(Grid(*Form)->RowCount(), 5029);
    EXPECT_EQ(ResultText(*Form), QStringLiteral("Showing all 5028 items."));

    QTest::keyClick(SearchBox(*Form), Qt::Key_Down);
    EXPECT_TRUE(Grid(*Form)->hasFocus());
}

// The status bar told of the clicked protein; Escape lists all and the grid selects
// another record, which the old text would seem to describe.
TEST_F(KeyboardAccessTest, EscapeInTheSearchBoxClearsWhatTheStatusBarSaidOfTheClickedCell)
{
    QTest::keyClicks(SearchBox(*Form), QStringLiteral("myosin"));
    // Clicks column 2 of the first record, which puts a text into the status bar.
    ClickCell(*Form, 2, 1);
    const QString clicked = StatusText(*Form);
    // Without a text here, the empty status bar at the end would prove nothing.
    ASSERT_FALSE(clicked.isEmpty());
    // Escape is tested in the search box, so the focus is put there after the click in the grid.
    SearchBox(*Form)->setFocus();
    QTest::keyClick(SearchBox(*Form), Qt::Key_Escape);
    ASSERT_EQ(Grid(*Form)->RowCount(), 5029);
    EXPECT_TRUE(StatusText(*Form).isEmpty()) << StatusText(*Form).toStdString();
}

TEST_F(KeyboardAccessTest, F1ShowsTheHelp)
{
    QTest::keyClick(SearchBox(*Form), Qt::Key_F1);
    // The help arrives as one entry in the environment's message list, where the test can read it.
    ASSERT_EQ(Environment->Dialogs.Messages.size(), 1);
    EXPECT_TRUE(Environment->Dialogs.Messages[0].contains(QLatin1Char('|')));
}

TEST_F(KeyboardAccessTest, TheMenuKeyAndShiftF10OpenTheCopyMenuAtTheCurrentCell)
{
    // The grid has two menus; the keys must open the one for copying and leave the one for columns
    // closed.
    auto* copyMenu = Named<QMenu>(*Form, "PopupMenu2");
    auto* columnMenu = Named<QMenu>(*Form, "PopupMenu1");
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers(Qt::NoModifier)},
                                         std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
        SCOPED_TRACE(QKeySequence(key | modifiers).toString().toStdString());
        FocusGrid();
        // Set again for each key, so that both start from column 2, row 3.
        Grid(*Form)->FocusCell(2, 3);
        QTest::keyClick(Grid(*Form), key, modifiers);
        EXPECT_TRUE(copyMenu->isVisible());
        EXPECT_FALSE(columnMenu->isVisible());
        const platform::TRect cell = Grid(*Form)->CellRect(2, 3);
        // The menu's top left corner sits at the cell's lower left one. CellRect is in viewport
        // coordinates and a menu's position is on the screen, hence the mapping.
        EXPECT_EQ(copyMenu->pos(), Grid(*Form)->viewport()->mapToGlobal(QPoint(cell.Left, cell.Bottom)));
        // An open menu would take the next key presses, so it is closed before the second key is
        // tried.
        copyMenu->hide();
    }
}

TEST_F(KeyboardAccessTest, TabGoesThroughTheFourToolButtonsAfterTheSearchBox)
{
    // The four buttons in tab order, then the check box that follows them.
    const std::vector<const char*> order{"sbShowAll", "SpeedButton1", "sbDataPanel", "sbExit",
                                         "cbDoNotSearchIDs"};
    for (const char* name : order) {
        // Sent to whichever widget has the focus, so each step goes on from where the last one
        // ended; the first starts in the search box.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), Named<QWidget>(*Form, name)) << name;
    }
    // A click on a tool button still leaves the focus where it was.
    SearchBox(*Form)->setFocus();
    QTest::mouseClick(Named<QToolButton>(*Form, "sbShowAll"), Qt::LeftButton);
    EXPECT_TRUE(SearchBox(*Form)->hasFocus());
}

TEST_F(KeyboardAccessTest, TheFocusedGridShowsItsCurrentCellDifferently)
{
    Grid(*Form)->FocusCell(2, 2);
    const QRect cell = ToQRect(Grid(*Form)->CellRect(2, 2));
    // Taken while the search box has the focus. The current cell and its rectangle are the same
    // for both pictures, so only the focus can make them differ.
    const QImage unfocused = Grid(*Form)->viewport()->grab(cell).toImage();
    FocusGrid();
    const QImage focused = Grid(*Form)->viewport()->grab(cell).toImage();
    EXPECT_NE(focused, unfocused);
}

TEST_F(KeyboardAccessTest, TheViewMenuHasNoTwoItemsOnAltA)
{
    // The letter after "&" is the Alt key of a menu item: A here and B in the other text, so the
    // two do not clash.
    EXPECT_EQ(Action(*Form, "acAscending")->text(), QStringLiteral("&Ascending"));
    EXPECT_EQ(Action(*Form, "acAlternatingBg")->text(), QStringLiteral("Alternating &background color"));
}

TEST_F(KeyboardAccessTest, AScreenReaderReadsTheGridAsATableOfTheRecords)
{
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(Grid(*Form));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->role(), QAccessible::Table);
    EXPECT_EQ(grid->text(QAccessible::Name), QStringLiteral("Proteins"));
    QAccessibleTableInterface* table = grid->tableInterface();
    ASSERT_NE(table, nullptr);
    // The accessible table leaves the title row out, so its row 0 is the grid's row 1.
    EXPECT_EQ(table->rowCount(), 5028);
    EXPECT_EQ(table->columnCount(), Grid(*Form)->ColCount());
    EXPECT_EQ(table->columnDescription(1), QStringLiteral("Gene Names"));
    // cellAt takes the row first and CellText the column first: (0, 1) here and (1, 1) below are
    // the same cell.
    QAccessibleInterface* cell = table->cellAt(0, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(QAccessible::Name), CellText(*Form, 1, 1));
    EXPECT_FALSE(cell->text(QAccessible::Name).isEmpty());
    ASSERT_EQ(cell->tableCellInterface()->columnHeaderCells().size(), 1);
    EXPECT_EQ(cell->tableCellInterface()->columnHeaderCells()[0]->text(QAccessible::Name),
              QStringLiteral("Gene Names"));
}

TEST_F(KeyboardAccessTest, MovingTheCurrentCellTellsTheScreenReaderTheNewCell)
{
    FocusGrid();
    // Cleared after the grid got the focus, as that alone may already send an event.
    HeardFocus().clear();
    platform::SetGridAccessibleListener(HearFocus);
    QTest::keyClick(Grid(*Form), Qt::Key_Down);
    // Removed before the checks, so that a failing ASSERT cannot leave the listener set for later
    // tests.
    platform::SetGridAccessibleListener(nullptr);
    ASSERT_FALSE(HeardFocus().empty());
    // One key press may send several events; the last one has to name the cell that is current in
    // the end.
    EXPECT_EQ(HeardFocus().back(), CellText(*Form, 1, 2));
    QAccessibleInterface* focused = QAccessible::queryAccessibleInterface(Grid(*Form))->focusChild();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->text(QAccessible::Name), CellText(*Form, 1, 2));
}

TEST_F(KeyboardAccessTest, TheControlsHaveNamesAndDescriptions)
{
    for (const char* name : {"Edit1", "sbShowAll", "SpeedButton1", "sbDataPanel", "sbExit",
                             "cbDoNotSearchIDs", "cbShowAllNames", "SG", "TreeView1", "PlotKind", "PlotX",
                             "PlotLogX", "PlotY", "PlotLogY", "PlotExport", "PlotView", "PlotStats"}) {
        SCOPED_TRACE(name);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(Named<QWidget>(*Form, name));
        ASSERT_NE(iface, nullptr);
        EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty());
        // A description is required besides the name, so a control added to this list needs both.
        EXPECT_FALSE(iface->text(QAccessible::Description).isEmpty());
    }
    // Qt's interface of a dock widget reads out its title only.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Named<QDockWidget>(*Form, "PanelDock"))
                  ->text(QAccessible::Name),
              QStringLiteral("Data panel"));
}

TEST(KeyboardQuit, CtrlQClosesTheWindowLikeAltX)
{
    // Has a window of its own because the test closes it; the suite's window must stay open for
    // the other tests.
    TWindowEnvironment environment;
    TForm1 form;
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::keyClick(SearchBox(form), Qt::Key_Q, Qt::ControlModifier);
    // Lets a close that was only queued by the key press take place before the check.
    QApplication::processEvents();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(KeyboardAccessTest, ADoubleClickOnAHeaderBorderFitsTheColumnToItsWidestText)
{
    platform::TStringGrid& grid = *Grid(*Form);
    const int col = 1; // Gene Names
    // Kept so that the end of the test can restore it: the window is shared, and the test of the
    // starting widths needs the column as it was.
    const int before = grid.ColWidths(col);
    grid.SetColWidths(col, 30);
    const platform::TRect header = grid.CellRect(col, 0);
    // One pixel inside the right edge of the title cell, at half its height, is near enough to
    // count as the border.
    const QPoint border(header.Right - 1, (header.Top + header.Bottom) / 2);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, border);
    const int fitted = grid.ColWidths(col);
    EXPECT_GT(fitted, 30);
    // Every name shows whole, and the column is no wider than the widest one needs.
    grid.Canvas().Font = grid.Font();
    int widest = 0;
    // Starts at 1: only the records' texts are measured, not the title.
    for (int row = 1; row < grid.RowCount(); ++row)
        widest = std::max(widest, grid.Canvas().TextWidth(CellText(*Form, col, row)));
    EXPECT_GE(fitted, widest);
    EXPECT_LE(fitted, widest + 20);
    grid.SetColWidths(col, before);
}

TEST_F(KeyboardAccessTest, AtStartTheMeasuredColumnsShareTheGridsRoom)
{
    // The suite's window started without saved widths: the columns meet the grid's width,
    // or the text columns are down to their floor.
    platform::TStringGrid& grid = *Grid(*Form);
    // Each column takes its width plus one grid line, and the sum is compared with the viewport's
    // width.
    int total = 0;
    for (int col = 0; col < grid.ColCount(); ++col)
        total += grid.ColWidths(col) + grid.GridLineWidth();
    const int room = grid.viewport()->width();
    // At the floor a text column still shows its title whole.
    Grid(*Form)->PrepareCellCanvas(2, 0);
    const int title = grid.Canvas().TextWidth(QStringLiteral("Protein Names"));
    // A title wider than 300 pixels need not fit whole: for one of 340, a column of 300 is enough.
    EXPECT_GE(grid.ColWidths(2), std::min(title, 300));
    const bool atFloor = grid.ColWidths(2) <= std::max(MinTextColumnWidth, title + 6);
    // With a room of 1000, totals from 999 to 1001 pass; 1200 passes only if column 2 is at its
    // floor, and 900 fails because room is left over.
    EXPECT_TRUE(std::abs(total - room) <= 1 || (total > room && atFloor)) << total << " in " << room;
}
