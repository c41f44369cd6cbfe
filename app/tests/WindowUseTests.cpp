// What a user meets in the window, driven as the user drives it.

#include "app/tests/WindowTestSupport.h"

#include "controls/kpContrast.h"
#include "controls/kpHintWindow.h"
#include "controls/kpSystem.h"
#include "data/Query.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{

// Opens the built-in dialog, lets inspect look at it while it is up, then closes it.
void WhileModalIsOpen(const std::function<void()>& open, const std::function<void(QDialog&)>& inspect)
{
    // The timer is queued before open() blocks, so its lambda can run only inside the dialog's own
    // event loop. The lambda takes everything by reference, which holds because the locals outlive
    // open(). A failed ASSERT in inspect leaves inspect alone, so the dialog is still rejected and
    // open() returns.
    bool inspected = false;
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }));
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QTest::qWait(20); // what the dialog does once it runs
        inspect(*dialog);
        inspected = true;
        dialog->reject();
    });
    open();
    // Catches an open() that came back without the lambda having inspected a dialog; without it
    // such a test would pass without checking anything.
    EXPECT_TRUE(inspected);
}

// Gives each test a shown, exposed window of fixed size, so that cell positions and visible row
// counts do not depend on the screen. A fatal failure in SetUp keeps the test body from running.
class WindowUseTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        FForm = std::make_unique<TForm1>();
        FForm->setGeometry(40, 40, 1100, 760);
        FForm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
        QCoreApplication::processEvents();
    }

    // Declared before FForm so that it is destroyed after it: the form's destructor still saves
    // its settings and needs the environment in place.
    TWindowEnvironment FEnvironment;
    std::unique_ptr<TForm1> FForm;
};

TEST_F(WindowUseTest, ResultCountStaysWhileHintsCome)
{
    QTest::keyClicks(SearchBox(*FForm), QStringLiteral("GTPase /rho"));
    EXPECT_EQ(ResultText(*FForm), QStringLiteral("38 items have been found."));
    THintApplication* hints = HintApplication();
    ASSERT_NE(hints, nullptr);
    for (QWidget* widget :
         {static_cast<QWidget*>(SearchBox(*FForm)), static_cast<QWidget*>(Grid(*FForm)->viewport())}) {
        const QPoint centre = widget->mapToGlobal(widget->rect().center());
        // Stands in for the real mouse, which a headless run cannot move. Each emitted HintChanged
        // runs AppHint, which writes to the status text, and the count beside it has to survive
        // that.
        SetCursorPosSource([centre] { return centre; });
        emit hints->HintChanged();
        EXPECT_EQ(ResultText(*FForm), QStringLiteral("38 items have been found."));
    }
    SetCursorPosSource({});
    ClickCell(*FForm, Grid(*FForm)->ColumnOfField(dfGeneNames), 2);
    EXPECT_EQ(ResultText(*FForm), QStringLiteral("38 items have been found."));
    EXPECT_FALSE(StatusText(*FForm).isEmpty());
}

TEST_F(WindowUseTest, RightClickSelectsTheRowItCopies)
{
    TForm1& form = *FForm;
    // Selects another row first, so that row 5 can only be current afterwards because of the right
    // click.
    ClickCell(form, 1, 2);
    // CellRect is in viewport coordinates while the click goes to the native window, hence the
    // mapTo(&form) on the centre point.
    const platform::TRect rect = Grid(form)->CellRect(1, 5);
    const QPoint centre((rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2);
    // Through the window, as the platform delivers it: the press brings the context menu.
    QTest::mouseClick(form.windowHandle(), Qt::RightButton, Qt::NoModifier,
                      Grid(form)->viewport()->mapTo(&form, centre));
    QCoreApplication::processEvents();
    EXPECT_EQ(Grid(form)->Row(), 5);
    auto* popup = Named<QMenu>(form, "PopupMenu2");
    EXPECT_TRUE(popup->isVisible());
    popup->close();
    Action(form, "acCopyRow")->trigger();
    // The expected text starts at column 1, leaving out the fixed column 0, and puts a tab before
    // each later cell. With four grid columns that is cells 1, 2 and 3 joined by two tabs.
    QString row5;
    for (int col = 1; col < Grid(form)->ColCount(); ++col)
        row5 += (col > 1 ? QStringLiteral("\t") : QString()) + CellText(form, col, 5);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), row5);
    // Grid row 0 is the header, so grid row 5 is entry 4 of the sorted listing.
    EXPECT_EQ(form.DataPanel().TreeViewTag(), form.Listing().Sorted()[4]);
}

TEST_F(WindowUseTest, SortingKeepsTheSelectedRecord)
{
    TForm1& form = *FForm;
    const int weight = Grid(form)->ColumnOfField(dfMolecularWeight);
    // Scrolls the column into view first, since the clicks below need a cell that is on the
    // screen.
    Grid(form)->SetLeftCol(weight);
    QCoreApplication::processEvents();
    ClickCell(form, weight, 3);
    // Row 3 below the header is entry 2. The record's number is kept rather than its row, because
    // sorting moves the row and the record must be found again.
    const int record = form.Listing().Sorted()[2];
    ASSERT_EQ(form.DataPanel().TreeViewTag(), record);
    const std::function<void()> sorts[] = {
        [&] { ClickCell(form, weight, 0); }, // a header click sorts by that column
        [&] { Action(form, "acDescending")->trigger(); },
        [&] { Action(form, "acAscending")->trigger(); },
    };
    for (const auto& sort : sorts) {
        sort();
        QCoreApplication::processEvents();
        const int dataRow = Grid(form)->SelectedDataRow();
        ASSERT_GE(dataRow, 0);
        EXPECT_EQ(form.Listing().Sorted()[dataRow], record);
        EXPECT_EQ(form.DataPanel().TreeViewTag(), record);
        // The selected row must also have been scrolled into view. The upper bound is exclusive:
        // with a top row of 1 and 20 visible rows, rows 1 to 20 pass and row 21 fails.
        EXPECT_GE(Grid(form)->Row(), Grid(form)->TopRow());
        EXPECT_LT(Grid(form)->Row(), Grid(form)->TopRow() + Grid(form)->VisibleRowCount());
        EXPECT_EQ(StatusText(form), CellText(form, Grid(form)->Col(), Grid(form)->Row()));
    }
}

// Counts the paints a widget receives.
class TPaintCounter : public QObject
{
  public:
    // Nothing has to remove the filter again: Qt drops it when the counter is destroyed at the end
    // of the test. The counter has to live in the same thread as the widget.
    explicit TPaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int Count = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++Count;
        // The base class returns false, so the paint is only counted and still reaches the widget.
        return QObject::eventFilter(watched, event);
    }
};

// A key that lists the same records in the same order leaves the grid as it is; one that
// changes the listing repaints it.
TEST_F(WindowUseTest, TheGridIsRepaintedOnlyWhenTheListingChanges)
{
    TForm1& form = *FForm;
    SearchBox(form)->setFocus();
    QTest::keyClicks(SearchBox(form), QStringLiteral("GTPa"));
    QCoreApplication::processEvents();
    const tInt32s found = form.Listing().Sorted();
    // Created after processEvents has delivered the paints of the first four letters, so the count
    // starts at zero for the keys that follow.
    TPaintCounter grid(*Grid(form)->viewport());
    for (const char* key : {"s", "e"}) {
        QTest::keyClicks(SearchBox(form), QString::fromLatin1(key));
        QCoreApplication::processEvents();
        // Checks the premise before the paint count: if "GTPas" or "GTPase" listed something else
        // than "GTPa", a repaint would be right and the next check would mean nothing.
        ASSERT_EQ(form.Listing().Sorted(), found) << key;
        EXPECT_EQ(grid.Count, 0) << key;
    }
    QTest::keyClicks(SearchBox(form), QStringLiteral(" rho"));
    QCoreApplication::processEvents();
    ASSERT_NE(form.Listing().Sorted(), found);
    // Only asks for more than zero, as Qt may merge several updates into one paint event.
    EXPECT_GT(grid.Count, 0);
}

TEST(WindowUseLayoutTest, SearchLabelIsNeverCoveredByTheBox)
{
    // Does without the fixture because the large font has to be set before the form is built. The
    // inner block destroys the form before the old font comes back, so no live window sees that
    // change.
    TWindowEnvironment environment;
    const QFont appFont = QApplication::font();
    QFont wide = appFont;
    wide.setPointSize(22);
    QApplication::setFont(wide);
    {
        TForm1 form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        const auto* label = Named<QLabel>(form, "Label1");
        // Measures the text as well as the label, since text can be wider than its widget. A label
        // at 16 that is 60 wide has right() 75, because right() is the last pixel inside, so a box
        // at 76 passes both checks.
        EXPECT_LE(label->x() + label->fontMetrics().horizontalAdvance(label->text()), SearchBox(form)->x());
        EXPECT_LT(label->geometry().right(), SearchBox(form)->x());
    }
    QApplication::setFont(appFont);
}

TEST_F(WindowUseTest, ChoosingTheGridsFontChangesNothing)
{
    TForm1& form = *FForm;
    const int genes = dfGeneNames;
    // Setting a font could recompute column widths; this one differs on purpose so that a reset
    // would show in the grid and in the saved settings.
    Grid(form)->SetFieldWidth(genes, 279); // a width the user dragged
    const platform::TFont before = Grid(form)->Font();
    // The real dialog preselects what the grid's font resolves to; OK gives just that.
    QFontDialog preselected(before.ToQFont());
    preselected.setOption(QFontDialog::DontUseNativeDialog);
    FEnvironment.Dialogs.NextFont = preselected.currentFont();
    Action(form, "acSetFont")->trigger();
    // The font handed back may carry the family that "before" resolved to on this machine. The
    // grid must keep the name it had, or the settings would store a substitute.
    EXPECT_EQ(Grid(form)->Font().Name, before.Name);
    EXPECT_EQ(Grid(form)->GetFieldWidth(genes), 279);
    // Destroying the form runs FormDestroy, which saves the settings, so they can be read only
    // after this.
    FForm.reset();
    const QByteArray written = FEnvironment.ReadSettings();
    EXPECT_TRUE(written.contains("Font=" + before.Name.toUtf8() + "\n")) << written.toStdString();
    EXPECT_TRUE(written.contains("FieldWidth-4=279\n"));
}

TEST(WindowUseDialogTest, FontDialogOffersTheAllowedSizesAndASample)
{
    // Uses the real dialogs directly, not the environment's, so that what Qt puts on the screen is
    // what gets inspected.
    platform::TDialogs builtIn;
    WhileModalIsOpen([&] { builtIn.PickFont(nullptr, QFont(QStringLiteral("Tahoma"), 12), 8, 20); },
                     [](QDialog& dialog) {
                         // Qt's own font dialog holds its family, style and size lists in this
                         // order, so index 2 is the sizes. The count is asserted first because a
                         // different layout would make that index wrong or out of range.
                         const QList<QListView*> lists = dialog.findChildren<QListView*>();
                         ASSERT_EQ(lists.size(), 3);
                         const QAbstractItemModel* sizes = lists[2]->model();
                         ASSERT_GT(sizes->rowCount(), 0);
                         EXPECT_EQ(sizes->index(0, 0).data().toInt(), 8);
                         EXPECT_EQ(sizes->index(sizes->rowCount() - 1, 0).data().toInt(), 20);
                         EXPECT_EQ(lists[2]->currentIndex().data().toInt(), 12);
                         for (QLineEdit* edit : dialog.findChildren<QLineEdit*>()) {
                             // The sample box is recognised by the text Qt puts in it. Finding it
                             // returns from the lambda, so the failure below is reached only when
                             // no box has that text.
                             if (edit->text() == QStringLiteral("AaBbYyZz")) {
                                 EXPECT_GE(edit->height(), edit->fontMetrics().height());
                                 return;
                             }
                         }
                         ADD_FAILURE() << "no sample";
                     });
}

TEST(WindowUseDialogTest, HelpAndAboutKeepTheirLines)
{
    platform::TDialogs builtIn;
    const QString help = QString::fromStdString(SearchHelpText());
    const QString about = QStringLiteral("Line one of the box\r\nA second line, much longer than the first, "
                                         "longer than half a screen is wide on most screens, and still going "
                                         "on for a while\r\nThe third line");
    for (const QString& text : {help, about}) {
        WhileModalIsOpen([&] { builtIn.ShowMessage(nullptr, QStringLiteral("Title"), text); },
                         [&](QDialog& dialog) {
                             QLabel* shown = nullptr;
                             for (QLabel* label : dialog.findChildren<QLabel*>()) {
                                 // A message box has more labels than the one with the message,
                                 // such as its icon, so the label is picked by words that occur in
                                 // the two texts.
                                 if (label->text().contains(QStringLiteral("line")) ||
                                     label->text().contains(QStringLiteral("Examples")))
                                     shown = label;
                             }
                             ASSERT_NE(shown, nullptr);
                             const QStringList lines = text.split(QStringLiteral("\r\n"));
                             int widest = 0;
                             for (const QString& line : lines)
                                 widest = std::max(widest, shown->fontMetrics().horizontalAdvance(line));
                             EXPECT_GE(shown->contentsRect().width(), widest);
                             // Together with the width check this rules out wrapping. The about
                             // text has three lines, so its label must stay below four line
                             // spacings; one wrapped line would make it four.
                             EXPECT_LT(shown->height(),
                                       shown->fontMetrics().lineSpacing() * (lines.size() + 1));
                         });
    }
}

TEST(WindowUseFrameTest, FirstStartPutsTheWholeFrameOnTheWorkArea)
{
    TWindowEnvironment environment;
    // Lives outside the block because the settings exist only after the first form is destroyed,
    // and the second form is compared with the same rectangle.
    QRect expected;
    {
        TForm1 form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QCoreApplication::processEvents();
        expected = form.screen()->availableGeometry().adjusted(30, 10, -30, -10);
        // Without a frame the two rectangles are equal, and the test could not tell a placed frame
        // from a placed client area.
        ASSERT_NE(form.frameGeometry(), form.geometry()) << "the platform draws no frame";
        EXPECT_EQ(form.frameGeometry(), expected);
        form.close();
    }
    const QByteArray written = environment.ReadSettings();
    EXPECT_TRUE(written.contains("Top=" + QByteArray::number(expected.top()) + "\n"))
        << written.toStdString();
    EXPECT_TRUE(written.contains("Left=" + QByteArray::number(expected.left()) + "\n"));

    // Starts from the stored bounds this time. Ending on the same frame shows that saving and
    // loading agree; a mix of frame and client positions would shift the window at each start.
    TForm1 next;
    next.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));
    QCoreApplication::processEvents();
    EXPECT_EQ(next.frameGeometry(), expected);
}

// The best contrast of any pixel of the cell with the cell's background (its top-left
// pixel, inside the margin): the text's contrast.
double TextContrast(const QImage& image, const platform::TRect& cell)
{
    // Clips to the image, since a cell at the edge can reach past the grabbed viewport and reading
    // a pixel out there is invalid.
    const QRect inside =
        QRect(cell.Left, cell.Top, cell.Right - cell.Left, cell.Bottom - cell.Top) & image.rect();
    const QColor back = image.pixelColor(inside.left() + 1, inside.top() + 1);
    // A contrast ratio is never below 1, which is what a cell without text gives. Taking the best
    // pixel passes over the smoothed edges of letters, whose mixed colours contrast less than the
    // full ink.
    double best = 1;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            best = std::max(best, ContrastRatio(back, image.pixelColor(x, y)));
    }
    return best;
}

TEST(WindowUseDarkTest, RowsAndGlyphsStayReadableOnADarkDesktop)
{
    TWindowEnvironment environment;
    const QPalette light = QApplication::palette();
    // Set before the form exists, so that the colours and glyphs made during construction see the
    // dark palette. It is put back after the form is gone.
    QApplication::setPalette(DarkPalette());
    {
        TForm1 form;
        form.resize(1000, 700);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        const int names = Grid(form)->ColumnOfField(dfProteinNames);
        auto check = [&](const char* what) {
            SCOPED_TRACE(what);
            const QImage image = Grid(form)->viewport()->grab().toImage();
            // Rows 1 and 2 cover both the plain and the alternating background. Each call grabs a
            // new image, so a colour change between calls is seen.
            for (int row : {1, 2})
                EXPECT_GE(TextContrast(image, Grid(form)->CellRect(names, row)), 4.5) << "row " << row;
        };
        check("the default second row colour");
        // A colour the user picked is kept; the text on it is chosen to read.
        environment.Dialogs.NextColor = QColor(255, 255, 160);
        Action(form, "acPickColor")->trigger();
        EXPECT_EQ(form.AlternatingBGColor(), platform::FromQColor(QColor(255, 255, 160)));
        const QImage picked = Grid(form)->viewport()->grab().toImage();
        const platform::TRect row2 = Grid(form)->CellRect(names, 2);
        EXPECT_EQ(picked.pixelColor(row2.Left + 1, row2.Top + 1), QColor(255, 255, 160));
        check("a picked light colour");

        // The outlines of the show-all and exit glyphs stand out from the buttons.
        for (const char* name : {"sbShowAll", "sbExit"}) {
            const auto* button = Named<QToolButton>(form, name);
            const QImage glyph = button->icon().pixmap(16, 16).toImage();
            double best = 1;
            for (int y = 0; y < glyph.height(); ++y) {
                for (int x = 0; x < glyph.width(); ++x) {
                    const QColor ink = glyph.pixelColor(x, y);
                    // Only opaque pixels count: the colour of a partly transparent one is blended
                    // with the button when drawn and says little on its own.
                    if (ink.alpha() == 255)
                        best = std::max(best, ContrastRatio(ink, QColor(53, 53, 53)));
                }
            }
            EXPECT_GE(best, 4.5) << name;
        }
    }
    QApplication::setPalette(light);
}

} // namespace
