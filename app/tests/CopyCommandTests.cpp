// Edit > Copy as command: the copied line, run by a real shell with the built tavro-query,
// prints the rows the grid shows, in the grid's order, whatever the query holds.

#include "app/tests/WindowTestSupport.h"

#include "app/IdListBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace
{

#ifdef TAVRO_QUERY_PROGRAM
// Path of the built tool, set at build time. Without the macro it is null, and SetUp then skips
// each test of the fixture, so RunCopied never builds a path from null.
constexpr const char* QueryProgram = TAVRO_QUERY_PROGRAM;
#else
constexpr const char* QueryProgram = nullptr;
#endif

// Data flows one way: the steps change the shared window, GridLines reads what it shows, RunCopied
// runs what it copied, and the test compares the two lists of lines. The window outlives a test,
// so a test has to undo the settings it changes.
class CopyCommandTest : public TSharedWindowTest
{
  protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and keeps the test body from running.
        if (!QueryProgram)
            GTEST_SKIP() << "built without tavro-query";
        QTest::mouseClick(Named<QToolButton>(*Form, "sbShowAll"), Qt::LeftButton);
    }

    // Adds to what the search box already holds, because End puts the cursor behind the existing
    // text. The case of the found list relies on this: " length>400" has to follow the id term
    // that the list box left there.
    static void Type(const QString& text)
    {
        SearchBox(*Form)->setFocus();
        QTest::keyClick(SearchBox(*Form), Qt::Key_End);
        QTest::keyClicks(SearchBox(*Form), text);
    }

    // Sorts by a column as a header click does.
    static void ClickHeader(TDataField field)
    {
        const int col = Grid(*Form)->ColumnOfField(field);
        // The column is scrolled to the left edge first, since a click needs its cell in view; the
        // pending events are then handled so that the click meets the new layout. Row 0 is the
        // header.
        Grid(*Form)->SetLeftCol(col);
        QCoreApplication::processEvents();
        ClickCell(*Form, col, 0);
    }

    // The grid's rows, each as its cells joined by tabs, the header first.
    static QStringList GridLines()
    {
        QStringList lines;
        // An empty listing counts as the header line alone, whatever RowCount says, which is also
        // what the command has to print then.
        const int rows = Form->Listing().Empty() ? 1 : Grid(*Form)->RowCount();
        for (int row = 0; row < rows; ++row) {
            QStringList cells;
            for (int col = 0; col < Grid(*Form)->ColCount(); ++col)
                cells.append(CellText(*Form, col, row));
            lines.append(cells.join(QLatin1Char('\t')));
        }
        return lines;
    }

    // Ctrl+Shift+C in the grid, then the clipboard's line run by /bin/sh in an empty folder.
    static QStringList RunCopied(QString& command, const QTemporaryDir& folder)
    {
        // Cleared first, so that a shortcut that copies nothing gives an empty command and not the
        // line of the case before.
        QGuiApplication::clipboard()->clear();
        Grid(*Form)->setFocus();
        QTest::keyClick(Grid(*Form), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        command = QGuiApplication::clipboard()->text();
        QProcess shell;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The built program's folder goes in front of PATH, so that the bare name tavro-query in
        // the copied line finds this build before an installed one.
        environment.insert(QStringLiteral("PATH"), QFileInfo(QString::fromUtf8(QueryProgram)).absolutePath() +
                                                       QLatin1Char(':') +
                                                       environment.value(QStringLiteral("PATH")));
        shell.setProcessEnvironment(environment);
        shell.setWorkingDirectory(folder.path());
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
        // EXPECT and not ASSERT, because an ASSERT cannot return from a function that has a
        // result.
        EXPECT_TRUE(shell.waitForFinished(30000));
        EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
        QString out = QString::fromUtf8(shell.readAllStandardOutput());
        // Only the newline that ends the last line is dropped: "a\nb\n" gives "a" and "b", without
        // an empty third entry. A further blank line would still count as a row and fail the
        // comparison.
        if (out.endsWith(QLatin1Char('\n')))
            out.chop(1);
        return out.split(QLatin1Char('\n'));
    }
};

TEST_F(CopyCommandTest, TheCopiedCommandListsTheGridsRowsInItsOrder)
{
    struct TCase {
        const char* Name;
        std::function<void()> Steps;
        const char* InCommand; // a part the line must hold
        bool AtEnd = false;    // and end with
    };
    // The order of the cases matters, as sort order, search option and added column carry over
    // from one to the next. In the dash case, "--" ends the options, so that -1 is read as the
    // query.
    const TCase cases[] = {
        {"all records", [] {}, "tavro-query --sort 'Protein Copy Number' --fields 'Index,Gene Names,"},
        {"query, sorted twice, descending",
         [] {
             Type(QStringLiteral("kinase /@protein"));
             // The clicks add up: the first column clicked stays the main key and the second comes
             // after it, as the expected --sort list shows.
             ClickHeader(dfGeneNames);
             ClickHeader(dfmRNACopyNumberA);
             Action(*Form, "acDescending")->trigger();
         },
         "--sort 'Gene Names,mRNA Copy Number' --descending"},
        {"identifiers searched, a column added, what a shell reads as its own",
         [] {
             QTest::mouseClick(Named<QCheckBox>(*Form, "cbDoNotSearchIDs"), Qt::LeftButton);
             Action(*Form, "ColumnsMenu")->menu()->actions().at(10)->trigger();
             // Holds a single quote, double quotes, pipes, a semicolon and both forms of command
             // substitution. Should one of the substitutions reach the shell unquoted, touch would
             // leave a file named pwned in the working folder.
             Type(QStringLiteral("P22752 | \"protein kinase C\" | it's | $(touch pwned) `touch pwned` ; x"));
         },
         "--ids"},
        {"a query beginning with a dash", [] { Type(QStringLiteral("-1")); }, "-- -1"},
        // Leaves the full listing standing, where the same query alone lists nothing.
        {"nothing to search for, typed over the full listing", [] { Type(QStringLiteral("\"\"")); },
         "RefSeq mRNA IDs'", true},
        {"nothing to search for, a query", [] { Type(QStringLiteral("/")); }, " -- /", true},
        {"a found list narrowed by a typed term",
         [] {
             Action(*Form, "acFindList")->trigger();
             auto* box = Named<TIdListBox>(*Form, "IdListBox");
             auto* list = Named<QPlainTextEdit>(*box, "ListEdit");
             list->setFocus();
             list->selectAll();
             // Eight words are typed but the expected query holds six, without Vim and nosuch. The
             // quote in 3'exo appears there as '\'', which closes the quoted text, adds a literal
             // quote and opens it again.
             QTest::keyClicks(list, QStringLiteral("Actb Tubb5 Hsd17b10/Schad 3'exo Lmna Lmnb1 Vim nosuch"));
             QTest::mouseClick(Named<QPushButton>(*box, "FindButton"), Qt::LeftButton);
             box->close();
             Type(QStringLiteral(" length>400"));
         },
         "-- '\"id:Actb,Tubb5,Hsd17b10/Schad,3'\\''exo,Lmna,Lmnb1\" length>400'"},
    };
    // Each case starts from the full listing and keeps the settings the ones before it made.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QTest::mouseClick(Named<QToolButton>(*Form, "sbShowAll"), Qt::LeftButton);
        c.Steps();
        // Read before the command is copied and run, so that the rows are those the steps left.
        const QStringList shown = GridLines();
        QTemporaryDir folder;
        QString command;
        const QStringList printed = RunCopied(command, folder);
        EXPECT_TRUE(command.startsWith(QStringLiteral("tavro-query "))) << command.toStdString();
        EXPECT_TRUE(c.AtEnd ? command.endsWith(QString::fromUtf8(c.InCommand))
                            : command.contains(QString::fromUtf8(c.InCommand)))
            << command.toStdString();
        EXPECT_EQ(printed.size(), shown.size()) << command.toStdString();
        // Compared inside EXPECT_TRUE, so a mismatch prints the command and not two full listings.
        EXPECT_TRUE(printed == shown) << command.toStdString();
        EXPECT_TRUE(QDir(folder.path()).isEmpty()) << command.toStdString();
    }
    // What the steps changed goes back, for the tests after this one.
    QTest::mouseClick(Named<QCheckBox>(*Form, "cbDoNotSearchIDs"), Qt::LeftButton);
    // Both the check box and the column item are toggles, so a second use undoes the first. The
    // index has to be the same as in the case above.
    Action(*Form, "ColumnsMenu")->menu()->actions().at(10)->trigger();
    Action(*Form, "acAscending")->trigger();
}

TEST_F(CopyCommandTest, TheMenuItemHasALetterOfItsOwn)
{
    QMenu* edit = nullptr;
    for (QAction* item : Form->findChild<QMenuBar*>()->actions())
        if (item->text() == QStringLiteral("&Edit"))
            edit = item->menu();
    ASSERT_NE(edit, nullptr);
    QStringList letters;
    for (QAction* item : edit->actions()) {
        const qsizetype amp = item->text().indexOf(QLatin1Char('&'));
        // The letter after the ampersand is the item's access key: "Copy &as command" gives "a".
        // Lower case makes "A" and "a" count as the same key.
        if (amp >= 0)
            letters.append(item->text().mid(amp + 1, 1).toLower());
    }
    EXPECT_TRUE(edit->actions().contains(Action(*Form, "acCopyCommand")));
    EXPECT_EQ(Action(*Form, "acCopyCommand")->text(), QStringLiteral("Copy &as command"));
    // Two items sharing a letter leave one entry here, and an item without a letter adds none, so
    // either makes the count fall short.
    letters.removeDuplicates();
    EXPECT_EQ(letters.size(), edit->actions().size() - 1); // less the separator
}

} // namespace
