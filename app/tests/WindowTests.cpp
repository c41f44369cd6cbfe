/*
 * Drives a shown main window through its menus, search box, grid and dialogs, and compares what
 * the user sees with the state behind it. WindowTest builds the window once for the suite; its
 * SetUp brings back ascending order, the first cell and the full list before a test. Columns, sort
 * field, options, font and row colour are not reset there, so a test that changes one of them has
 * to put it back before it ends. Fake dialogs from the shared environment give the answers a user
 * would and record what was asked.
 */
#include "app/tests/WindowTestSupport.h"

#include "controls/kpHintWindow.h"
#include "controls/kpSystem.h"
#include "data/FieldText.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace
{

// The menu tree as text: one line per item, two blanks per level; "[x]" marks a check.
QString Outline(QWidget* menu, int depth = 0)
{
    // Captions keep their & marks, so a changed access key shows as a difference too. An item of
    // "Sort by", at depth 2, starts with four blanks.
    QString text;
    for (QAction* action : menu->actions()) {
        text += QString(depth * 2, QLatin1Char(' '));
        // Separators have no caption or submenu to add, so the rest of the loop is skipped for
        // them.
        if (action->isSeparator()) {
            text += QStringLiteral("-\n");
            continue;
        }
        text += (action->isChecked() ? QStringLiteral("[x]") : QString()) + action->text();
        if (!action->shortcut().isEmpty())
            text += QStringLiteral(" (") + action->shortcut().toString() + QLatin1Char(')');
        text += QLatin1Char('\n');
        if (action->menu())
            text += Outline(action->menu(), depth + 1);
    }
    return text;
}

// One level of a menu, without blanks, shortcuts or submenus. An entry's place in the list is also
// its place in actions(), and a tick is part of its text: a lookup by bare caption finds unticked
// items.
QStringList Captions(QMenu* menu)
{
    QStringList captions;
    for (QAction* action : menu->actions())
        captions.append((action->isChecked() ? QStringLiteral("[x]") : QString()) + action->text());
    return captions;
}

// One window for the suite: creating it loads and lists the whole data set.
class WindowTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        // The environment comes first, or the window would read the user's own settings and open
        // real dialogs.
        Environment = std::make_unique<TWindowEnvironment>();
        Form = std::make_unique<TForm1>();
        // Taken before SetUp runs its own search and "Show all", so it holds the text that the
        // start itself gave.
        StartStatus = ResultText(*Form);
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    }

    static void TearDownTestSuite()
    {
        // The reverse of the set-up: the window saves as it goes and must still find the
        // environment.
        Form.reset();
        Environment.reset();
    }

    void SetUp() override
    {
        // When the suite's set-up failed before the window was made, this ends the test here
        // instead of using a null pointer below.
        ASSERT_TRUE(Form);
        Grid(*Form)->SetDescending(false);
        Grid(*Form)->FocusCell(1, 1);
        // Every test starts from the full list and its status text.
        SearchBox(*Form)->setText(QStringLiteral("kinesin"));
        // The command is disabled while the full list shows, so a search text is set first to give
        // it something to clear.
        QTest::mouseClick(Named<QToolButton>(*Form, "sbShowAll"), Qt::LeftButton);
    }

    // Types into the search box as a user does, after emptying it.
    static void TypeSearch(const QString& text)
    {
        // Keys are added to the text already there, so the box is emptied first. The text then
        // grows letter by letter, and the window sees the shorter texts on the way.
        SearchBox(*Form)->clear();
        QTest::keyClicks(SearchBox(*Form), text);
    }

    static inline std::unique_ptr<TWindowEnvironment> Environment;
    static inline std::unique_ptr<TForm1> Form;
    static inline QString StartStatus;
};

TEST_F(WindowTest, StartListsAllRecordsSortedByProteinCopyNumber)
{
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Tavro Mouse Fibroblast Proteomics"));
    EXPECT_EQ(StartStatus, QStringLiteral("Showing all 5028 items."));
    EXPECT_EQ(ResultText(*Form), QStringLiteral("Showing all 5028 items."));
    EXPECT_TRUE(Environment->Dialogs.Errors.isEmpty());
    ASSERT_EQ(Form->Listing().Sorted().size(), 5028u);
    // 5028 records and the header row.
    EXPECT_EQ(Grid(*Form)->RowCount(), 5029);
    EXPECT_EQ(Grid(*Form)->ColumnFields(), (std::vector<std::uint32_t>{0, 4, 3, 5, 1, 11, 30, 17}));
    EXPECT_EQ(Grid(*Form)->FixedCols(), 1);
    EXPECT_EQ(Grid(*Form)->SortedField(), static_cast<std::uint32_t>(dfProteinCopyNumberA));
    // Sorted() holds record numbers, which index DataSets(); neighbours are compared, and equal
    // values may stand side by side.
    for (size_t i = 1; i < Form->Listing().Sorted().size(); ++i) {
        ASSERT_LE(Form->DataSets()[Form->Listing().Sorted()[i - 1]].Value(dfProteinCopyNumberA),
                  Form->DataSets()[Form->Listing().Sorted()[i]].Value(dfProteinCopyNumberA));
    }
    EXPECT_FALSE(Action(*Form, "acShowAll")->isEnabled());
    EXPECT_TRUE(Action(*Form, "acCopyCell")->isEnabled());
    EXPECT_TRUE(Named<QCheckBox>(*Form, "cbDoNotSearchIDs")->isChecked());
    EXPECT_FALSE(Named<QCheckBox>(*Form, "cbShowAllNames")->isChecked());
    EXPECT_TRUE(Action(*Form, "acAlternatingBg")->isChecked());
    EXPECT_TRUE(Action(*Form, "acAscending")->isChecked());
    EXPECT_FALSE(Action(*Form, "acDescending")->isChecked());
    // The data panel follows the current row. Its tag is the number of the record shown, not a
    // row, hence the comparison with the first entry of Sorted().
    EXPECT_EQ(Form->DataPanel().TreeViewTag(), Form->Listing().Sorted()[0]);
    EXPECT_GT(Named<QTreeWidget>(*Form, "TreeView1")->topLevelItemCount(), 0);
    // Row 0 is the header and column 0 the index.
    EXPECT_EQ(CellText(*Form, 0, 0), QStringLiteral("Index"));
    EXPECT_EQ(CellText(*Form, 1, 0), QStringLiteral("Gene Names"));
}

TEST_F(WindowTest, ANewWindowTakesTypingInTheSearchBox)
{
    // A window of its own, as the shared one has had its focus moved by other tests. It need not
    // be shown: focusWidget() tells which child would take the keys once the window is active.
    TForm1 window;
    EXPECT_EQ(window.focusWidget(), SearchBox(window));
}

TEST_F(WindowTest, SearchCountsAndSkipsNeedlessScans)
{
    TypeSearch(QStringLiteral("GTPase /rho"));
    EXPECT_EQ(ResultText(*Form), QStringLiteral("38 items have been found."));
    EXPECT_EQ(Form->Listing().Sorted().size(), 38u);
    EXPECT_EQ(Grid(*Form)->RowCount(), 39);
    // Results are sorted by a field of their own, not by the one chosen for the full list.
    EXPECT_EQ(Grid(*Form)->SortedField(), static_cast<std::uint32_t>(dfProteinNames));
    EXPECT_TRUE(Action(*Form, "acShowAll")->isEnabled());

    // The spy is made after the first search, so it counts just what the three texts below cause.
    // The status text alone would not tell a skipped scan from one that found the same 38 items.
    const QSignalSpy listings(&Form->ListingModel(), &TListingModel::Listed);
    QTest::keyClick(SearchBox(*Form), Qt::Key_Space);           // a trailing space
    SearchBox(*Form)->setText(QStringLiteral("GTPASE /RHO "));  // other letter case
    SearchBox(*Form)->setText(QStringLiteral("GTPase   /rho")); // same key: no new scan either
    EXPECT_EQ(listings.count(), 0);
    EXPECT_EQ(ResultText(*Form), QStringLiteral("38 items have been found."));

    TypeSearch(QStringLiteral("^Lamin$"));
    EXPECT_EQ(ResultText(*Form), QStringLiteral("4 items have been found."));

    // Ctrl+A selects the whole search text.
    SearchBox(*Form)->deselect();
    // The selection left by typing is dropped first, so that the selected text can come from the
    // key alone.
    QTest::keyClick(SearchBox(*Form), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(SearchBox(*Form)->selectedText(), QStringLiteral("^Lamin$"));

    QTest::mouseClick(Named<QToolButton>(*Form, "sbShowAll"), Qt::LeftButton);
    EXPECT_TRUE(SearchBox(*Form)->text().isEmpty());
    EXPECT_EQ(ResultText(*Form), QStringLiteral("Showing all 5028 items."));
    // "Show all" also goes back to the sort field of the full list.
    EXPECT_EQ(Grid(*Form)->SortedField(), static_cast<std::uint32_t>(dfProteinCopyNumberA));
    EXPECT_FALSE(Action(*Form, "acShowAll")->isEnabled());
}

TEST_F(WindowTest, QueriesWithoutKeywords)
{
    // A lone "|" has an empty key: the full list stays.
    TypeSearch(QStringLiteral("|"));
    EXPECT_EQ(ResultText(*Form), QStringLiteral("Showing all 5028 items."));
    EXPECT_EQ(Form->Listing().Sorted().size(), 5028u);
    EXPECT_FALSE(Action(*Form, "acShowAll")->isEnabled());

    // A lone "/" has a key but no keyword: nothing matches.
    TypeSearch(QStringLiteral("/"));
    EXPECT_EQ(ResultText(*Form), QStringLiteral("No items has been found."));
    EXPECT_TRUE(Form->Listing().Sorted().empty());
    // An empty result keeps one blank row below the header, so the count is 2 and not 1. The loop
    // at the end checks that its cells have no text.
    EXPECT_EQ(Grid(*Form)->RowCount(), 2);
    // The blank row must not be copied, so the four commands are off.
    for (QAction* action : {Action(*Form, "acCopyCell"), Action(*Form, "acCopyCol"),
                            Action(*Form, "acCopyRow"), Action(*Form, "acCopyTable")})
        EXPECT_FALSE(action->isEnabled());
    // -1 stands for no record; 0 would be the first record of the data set.
    EXPECT_EQ(Form->DataPanel().TreeViewTag(), -1);
    EXPECT_EQ(Named<QTreeWidget>(*Form, "TreeView1")->topLevelItemCount(), 0);
    for (int col = 0; col < Grid(*Form)->ColCount(); ++col)
        EXPECT_TRUE(CellText(*Form, col, 1).isEmpty());
}

TEST_F(WindowTest, DoNotSearchIDsRescansAnActiveSearch)
{
    // Without a search the option is only stored.
    QSignalSpy listings(&Form->ListingModel(), &TListingModel::Listed);
    // Clicked twice: the option must change both times and no listing may follow, as the full list
    // does not depend on it.
    QTest::mouseClick(Named<QCheckBox>(*Form, "cbDoNotSearchIDs"), Qt::LeftButton);
    EXPECT_FALSE(Form->Listing().DoNotSearchIDs());
    QTest::mouseClick(Named<QCheckBox>(*Form, "cbDoNotSearchIDs"), Qt::LeftButton);
    EXPECT_TRUE(Form->Listing().DoNotSearchIDs());
    EXPECT_EQ(listings.count(), 0);

    TypeSearch(QStringLiteral("P22752"));
    EXPECT_EQ(ResultText(*Form), QStringLiteral("No items has been found."));
    // Drops the listings counted while typing, so that the count below is that of the click alone.
    listings.clear();
    QTest::mouseClick(Named<QCheckBox>(*Form, "cbDoNotSearchIDs"), Qt::LeftButton);
    EXPECT_FALSE(Form->Listing().DoNotSearchIDs());
    EXPECT_EQ(listings.count(), 1);
    EXPECT_EQ(ResultText(*Form), QStringLiteral("1 items has been found."));
    // Searches once more and also leaves the option on, as the other tests expect it.
    QTest::mouseClick(Named<QCheckBox>(*Form, "cbDoNotSearchIDs"), Qt::LeftButton);
    EXPECT_EQ(ResultText(*Form), QStringLiteral("No items has been found."));
    EXPECT_TRUE(Form->Listing().DoNotSearchIDs());
}

TEST_F(WindowTest, IndexColumnCountsFromTheTopInBothDirections)
{
    // With 5029 rows, header included, the last one is row 5028.
    const int last = Grid(*Form)->RowCount() - 1;
    // Looked up by field, as a column's place changes when columns are moved or hidden.
    const int names = Grid(*Form)->ColumnOfField(dfProteinNames);
    const QString firstName = CellText(*Form, names, 1);
    const QString lastName = CellText(*Form, names, last);
    // Turning the order round swaps the first and last names, while the index column still counts
    // from 1 at the top: it numbers rows, not records.
    Action(*Form, "acDescending")->trigger();
    EXPECT_TRUE(Grid(*Form)->Descending());
    EXPECT_TRUE(Action(*Form, "acDescending")->isChecked());
    EXPECT_FALSE(Action(*Form, "acAscending")->isChecked());
    EXPECT_EQ(CellText(*Form, 0, 1), QStringLiteral("1"));
    // Numbers from a thousand up are shown with a comma, in the index column too.
    EXPECT_EQ(CellText(*Form, 0, 1234), QStringLiteral("1,234"));
    EXPECT_EQ(CellText(*Form, names, 1), lastName);
    EXPECT_EQ(CellText(*Form, names, last), firstName);
    Action(*Form, "acAscending")->trigger();
    EXPECT_EQ(CellText(*Form, 0, 1234), QStringLiteral("1,234"));
    EXPECT_EQ(CellText(*Form, names, 1), firstName);
    EXPECT_TRUE(Action(*Form, "acAscending")->isChecked());
}

TEST_F(WindowTest, CopyCommandsPutTheGridTexts)
{
    TypeSearch(QStringLiteral("^Lamin$"));
    ASSERT_EQ(Form->Listing().Sorted().size(), 4u);
    QClipboard* clipboard = QGuiApplication::clipboard();
    const int genes = Grid(*Form)->ColumnOfField(dfGeneNames);

    // The copy commands work from the current cell, so the click decides what the checks below
    // expect: column "Gene Names", row 2.
    ClickCell(*Form, genes, 2);
    EXPECT_EQ(Grid(*Form)->Col(), genes);
    EXPECT_EQ(Grid(*Form)->Row(), 2);
    Action(*Form, "acCopyCell")->trigger();
    EXPECT_EQ(clipboard->text(), CellText(*Form, genes, 2));
    // A single cell must hold no tab or line feed, as those separate cells and rows in the other
    // copies.
    EXPECT_FALSE(clipboard->text().contains(QLatin1Char('\t')) ||
                 clipboard->text().contains(QLatin1Char('\n')));

    // The header comes first, then the rows, with CR LF between them and none after the last.
    Action(*Form, "acCopyCol")->trigger();
    QStringList column{QStringLiteral("Gene Names")};
    for (int row = 1; row <= 4; ++row)
        column.append(CellText(*Form, genes, row));
    EXPECT_EQ(clipboard->text(), column.join(QStringLiteral("\r\n")));

    Action(*Form, "acCopyRow")->trigger();
    QStringList row;
    // Starts at 1, as the index column is not copied.
    for (int col = 1; col < Grid(*Form)->ColCount(); ++col)
        row.append(CellText(*Form, col, 2));
    EXPECT_EQ(clipboard->text(), row.join(QLatin1Char('\t')));

    Action(*Form, "acCopyTable")->trigger();
    const QStringList lines = clipboard->text().split(QStringLiteral("\r\n"));
    // The header and four rows. A line end after the last row would give a sixth, empty part.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0],
              QStringLiteral("Gene Names\tProtein Names\tDescriptions\tSize (aa)\tMol Weight (kDa)\t"
                             "Protein Copy Number\tmRNA Copy Number"));
    EXPECT_EQ(lines[2], row.join(QLatin1Char('\t')));

    // "Show all names" changes the list cells that are copied.
    QTest::mouseClick(Named<QCheckBox>(*Form, "cbShowAllNames"), Qt::LeftButton);
    // Grid row 2 is the second record of the list, at place 1, because the header takes row 0.
    const int record = Form->Listing().Sorted()[1];
    const tArrayOfAnsiString& geneNames = Form->DataSets()[record].TextList(dfGeneNames);
    std::string joined;
    // The separator goes in front of a name once something has been joined: "A" and "B" give "A;
    // B".
    for (const std::string& name : geneNames)
        joined += (joined.empty() ? "" : "; ") + name;
    Action(*Form, "acCopyCell")->trigger();
    EXPECT_EQ(clipboard->text().toStdString(), joined);
    // The second click turns the option off again for the tests that follow.
    QTest::mouseClick(Named<QCheckBox>(*Form, "cbShowAllNames"), Qt::LeftButton);
    EXPECT_FALSE(Form->ShowAllNames());
}

TEST_F(WindowTest, MenusHoldTheirItems)
{
    // The ticks are part of the text, so this also checks the state: seven shown columns come
    // first under "Columns", then the twelve hidden ones, and "Sort by" ticks one of the same
    // nineteen fields. A test that left a column, option or sort field changed would make this one
    // fail.
    EXPECT_EQ(Outline(Named<QMenuBar>(*Form, "MainMenu1")),
              QStringLiteral("&File\n"
                             "  &Show &all proteins\n"
                             "  &Export...\n"
                             "  -\n"
                             "  E&xit (Alt+X)\n"
                             "&Edit\n"
                             "  Copy &cell (Ctrl+C)\n"
                             "  Copy colum&n\n"
                             "  Copy &row\n"
                             "  Copy &table\n"
                             "  Copy &as command (Ctrl+Shift+C)\n"
                             "  -\n"
                             "  Find &list...\n"
                             "&Columns\n"
                             "  [x]Gene Names\n"
                             "  [x]Protein Names\n"
                             "  [x]Descriptions\n"
                             "  [x]Size (aa)\n"
                             "  [x]Mol Weight (kDa)\n"
                             "  [x]Protein Copy Number\n"
                             "  [x]mRNA Copy Number\n"
                             "  Protein IDs\n"
                             "  Uniprot IDs\n"
                             "  RefSeq Pro IDs\n"
                             "  RefSeq mRNA IDs\n"
                             "  ENSEMBL IDs\n"
                             "  MGI IDs\n"
                             "  Protein Half Life\n"
                             "  Translation Rate\n"
                             "  mRNA Half Life\n"
                             "  Transcription Rate\n"
                             "  Protein per mRNA (computed)\n"
                             "  Half-life ratio (computed)\n"
                             "&View\n"
                             "  [x]Show data &panel\n"
                             "  [x]&Dock data panel\n"
                             "  P&lot\n"
                             "  &Groups\n"
                             "  -\n"
                             "  &Sort by\n"
                             "    Gene Names\n"
                             "    Protein Names\n"
                             "    Descriptions\n"
                             "    Size (aa)\n"
                             "    Mol Weight (kDa)\n"
                             "    [x]Protein Copy Number\n"
                             "    mRNA Copy Number\n"
                             "    Protein IDs\n"
                             "    Uniprot IDs\n"
                             "    RefSeq Pro IDs\n"
                             "    RefSeq mRNA IDs\n"
                             "    ENSEMBL IDs\n"
                             "    MGI IDs\n"
                             "    Protein Half Life\n"
                             "    Translation Rate\n"
                             "    mRNA Half Life\n"
                             "    Transcription Rate\n"
                             "    Protein per mRNA (computed)\n"
                             "    Half-life ratio (computed)\n"
                             "  [x]&Ascending\n"
                             "  &Descending\n"
                             "  -\n"
                             "  [x]Alternating &background color\n"
                             "  &Pick second background color...\n"
                             "  Set &font\n"
                             "&Help\n"
                             "  &Help... (F1)\n"
                             "  &Filters and lists...\n"
                             "  &Gene Ontology...\n"
                             "  -\n"
                             "  &About...\n"));
    EXPECT_EQ(Captions(Named<QMenu>(*Form, "PopupMenu2")),
              (QStringList{"Copy &cell", "Copy colum&n", "Copy &row", "Copy &table"}));
    // The header's popup menu must match the "Columns" menu in order and ticks.
    EXPECT_EQ(Captions(Named<QMenu>(*Form, "PopupMenu1")), Captions(Action(*Form, "ColumnsMenu")->menu()));
    // The tool tip names what a click would do. Item 0 is a shown column, so it says hide; item 7
    // is the first after the seven shown ones, so it says show.
    EXPECT_EQ(Action(*Form, "ColumnsMenu")->menu()->actions().at(0)->toolTip(),
              QStringLiteral("Hide Gene Names"));
    EXPECT_EQ(Action(*Form, "ColumnsMenu")->menu()->actions().at(7)->toolTip(),
              QStringLiteral("Show Protein IDs"));
}

TEST_F(WindowTest, HidingAndShowingAColumn)
{
    // The menu object stays the same while its items change places, so the pointer is kept but
    // items are fetched by place each time.
    QMenu* columns = Action(*Form, "ColumnsMenu")->menu();
    columns->actions().at(0)->trigger(); // "Gene Names"
    // Items and columns are compared after the events queued by the click have run.
    QCoreApplication::processEvents();
    EXPECT_EQ(Grid(*Form)->ColumnFields(), (std::vector<std::uint32_t>{0, 3, 5, 1, 11, 30, 17}));
    QStringList captions = Captions(columns);
    // The hidden column moves behind the six still shown, to place 6, ahead of those that were
    // hidden before it.
    EXPECT_EQ(captions.mid(0, 8),
              (QStringList{"[x]Protein Names", "[x]Descriptions", "[x]Size (aa)", "[x]Mol Weight (kDa)",
                           "[x]Protein Copy Number", "[x]mRNA Copy Number", "Gene Names", "Protein IDs"}));
    EXPECT_EQ(Captions(Named<QMenu>(*Form, "PopupMenu1")), captions);

    columns->actions().at(6)->trigger(); // "Gene Names" again: appended at the right
    QCoreApplication::processEvents();
    EXPECT_EQ(Grid(*Form)->ColumnFields(), (std::vector<std::uint32_t>{0, 3, 5, 1, 11, 30, 17, 4}));
    EXPECT_EQ(Captions(columns).at(6), QStringLiteral("[x]Gene Names"));

    // The fields stand at places 1 to 7, after the index column. This takes "Gene Names" from the
    // right end back to the front, the order the other tests count on.
    Grid(*Form)->MoveColumn(7, 1);
    EXPECT_EQ(Grid(*Form)->ColumnFields(), (std::vector<std::uint32_t>{0, 4, 3, 5, 1, 11, 30, 17}));
}

TEST_F(WindowTest, MovingAColumnReordersTheColumnsMenuAtOnce)
{
    // The sort menu has an order of its own, which moving a column must not touch.
    const QStringList sortBefore = Captions(Action(*Form, "SortByMenu")->menu());
    // The second number is the place the column ends up at; those between move one to the left, so
    // 4, 3, 5 becomes 3, 5, 4.
    Grid(*Form)->MoveColumn(1, 3); // "Gene Names" after "Descriptions"
    EXPECT_EQ(Grid(*Form)->ColumnFields(), (std::vector<std::uint32_t>{0, 3, 5, 4, 1, 11, 30, 17}));
    // No events are processed in between: the menu has to be right as soon as MoveColumn returns.
    EXPECT_EQ(Captions(Action(*Form, "ColumnsMenu")->menu()).mid(0, 3),
              (QStringList{"[x]Protein Names", "[x]Descriptions", "[x]Gene Names"}));
    EXPECT_EQ(Captions(Named<QMenu>(*Form, "PopupMenu1")), Captions(Action(*Form, "ColumnsMenu")->menu()));
    EXPECT_EQ(Captions(Action(*Form, "SortByMenu")->menu()), sortBefore);
    Grid(*Form)->MoveColumn(3, 1);
    EXPECT_EQ(Grid(*Form)->ColumnFields(), (std::vector<std::uint32_t>{0, 4, 3, 5, 1, 11, 30, 17}));
}

TEST_F(WindowTest, SortMenuKeepsTheTwoSortFieldsApart)
{
    QMenu* sortBy = Action(*Form, "SortByMenu")->menu();
    const int uniprot = static_cast<int>(Captions(sortBy).indexOf(QStringLiteral("Uniprot IDs")));
    // indexOf gives -1 for a missing caption, which must not be used as a place below.
    ASSERT_GE(uniprot, 0);
    sortBy->actions().at(uniprot)->trigger();
    QCoreApplication::processEvents();
    // The choice was made with the full list showing, so it changes that list's field and leaves
    // the one for searches alone.
    EXPECT_EQ(Form->Listing().ListAllSortField(), dfUniprot_IDs);
    EXPECT_EQ(Form->Listing().SearchSortField(), dfProteinNames);
    EXPECT_TRUE(sortBy->actions().at(uniprot)->isChecked());

    TypeSearch(QStringLiteral("kinesin"));
    EXPECT_EQ(Grid(*Form)->SortedField(), static_cast<std::uint32_t>(dfProteinNames));
    QTest::mouseClick(Named<QToolButton>(*Form, "sbShowAll"), Qt::LeftButton);
    // The field chosen before the search must come back, not the default one.
    EXPECT_EQ(Grid(*Form)->SortedField(), static_cast<std::uint32_t>(dfUniprot_IDs));

    // Looked up again by its bare caption, which works because the item is no longer ticked.
    // Triggering it restores the default sort field for the other tests.
    const int copies = static_cast<int>(
        Captions(Action(*Form, "SortByMenu")->menu()).indexOf(QStringLiteral("Protein Copy Number")));
    Action(*Form, "SortByMenu")->menu()->actions().at(copies)->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(Form->Listing().ListAllSortField(), dfProteinCopyNumberA);
}

TEST_F(WindowTest, RightClickOpensTheMenuOfTheRow)
{
    // Right-clicks a row in column 1 and returns the popup menu this opened, or null for none. It
    // relies on the window opening its menu without waiting for a choice, so that sendEvent
    // returns while the menu still shows.
    auto rightClick = [](int row) {
        const platform::TRect rect = Grid(*Form)->CellRect(1, row);
        const QPoint centre((rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2);
        // The event carries the point twice, in the viewport's coordinates and in those of the
        // screen.
        QContextMenuEvent event(QContextMenuEvent::Mouse, centre,
                                Grid(*Form)->viewport()->mapToGlobal(centre));
        QCoreApplication::sendEvent(Grid(*Form)->viewport(), &event);
        QMenu* opened = nullptr;
        for (QMenu* menu : {Named<QMenu>(*Form, "PopupMenu1"), Named<QMenu>(*Form, "PopupMenu2")}) {
            if (menu->isVisible()) {
                opened = menu;
                // Closed at once, or the next call would take this menu for its own.
                menu->hide();
            }
        }
        return opened;
    };
    // The header row opens the menu of columns, a record's row the one with the copy commands.
    EXPECT_EQ(rightClick(0), Named<QMenu>(*Form, "PopupMenu1"));
    EXPECT_EQ(rightClick(1), Named<QMenu>(*Form, "PopupMenu2"));
    TypeSearch(QStringLiteral("/"));
    // With no match, row 1 is the blank row, which has nothing to copy and so no menu.
    EXPECT_EQ(rightClick(1), nullptr);
}

TEST_F(WindowTest, AlternatingRowsAndTheirColour)
{
    TDrawTextStyle style;
    Grid(*Form)->GetCellStyle(1, 2, style, 0);
    // The number is QColor(239, 239, 255) with red in the lowest byte: 239 + 239 * 256 + 255 *
    // 65536 = 16773103.
    EXPECT_EQ(style.BackColor, 16773103);
    // A fresh style, so that the colour from the call above cannot be taken for the answer. A
    // selected cell gets no row colour.
    style = TDrawTextStyle();
    Grid(*Form)->GetCellStyle(1, 2, style, platform::gdSelected);
    EXPECT_EQ(style.BackColor, platform::clNone);

    Action(*Form, "acAlternatingBg")->trigger();
    EXPECT_FALSE(Form->AlternatingBG());
    EXPECT_FALSE(Action(*Form, "acAlternatingBg")->isChecked());
    EXPECT_FALSE(Action(*Form, "acPickColor")->isEnabled());
    Grid(*Form)->GetCellStyle(1, 2, style, 0);
    EXPECT_EQ(style.BackColor, platform::clNone);
    // Switching the colouring off keeps the chosen colour for when it comes back.
    EXPECT_EQ(Form->AlternatingBGColor(), 16773103);

    Action(*Form, "acAlternatingBg")->trigger();
    EXPECT_TRUE(Action(*Form, "acPickColor")->isEnabled());
    Environment->Dialogs.NextColor = QColor(10, 20, 30);
    Action(*Form, "acPickColor")->trigger();
    // The dialog must open with the colour in use, which is the default here.
    EXPECT_EQ(Environment->Dialogs.ColorAsked, QColor(239, 239, 255));
    EXPECT_EQ(Form->AlternatingBGColor(), platform::RGBColor(10, 20, 30));
    // An empty answer is how the fake dialog cancels; the colour picked before has to stay.
    Environment->Dialogs.NextColor.reset();
    Action(*Form, "acPickColor")->trigger(); // cancelled
    EXPECT_EQ(Form->AlternatingBGColor(), platform::RGBColor(10, 20, 30));
    // Picks the default again, so that the shared window ends as it began.
    Environment->Dialogs.NextColor = QColor(239, 239, 255);
    Action(*Form, "acPickColor")->trigger();
    EXPECT_EQ(Form->AlternatingBGColor(), 16773103);
}

TEST_F(WindowTest, FontCommandRemeasuresOnlyForANewFont)
{
    const platform::TFont before = Grid(*Form)->Font();
    const int rowHeight = Grid(*Form)->DefaultRowHeight();
    // The same font is picked first: neither the font nor the row height may change.
    Environment->Dialogs.NextFont = before.ToQFont();
    Action(*Form, "acSetFont")->trigger();
    // The command lets the user pick from 8 to 20 points.
    EXPECT_EQ(Environment->Dialogs.FontLimits, std::make_pair(8, 20));
    EXPECT_EQ(Grid(*Form)->Font(), before);
    EXPECT_EQ(Grid(*Form)->DefaultRowHeight(), rowHeight);

    QFont bigger = before.ToQFont();
    // 20 is the upper limit, so it must be taken as it is, and the rows must grow with it.
    bigger.setPointSize(20);
    Environment->Dialogs.NextFont = bigger;
    Action(*Form, "acSetFont")->trigger();
    EXPECT_EQ(Grid(*Form)->Font().Size, 20);
    EXPECT_GT(Grid(*Form)->DefaultRowHeight(), rowHeight);

    // Going back must also bring the rows down to their old height, not just let them grow.
    Environment->Dialogs.NextFont = before.ToQFont();
    Action(*Form, "acSetFont")->trigger();
    EXPECT_EQ(Grid(*Form)->Font().Size, before.Size);
    EXPECT_EQ(Grid(*Form)->DefaultRowHeight(), rowHeight);
}

TEST_F(WindowTest, HelpAndAboutMessages)
{
    // The fake dialogs gather messages over the whole suite; emptied, the list holds this test's
    // messages from place 0.
    Environment->Dialogs.Messages.clear();
    QTest::mouseClick(Named<QToolButton>(*Form, "SpeedButton1"), Qt::LeftButton);
    Action(*Form, "acAbout")->trigger();
    ASSERT_EQ(Environment->Dialogs.Messages.size(), 2);
    const QString help = Environment->Dialogs.Messages[0];
    EXPECT_TRUE(help.startsWith(QStringLiteral("Tavro Mouse Fibroblast Proteomics: Search is by keywords")));
    // 20 line breaks make 21 lines of help.
    EXPECT_EQ(help.count(QStringLiteral("\r\n")), 20);
    EXPECT_TRUE(help.endsWith(QStringLiteral("Note that @ is inside.")));
    const QStringList about = Environment->Dialogs.Messages[1].split(QStringLiteral("\r\n"));
    // Checked before the lines are used by number, up to about[4].
    ASSERT_EQ(about.size(), 5);
    EXPECT_TRUE(about[0].contains(QStringLiteral("Velmora")));
    EXPECT_TRUE(about[0].contains(QStringLiteral("info@velmora.example")));
    EXPECT_TRUE(
        about[1].contains(QStringLiteral("\"Global quantification of mammalian gene expression control\"")));
    EXPECT_TRUE(about[2].contains(QStringLiteral("March 2013")));
    // The annotation's sources, dates and licences.
    for (const char* credit : {"Entrez Gene (2022-09-12)", "Gene Ontology (2022-07-01)",
                               "r-bioc-org.hs.eg.db", "r-bioc-go.db 3.16.0", "Artistic-2.0", "CC BY 4.0"})
        EXPECT_TRUE(about[4].contains(QString::fromLatin1(credit))) << credit;
    Action(*Form, "acHelpOntology")->trigger();
    ASSERT_EQ(Environment->Dialogs.Messages.size(), 3);
    EXPECT_TRUE(Environment->Dialogs.Messages[2].contains(QStringLiteral("not an orthology table")));
    // The help on the ontology must close with the same credits as the last line of the "About"
    // text.
    EXPECT_TRUE(Environment->Dialogs.Messages[2].endsWith(about[4]));
}

TEST_F(WindowTest, StatusBarShowsTheHintUnderTheMouse)
{
    THintApplication* hints = HintApplication();
    ASSERT_NE(hints, nullptr);
    // The pointer is placed by hand; the hint event follows as the application raises it.
    auto pointAt = [hints](QWidget* widget) {
        const QPoint centre = widget->mapToGlobal(widget->rect().center());
        SetCursorPosSource([centre] { return centre; });
        emit hints->HintChanged();
    };
    pointAt(SearchBox(*Form));
    EXPECT_EQ(StatusText(*Form),
              QStringLiteral("Enter keywords to search. Use |, /, @, ^, $ for advanced searching. "
                             "See Help for syntax and examples."));
    pointAt(Grid(*Form)->viewport());
    // The grid has no hint, and the text of the search box must not be left standing.
    EXPECT_TRUE(StatusText(*Form).isEmpty());
    pointAt(Named<QToolButton>(*Form, "sbExit"));
    EXPECT_EQ(StatusText(*Form), QStringLiteral("Quit this program"));
    // Takes the placed pointer away, so that later tests do not go on with it.
    SetCursorPosSource({});
}

} // namespace
