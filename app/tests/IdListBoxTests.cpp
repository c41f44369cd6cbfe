// The window's side of field terms and identifier lists: the "Find list" box driven with
// real events, a term the window cannot read, and the second help command.

#include "app/tests/WindowTestSupport.h"

#include "app/IdListBox.h"
#include "data/FieldTerms.h"
#include "data/IdList.h"
#include "data/IdListQuery.h"
#include "data/SearchTexts.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <numeric>
#include <set>
#include <utility>

namespace
{

class IdListBoxTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        Environment = std::make_unique<TWindowEnvironment>();
        Form = std::make_unique<TForm1>();
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    }

    static void TearDownTestSuite()
    {
        Form.reset();
        Environment.reset();
    }

    void SetUp() override { QTest::mouseClick(Named<QToolButton>(*Form, "sbShowAll"), Qt::LeftButton); }

    // The box as Edit > Find list... opens it: shown, not modal.
    static TIdListBox* OpenBox()
    {
        Action(*Form, "acFindList")->trigger();
        auto* box = Named<TIdListBox>(*Form, "IdListBox");
        EXPECT_TRUE(box->isVisible());
        EXPECT_FALSE(box->isModal());
        return box;
    }

    // Pastes text into the box's list as a user does (Ctrl+V) and clicks Find.
    static void PasteAndFind(TIdListBox* box, const QString& text)
    {
        auto* list = Named<QPlainTextEdit>(*box, "ListEdit");
        list->clear();
        QGuiApplication::clipboard()->setText(text);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(list->toPlainText(), text);
        QTest::mouseClick(Named<QPushButton>(*box, "FindButton"), Qt::LeftButton);
    }

    static inline std::unique_ptr<TWindowEnvironment> Environment;
    static inline std::unique_ptr<TForm1> Form;
};

TEST_F(IdListBoxTest, PastedListShowsEveryCarrierOnceAndTheEntriesNotFound)
{
    // 28 entries that the records carry, of every kind the list reads, and two that none does.
    const TDataSets& records = Form->DataSets();
    QStringList entries;
    std::set<std::int32_t> carriers;
    for (std::int32_t r = 0; entries.size() < 28; r += 97) {
        const TDataSet& record = records[std::size_t(r)];
        static const TDataField kinds[] = {dfGeneNames, dfUniprot_IDs, dfProteinIDs, dfENSEMBL_IDs};
        const TDataField field = kinds[entries.size() % 4];
        if (record.TextList(field).empty())
            continue;
        QString entry = QString::fromStdString(record.TextList(field).front());
        if (field == dfProteinIDs)
            entry = entry.section(QLatin1Char('.'), 0, 0); // without its version
        entries.append(entries.size() % 3 == 0 ? entry.toLower() : entry);
    }
    // Independently of the search: every record that carries one of them exactly.
    for (std::size_t r = 0; r < records.size(); ++r)
        for (TDataField field : {dfGeneNames, dfUniprot_IDs, dfProteinIDs, dfENSEMBL_IDs})
            for (const std::string& value : records[r].TextList(field)) {
                QString v = QString::fromStdString(value);
                if (field == dfProteinIDs)
                    v = v.section(QLatin1Char('.'), 0, 0);
                if (entries.contains(v, Qt::CaseInsensitive))
                    carriers.insert(std::int32_t(r));
            }
    const QString pasted = entries.mid(0, 10).join(QLatin1Char('\n')) + QStringLiteral("\nNOSUCH1\t") +
                           entries.mid(10, 10).join(QStringLiteral(", ")) + QStringLiteral(";Nosuch-2 ") +
                           entries.mid(20).join(QLatin1Char(' ')) + QStringLiteral("\n") + entries[0];

    TIdListBox* box = OpenBox();
    PasteAndFind(box, pasted);

    EXPECT_EQ(Named<QLabel>(*box, "ListStatus")->text(), QStringLiteral("28 of 30 listed entries found"));
    EXPECT_EQ(Named<QPlainTextEdit>(*box, "UnmatchedEdit")->toPlainText(),
              QStringLiteral("NOSUCH1\nNosuch-2"));
    EXPECT_EQ(Named<QPlainTextEdit>(*box, "ListEdit")->toPlainText(), pasted);
    // The entries found, as pasted, make the search box's id: term.
    QStringList found = entries;
    found.removeDuplicates();
    EXPECT_EQ(SearchBox(*Form)->text().toStdString(),
              (QStringLiteral("id:") + found.join(QLatin1Char(','))).toStdString());
    const tInt32s& shown = Form->Listing().Sorted();
    EXPECT_EQ(std::set<std::int32_t>(shown.begin(), shown.end()), carriers);
    EXPECT_EQ(shown.size(), carriers.size()); // each record once
    EXPECT_EQ(Grid(*Form)->RowCount(), 1 + static_cast<int>(carriers.size()));
    EXPECT_EQ(ResultText(*Form), QStringLiteral("%1 items have been found.").arg(carriers.size()));
    EXPECT_TRUE(Action(*Form, "acShowAll")->isEnabled());

    // A term typed after it narrows the list; the box keeps what the list found.
    SearchBox(*Form)->setFocus();
    QTest::keyClick(SearchBox(*Form), Qt::Key_End);
    QTest::keyClicks(SearchBox(*Form), QStringLiteral(" length>500"));
    std::set<std::int32_t> longCarriers;
    for (std::int32_t r : carriers)
        if (records[std::size_t(r)].ProteinLength > 500)
            longCarriers.insert(r);
    ASSERT_FALSE(longCarriers.empty());
    ASSERT_LT(longCarriers.size(), carriers.size());
    const tInt32s& narrowed = Form->Listing().Sorted();
    EXPECT_EQ(std::set<std::int32_t>(narrowed.begin(), narrowed.end()), longCarriers);
    EXPECT_EQ(Grid(*Form)->RowCount(), 1 + static_cast<int>(longCarriers.size()));
    EXPECT_EQ(Named<QPlainTextEdit>(*box, "UnmatchedEdit")->toPlainText(),
              QStringLiteral("NOSUCH1\nNosuch-2"));

    // A query typed in its place searches as usual; the box stays open for the next list.
    QTest::keyClick(SearchBox(*Form), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(SearchBox(*Form), QStringLiteral("GTPase"));
    EXPECT_EQ(ResultText(*Form), QStringLiteral("51 items have been found."));
    EXPECT_TRUE(box->isVisible());
    QTest::mouseClick(Named<QPushButton>(*box, "CloseButton"), Qt::LeftButton);
    EXPECT_FALSE(box->isVisible());
}

// Gene names that hold characters the query language reads as its own list the same
// records from the search box as the list found.
TEST_F(IdListBoxTest, EntriesWithTheQuerysOwnCharactersListTheirRecords)
{
    const QString pasted = QStringLiteral("Hsd17b10/Schad\n3'exo\nmrp/plf\nActb");
    std::vector<std::u16string> entries;
    for (const QString& entry : pasted.split(QLatin1Char('\n')))
        entries.push_back(entry.toStdU16String());
    const TIdListResult expected = FindIdList(TSearchTexts(Form->DataSets()), entries);
    ASSERT_EQ(expected.Found(), 4u);

    TIdListBox* box = OpenBox();
    PasteAndFind(box, pasted);
    EXPECT_EQ(SearchBox(*Form)->text().toStdString(), "\"id:Hsd17b10/Schad,3'exo,mrp/plf,Actb\"");
    EXPECT_EQ(Form->Listing().Matches(), expected.Matches);
    QTest::keyClick(SearchBox(*Form), Qt::Key_End);
    QTest::keyClicks(SearchBox(*Form), QStringLiteral(" /actin"));
    EXPECT_LT(Form->Listing().Count(), expected.Matches.size());
    EXPECT_FALSE(Form->Listing().Empty());
    box->close();
}

// A list that finds nothing leaves the search as it was; the box says so.
TEST_F(IdListBoxTest, AListThatFindsNothingLeavesTheSearchAlone)
{
    QTest::keyClicks(SearchBox(*Form), QStringLiteral("kinase"));
    const tInt32s before = Form->Listing().Sorted();
    TIdListBox* box = OpenBox();
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral(" ,;\n"), QStringLiteral("0 of 0 listed entries found")},
        {QStringLiteral("NOSUCH1 nosuch2"), QStringLiteral("0 of 2 listed entries found")},
    };
    for (const auto& [pasted, status] : cases) {
        PasteAndFind(box, pasted);
        EXPECT_EQ(Named<QLabel>(*box, "ListStatus")->text(), status);
        EXPECT_EQ(SearchBox(*Form)->text(), QStringLiteral("kinase"));
        EXPECT_EQ(Form->Listing().Sorted(), before);
    }
    EXPECT_EQ(Named<QPlainTextEdit>(*box, "UnmatchedEdit")->toPlainText(),
              QStringLiteral("NOSUCH1\nnosuch2"));
    box->close();
}

// A long list is read and matched beside the window, which answers meanwhile.
TEST_F(IdListBoxTest, ALongListIsFoundWhileTheWindowAnswers)
{
    TIdListBox* box = OpenBox();
    QString pasted = QStringLiteral("Actb\nP22752\n");
    for (int i = 0; i < 20000; ++i)
        pasted += QStringLiteral("nosuch%1\n").arg(i);
    PasteAndFind(box, pasted);
    auto* find = Named<QPushButton>(*box, "FindButton");
    EXPECT_FALSE(find->isEnabled());
    EXPECT_EQ(Named<QLabel>(*box, "ListStatus")->text(), QStringLiteral("Finding\u2026"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find->isEnabled(); }, 20000));
    EXPECT_EQ(Named<QLabel>(*box, "ListStatus")->text(), QStringLiteral("2 of 20002 listed entries found"));
    EXPECT_EQ(Named<QPlainTextEdit>(*box, "UnmatchedEdit")->toPlainText().count(QLatin1Char('\n')), 19999);
    EXPECT_EQ(SearchBox(*Form)->text(), QStringLiteral("id:Actb,P22752"));
    EXPECT_EQ(Form->Listing().Count(), 2u);
    box->close();
}

// A long list that finds the records under several names each goes into the search box
// whole, by the records' own identifiers (the shorter term), and a typed term still
// narrows it at once.
TEST_F(IdListBoxTest, ALongFoundListGoesWholeIntoTheSearchBox)
{
    const TDataSets& records = Form->DataSets();
    QString pasted;
    for (const TDataSet& record : records)
        for (TDataField field : {dfUniprot_IDs, dfENSEMBL_IDs, dfGeneNames})
            for (const std::string& entry : record.TextList(field))
                pasted += QString::fromStdString(entry) + QLatin1Char('\n');
    ASSERT_GT(pasted.size(), 64 * 1024); // found beside the window
    const TIdListResult expected = FindIdList(TSearchTexts(records), ReadIdList(pasted.toStdU16String()));
    const QString term = QString::fromStdU16String(IdListQuery(records, expected.Matches));
    ASSERT_GT(term.size(), 32767); // past QLineEdit's own limit

    TIdListBox* box = OpenBox();
    PasteAndFind(box, pasted);
    auto* find = Named<QPushButton>(*box, "FindButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return find->isEnabled(); }, 20000));
    EXPECT_TRUE(SearchBox(*Form)->text() == term);
    EXPECT_EQ(Form->Listing().Matches(), expected.Matches);

    SearchBox(*Form)->setFocus();
    QTest::keyClick(SearchBox(*Form), Qt::Key_End);
    QElapsedTimer timer;
    timer.start();
    QTest::keyClicks(SearchBox(*Form), QStringLiteral(" length>500"));
    const double perKey = double(timer.nsecsElapsed()) / 1e6 / 11;
    std::cout << "[ MEASURE  ] keystroke after a " << term.size() << "-character id: term: " << perKey
              << " ms\n";
    const auto longer = std::count_if(expected.Matches.begin(), expected.Matches.end(), [&](std::int32_t r) {
        return records[std::size_t(r)].ProteinLength > 500;
    });
    EXPECT_EQ(Form->Listing().Count(), std::size_t(longer));
    box->close();
}

TEST_F(IdListBoxTest, UnreadableTermSaysWhatAndListsNothing)
{
    SearchBox(*Form)->clear();
    QTest::keyClicks(SearchBox(*Form), QStringLiteral("kinase length>abc"));
    EXPECT_EQ(ResultText(*Form),
              QStringLiteral("Nothing listed: cannot read \"abc\" as a number in \"length>abc\"."));
    EXPECT_TRUE(Form->Listing().Sorted().empty());
    EXPECT_FALSE(Action(*Form, "acCopyCell")->isEnabled());
    // Finishing the number runs the search.
    QTest::keyClick(SearchBox(*Form), Qt::Key_Backspace);
    QTest::keyClick(SearchBox(*Form), Qt::Key_Backspace);
    QTest::keyClick(SearchBox(*Form), Qt::Key_Backspace);
    QTest::keyClicks(SearchBox(*Form), QStringLiteral("500"));
    EXPECT_FALSE(Form->Listing().Sorted().empty());
    for (std::int32_t r : Form->Listing().Sorted())
        EXPECT_GT(Form->DataSets()[std::size_t(r)].ProteinLength, 500);
}

TEST_F(IdListBoxTest, SecondHelpDescribesTheTermsAndTheFirstStaysAsItWas)
{
    Environment->Dialogs.Messages.clear();
    Action(*Form, "acHelpFilters")->trigger();
    Action(*Form, "acHelp")->trigger();
    ASSERT_EQ(Environment->Dialogs.Messages.size(), 2);
    EXPECT_TRUE(Environment->Dialogs.Messages[0].startsWith(
        QStringLiteral("Tavro Mouse Fibroblast Proteomics: ") + QString::fromStdString(FilterHelpText())));
    EXPECT_TRUE(Environment->Dialogs.Messages[0].contains(QStringLiteral("copies>100000")));
    // The window's own part: the list in the search box and the command line.
    EXPECT_TRUE(Environment->Dialogs.Messages[0].contains(QStringLiteral("id:Actb,Tubb5 length>500")));
    EXPECT_TRUE(Environment->Dialogs.Messages[0].contains(QStringLiteral("Copy as command (Ctrl+Shift+C)")));
    EXPECT_EQ(Environment->Dialogs.Messages[1].count(QStringLiteral("\r\n")), 20);
}

} // namespace
