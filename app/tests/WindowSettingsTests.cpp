/*
 * Runs the main window against a settings file in a private folder and checks what it reads,
 * bounds and writes back. A test makes a TWindowEnvironment, stores settings or lets a first
 * window write them, and then builds a TForm1, which reads them as it is constructed. The
 * environment is declared before the windows and so outlives them: a window that goes still saves
 * into its folder. For the same reason a file written by a window is read after that window's
 * block has ended.
 */
#include "app/tests/WindowTestSupport.h"

#include "archive/kpResources.h"
#include "platform/SettingsStore.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <unistd.h>

namespace
{

TEST(WindowSettingsTest, OneWindowWritesWhatTheNextReads)
{
    TWindowEnvironment environment;
    {
        TForm1 form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_TRUE(environment.Dialogs.Errors.isEmpty());
        QTest::mouseClick(Named<QCheckBox>(form, "cbShowAllNames"), Qt::LeftButton);
        Action(form, "acDescending")->trigger();
        Action(form, "acAlternatingBg")->trigger();
        Action(form, "ColumnsMenu")->menu()->actions().at(0)->trigger(); // hides "Gene Names"
        // Lets the work queued by hiding the column finish before a width is set by field.
        QCoreApplication::processEvents();
        Grid(form)->SetFieldWidth(dfMolecularWeight, 123);
        // Wide enough that the panel's share of the window allows the width asked for.
        form.resize(1200, form.height());
        QCoreApplication::processEvents();
        form.resizeDocks({Named<QDockWidget>(form, "PanelDock")}, {280}, Qt::Horizontal);
        QCoreApplication::processEvents();
        // Called by hand, as no splitter is dragged here. The next window must come up with the
        // 280 set above.
        form.DataPanel().Splitter1Moved();
        // Within the test screen's work area (800 x 800): a larger one would be cut to it.
        form.setGeometry(50, 60, 700, 600);
        // Maximized last, after the normal geometry is set: the file must hold both the flag and
        // the 700 x 600 to go back to, not the maximized size.
        form.showMaximized();
        QCoreApplication::processEvents();
        form.close();
    }
    const QByteArray written = environment.ReadSettings();
    EXPECT_TRUE(written.contains("Maximized=1\n"));
    EXPECT_TRUE(written.contains("Width=700\n"));
    EXPECT_TRUE(written.contains("Height=600\n"));
    // The default list is 4, 3, 5, 1, 11, 30, 17; field 4, "Gene Names", was hidden above and is
    // missing. The index column, field 0, is not written, though ColumnFields() gives it first.
    EXPECT_TRUE(written.contains("Fields=\"3, 5, 1, 11, 30, 17\"\n"));
    EXPECT_FALSE(written.contains("FieldURL-"));

    // Built but not shown: the stored values must be in place once the constructor is done.
    TForm1 next;
    EXPECT_TRUE(next.ShowAllNames());
    EXPECT_TRUE(Named<QCheckBox>(next, "cbShowAllNames")->isChecked());
    EXPECT_TRUE(Grid(next)->Descending());
    EXPECT_TRUE(Action(next, "acDescending")->isChecked());
    EXPECT_FALSE(next.AlternatingBG());
    EXPECT_FALSE(Action(next, "acPickColor")->isEnabled());
    EXPECT_EQ(Grid(next)->ColumnFields(), (std::vector<std::uint32_t>{0, 3, 5, 1, 11, 30, 17}));
    EXPECT_EQ(Grid(next)->GetFieldWidth(dfMolecularWeight), 123);
    EXPECT_EQ(next.DataPanel().DataPanelDockedWidth(), 280);
    EXPECT_EQ(next.normalGeometry().size(), QSize(700, 600));
}

// Three starts without a change must show the same columns and write the same list. An order that
// shifted a little with each load and save would show at the second or third start.
TEST(WindowSettingsTest, ColumnOrderSurvivesRestarts)
{
    TWindowEnvironment environment;
    std::vector<std::uint32_t> firstColumns;
    QByteArray firstWritten;
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE(start);
        {
            TForm1 form;
            form.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
            // The first start finds no settings file, so these are the default columns that the
            // later starts are held against.
            if (start == 0)
                firstColumns = Grid(form)->ColumnFields();
            EXPECT_EQ(Grid(form)->ColumnFields(), firstColumns);
            form.close();
        }
        const QByteArray written = environment.ReadSettings();
        EXPECT_TRUE(written.contains("Fields=\"4, 3, 5, 1, 11, 30, 17\"\n")) << written.toStdString();
    }
}

// Good and damaged values stand in one file: a bad entry falls back on its own and must not cost
// the good ones around it, not even those after the broken line.
TEST(WindowSettingsTest, StoredValuesAreCheckedAndDamageIsSurvived)
{
    TWindowEnvironment environment;
    // Of the fields, 5, 4 and 3 are taken; 0 is the index column, which is in front anyway; 99 and
    // x are dropped, and the second 4 is a repeat. That leaves {0, 5, 4, 3}. The blank after \xfe
    // ends the hex escape, as the b of "broken" would otherwise be read as one more digit.
    static const char stored[] = "[Main]\n"
                                 "Fields=\"5, 4, 3, 0, 99, x, 4\"\n"
                                 "SortingField=300\n"
                                 "SearchSortingField=259\n"
                                 "DataPanel-DockedWidth=100\n"
                                 "AlternatingBG=yes\n"
                                 "ShowAllNames=1\n"
                                 "\x01\x02\xff\xfe broken line\n"
                                 "DoNotSearchIDs=@ByteArray(0)\n"
                                 "Font-Size=big\n"
                                 "FieldURL-2=https://example.org/ipi/%s\n";
    // The size is given because the text holds raw bytes; sizeof also counts the closing zero,
    // which must not get into the file.
    environment.WriteSettings(QByteArray(stored, sizeof(stored) - 1));

    TForm1 form;
    EXPECT_TRUE(environment.Dialogs.Errors.isEmpty());
    // Protein Names keeps the place it was stored at.
    EXPECT_EQ(Grid(form)->ColumnFields(), (std::vector<std::uint32_t>{0, 5, 4, 3}));
    // 300 is no usable field, so the full list is sorted by its default, Protein Copy Number.
    EXPECT_EQ(form.Listing().ListAllSortField(), dfProteinCopyNumberA);
    EXPECT_EQ(Grid(form)->SortedField(), static_cast<std::uint32_t>(dfProteinCopyNumberA));
    EXPECT_EQ(form.Listing().SearchSortField(), dfProteinNames);
    // The stored 100 is raised to 200.
    EXPECT_EQ(form.DataPanel().DataPanelDockedWidth(), 200);
    EXPECT_TRUE(form.AlternatingBG());
    EXPECT_TRUE(form.ShowAllNames());
    EXPECT_TRUE(form.Listing().DoNotSearchIDs());
    // "big" is not a number, so the size comes out as 12.
    EXPECT_EQ(Grid(form)->Font().Size, 12);
    EXPECT_EQ(form.FieldInfos()[dfProteinIDs].URL, "https://example.org/ipi/%s");
}

// Field 0 is the index, so sorting by it must leave the records in the order they were loaded:
// place i holds record i.
TEST(WindowSettingsTest, IndexAsSortFieldKeepsRecordOrder)
{
    TWindowEnvironment environment;
    environment.WriteSettings("[Main]\nSortingField=0\n");
    TForm1 form;
    // An assertion rather than an expectation: with a shorter list the loop would read past its
    // end.
    ASSERT_EQ(form.Listing().Sorted().size(), 5028u);
    for (int i = 0; i < 5028; ++i)
        ASSERT_EQ(form.Listing().Sorted()[i], i);
}

TEST(WindowSettingsTest, LoadFailureIsReportedAndTheWindowOpensEmpty)
{
    TWindowEnvironment environment;
    const TEmbeddedResource* resource = FindEmbeddedResource("Z", "DATASET");
    ASSERT_NE(resource, nullptr);
    // A copy is kept because the pointer need not stay good once the entry is taken out. It is
    // registered again below, for the tests that run later in the same process.
    const TEmbeddedResource saved = *resource;
    // Must come before the window is built, which is when the data set is loaded.
    UnregisterEmbeddedResource("Z", "DATASET");
    {
        TForm1 form;
        form.show();
        ASSERT_EQ(environment.Dialogs.Errors.size(), 1);
        EXPECT_EQ(environment.Dialogs.Errors[0],
                  QStringLiteral("File (TavroDataSet.txt) not found in archive."));
        EXPECT_TRUE(form.DataSets().empty());
        EXPECT_TRUE(form.Listing().Sorted().empty());
        EXPECT_TRUE(form.isVisible());
    }
    RegisterEmbeddedResource(saved);
    // The failed run kept the stored columns.
    EXPECT_TRUE(environment.ReadSettings().contains("Fields=\"4, 3, 5, 1, 11, 30, 17\"\n"));
}

// A settings file at the ends of the integer range: the window took its sizes and asked
// for a backing store far beyond any screen, and negated the smallest font size.
TEST(WindowSettingsTest, ExtremeStoredSizesFitTheScreenAndAreWrittenBackSane)
{
    TWindowEnvironment environment;
    environment.WriteSettings("[Main]\n"
                              "Width=2147483647\nHeight=2147483647\n"
                              "DataPanel-Docked=0\n"
                              "DataPanel-Width=2147483647\nDataPanel-Height=2147483647\n"
                              "PlotPanel-Visible=1\nPlotPanel-Floating=1\n"
                              "PlotPanel-Width=2147483647\nPlotPanel-Height=2147483647\n"
                              "Font-Size=-2147483648\n");
    {
        TForm1 form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QCoreApplication::processEvents();
        // The frame geometry checked below includes title bar and borders, so the decorated window
        // has to fit the work area, not just its contents.
        const QRect area = form.screen()->availableGeometry();
        EXPECT_TRUE(area.contains(form.frameGeometry()));
        const QDockWidget* dock = Named<QDockWidget>(form, "PanelDock");
        EXPECT_TRUE(dock->isFloating());
        EXPECT_TRUE(dock->isVisible());
        EXPECT_TRUE(area.contains(dock->frameGeometry()));
        const QDockWidget* plot = Named<QDockWidget>(form, "PlotDock");
        EXPECT_TRUE(plot->isFloating());
        EXPECT_TRUE(plot->isVisible());
        EXPECT_TRUE(area.contains(plot->frameGeometry()));
        // Negating -2147483648 gives a number one above the largest int, so the size has to be
        // bounded before its sign is changed.
        EXPECT_EQ(Grid(form)->Font().Size, -MaxStoredFontHeight);
        form.close();
    }
    // The values as stored, not as a later start would bound them.
    const platform::TSettingsStore written(environment.SettingsFile(), QStringLiteral("Main"));
    // A missing key reads as -1, so the checks for more than 0 also fail when a size was not
    // written at all.
    const auto stored = [&](const char* key) { return written.ReadInteger(QString::fromLatin1(key), -1); };
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_GT(stored("Width"), 0);
    EXPECT_LE(stored("Width"), area.width());
    EXPECT_GT(stored("Height"), 0);
    EXPECT_LE(stored("Height"), area.height());
    EXPECT_GT(stored("DataPanel-Width"), 0);
    EXPECT_LE(stored("DataPanel-Width"), area.width());
    EXPECT_GT(stored("DataPanel-Height"), 0);
    EXPECT_LE(stored("DataPanel-Height"), area.height());
    EXPECT_EQ(stored("Font-Size"), -MaxStoredFontHeight);
}

// Settings that cannot be saved are told in the status bar at the start, while the user
// can still do something about it: the save itself comes as the window goes, unseen, and
// fails; the next start tells again.
TEST(WindowSettingsTest, UnsavableSettingsAreToldAtEachStart)
{
    struct Case {
        const char* Name;
        std::function<void(const QString& folder)> Block;
        // Whether the settings file can still be read once Block has run. A read-only folder
        // leaves it in place; removing the folder takes it away.
        bool StoredValuesRead;
        bool NeedsPermissions = false;
    };
    const Case cases[] = {
        {"a read-only folder",
         [](const QString& folder) { QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner); },
         true, true},
        {"a file in the folder's place",
         [](const QString& folder) {
             // The folder has to go first, as a file cannot be created under the name of an
             // existing folder.
             QDir(folder).removeRecursively();
             QFile file(folder);
             // On failure this returns from the lambda alone, which is possible because the lambda
             // returns nothing.
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Permissions do not hold back the superuser.
        if (c.NeedsPermissions && ::geteuid() == 0)
            continue;
        TWindowEnvironment environment;
        // The default is on, so a stored 0 tells whether the file was read.
        environment.WriteSettings("[Main]\nAlternatingBG=0\n");
        const QString folder = QFileInfo(environment.SettingsFile()).path();
        c.Block(folder);
        // Read after blocking: the stored text in the first case, an empty array in the second,
        // where the file cannot be opened. Both starts must leave it as it is.
        const QByteArray blocked = environment.ReadSettings();
        const QString told = QStringLiteral("The settings cannot be saved: %1 is not writable.")
                                 .arg(QDir::toNativeSeparators(environment.SettingsFile()));
        for (int start = 0; start < 2; ++start) {
            SCOPED_TRACE(start);
            TForm1 form;
            form.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
            QCoreApplication::processEvents();
            EXPECT_EQ(StatusText(form), told);
            // With the file read, the stored 0 gives false; without it, the default gives true.
            EXPECT_EQ(form.AlternatingBG(), !c.StoredValuesRead);
            // A change that the end of the session tries to save.
            QTest::mouseClick(Named<QCheckBox>(form, "cbShowAllNames"), Qt::LeftButton);
            form.close();
        }
        EXPECT_EQ(environment.ReadSettings(), blocked);
        // The folder needs its write permission back for the last check, and for its removal with
        // the temporary folder.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (QFileInfo(folder).isFile())
            QFile::remove(folder);
        // With the way free again, a new window must not go on telling of the failure.
        const TForm1 writable;
        EXPECT_NE(StatusText(writable), told);
    }
}

// A big settings file is damaged: read, it took seconds and gigabytes at every start and
// quit, as its unknown keys were kept and written again.
TEST(WindowSettingsTest, OversizedSettingsFileGivesDefaultsAndIsReplaced)
{
    TWindowEnvironment environment;
    // Both values differ from the defaults and stand at the very top, so a window that read just
    // the start of the file would be found out.
    QByteArray content = "[Main]\nShowAllNames=1\nAlternatingBG=0\n";
    for (int key = 0; content.size() <= 4 * platform::TSettingsStore::MaxFileSize; ++key)
        content += "Unknown-" + QByteArray::number(key) + "=" + QByteArray(40, 'x') + "\n";
    environment.WriteSettings(content);
    {
        TForm1 form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_FALSE(form.ShowAllNames());
        EXPECT_TRUE(form.AlternatingBG());
        // The ShowAllNames=1 expected in the new file comes from this click, not from the old
        // file. AlternatingBG stays at its default, so the old 0 must not come back in the next
        // window.
        QTest::mouseClick(Named<QCheckBox>(form, "cbShowAllNames"), Qt::LeftButton);
        form.close();
    }
    const QByteArray written = environment.ReadSettings();
    EXPECT_LT(written.size(), 64 * 1024);
    EXPECT_FALSE(written.contains("Unknown-"));
    EXPECT_TRUE(written.contains("ShowAllNames=1\n"));
    TForm1 next;
    EXPECT_TRUE(next.ShowAllNames());
    EXPECT_TRUE(next.AlternatingBG());
}

} // namespace
