/*
 * Drives the Groups panel with real clicks and key presses and checks its counts, table order,
 * data-panel nodes, stored choices and failure message. The fixture's tests share one window;
 * SetUp empties the query, returns to the first page and waits for the label, because the panel's
 * figures arrive some time after the listing changes. The tests that rebuild the window or feed
 * the panel a bad archive make their own objects, and the query test calls a static function
 * without any window. Expected figures such as 4,674 and 5,028 belong to the loaded data set and
 * change with it.
 */
#include "app/GroupsPanel.h"

#include "app/ListingModel.h"
#include "app/OntologyHolder.h"
#include "app/tests/WindowTestSupport.h"
#include "data/DataSetLoader.h"
#include "data/GeneOntology.h"

#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace
{

// Upper limit in milliseconds for a wait; qWaitFor returns as soon as its condition holds, so only
// a failing test spends all of it.
constexpr int WaitMs = 10000;

// Reads the model's display text, not the painted view, so rows outside the visible part can be
// read as well.
QString CellOf(const QTableView* view, int row, int column)
{
    return view->model()->index(row, column).data().toString();
}

// The window with the Groups panel and the data panel shown, as stored settings show them.
class GroupsPanelTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        Environment = std::make_unique<TWindowEnvironment>();
        // The settings have to be written before the window is built, as it takes the visibility
        // of both docks from them.
        Environment->WriteSettings("[Main]\nGroupsPanel-Visible=1\nDataPanel-Visible=1\n");
        Form = std::make_unique<TForm1>();
        Form->resize(1400, 950);
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        ASSERT_TRUE(Named<QDockWidget>(*Form, "GroupsDock")->isVisible());
    }
    static void TearDownTestSuite()
    {
        // The window stores its settings while it is destroyed, so it goes before the environment
        // that holds them.
        Form.reset();
        Environment.reset();
    }

    void SetUp() override
    {
        SearchBox(*Form)->clear();
        Named<QTabWidget>(*Form, "GroupsPages")->setCurrentIndex(0);
        // Without this wait a test could read a table still computed for the previous test's
        // query.
        ASSERT_TRUE(ShowsListing(Mapped()));
    }

    static QLabel* Mapped() { return Named<QLabel>(*Form, "GroupsMapped"); }
    static QTableView* Terms() { return Named<QTableView>(*Form, "GroupsTerms"); }

    // Whether the line under the label counts the records the grid lists, once computed.
    static bool ShowsListing(QLabel* line)
    {
        // The text is built once, before the wait, so the search must already have run. With all
        // 5028 records listed it is "of the result's 5,028 records". Only the count is compared:
        // two listings of equal size look the same here.
        const QString listed =
            QStringLiteral("of the result's %1 records")
                .arg(QString::fromStdU16String(IntToStrGrouped(
                    static_cast<std::int64_t>(Form->Listing().Count()), UserNumberSeparators())));
        return QTest::qWaitFor([&] { return line->text().contains(listed); }, WaitMs);
    }

    static void ClickRow(QTableView* view, int row, Qt::KeyboardModifiers modifiers)
    {
        // visualRect gives viewport coordinates, which is why the click goes to the viewport and
        // not to the view. The row has to be scrolled into sight; callers use row 0.
        const QRect cell = view->visualRect(view->model()->index(row, 1));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, cell.center());
    }

    // Shared by the fixture's tests: whatever a test changes beyond the query and the page stays
    // for the tests after it, unless SetUp undoes it.
    static inline std::unique_ptr<TWindowEnvironment> Environment;
    static inline std::unique_ptr<TForm1> Form;
};

TEST_F(GroupsPanelTest, WholeSetCountsTheMappedRecords)
{
    // Compares only the beginning, as the label goes on after these words. The 354 other records
    // (5,028 - 4,674) have no human gene.
    EXPECT_TRUE(
        Mapped()->text().startsWith(QStringLiteral("4,674 of the result's 5,028 records have a human gene")))
        << Mapped()->text().toStdString();
    // The suite's settings name no ontology, so this is the choice the panel makes by itself.
    EXPECT_EQ(Named<QComboBox>(*Form, "GroupsOntology")->currentText(), QStringLiteral("Biological process"));
    ASSERT_GT(Terms()->model()->rowCount(), 0);
    // The other tests address columns by these positions: 0 for the identifier, 1 for the name, 2
    // for k, 3 for K and 5 for p. A moved column breaks them too.
    const QStringList titles{QStringLiteral("GO ID"), QStringLiteral("Term"), QStringLiteral("k"),
                             QStringLiteral("K"),     QStringLiteral("fold"), QStringLiteral("p"),
                             QStringLiteral("q")};
    for (int column = 0; column < titles.size(); ++column)
        EXPECT_EQ(Terms()->model()->headerData(column, Qt::Horizontal).toString(), titles[column]);
}

TEST_F(GroupsPanelTest, FollowsTypingAndSortsByP)
{
    QTest::keyClicks(SearchBox(*Form), QStringLiteral("kinase"));
    // The listing is already narrowed when the key clicks return; only the panel's figures have to
    // be waited for, in the next step.
    ASSERT_LT(Form->Listing().Count(), 5028u);
    ASSERT_TRUE(ShowsListing(Mapped())) << Mapped()->text().toStdString();
    // Rows 0 and 1 are both read below.
    ASSERT_GE(Terms()->model()->rowCount(), 2);
    // The kinases' own process comes first or second.
    EXPECT_TRUE(CellOf(Terms(), 0, 1) == QStringLiteral("protein phosphorylation") ||
                CellOf(Terms(), 1, 1) == QStringLiteral("protein phosphorylation"))
        << CellOf(Terms(), 0, 1).toStdString();
    for (int row = 1; row < Terms()->model()->rowCount(); ++row) {
        // Compares the numbers as displayed. Two p values may round to the same text, so
        // neighbours may be equal.
        const double before = Terms()->model()->index(row - 1, 5).data(Qt::DisplayRole).toString().toDouble();
        const double after = Terms()->model()->index(row, 5).data(Qt::DisplayRole).toString().toDouble();
        ASSERT_LE(before, after) << row;
    }
}

TEST_F(GroupsPanelTest, ClickOnATermPutsItIntoTheSearch)
{
    const struct {
        Qt::KeyboardModifiers Modifiers;
        QString Before; // the term's place in the query after the click: "%1"
    } cases[] = {
        {Qt::NoModifier, QStringLiteral("%1")},
        {Qt::ControlModifier, QStringLiteral("kinase %1")},
    };
    for (const auto& c : cases) {
        // The click of the case before has changed the query, so each case types its own again.
        SearchBox(*Form)->clear();
        QTest::keyClicks(SearchBox(*Form), QStringLiteral("kinase"));
        // Row 0 must belong to the "kinase" result before its identifier and counts are read.
        ASSERT_TRUE(ShowsListing(Mapped()));
        // mid(3) drops the "GO:" in front: "GO:0006099" becomes "go:0006099", the form the search
        // box gets.
        const QString term = QStringLiteral("go:") + CellOf(Terms(), 0, 0).mid(3);
        // The term alone lists its K records; added to the query, the result's k.
        const int expected = CellOf(Terms(), 0, c.Modifiers ? 2 : 3).toInt();
        // The expected count was read before this click, because the click runs a new search and
        // the table then follows that one. A plain click has modifiers of zero and so took column
        // 3, a Ctrl click column 2.
        ClickRow(Terms(), 0, c.Modifiers);
        EXPECT_EQ(SearchBox(*Form)->text(), c.Before.arg(term));
        EXPECT_TRUE(QTest::qWaitFor([&] { return int(Form->Listing().Count()) == expected; }))
            << Form->Listing().Count() << " listed, " << expected << " expected";
    }
}

// Without Add the old query is dropped. With it the term follows after one space, a blank query
// gives the term alone, and a query that already holds the term in either letter case keeps its
// own spelling and only loses outer blanks.
TEST(GroupsPanelQueryTest, TermJoinsTheQueryOnce)
{
    const QString term = QStringLiteral("go:0006099");
    const struct {
        const char* Query;
        bool Add;
        const char* Expected;
    } cases[] = {
        {"kinase", false, "go:0006099"},
        {"kinase", true, "kinase go:0006099"},
        {"  ", true, "go:0006099"},
        {"kinase go:0006099 ", true, "kinase go:0006099"},
        {"kinase GO:0006099", true, "kinase GO:0006099"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TGroupsPanel::QueryWithTerm(QString::fromLatin1(c.Query), term, c.Add),
                  QString::fromLatin1(c.Expected))
            << c.Query;
}

TEST_F(GroupsPanelTest, MeasuresByFunctionShowTheTcaCycleLongestFirst)
{
    auto* pages = Named<QTabWidget>(*Form, "GroupsPages");
    // Clicks the middle of the second tab, in the tab bar's own coordinates, so the page changes
    // as it does for a user.
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, Qt::NoModifier, pages->tabBar()->tabRect(1).center());
    ASSERT_EQ(pages->currentIndex(), 1);
    auto* measured = Named<QLabel>(*Form, "GroupsMeasured");
    // This page has its own label, so waiting for the first page's line would say nothing about
    // this table.
    ASSERT_TRUE(ShowsListing(measured)) << measured->text().toStdString();
    EXPECT_TRUE(measured->text().contains(QStringLiteral("have a human gene; 4,674 with a value, ")))
        << measured->text().toStdString();
    EXPECT_EQ(Named<QComboBox>(*Form, "GroupsMeasure")->currentText(), QStringLiteral("Protein Half Life"));
    const QTableView* table = Named<QTableView>(*Form, "GroupsByMeasure");
    // Searches column 0 from the first row down and stops at one hit; the size check below keeps
    // tca[0] from being read when there is none.
    const QModelIndexList tca = table->model()->match(table->model()->index(0, 0), Qt::DisplayRole,
                                                      QStringLiteral("GO:0006099"), 1, Qt::MatchExactly);
    ASSERT_EQ(tca.size(), 1);
    EXPECT_EQ(CellOf(table, tca[0].row(), 2), QStringLiteral("25"));
    EXPECT_EQ(CellOf(table, tca[0].row(), 3), QStringLiteral("168.41"));
    // Longest first.
    for (int row = 1; row < table->model()->rowCount(); ++row)
        ASSERT_GE(table->model()->index(row - 1, 3).data().toString().remove(QLatin1Char(',')).toDouble(),
                  table->model()->index(row, 3).data().toString().remove(QLatin1Char(',')).toDouble());
}

TEST_F(GroupsPanelTest, DataPanelShowsTheHumanGenesTerms)
{
    QTest::keyClicks(SearchBox(*Form), QStringLiteral("gene:Actb"));
    // Stays -1 if no listed record has "Actb" as its first gene name. The search may list others
    // too, so the row is looked up and not assumed to be the first.
    int actb = -1;
    for (std::size_t row = 0; row < Form->Listing().Count() && actb < 0; ++row) {
        // RecordAt turns a position in the listing into an index into DataSets; the two orders
        // differ.
        const TDataSet& record = Form->DataSets()[Form->Listing().RecordAt(row)];
        if (!record.TextList(dfGeneNames).empty() && record.TextList(dfGeneNames)[0] == "Actb")
            actb = static_cast<int>(row);
    }
    ASSERT_GE(actb, 0);
    // Listing positions start at 0 below the grid's fixed rows, so those are added to get the grid
    // row.
    ClickCell(*Form, 1, actb + Grid(*Form)->FixedRows());
    auto* tree = Named<QTreeWidget>(*Form, "TreeView1");
    // Looks the node up afresh at each call, so no item pointer is kept while events run during
    // the wait. Null means that the node is not there yet.
    const auto group = [&]() -> QTreeWidgetItem* {
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->text(0) == QStringLiteral("Gene Ontology"))
                return tree->topLevelItem(i);
        return nullptr;
    };
    // The first child names the human gene, so a second child shows that terms have arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return group() && group()->childCount() > 1; }, WaitMs));
    QTreeWidgetItem* top = group();
    EXPECT_EQ(top->child(0)->text(0), QStringLiteral("human gene ACTB, matched by symbol"));
    QStringList kinds;
    // Starts at 1 to pass over the gene's line; the order of the kinds is checked along with their
    // names.
    for (int i = 1; i < top->childCount(); ++i)
        kinds.append(top->child(i)->text(0));
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("biological process"), QStringLiteral("molecular function"),
                                  QStringLiteral("cellular component")}));
    const QTreeWidgetItem* term = top->child(1)->child(0);
    EXPECT_TRUE(term->text(0).contains(QStringLiteral(" (GO:"))) << term->text(0).toStdString();
    EXPECT_TRUE(term->toolTip(0).startsWith(QStringLiteral("Evidence: "))) << term->toolTip(0).toStdString();
    // Takes what follows "(GO:" and drops the closing bracket: "name (GO:0006099)" gives
    // "0006099".
    const QString id = term->text(0).section(QStringLiteral("(GO:"), 1).chopped(1);
    EXPECT_EQ(Form->DataPanel().NodeLinkUrl(term),
              QStringLiteral("https://amigo.geneontology.org/amigo/term/GO:") + id);
}

TEST(GroupsPanelSettingsTest, PlaceAndChoicesAreRemembered)
{
    TWindowEnvironment environment;
    environment.WriteSettings("[Main]\nGroupsPanel-Visible=1\n");
    auto form = std::make_unique<TForm1>();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    auto* dock = Named<QDockWidget>(*form, "GroupsDock");
    ASSERT_TRUE(dock->isVisible());
    EXPECT_EQ(form->dockWidgetArea(dock), Qt::BottomDockWidgetArea);
    auto* pages = Named<QTabWidget>(*form, "GroupsPages");
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, Qt::NoModifier, pages->tabBar()->tabRect(1).center());
    Named<QComboBox>(*form, "GroupsOntology")->setCurrentIndex(2);
    dock->setFloating(true);
    // Lets the window handle the change to floating before it is destroyed.
    QCoreApplication::processEvents();
    // Destroying the window is what writes the settings read next.
    form.reset();
    const QByteArray stored = environment.ReadSettings();
    // The measure is stored although the test never picks one, so the current choice is written
    // whether or not it was changed.
    for (const char* entry : {"GroupsPanel-Visible=1", "GroupsPanel-Floating=1", "GroupsPanel-Page=1",
                              "GroupsPanel-Ontology=2", "GroupsPanel-Measure=31"})
        EXPECT_TRUE(stored.contains(entry)) << entry << "\n" << stored.toStdString();

    form = std::make_unique<TForm1>();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // The old pointer died with the first window, so the dock is looked up again.
    dock = Named<QDockWidget>(*form, "GroupsDock");
    EXPECT_TRUE(dock->isFloating());
    EXPECT_TRUE(dock->isVisible());
    EXPECT_EQ(Named<QTabWidget>(*form, "GroupsPages")->currentIndex(), 1);
    EXPECT_EQ(Named<QComboBox>(*form, "GroupsOntology")->currentIndex(), 2);
    // The action toggles: the dock is visible here, so triggering it hides the dock.
    Action(*form, "acShowGroupsPanel")->trigger();
    EXPECT_FALSE(dock->isVisible());
    form.reset();
    EXPECT_TRUE(environment.ReadSettings().contains("GroupsPanel-Visible=0"));
}

TEST(GroupsPanelUnavailableTest, SaysWhyAndOffersNothing)
{
    TWindowEnvironment environment;
    TDataSets records;
    LoadDataSets(records);
    // Four bytes that the holder cannot load as an archive. The span in the cases does not own
    // them, so this array has to outlive each holder.
    const std::array<std::uint8_t, 4> damaged{'P', 'K', 3, 4};
    const struct {
        std::span<const std::uint8_t> Archive;
        const char* Reason; // empty: any
    } cases[] = {{{}, "the program was built without it"}, {damaged, ""}};
    for (const auto& c : cases) {
        // Each object is declared after those it is built from, so the panel is destroyed before
        // the holder, the listing and the host.
        QMainWindow host;
        TListingModel listing(records, nullptr);
        TOntologyHolder holder(records, c.Archive);
        TGroupsPanel panel(host, records, listing.Listing(), holder);
        // Connected before loading starts, so that the panel cannot miss the signal.
        QObject::connect(&holder, &TOntologyHolder::Loaded, &panel, &TGroupsPanel::OntologyLoaded);
        host.show();
        panel.ShowAction()->trigger();
        auto* line = Named<QLabel>(host, "GroupsMapped");
        // Nothing loads until StartLoading is called, so this first text can be checked without a
        // race.
        EXPECT_EQ(line->text(), QStringLiteral("Loading the Gene Ontology annotation\u2026"));
        holder.StartLoading();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return line->text().contains(QStringLiteral("unavailable")); }, WaitMs));
        EXPECT_TRUE(line->text().startsWith(QStringLiteral("Gene Ontology annotation unavailable: ") +
                                            QString::fromLatin1(c.Reason)))
            << line->text().toStdString();
        // The fixed beginning is 38 characters long, so more than 40 means that a reason follows
        // it, also in the case that accepts any wording.
        EXPECT_GT(line->text().size(), 40);
        EXPECT_EQ(Named<QTableView>(host, "GroupsTerms")->model()->rowCount(), 0);
        EXPECT_FALSE(Named<QComboBox>(host, "GroupsOntology")->isEnabled());
        // A search that asks the holder hears the same reason.
        std::string error;
        // Available returns false and puts the reason into error, which must match the label's
        // text after the fixed beginning.
        EXPECT_FALSE(holder.Available(error));
        EXPECT_EQ(QStringLiteral("Gene Ontology annotation unavailable: ") + QString::fromStdString(error),
                  line->text());
        EXPECT_TRUE(holder.RecordsInTerm(6099).empty());
    }
}

} // namespace
