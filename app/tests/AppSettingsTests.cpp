/*
 * Checks how the program's settings are read from and written to a settings file. Each test works
 * in a temporary folder: it writes raw text or stores values through TSettingsStore, reads them
 * back with ReadAppSettings, and compares the result with the defaults or the values written. The
 * column list is also tested on its own, without a file, through FieldsFromSetting and
 * FieldsToSetting. Together the case tables show the rule that a damaged or unusable value falls
 * back or is bounded, without harming its neighbours.
 */
#include "app/AppSettings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

class AppSettingsTest : public ::testing::Test
{
  protected:
    QString FileName() const { return FFileName; }

    void WriteFile(const QByteArray& content)
    {
        QFile file(FileName());
        // A failure here leaves only this helper; the calling test goes on, with its failure
        // recorded.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    QByteArray ReadFile() const
    {
        QFile file(FileName());
        // A file that cannot be opened gives empty content, so a check for a contained text fails
        // but one for an absent text passes.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Reads one piece of file content into fresh default values. It also moves FFileName on to
    // settings1.conf, settings2.conf and so forth, so FileName() then means the file read last.
    TAppSettings ReadFrom(const QByteArray& content)
    {
        // A new file each time: the settings class caches what it parsed per file.
        FFileName = FDir.filePath(QStringLiteral("settings%1.conf").arg(++FFileCount));
        WriteFile(content);
        platform::TSettingsStore store(FileName(), QStringLiteral("Main"));
        TAppSettings values;
        ReadAppSettings(store, values);
        return values;
    }

    // Must stay above FFileName, whose initialiser uses it. The folder and its files are removed
    // with the fixture.
    QTemporaryDir FDir;
    QString FFileName = FDir.filePath(QStringLiteral("settings.conf"));
    int FFileCount = 0;
};

TEST_F(AppSettingsTest, MissingStoreGivesDefaults)
{
    TAppSettings values;
    // Set before reading, because the window's bounds have no default of their own: with nothing
    // stored, the caller's rectangle has to survive.
    values.WindowBounds = QRect(30, 10, 900, 700);
    platform::TSettingsStore store(FileName(), QStringLiteral("Main"));
    ReadAppSettings(store, values);
    EXPECT_EQ(values.DataPanelFloatRect, QRect(640, 180, 360, 480));
    EXPECT_EQ(values.DataPanelDockedWidth, 360);
    EXPECT_TRUE(values.DataPanelVisible);
    EXPECT_TRUE(values.DataPanelDocked);
    EXPECT_EQ(values.WindowBounds, QRect(30, 10, 900, 700));
    EXPECT_FALSE(values.Maximized);
    EXPECT_TRUE(values.AlternatingBG);
    EXPECT_EQ(values.AlternatingBGColor, 16773103);
    EXPECT_FALSE(values.ShowAllNames);
    EXPECT_TRUE(values.DoNotSearchIDs);
    EXPECT_EQ(values.SortingField, dfProteinCopyNumberA);
    EXPECT_EQ(values.SearchSortingField, dfProteinNames);
    EXPECT_EQ(values.Fields,
              (TDataFields{dfIndex, dfGeneNames, dfProteinNames, dfProteinDescs, dfProteinLength,
                           dfMolecularWeight, dfProteinCopyNumberA, dfmRNACopyNumberA}));
    EXPECT_EQ(values.FieldWidths[7], -1);
    EXPECT_EQ(values.FieldURLs[dfGeneNames], QString::fromLatin1(DataFieldURLs[dfGeneNames]));
}

TEST_F(AppSettingsTest, WrittenValuesReadBack)
{
    // The values differ from the defaults where these are known from the test above, such as width
    // 300 against 360, so a setting that is not written or not read shows up. The width also lies
    // within the allowed range of 200 to 480, else it would come back changed.
    TAppSettings written;
    written.DataPanelFloatRect = QRect(11, 12, 313, 414);
    written.DataPanelDockedWidth = 300;
    written.DataPanelVisible = false;
    written.DataPanelDocked = false;
    written.WindowBounds = QRect(5, 6, 1000, 800);
    written.Maximized = true;
    written.FontName = QStringLiteral("Sans");
    written.FontSize = -15;
    written.Descending = true;
    written.AlternatingBG = false;
    written.AlternatingBGColor = 0x123456;
    written.ShowAllNames = true;
    written.DoNotSearchIDs = false;
    written.SortingField = dfUniprot_IDs;
    written.SearchSortingField = dfMolecularWeight;
    written.FieldWidths[dfGeneNames] = 77;
    written.FieldURLs[dfProteinIDs] = QStringLiteral("https://example.org/?id=%s");
    written.Fields = {dfIndex, dfProteinNames, dfMGI_IDs, dfProteinLength};
    {
        // The inner scope ends the writing store before another one opens the same file, and Flush
        // has to report success first.
        platform::TSettingsStore store(FileName(), QStringLiteral("Main"));
        WriteAppSettings(store, written);
        ASSERT_TRUE(store.Flush());
    }
    platform::TSettingsStore store(FileName(), QStringLiteral("Main"));
    TAppSettings read;
    ReadAppSettings(store, read);
    EXPECT_EQ(read.DataPanelFloatRect, written.DataPanelFloatRect);
    EXPECT_EQ(read.DataPanelDockedWidth, 300);
    EXPECT_FALSE(read.DataPanelVisible);
    EXPECT_FALSE(read.DataPanelDocked);
    EXPECT_EQ(read.WindowBounds, written.WindowBounds);
    EXPECT_TRUE(read.Maximized);
    EXPECT_EQ(read.FontName, QStringLiteral("Sans"));
    EXPECT_EQ(read.FontSize, -15);
    EXPECT_TRUE(read.Descending);
    EXPECT_FALSE(read.AlternatingBG);
    EXPECT_EQ(read.AlternatingBGColor, 0x123456);
    EXPECT_TRUE(read.ShowAllNames);
    EXPECT_FALSE(read.DoNotSearchIDs);
    EXPECT_EQ(read.SortingField, dfUniprot_IDs);
    EXPECT_EQ(read.SearchSortingField, dfMolecularWeight);
    EXPECT_EQ(read.FieldWidths, written.FieldWidths);
    EXPECT_EQ(read.FieldURLs, written.FieldURLs);
    EXPECT_EQ(read.Fields, written.Fields);

    // Flags are the texts "0" and "1"; only a changed template is stored.
    const QByteArray file = ReadFile();
    EXPECT_TRUE(file.contains("Maximized=1\n"));
    EXPECT_TRUE(file.contains("AlternatingBG=0\n"));
    // Field 2 is dfProteinIDs, whose template was changed above; field 4 is dfGeneNames, which
    // kept its own.
    EXPECT_TRUE(file.contains("FieldURL-2="));
    EXPECT_FALSE(file.contains("FieldURL-4="));
    // dfIndex is left out of the stored list, since reading puts it first anyway. The quotes keep
    // the commas within one text; QSettings would otherwise read a list of several values.
    EXPECT_TRUE(file.contains("Fields=\"3, 10, 1\"\n"));
}

TEST_F(AppSettingsTest, StoredValuesAreClampedAndChecked)
{
    struct Case {
        const char* Line;
        int DockedWidth;
        int SortingField;
        int SearchSortingField;
        bool AlternatingBG;
    };
    // A line gives one setting; the other columns then hold the defaults 360, 30, 3 and true.
    // Widths are bounded to 200..480. Field numbers are cut to their low byte and then checked
    // against 34: 259 becomes 3 and is taken, 300 becomes 44 and gives the default. For the flag,
    // only the text 0, quoted or not, means false; a byte array or a list of zeros does not.
    const Case cases[] = {
        {"DataPanel-DockedWidth=100", 200, 30, 3, true},
        {"DataPanel-DockedWidth=1000", 480, 30, 3, true},
        {"DataPanel-DockedWidth=300", 300, 30, 3, true},
        {"SortingField=300", 360, 30, 3, true}, // 44 after the low byte: above 34
        {"SortingField=259", 360, 3, 3, true},
        {"SortingField=34", 360, 34, 3, true}, // the computed measures are fields like any other
        {"SearchSortingField=35", 360, 30, 3, true},
        {"SearchSortingField=300", 360, 30, 3, true},
        {"SearchSortingField=6", 360, 30, 6, true},
        {"AlternatingBG=0", 360, 30, 3, false},
        {"AlternatingBG=\"0\"", 360, 30, 3, false},
        {"AlternatingBG=7", 360, 30, 3, true},
        {"AlternatingBG=yes", 360, 30, 3, true},
        {"AlternatingBG=@ByteArray(0)", 360, 30, 3, true},
        {"AlternatingBG=0, 0", 360, 30, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        // Every case gets a file with just its own line, so no value carries over from the case
        // before.
        const TAppSettings values = ReadFrom(QByteArray("[Main]\n") + c.Line + "\n");
        EXPECT_EQ(values.DataPanelDockedWidth, c.DockedWidth);
        EXPECT_EQ(values.SortingField, c.SortingField);
        EXPECT_EQ(values.SearchSortingField, c.SearchSortingField);
        EXPECT_EQ(values.AlternatingBG, c.AlternatingBG);
    }
}

TEST_F(AppSettingsTest, StoredFontSizeIsBounded)
{
    struct Case {
        const char* Line;
        int FontSize;
    };
    // The bounds are -96 and 72, each tested at the limit and one beyond it, along with both ends
    // of the integer range. The sign is kept, and 0 passes through unchanged.
    const Case cases[] = {
        {"Font-Size=-2147483648", -96}, {"Font-Size=2147483647", 72}, {"Font-Size=-97", -96},
        {"Font-Size=73", 72},           {"Font-Size=-96", -96},       {"Font-Size=72", 72},
        {"Font-Size=-15", -15},         {"Font-Size=20", 20},         {"Font-Size=0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        EXPECT_EQ(ReadFrom(QByteArray("[Main]\n") + c.Line + "\n").FontSize, c.FontSize);
    }
}

TEST(FieldsSettingTest, ParsesStoredColumnList)
{
    const TDataFields defaults = TAppSettings::DefaultColumnFields();
    struct Case {
        const char* Text;
        TDataFields Fields;
    };
    // dfIndex always comes first, whether stored or not. In the first case 0 is dfIndex again, 99
    // is above 34, x is no number and the second 4 is a duplicate, which leaves 5, 4 and 3.
    // Numbers are cut to the low byte here too: 267 becomes 11, dfMolecularWeight, and 289 becomes
    // 33, a duplicate of the 33 before it. A list of mere blanks and commas gives the defaults,
    // but "x" counts as a list without usable fields and gives only the two fixed columns.
    const Case cases[] = {
        // Protein Names keeps the place it was stored at; without it, it comes second.
        {"5, 4, 3, 0, 99, x, 4", {dfIndex, dfProteinDescs, dfGeneNames, dfProteinNames}},
        {"4, 3, 5, 1, 11, 30, 17", TAppSettings::DefaultColumnFields()},
        {"3, 4, 5", {dfIndex, dfProteinNames, dfGeneNames, dfProteinDescs}},
        {"4, 5, 3, 3", {dfIndex, dfGeneNames, dfProteinDescs, dfProteinNames}},
        {"4, 5", {dfIndex, dfProteinNames, dfGeneNames, dfProteinDescs}},
        {" , ,, ", defaults},
        {"", defaults},
        {"x", {dfIndex, dfProteinNames}},
        {"12,1", {dfIndex, dfProteinNames, dfProteinCopyNumber1, dfProteinLength}},
        {"256, 267, -1", {dfIndex, dfProteinNames, dfMolecularWeight}},
        {"34, 35, 33, 289", {dfIndex, dfProteinNames, dfHalfLifeRatio, dfProteinPerMRNA}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(FieldsFromSetting(QString::fromLatin1(c.Text)), c.Fields);
    }
    // Writing drops dfIndex, so 0, 4, 11 is stored as "4, 11".
    EXPECT_EQ(FieldsToSetting({dfIndex, dfGeneNames, dfMolecularWeight}), QStringLiteral("4, 11"));
    EXPECT_EQ(FieldsToSetting({dfIndex}), QString());
}

TEST_F(AppSettingsTest, DamagedFileKeepsReadableValues)
{
    // An unclosed section line and stray bytes come before the real section. Within it one value
    // is good, one is a broken variant and one is not a number.
    static const char damaged[] = "[Main\n\x01\x02\xff garbage\n[Main]\nShowAllNames=1\n"
                                  "Font-Size=@Variant(\\0\\0)\nSortingField=x\n";
    // The length is given without the literal's closing zero byte, which would otherwise end up in
    // the file.
    WriteFile(QByteArray(damaged, sizeof(damaged) - 1));
    {
        platform::TSettingsStore store(FileName(), QStringLiteral("Main"));
        TAppSettings values;
        ReadAppSettings(store, values);
        EXPECT_TRUE(values.ShowAllNames);
        // The broken size and sorting field fall back to their defaults, while the flag beside
        // them is still read.
        EXPECT_EQ(values.FontSize, 12);
        EXPECT_EQ(values.SortingField, dfProteinCopyNumberA);
        // Writes into the store that was opened on the damaged file, so saving has to work from
        // that state and not just from an empty one.
        WriteAppSettings(store, values);
        EXPECT_TRUE(store.Flush());
    }
    // The rewritten file reads cleanly.
    platform::TSettingsStore store(FileName(), QStringLiteral("Main"));
    TAppSettings values;
    // Set to false first, so that true can only come from the rewritten file.
    values.ShowAllNames = false;
    ReadAppSettings(store, values);
    EXPECT_TRUE(values.ShowAllNames);
    EXPECT_EQ(values.FontSize, 12);
}

TEST(SettingsStoreTest, ProgramNameDropsFolderAndExtension)
{
    // Both slashes and backslashes separate folders, whatever the platform. Only the last
    // extension is dropped, so "Tavro.v2.exe" keeps its ".v2".
    EXPECT_EQ(platform::TSettingsStore::ProgramName(QStringLiteral("/usr/bin/tavro-proteomics")),
              QStringLiteral("tavro-proteomics"));
    EXPECT_EQ(platform::TSettingsStore::ProgramName(QStringLiteral("C:\\Apps\\Tavro.v2.exe")),
              QStringLiteral("Tavro.v2"));
}

} // namespace
