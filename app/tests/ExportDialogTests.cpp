/*
 * Drives the export dialog by mouse and keyboard from the main window's menu and checks the files
 * it writes, its messages and its Alt letters. The window and its environment are shared by the
 * tests, so SetUp puts the search, the sort direction and the error list back to a known state,
 * while each test gets a temporary folder of its own. A test opens the dialog, fills it in and
 * closes it with PressButton, which waits until it is gone so that the next one can be opened.
 * Written text is compared with ExportText and with the cells of the grid.
 */
#include "app/ExportDialog.h"

#include "app/tests/WindowTestSupport.h"
#include "controls/kpContrast.h"
#include "data/Export.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include <unistd.h>

namespace
{

// The helpers are static because they need only the shared window; Folder is the one thing that
// belongs to a single test.
class ExportDialogTest : public TSharedWindowTest
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        // Errors, direction and search text may be left over from the test before, as the window
        // lives on between tests.
        Environment->Dialogs.Errors.clear();
        Grid(*Form)->SetDescending(false);
        SearchBox(*Form)->clear();
        // Typed after the clear, since key clicks add to the text already there. The rows this
        // search lists are the ones the tests export.
        QTest::keyClicks(SearchBox(*Form), QStringLiteral("@lamin"));
    }

    // File > Export... with the mouse, as a user opens it.
    static TExportDialog* OpenExport()
    {
        QMenuBar* bar = Named<QMenuBar>(*Form, "MainMenu1");
        QAction* file = bar->actions().at(0);
        // Menu entries are not widgets, so the click goes to the bar at the middle of the entry's
        // rectangle. The same holds for the menu below.
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(file).center());
        QMenu* menu = file->menu();
        // Gives up with nullptr when the menu does not open in time; the tests assert on the
        // result before using it.
        if (!QTest::qWaitFor([&] { return menu->isVisible(); }))
            return nullptr;
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                          menu->actionGeometry(Action(*Form, "acExport")).center());
        // Relies on the click returning while the dialog is open: a dialog run with exec() would
        // hold the test at the click.
        auto* dialog = Form->findChild<TExportDialog*>(QStringLiteral("ExportDialog"));
        if (!dialog || !QTest::qWaitFor([&] { return dialog->isVisible(); }))
            return nullptr;
        return dialog;
    }

    static void Click(TExportDialog* dialog, const char* name)
    {
        // On the indicator: a radio button takes clicks on its indicator and label only.
        QAbstractButton* button = Named<QAbstractButton>(*dialog, name);
        // Eight pixels from the left and halfway down: for a button 20 high, the point (8, 10).
        // This also hits a push button such as btBrowse.
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(8, button->height() / 2));
    }

    static void TypeFileName(TExportDialog* dialog, const QString& fileName)
    {
        QLineEdit* edit = Named<QLineEdit>(*dialog, "edFileName");
        // The field may already hold a name, so everything is selected and deleted before typing.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, fileName);
    }

    static void PressButton(TExportDialog* dialog, QDialogButtonBox::StandardButton which)
    {
        QTest::mouseClick(Named<QDialogButtonBox>(*dialog, "Buttons")->button(which), Qt::LeftButton);
        // Waits for the dialog to go, as the checks after this read its results. A failure here
        // leaves only this helper; the calling test goes on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }));
    }

    static std::string ReadFile(const QString& fileName)
    {
        QFile file(fileName);
        // A file that cannot be opened gives "(none)", which keeps it apart from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("(none)");
    }

    static tInt32s ShownRows()
    {
        // Sorted() is in ascending order whatever the grid's direction, so a descending grid shows
        // it backwards: 4, 7, 2 is shown as 2, 7, 4.
        tInt32s rows = Form->Listing().Sorted();
        if (Grid(*Form)->Descending())
            std::reverse(rows.begin(), rows.end());
        return rows;
    }

    QTemporaryDir Folder;
};

// The captions that share an Alt letter within one place, "place: caption | caption".
QStringList RepeatedMnemonics(const QString& place, const QStringList& captions)
{
    QMap<QString, QStringList> byKey;
    for (const QString& caption : captions) {
        // "&File" and "&Find" both give Alt+F and land in one list; a caption without a mnemonic
        // gives an empty key and is left out.
        const QKeySequence key = QKeySequence::mnemonic(caption);
        if (!key.isEmpty())
            byKey[key.toString()].append(caption);
    }
    QStringList repeated;
    // The map goes through its keys in sorted order, so Alt+D is reported before Alt+P, whatever
    // the order of the captions.
    for (const QStringList& same : byKey) {
        if (same.size() > 1)
            repeated.append(place + QStringLiteral(": ") + same.join(QStringLiteral(" | ")));
    }
    return repeated;
}

QStringList RepeatedMenuMnemonics(const QString& place, const QWidget& menu)
{
    QStringList captions;
    QStringList repeated;
    for (QAction* action : menu.actions()) {
        captions.append(action->text());
        // A submenu is a place of its own: its letters are compared with each other, not with
        // those of the menu above. Its caption still counts in the menu that holds it.
        if (action->menu())
            repeated += RepeatedMenuMnemonics(action->text(), *action->menu());
    }
    return RepeatedMnemonics(place, captions) + repeated;
}

// On a dark desktop the circle of an unchecked radio button stands out from the window. First
// of the suite: the window's dialog is made here, under the dark palette.
TEST_F(ExportDialogTest, UncheckedRadioButtonsShowOnADarkDesktop)
{
    // The palette belongs to the whole application, so it is kept here and put back at the end for
    // the tests that follow.
    const QPalette light = QApplication::palette();
    QApplication::setPalette(DarkPalette());
    TExportDialog* dialog = OpenExport();
    ASSERT_NE(dialog, nullptr);
    for (const char* name : {"rbCsv", "rbAllFields"}) {
        SCOPED_TRACE(name);
        auto* button = Named<QRadioButton>(*dialog, name);
        // A checked button also draws its dot, which could pass the test for a circle nobody can
        // see.
        ASSERT_FALSE(button->isChecked());
        QStyleOptionButton option;
        option.initFrom(button);
        // The style tells where the circle is, so the label's text, which contrasts anyway, stays
        // out of the search.
        const QRect indicator =
            button->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, button);
        const QImage image = button->grab().toImage();
        const QColor window = dialog->palette().color(QPalette::Window);
        double best = 1;
        for (int y = indicator.top(); y <= indicator.bottom(); ++y) {
            for (int x = indicator.left(); x <= indicator.right(); ++x)
                best = std::max(best, ContrastRatio(window, image.pixelColor(x, y)));
        }
        // One clear pixel is enough: ratios of 1.2, 2.0 and 4.5 leave best at 4.5, which passes.
        EXPECT_GE(best, 3.0);
    }
    PressButton(dialog, QDialogButtonBox::Cancel);
    QApplication::setPalette(light);
}

// An Alt letter that two items share only moves between them. The design's View menu
// gives P and D twice each, and keeps them; the later items take letters of their own.
TEST_F(ExportDialogTest, NoMnemonicRepeatsWithinAMenuOrTheDialog)
{
    QStringList repeated =
        RepeatedMenuMnemonics(QStringLiteral("MainMenu1"), *Named<QMenuBar>(*Form, "MainMenu1"));
    for (const char* popup : {"PopupMenu1", "PopupMenu2"})
        repeated += RepeatedMenuMnemonics(QString::fromLatin1(popup), *Named<QMenu>(*Form, popup));
    // Compared exactly, so a new clash fails, and so does the loss of one of the two kept ones.
    EXPECT_EQ(repeated, (QStringList{"&View: &Dock data panel | &Descending",
                                     "&View: Show data &panel | &Pick second background color..."}));

    TExportDialog* dialog = OpenExport();
    ASSERT_NE(dialog, nullptr);
    QStringList captions;
    // Buttons and labels go into one list because they compete for the same Alt letters in the
    // dialog.
    for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        captions.append(button->text());
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        captions.append(label->text());
    EXPECT_EQ(RepeatedMnemonics(QStringLiteral("Export"), captions), QStringList())
        << captions.join(QStringLiteral(", ")).toStdString();
    PressButton(dialog, QDialogButtonBox::Cancel);
}

TEST_F(ExportDialogTest, WritesTheListedRowsInTheOrderShown)
{
    // Descending order makes the shown order differ from Sorted(), so an export that ignored the
    // direction would be caught. That takes at least two rows, hence the check below.
    Action(*Form, "acDescending")->trigger();
    ASSERT_TRUE(Grid(*Form)->Descending());
    const int rowCount = static_cast<int>(Form->Listing().Sorted().size());
    ASSERT_GT(rowCount, 1);

    TExportDialog* dialog = OpenExport();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Named<QLabel>(*dialog, "LabelRows")->text(),
              QStringLiteral("Export the %1 listed rows, in the order shown.").arg(rowCount));
    Click(dialog, "rbCsv");
    Click(dialog, "rbAllFields");
    const QString fileName = Folder.filePath(QStringLiteral("lamins.csv"));
    // Set before the click on Browse, which asks for the file name at once.
    Environment->Dialogs.NextSaveFile = fileName;
    Click(dialog, "btBrowse");
    EXPECT_TRUE(Environment->Dialogs.SaveFileAsked.second.startsWith(QStringLiteral("Comma-separated")));
    EXPECT_EQ(Named<QLineEdit>(*dialog, "edFileName")->text(), fileName);
    // The extension follows the format.
    Click(dialog, "rbTsv");
    EXPECT_EQ(Named<QLineEdit>(*dialog, "edFileName")->text(), Folder.filePath(QStringLiteral("lamins.tsv")));
    Click(dialog, "rbCsv");
    EXPECT_EQ(Named<QLineEdit>(*dialog, "edFileName")->text(), fileName);
    PressButton(dialog, QDialogButtonBox::Ok);

    TExportOptions options;
    options.Format = TExportFormat::Csv;
    options.Fields = AllExportFields();
    const std::string written = ReadFile(fileName);
    // ExportText gets the rows already in shown order, so this one comparison covers the row
    // order, the fields and the format.
    EXPECT_EQ(written, ExportText(Form->DataSets(), ShownRows(), options));
    // The first line after the header is the grid's first row.
    const std::size_t second = written.find("\r\n") + 2;
    // In "a,b\r\n1,x\r\n" the first line end is at 3, so second is 5; the next is at 8, and the
    // three characters between are "1,x".
    const std::string firstRow = written.substr(second, written.find("\r\n", second) - second);
    // The number counts the rows as shown, so it starts at 1 in descending order too.
    EXPECT_EQ(firstRow.substr(0, 2), "1,");
    const std::string gene = Form->DataSets()[ShownRows()[0]].TextList(dfGeneNames)[0];
    EXPECT_NE(firstRow.find("," + gene), std::string::npos) << firstRow;
    // Row 0 of the grid is the header, so the first data row is 1.
    EXPECT_EQ(CellText(*Form, Grid(*Form)->ColumnOfField(dfGeneNames), 1).toStdString(), gene);
    EXPECT_EQ(StatusText(*Form), QStringLiteral("%1 rows exported to %2.").arg(rowCount).arg(fileName));
    EXPECT_TRUE(Environment->Dialogs.Errors.isEmpty());
}

TEST_F(ExportDialogTest, ShownColumnsAsTsvAndCancelWritesNothing)
{
    const QString fileName = Folder.filePath(QStringLiteral("shown.tsv"));
    TExportDialog* dialog = OpenExport();
    ASSERT_NE(dialog, nullptr);
    TypeFileName(dialog, fileName);
    // Cancelled with a full file name typed in, so only the button can be the reason that no file
    // appears. The same name is exported for real below.
    PressButton(dialog, QDialogButtonBox::Cancel);
    EXPECT_FALSE(QFile::exists(fileName));

    dialog = OpenExport();
    ASSERT_NE(dialog, nullptr);
    Click(dialog, "rbTsv");
    Click(dialog, "rbShownColumns");
    TypeFileName(dialog, fileName);
    PressButton(dialog, QDialogButtonBox::Ok);

    const std::string written = ReadFile(fileName);
    QStringList header;
    for (int col = 0; col < Grid(*Form)->ColCount(); ++col)
        header.append(CellText(*Form, col, 0));
    EXPECT_EQ(written.substr(0, written.find('\n')), header.join(QLatin1Char('\t')).toStdString());
    // One line end for each row and one for the header, which means the last row ends with one
    // too.
    EXPECT_EQ(static_cast<std::size_t>(std::count(written.begin(), written.end(), '\n')),
              Form->Listing().Sorted().size() + 1);
    // Tab-separated files end their lines with "\n" alone, unlike the "\r\n" of the CSV export.
    EXPECT_EQ(written.find('\r'), std::string::npos);
}

TEST_F(ExportDialogTest, AFailedWriteKeepsTheOldFileAndSaysWhy)
{
    const QString existing = Folder.filePath(QStringLiteral("old.tsv"));
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old content\n");
    }
    auto exportTo = [&](const QString& fileName) {
        TExportDialog* dialog = OpenExport();
        ASSERT_NE(dialog, nullptr);
        TypeFileName(dialog, fileName);
        PressButton(dialog, QDialogButtonBox::Ok);
    };
    auto expectUnchanged = [&](const char* reason) {
        EXPECT_EQ(ReadFile(existing), "old content\n") << reason;
        // Hidden files are listed as well, so a half-written temporary file left in the folder
        // would show up here.
        EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.tsv"})
            << reason;
        ASSERT_EQ(Environment->Dialogs.Errors.size(), 1) << reason;
        EXPECT_TRUE(Environment->Dialogs.Errors[0].startsWith(QStringLiteral("Could not write ")))
            << Environment->Dialogs.Errors[0].toStdString();
        // Each failure must add exactly one message, so the list is emptied for the next case.
        Environment->Dialogs.Errors.clear();
    };

    // The disk fills up while the new file is written (a file size limit works as one).
    {
        {
            // The inner block ends the limit before the checks run, so it covers the export alone.
            const TFileSizeLimit limit(16); // less than the header line
            exportTo(existing);
        }
        // Guards the index below, and comes before expectUnchanged, which clears the messages.
        ASSERT_FALSE(Environment->Dialogs.Errors.isEmpty());
        EXPECT_TRUE(Environment->Dialogs.Errors[0].contains(QStringLiteral("File too large")))
            << Environment->Dialogs.Errors[0].toStdString();
        expectUnchanged("file too large");
    }

    // A folder that cannot be written: one the user may not write to, and a file in the
    // place of a folder (which fails even for root, who may write anywhere).
    QFile::setPermissions(Folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Root can still write here, so the export would succeed and the case is left out.
    if (access(Folder.path().toLocal8Bit().constData(), W_OK) != 0) {
        exportTo(existing);
        expectUnchanged("read-only folder");
    }
    // Write permission comes back before the last case, so that the folder itself is not what
    // fails there, and so that Folder can delete its contents.
    QFile::setPermissions(Folder.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Uses old.tsv as if it were a folder: the path ends in "old.tsv/new.tsv".
    exportTo(existing + QStringLiteral("/new.tsv"));
    expectUnchanged("a file for a folder");
}

} // namespace
