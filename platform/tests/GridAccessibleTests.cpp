/*
 * Queries a live string grid through Qt's accessibility interfaces, as a screen reader would, and
 * checks roles, positions, headers, texts and events. Two numberings meet here: child indexes
 * count the grid's cells row by row, row * column count + column, with the header row included,
 * while the table interface numbers its rows from the first one below the header, so table row 1
 * is grid row 2. Events are caught by a TAccessibleEvents made just before the action under test.
 */
#include "platform/GridAccessible.h"

#include "AccessibleEvents.h"
#include "platform/Grids.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform;

namespace
{

// A shown, focused grid of 4 columns and 6 rows, one fixed of each, every cell named.
struct GridAccessibleFixture : ::testing::Test {
    TStringGrid Grid;

    void SetUp() override
    {
        // Comes before Table() is first asked: Qt keeps the interface it made for an object.
        InstallGridAccessibility();
        Grid.SetColCount(4);
        Grid.SetRowCount(6);
        // A cell's text is its column and row, so a wrong cell shows in a failure message by its
        // name; row 0 holds the titles.
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 6; ++row)
                Grid.SetCells(col, row,
                              row == 0 ? QStringLiteral("Title %1").arg(col)
                                       : QStringLiteral("%1:%2").arg(col).arg(row));
        Grid.resize(400, 300);
        Grid.show();
        // Focus events and the focused state need the grid to hold the keyboard focus, which takes
        // an active window.
        QApplication::setActiveWindow(&Grid);
        Grid.setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Grid));
    }

    QAccessibleInterface* Table() { return QAccessible::queryAccessibleInterface(&Grid); }
};

} // namespace

TEST_F(GridAccessibleFixture, IsATableOfTheScrollableRowsWithTheFixedRowAsHeaders)
{
    QAccessibleInterface* table = Table();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->role(), QAccessible::Table);
    QAccessibleTableInterface* cells = table->tableInterface();
    ASSERT_NE(cells, nullptr);
    // Of 6 grid rows the fixed one is left out, but the fixed column still counts as one of 4.
    EXPECT_EQ(cells->rowCount(), 5);
    EXPECT_EQ(cells->columnCount(), 4);
    EXPECT_EQ(cells->columnDescription(2), QStringLiteral("Title 2"));
    EXPECT_EQ(cells->rowDescription(1), QStringLiteral("0:2"));

    // The table takes row before column, the grid column before row: table cell (1, 2) is the
    // grid's column 2, row 2.
    QAccessibleInterface* cell = cells->cellAt(1, 2);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->role(), QAccessible::Cell);
    EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("2:2"));
    EXPECT_EQ(cell->parent(), table);
    EXPECT_EQ(table->indexOfChild(cell), 2 * 4 + 2);
    QAccessibleTableCellInterface* place = cell->tableCellInterface();
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->rowIndex(), 1);
    EXPECT_EQ(place->columnIndex(), 2);
    const QList<QAccessibleInterface*> headers = place->columnHeaderCells();
    ASSERT_EQ(headers.size(), 1);
    EXPECT_EQ(headers[0]->role(), QAccessible::ColumnHeader);
    EXPECT_EQ(headers[0]->text(QAccessible::Name), QStringLiteral("Title 2"));
    EXPECT_EQ(table->childAt(cell->rect().center().x(), cell->rect().center().y()), cell);
}

TEST_F(GridAccessibleFixture, TheCurrentCellIsTheFocusedAndSelectedChild)
{
    Grid.FocusCell(3, 4);
    QAccessibleInterface* focused = Table()->focusChild();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->text(QAccessible::Name), QStringLiteral("3:4"));
    EXPECT_TRUE(focused->state().focused);
    EXPECT_TRUE(focused->state().selected);
    EXPECT_EQ(Table()->tableInterface()->selectedCellCount(), 1);
    EXPECT_EQ(Table()->tableInterface()->selectedCells().value(0), focused);
}

TEST_F(GridAccessibleFixture, AKeyMoveTellsTheNewFocusedCellAndTheSelection)
{
    TAccessibleEvents events;
    // From column 1, row 1: Down reaches child 2 * 4 + 1 = 9 and Right child 10. Shift+Down then
    // stretches the selection, which is told of the grid itself, as child -1.
    QTest::keyClick(&Grid, Qt::Key_Down);
    QTest::keyClick(&Grid, Qt::Key_Right);
    EXPECT_TRUE(events.Heard(&Grid, QAccessible::Focus, 2 * 4 + 1));
    EXPECT_TRUE(events.Heard(&Grid, QAccessible::Focus, 2 * 4 + 2));
    EXPECT_TRUE(events.Heard(&Grid, QAccessible::Selection, 2 * 4 + 2));
    EXPECT_EQ(events.LastFocusText(&Grid), QStringLiteral("2:2"));
    QTest::keyClick(&Grid, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_TRUE(events.Heard(&Grid, QAccessible::SelectionWithin, -1));
}

TEST_F(GridAccessibleFixture, AGrownGridIsReportedAndReadAfresh)
{
    // Asked for before the growth, so that an interface for this cell has been handed out already.
    // Its child index moves from 1 * 4 + 3 = 7 to 1 * 5 + 3 = 8; an interface left at 7 would now
    // answer column 2.
    QAccessibleInterface* before = Table()->tableInterface()->cellAt(0, 3);
    ASSERT_NE(before, nullptr);
    TAccessibleEvents events;
    Grid.SetColCount(5);
    EXPECT_TRUE(events.Heard(&Grid, QAccessible::TableModelChanged, -1));
    EXPECT_EQ(Table()->tableInterface()->columnCount(), 5);
    QAccessibleInterface* after = Table()->tableInterface()->cellAt(0, 3);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->tableCellInterface()->columnIndex(), 3);
    EXPECT_EQ(after->tableCellInterface()->rowIndex(), 0);
}

TEST_F(GridAccessibleFixture, EveryCellAnswersItsRowColumnAndHeadersAndReadsAsText)
{
    QAccessibleInterface* table = Table();
    // What a screen reader asks the table for a child: its row and column, and the header
    // cells of both (the index column heads each row).
    struct TCase {
        int Col, Row, TableRow;
        const char* ColumnHeader;
        const char* RowHeader;
    };
    // Header cells have table row -1 and no headers of their own. Other rows are one less than in
    // the grid, so column 3, row 5 is table row 4.
    for (const TCase& c : {TCase{0, 0, -1, nullptr, nullptr}, TCase{2, 0, -1, nullptr, nullptr},
                           TCase{0, 1, 0, "Title 0", "0:1"}, TCase{3, 5, 4, "Title 3", "0:5"},
                           TCase{1, 3, 2, "Title 1", "0:3"}}) {
        SCOPED_TRACE(testing::Message() << c.Col << ":" << c.Row);
        QAccessibleInterface* cell = table->child(c.Row * 4 + c.Col);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->role(), c.Row == 0 ? QAccessible::ColumnHeader : QAccessible::Cell);
        QAccessibleTableCellInterface* place = cell->tableCellInterface();
        ASSERT_NE(place, nullptr);
        EXPECT_EQ(place->rowIndex(), c.TableRow);
        EXPECT_EQ(place->columnIndex(), c.Col);
        const QList<QAccessibleInterface*> columnHeaders = place->columnHeaderCells();
        const QList<QAccessibleInterface*> rowHeaders = place->rowHeaderCells();
        EXPECT_EQ(columnHeaders.value(0) ? columnHeaders[0]->text(QAccessible::Name) : QString(),
                  c.ColumnHeader ? QString::fromLatin1(c.ColumnHeader) : QString());
        EXPECT_EQ(rowHeaders.value(0) ? rowHeaders[0]->text(QAccessible::Name) : QString(),
                  c.RowHeader ? QString::fromLatin1(c.RowHeader) : QString());

        QAccessibleTextInterface* text = cell->textInterface();
        ASSERT_NE(text, nullptr);
        const QString shown = Grid.Cells(c.Col, c.Row);
        EXPECT_EQ(text->characterCount(), shown.size());
        // An end of -1 means the end of the text, and an end is exclusive: 1 to 3 of "0:1" is
        // ":1". Offsets out of range are clamped, so -4 to 99 is the whole text.
        EXPECT_EQ(text->text(0, -1), shown);
        EXPECT_EQ(text->text(1, 3), shown.mid(1, 2));
        EXPECT_EQ(text->text(-4, 99), shown);
    }
    // The table's row header is the first cell of the row, as the bridge looks it up.
    QAccessibleInterface* first = table->tableInterface()->cellAt(2, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->tableCellInterface()->rowHeaderCells().value(0), first);
}

TEST_F(GridAccessibleFixture, FocusEnteringTheGridEndsOnTheCurrentCell)
{
    // Qt tells of the grid's own focus as setFocus returns; the cell's focus must come after
    // it, or a reader's focus stays on the table.
    Grid.clearFocus();
    // Moved without focus and before recording starts, so the events heard come from setFocus
    // alone.
    Grid.FocusCell(2, 3);
    TAccessibleEvents events;
    Grid.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(Grid.hasFocus());
    // Not sent yet: the cell's focus is delivered only when events are processed, after the grid's
    // own.
    EXPECT_FALSE(events.Heard(&Grid, QAccessible::Focus, 3 * 4 + 2));
    QApplication::processEvents();
    EXPECT_TRUE(events.Heard(&Grid, QAccessible::Focus, 3 * 4 + 2));
    EXPECT_EQ(events.LastFocusText(&Grid), QStringLiteral("2:3"));
}
