/*
 * Checks that the column, popup and sort menus built by TFieldMenus mirror a grid and act on it.
 * The fixture shows three fields, hands over the menus and fills them; the tests trigger items,
 * then read the grid and the captions back. Sort marks are refreshed by calling FillSortMenu or
 * ShowSortDirection again.
 */
#include "app/FieldMenus.h"

#include "controls/kpVCLControlEx.h"
#include "data/DataSet.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace
{

// A checked item gets "[x]" before its text, so comparing one list covers order, text and check
// marks.
QStringList Captions(const QMenu& menu)
{
    QStringList captions;
    for (QAction* action : menu.actions())
        captions.append((action->isChecked() ? QStringLiteral("[x]") : QString()) + action->text());
    return captions;
}

// The menus over a bare grid: they need no window.
class FieldMenusTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // An action that is not checkable ignores setChecked, and the direction marks would never
        // show.
        Ascending.setCheckable(true);
        Descending.setCheckable(true);
        Grid.BeginUpdate();
        for (std::uint32_t field : {dfIndex, dfGeneNames, dfProteinNames})
            Grid.ShowField(field);
        Grid.EndUpdate();
        Menus.SetMenus(&Popup, &Columns, &SortBy);
        Menus.FillColumnMenus();
        Menus.FillSortMenu();
    }

    TDataGrid Grid;
    QAction Ascending;
    QAction Descending;
    QMenu Popup;
    QMenu Columns;
    QMenu SortBy;
    // Declared last because it refers to the members above: it is built after them and destroyed
    // before them.
    TFieldMenus Menus{Grid, Ascending, Descending};
};

TEST_F(FieldMenusTest, ColumnItemsToggleTheGridsFieldsAndBothColumnMenusFollow)
{
    // dfIndex is shown in the grid but has no item here.
    EXPECT_EQ(Captions(Columns).mid(0, 3),
              (QStringList{"[x]Gene Names", "[x]Protein Names", "Descriptions"}));
    EXPECT_EQ(Columns.actions().size(), 19);
    EXPECT_EQ(Captions(Popup), Captions(Columns));
    // The measures the program computes say so, in both kinds of menu.
    EXPECT_EQ(Captions(Columns).mid(17),
              (QStringList{"Protein per mRNA (computed)", "Half-life ratio (computed)"}));
    Menus.FillSortMenu();
    EXPECT_TRUE(Captions(SortBy).contains(QStringLiteral("Protein per mRNA (computed)")));

    Columns.actions().at(0)->trigger(); // "Gene Names"
    QCoreApplication::processEvents();  // the replaced items go once their signal is done
    // Hiding a field leaves the others in order.
    EXPECT_EQ(Grid.ColumnFields(), (std::vector<std::uint32_t>{dfIndex, dfProteinNames}));
    EXPECT_EQ(Captions(Columns).at(0), QStringLiteral("[x]Protein Names"));
    EXPECT_TRUE(Captions(Columns).contains(QStringLiteral("Gene Names")));
    EXPECT_EQ(Captions(Popup), Captions(Columns));
}

TEST_F(FieldMenusTest, SortItemsSortTheGridAndTheDirectionMarksFollowIt)
{
    // indexOf gives -1 for a missing caption, which the next line rules out before it is used as
    // an index.
    const int names = static_cast<int>(Captions(SortBy).indexOf(QStringLiteral("Protein Names")));
    ASSERT_GE(names, 0);
    SortBy.actions().at(names)->trigger();
    EXPECT_EQ(Grid.SortedField(), static_cast<std::uint32_t>(dfProteinNames));
    Menus.FillSortMenu();
    EXPECT_EQ(Captions(SortBy).filter(QStringLiteral("[x]")), QStringList{"[x]Protein Names"});

    Grid.SetDescending(true);
    Menus.ShowSortDirection();
    EXPECT_FALSE(Ascending.isChecked());
    EXPECT_TRUE(Descending.isChecked());
    Grid.SetDescending(false);
    Menus.ShowSortDirection();
    EXPECT_TRUE(Ascending.isChecked());
    EXPECT_FALSE(Descending.isChecked());
}

} // namespace
