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
        InstallGridAccessibility();
        Grid.SetColCount(4);
        Grid.SetRowCount(6);
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 6; ++row)
                Grid.SetCells(col, row,
                              row == 0 ? QStringLiteral("Title %1").arg(col)
                                       : QStringLiteral("%1:%2").arg(col).arg(row));
        Grid.resize(400, 300);
        Grid.show();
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
    EXPECT_EQ(cells->rowCount(), 5);
    EXPECT_EQ(cells->columnCount(), 4);
    EXPECT_EQ(cells->columnDescription(2), QStringLiteral("Title 2"));
    EXPECT_EQ(cells->rowDescription(1), QStringLiteral("0:2"));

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
