/*
 * Checks the tree that shows one record's details: its texts, links, status bar messages, and what
 * a keyboard or a screen reader gets from it. A test mostly picks a record with ShowFirst, finds a
 * node by its label with TopNode, sends events to the tree and compares the outcome with the
 * record's own data. Opened addresses are caught in one of two ways: by a TUrlCatcher registered
 * with QDesktopServices, or by the environment's Dialogs once NextOpenUrl is set. Both settings
 * outlive a test in the shared window, so each test that makes one takes it back.
 */
#include "app/tests/WindowTestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QMenu>
#include <QPalette>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace
{

// Catches the addresses the window asks the desktop to open.
class TUrlCatcher : public QObject
{
    Q_OBJECT

  public:
    QList<QUrl> Opened;

  public slots:
    // QDesktopServices calls this slot by its name, "Open", through the meta-object. That is why
    // the class needs Q_OBJECT and the file includes its own moc output at the end; renaming the
    // slot means changing the strings too.
    void Open(const QUrl& url) { Opened.append(url); }
};

class DetailPanelTest : public TSharedWindowTest
{
  protected:
    // The data row of the first record the predicate accepts, shown in the panel.
    template <typename Predicate> static int ShowFirst(Predicate accept)
    {
        // Sorted() maps a row of the current order to a record index. "First" therefore depends on
        // how the listing is sorted, and the row returned is no index into DataSets().
        const tInt32s& items = Form->Listing().Sorted();
        for (size_t row = 0; row < items.size(); ++row) {
            if (accept(Form->DataSets()[items[row]])) {
                Form->DataPanel().ShowRecordDetails(static_cast<int>(row));
                return static_cast<int>(row);
            }
        }
        // No record fits, and the panel still shows what it did. Callers check for a row of at
        // least 0 before they use it as an index.
        return -1;
    }

    static QTreeWidget* Tree() { return Named<QTreeWidget>(*Form, "TreeView1"); }

    // Looks at top-level nodes only and returns the first match, or null. The prefix can tell the
    // two forms of a list apart: "Gene Names: " fits a single name written on the node itself,
    // while "Gene Names" also fits a node with the names as children.
    static QTreeWidgetItem* TopNode(const QString& startsWith)
    {
        for (int i = 0; i < Tree()->topLevelItemCount(); ++i) {
            if (Tree()->topLevelItem(i)->text(0).startsWith(startsWith))
                return Tree()->topLevelItem(i);
        }
        return nullptr;
    }
};

TEST_F(DetailPanelTest, OneGeneNameIsOneLinkedNode)
{
    const int row =
        ShowFirst([](const TDataSet& record) { return record.TextList(dfGeneNames).size() == 1; });
    ASSERT_GE(row, 0);
    const std::string gene = Form->DataSets()[Form->Listing().Sorted()[row]].TextList(dfGeneNames)[0];
    QTreeWidgetItem* node = TopNode(QStringLiteral("Gene Names: "));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(0), QStringLiteral("Gene Names: ") + QString::fromStdString(gene));
    EXPECT_EQ(node->childCount(), 0);
    // A link code is made of the field, the entry's position in its list and the record index, not
    // the row. Zero stands for no link.
    EXPECT_EQ(TDataPanel::LinkCodeOf(node), MakeLinkCode(dfGeneNames, 0, Form->Listing().Sorted()[row]));
    const QString url = QStringLiteral("https://www.genecards.org/cgi-bin/carddisp.pl?gene=") +
                        QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(gene)));
    EXPECT_EQ(Form->DataPanel().NodeLinkUrl(node), url);

    // Hovering the label shows the address and the hand; past the label the arrow.
    QWidget* viewport = Tree()->viewport();
    // The rectangle is in viewport coordinates, as the mouse events need. Six pixels from its left
    // edge is on the label; three pixels from the viewport's right edge is past it, where the
    // status bar shows the plain text.
    const QRect rect = Tree()->visualItemRect(node);
    QTest::mouseMove(viewport, QPoint(rect.left() + 6, rect.center().y()));
    EXPECT_EQ(StatusText(*Form), QStringLiteral("Double click to open webpage: ") + url);
    EXPECT_EQ(viewport->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(viewport, QPoint(viewport->width() - 3, rect.center().y()));
    EXPECT_EQ(StatusText(*Form), node->text(0));
    EXPECT_EQ(viewport->cursor().shape(), Qt::ArrowCursor);

    // A double click anywhere on the node's row opens the address.
    TUrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier,
                       QPoint(viewport->width() - 3, rect.center().y()));
    // Unregistered before the first ASSERT below, since a failing one returns at once and destroys
    // the catcher while the handler would still point to it.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(catcher.Opened.size(), 1);
    EXPECT_EQ(catcher.Opened[0].toString(QUrl::FullyEncoded), url);
}

// Linked rows look like links, the others as text; the texts stay as they are.
TEST_F(DetailPanelTest, LinkedRowsLookLikeLinks)
{
    ASSERT_GE(ShowFirst([](const TDataSet& record) { return record.TextList(dfGeneNames).size() == 1; }), 0);
    int links = 0;
    for (int i = 0; i < Tree()->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* node = Tree()->topLevelItem(i);
        SCOPED_TRACE(node->text(0).toStdString());
        const bool linked = TDataPanel::LinkCodeOf(node) != 0;
        links += linked ? 1 : 0;
        EXPECT_EQ(node->font(0).underline(), linked);
        // Both sides are truth values, so this fails for a link in plain colour as well as for
        // plain text in the link colour.
        EXPECT_EQ(node->foreground(0).color() == Tree()->palette().color(QPalette::Link), linked);
    }
    // Without this the loop would also pass if no row carried a link at all.
    EXPECT_GT(links, 0);
    const QTreeWidgetItem* gene = TopNode(QStringLiteral("Gene Names: "));
    ASSERT_NE(gene, nullptr);
    // The look has to come from font and colour; markup in the text would show up here.
    EXPECT_FALSE(gene->text(0).contains(QLatin1Char('<')));
}

// Without a browser the double click says so where the user looks.
TEST_F(DetailPanelTest, ALinkWithNoBrowserToOpenItSaysSo)
{
    ASSERT_GE(ShowFirst([](const TDataSet& record) { return record.TextList(dfGeneNames).size() == 1; }), 0);
    QTreeWidgetItem* node = TopNode(QStringLiteral("Gene Names: "));
    ASSERT_NE(node, nullptr);
    const QString url = Form->DataPanel().NodeLinkUrl(node);
    QWidget* viewport = Tree()->viewport();
    const QRect rect = Tree()->visualItemRect(node);
    Environment->Dialogs.UrlsOpened.clear();
    // Makes the next attempt to open an address fail. The address is recorded all the same, so the
    // test can check both what was tried and what the user is told.
    Environment->Dialogs.NextOpenUrl = false;
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(rect.left() + 6, rect.center().y()));
    // Reset before the ASSERT, so that a failure here does not leave the scripted answer to later
    // tests.
    Environment->Dialogs.NextOpenUrl.reset();
    ASSERT_EQ(Environment->Dialogs.UrlsOpened.size(), 1);
    EXPECT_EQ(Environment->Dialogs.UrlsOpened[0].toString(QUrl::FullyEncoded), url);
    EXPECT_EQ(StatusText(*Form), QStringLiteral("No web browser could be started for ") + url);
}

TEST_F(DetailPanelTest, MgiLinkKeepsItsColonAndOpensAsShown)
{
    const int row = ShowFirst([](const TDataSet& record) { return record.TextList(dfMGI_IDs).size() == 1; });
    ASSERT_GE(row, 0);
    const std::string id = Form->DataSets()[Form->Listing().Sorted()[row]].TextList(dfMGI_IDs)[0];
    // The test only means something for an identifier with a colon, which percent encoding would
    // turn into %3A.
    ASSERT_NE(id.find(':'), std::string::npos);
    QTreeWidgetItem* node = TopNode(QStringLiteral("MGI"));
    ASSERT_NE(node, nullptr);
    // Scrolled into view before its rectangle is taken, because the mouse events go by viewport
    // position.
    Tree()->scrollToItem(node);
    QWidget* viewport = Tree()->viewport();
    const QRect rect = Tree()->visualItemRect(node);
    QTest::mouseMove(viewport, QPoint(rect.left() + 6, rect.center().y()));
    const QString prefix = QStringLiteral("Double click to open webpage: ");
    ASSERT_TRUE(StatusText(*Form).startsWith(prefix));
    // The address is taken from the status bar and later compared with the one opened, so what the
    // user is shown is what the browser gets.
    const QString shown = StatusText(*Form).mid(prefix.size());
    EXPECT_TRUE(shown.endsWith(QStringLiteral("/") + QString::fromStdString(id))) << shown.toStdString();

    TUrlCatcher catcher;
    // Both schemes are caught, so the test holds whichever of them the link uses.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "Open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(rect.left() + 6, rect.center().y()));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    ASSERT_EQ(catcher.Opened.size(), 1);
    EXPECT_EQ(catcher.Opened[0].toString(QUrl::FullyEncoded), shown);
}

TEST_F(DetailPanelTest, SeveralUniprotIdentifiersAreLinkedChildren)
{
    const int row = ShowFirst([](const TDataSet& record) {
        // The second condition is for the end of the test, which reads the first protein name.
        return record.TextList(dfUniprot_IDs).size() >= 2 && !record.TextList(dfProteinNames).empty();
    });
    ASSERT_GE(row, 0);
    const int recordIndex = Form->Listing().Sorted()[row];
    const TDataSet& record = Form->DataSets()[recordIndex];
    // The tag holds the record index, not the row, so it stays comparable when the order changes.
    EXPECT_EQ(Form->DataPanel().TreeViewTag(), recordIndex);

    QTreeWidgetItem* node = TopNode(QStringLiteral("Uniprot IDs"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(0), QStringLiteral("Uniprot IDs"));
    // With several identifiers the parent is only a heading. Each child carries its own link, and
    // its position in the list is part of the code.
    EXPECT_EQ(TDataPanel::LinkCodeOf(node), 0u);
    ASSERT_EQ(node->childCount(), static_cast<int>(record.TextList(dfUniprot_IDs).size()));
    for (int i = 0; i < node->childCount(); ++i) {
        EXPECT_EQ(node->child(i)->text(0).toStdString(), record.TextList(dfUniprot_IDs)[i]);
        EXPECT_EQ(TDataPanel::LinkCodeOf(node->child(i)), MakeLinkCode(dfUniprot_IDs, i, recordIndex));
        // A child without children of its own need not be expanded; one that has some must be.
        EXPECT_TRUE(node->child(i)->isExpanded() || node->child(i)->childCount() == 0);
    }
    EXPECT_TRUE(node->isExpanded());

    // The first node is the first name with the size; names are no links.
    QTreeWidgetItem* first = Tree()->topLevelItem(0);
    EXPECT_TRUE(first->text(0).startsWith(QString::fromStdString(record.TextList(dfProteinNames)[0]) +
                                          QStringLiteral(" (")));
    EXPECT_TRUE(first->text(0).endsWith(QStringLiteral(" kDa)")));
    EXPECT_EQ(TDataPanel::LinkCodeOf(first), 0u);
}

TEST_F(DetailPanelTest, GridClickShowsTheRowsRecord)
{
    const int genes = Grid(*Form)->ColumnOfField(dfGeneNames);
    ClickCell(*Form, genes, 3);
    // Grid row 3 is entry 2 of the order, as the header takes row 0.
    const int recordIndex = Form->Listing().Sorted()[2];
    EXPECT_EQ(Form->DataPanel().TreeViewTag(), recordIndex);
    // A list cell puts all its entries into the status bar.
    std::string joined;
    for (const std::string& name : Form->DataSets()[recordIndex].TextList(dfGeneNames))
        joined += (joined.empty() ? "" : "; ") + name;
    EXPECT_EQ(StatusText(*Form).toStdString(), joined);

    // Another cell of the same row keeps the tree as it is.
    QTreeWidgetItem* before = Tree()->topLevelItem(0);
    const int weight = Grid(*Form)->ColumnOfField(dfMolecularWeight);
    Grid(*Form)->SetLeftCol(weight);
    ClickCell(*Form, weight, 3);
    EXPECT_EQ(Grid(*Form)->Col(), weight);
    EXPECT_EQ(Tree()->topLevelItem(0), before);
    EXPECT_EQ(StatusText(*Form), CellText(*Form, weight, 3));
    // Two empty texts would also have been equal above.
    EXPECT_FALSE(StatusText(*Form).isEmpty());
}

TEST_F(DetailPanelTest, MeasuresShowTheStudysAverageOverTheNamedMeasurements)
{
    const int row = ShowFirst([](const TDataSet& record) {
        // The list is tested for being empty first, as a record may have no gene name.
        return !record.TextList(dfGeneNames).empty() && record.TextList(dfGeneNames)[0] == "Rab3d";
    });
    ASSERT_GE(row, 0);
    // Formats the expected values with the user's own separators and two decimals, so the test
    // does not depend on the machine's locale.
    auto number = [](double value) {
        return QString::fromStdU16String(FloatToStrGrouped(value, 2, UserNumberSeparators()));
    };
    QTreeWidgetItem* node = TopNode(QStringLiteral("Protein Half Life = "));
    ASSERT_NE(node, nullptr);
    // The average is close to the geometric mean of the two children: the square root of 34.88 ×
    // 148000 is about 2272.06, and the small difference fits the rounding of 34.88. An arithmetic
    // mean would be about 74017.
    EXPECT_EQ(node->text(0), QStringLiteral("Protein Half Life = ") + number(2272.12));
    ASSERT_EQ(node->childCount(), 2);
    EXPECT_EQ(node->child(0)->text(0), QStringLiteral("experiment = ") + number(34.88));
    EXPECT_EQ(node->child(1)->text(0), QStringLiteral("replicate = ") + number(148000));
    // No translation rate was measured for it.
    EXPECT_EQ(TopNode(QStringLiteral("Translation Rate")), nullptr);
}

} // namespace

namespace
{

// How deep the item sits under the tree, as a screen reader counts it: 1 for a top-level item.
int LevelOf(QAccessibleInterface* item, QAccessibleInterface* tree)
{
    int level = 0;
    // Counts the steps up to the tree: a top-level item takes one, its child two. The tree itself
    // or a null item gives 0, and an item outside the tree is counted up to its root.
    for (QAccessibleInterface* up = item; up && up != tree; up = up->parent())
        ++level;
    return level;
}

} // namespace

TEST_F(DetailPanelTest, AScreenReaderReadsTheDetailsAsATreeWithLevels)
{
    // More than one gene name is needed, so that the Gene Names node has a child to look at in the
    // last step.
    ASSERT_GE(ShowFirst([](const TDataSet& record) { return record.TextList(dfGeneNames).size() > 1; }), 0);
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(Tree());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->role(), QAccessible::Tree);
    EXPECT_EQ(tree->text(QAccessible::Name), QStringLiteral("Protein details"));
    // The details must not be offered as a table as well, which would have a reader announce rows
    // and columns in place of levels.
    EXPECT_EQ(tree->tableInterface(), nullptr);
    ASSERT_EQ(tree->childCount(), Tree()->topLevelItemCount());
    int parents = 0;
    int leaves = 0;
    for (int i = 0; i < tree->childCount(); ++i) {
        QAccessibleInterface* top = tree->child(i);
        ASSERT_NE(top, nullptr);
        QTreeWidgetItem* node = Tree()->topLevelItem(i);
        SCOPED_TRACE(node->text(0).toStdString());
        EXPECT_EQ(top->role(), QAccessible::TreeItem);
        EXPECT_EQ(top->text(QAccessible::Name), node->text(0));
        // Looks the child up the other way round; both directions have to agree on its position.
        EXPECT_EQ(tree->indexOfChild(top), i);
        EXPECT_EQ(LevelOf(top, tree), 1);
        EXPECT_EQ(top->state().expandable, node->childCount() > 0);
        // Nodes with children are shown open from the start, so expanded and expandable go
        // together here.
        EXPECT_EQ(top->state().expanded, node->childCount() > 0);
        ASSERT_EQ(top->childCount(), node->childCount());
        for (int j = 0; j < top->childCount(); ++j) {
            QAccessibleInterface* leaf = top->child(j);
            EXPECT_EQ(leaf->text(QAccessible::Name), node->child(j)->text(0));
            EXPECT_EQ(leaf->parent(), top);
            EXPECT_EQ(LevelOf(leaf, tree), 2);
            EXPECT_FALSE(leaf->state().expandable);
            EXPECT_FALSE(leaf->state().expanded);
            ++leaves;
        }
        parents += node->childCount() > 0;
    }
    // Lower bounds that show the loop has met real parents and leaves, not just a flat or nearly
    // empty tree.
    EXPECT_GT(parents, 3);
    EXPECT_GT(leaves, 3);
    // The gene names link: the item says where to.
    QTreeWidgetItem* gene = TopNode(QStringLiteral("Gene Names"))->child(0);
    // The widget's index can serve as the accessible child's index because the loop above found
    // both in the same order.
    QAccessibleInterface* geneItem = tree->child(Tree()->indexOfTopLevelItem(gene->parent()))->child(0);
    EXPECT_TRUE(geneItem->text(QAccessible::Description).contains(Form->DataPanel().NodeLinkUrl(gene)));
}

// A keyboard user reaches a link the way a mouse user double clicks it.
TEST_F(DetailPanelTest, EnterAndTheMenuKeysMenuOpenTheCurrentRowsLink)
{
    ASSERT_GE(ShowFirst([](const TDataSet& record) { return record.TextList(dfGeneNames).size() == 1; }), 0);
    QTreeWidgetItem* node = TopNode(QStringLiteral("Gene Names: "));
    ASSERT_NE(node, nullptr);
    const QString url = Form->DataPanel().NodeLinkUrl(node);
    Tree()->setFocus();
    // Enter and the menu key act on the current row, so it has to be set before either is sent.
    Tree()->setCurrentItem(node);
    Environment->Dialogs.UrlsOpened.clear();
    // Records the address and reports success, so no browser is started.
    Environment->Dialogs.NextOpenUrl = true;
    QTest::keyClick(Tree(), Qt::Key_Return);
    ASSERT_EQ(Environment->Dialogs.UrlsOpened.size(), 1);
    EXPECT_EQ(Environment->Dialogs.UrlsOpened[0].toString(QUrl::FullyEncoded), url);

    // Sent as from the keyboard, with a position that has nothing to do with the node. The same
    // event is sent again below for another row and gives another result, so the menu has to go by
    // the current row and not by the point.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(1, 1),
                              Tree()->viewport()->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(Tree()->viewport(), &menuKey);
    auto* menu = Tree()->findChild<QMenu*>(QStringLiteral("NodeMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    QAction* open = menu->findChild<QAction*>(QStringLiteral("acOpenLink"));
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->isEnabled());
    // The letter alone runs the item and closes the menu.
    QTest::keyClick(menu, Qt::Key_O);
    EXPECT_FALSE(menu->isVisible());
    ASSERT_EQ(Environment->Dialogs.UrlsOpened.size(), 2);
    EXPECT_EQ(Environment->Dialogs.UrlsOpened[1].toString(QUrl::FullyEncoded), url);

    // A row without a link: Enter keeps its tree meaning, the menu's item is off.
    QTreeWidgetItem* plain = TopNode(QStringLiteral("Protein Copy Number"));
    ASSERT_NE(plain, nullptr);
    Tree()->setCurrentItem(plain);
    QTest::keyClick(Tree(), Qt::Key_Return);
    QApplication::sendEvent(Tree()->viewport(), &menuKey);
    // Uses the action found at the first opening, so the menu and its item have to be kept and
    // updated between openings, not built anew.
    EXPECT_FALSE(open->isEnabled());
    // An open popup takes the keyboard and mouse input, which later tests in the same window need.
    menu->hide();
    Environment->Dialogs.NextOpenUrl.reset();
    // Still the two addresses from before: on the row without a link, neither Enter nor opening
    // the menu asked for another.
    EXPECT_EQ(Environment->Dialogs.UrlsOpened.size(), 2);
}

#include "DetailPanelTests.moc"
