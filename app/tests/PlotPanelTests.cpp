#include "app/PlotPanel.h"

#include "app/PlotView.h"
#include "app/tests/PlotTestSupport.h"
#include "app/tests/WindowTestSupport.h"
#include "data/IdListQuery.h"

#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include <sys/stat.h>

namespace
{

// The window with its plot panel shown, as a stored setting shows it at start.
class PlotPanelTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Environment.WriteSettings("[Main]\nPlotPanel-Visible=1\nDataPanel-Visible=1\n");
        Form = std::make_unique<TForm1>();
        Form->resize(1400, 900);
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        ASSERT_TRUE(Dock()->isVisible());
        QCoreApplication::processEvents();
    }

    QDockWidget* Dock() const { return Named<QDockWidget>(*Form, "PlotDock"); }
    TPlotView* View() const { return Named<TPlotView>(*Form, "PlotView"); }
    QString Stats() const { return Named<QLabel>(*Form, "PlotStats")->text(); }

    // The listed records that have a positive value of both copy numbers.
    int ListedWithBoth() const
    {
        return static_cast<int>(
            std::count_if(Form->Listing().Sorted().begin(), Form->Listing().Sorted().end(), [&](int r) {
                const TDataSet& record = Form->DataSets()[r];
                return record.Value(dfProteinCopyNumberA) > 0 && record.Value(dfmRNACopyNumberA) > 0;
            }));
    }

    // A drawn record with no other point within a few pixels, so that a click means it alone.
    int LonelyRecord() const
    {
        const TDataSets& records = Form->DataSets();
        for (int candidate = 0; candidate < static_cast<int>(records.size()); ++candidate) {
            QPointF pos;
            if (!View()->PointOf(candidate, pos))
                continue;
            bool alone = true;
            for (int other = 0; other < static_cast<int>(records.size()) && alone; ++other) {
                QPointF otherPos;
                if (other != candidate && View()->PointOf(other, otherPos))
                    alone = std::hypot(otherPos.x() - pos.x(), otherPos.y() - pos.y()) > 8;
            }
            if (alone)
                return candidate;
        }
        return -1;
    }

    TWindowEnvironment Environment;
    std::unique_ptr<TForm1> Form;
};

TEST_F(PlotPanelTest, DefaultScatterAndItsStatistics)
{
    const TPlotAxes& axes = View()->Axes();
    EXPECT_EQ(axes.Kind, TPlotKind::Scatter);
    EXPECT_EQ(axes.X(), (TPlotAxis{dfProteinCopyNumberA, TAxisScale::Log}));
    EXPECT_EQ(axes.ScatterY, (TPlotAxis{dfmRNACopyNumberA, TAxisScale::Log}));
    const TDrawnPoints drawn = DrawnPoints(*View());
    EXPECT_EQ(drawn.Faint, 4309);
    EXPECT_EQ(drawn.Strong, 4309);
    const QString stats = Stats();
    EXPECT_TRUE(stats.contains(QStringLiteral("mRNA Copy Number: n 4,309 · median 17.39")))
        << stats.toStdString();
    EXPECT_TRUE(stats.contains(QStringLiteral("Pearson r of the logs 0.623"))) << stats.toStdString();
    EXPECT_TRUE(stats.contains(QStringLiteral("719 records without mRNA Copy Number")))
        << stats.toStdString();

    // The histogram of the half-lives on log bins.
    Named<QComboBox>(*Form, "PlotKind")->setCurrentIndex(1);
    EXPECT_EQ(View()->Axes().Kind, TPlotKind::Histogram);
    EXPECT_EQ(View()->Axes().X(), (TPlotAxis{dfProteinHalfLifeA, TAxisScale::Log}));
    EXPECT_TRUE(Stats().startsWith(QStringLiteral("Protein Half Life: n 5,028"))) << Stats().toStdString();
}

TEST_F(PlotPanelTest, HighlightedPointsFollowTheSearch)
{
    QTest::keyClicks(SearchBox(*Form), QStringLiteral("kinase"));
    ASSERT_LT(Form->Listing().Sorted().size(), 5028u);
    EXPECT_EQ(DrawnPoints(*View()).Strong, ListedWithBoth());
    EXPECT_TRUE(Stats().contains(QStringLiteral("n ") + QString::number(ListedWithBoth())))
        << Stats().toStdString();
    QTest::keyClick(SearchBox(*Form), Qt::Key_Backspace);
    QTest::keyClicks(SearchBox(*Form), QStringLiteral("zzzzqqq"));
    EXPECT_EQ(DrawnPoints(*View()).Strong, 0);
    SearchBox(*Form)->clear();
    EXPECT_EQ(DrawnPoints(*View()).Strong, 4309);
}

TEST_F(PlotPanelTest, ClickOnAPointSelectsItsRecord)
{
    const int record = LonelyRecord();
    ASSERT_GE(record, 0);
    QPointF pos;
    ASSERT_TRUE(View()->PointOf(record, pos));
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, pos.toPoint());
    EXPECT_EQ(Form->DataPanel().TreeViewTag(), record);
    const int dataRow = Grid(*Form)->SelectedDataRow();
    ASSERT_GE(dataRow, 0);
    EXPECT_EQ(Form->Listing().Sorted()[dataRow], record);
    const std::optional<QPointF> mark = DrawnPoints(*View()).Mark;
    ASSERT_TRUE(mark.has_value());
    EXPECT_LT(std::hypot(mark->x() - pos.x(), mark->y() - pos.y()), 0.01);
}

TEST_F(PlotPanelTest, TheMarkedRecordIsDrawn)
{
    const int record = LonelyRecord();
    ASSERT_GE(record, 0);
    QPointF pos;
    ASSERT_TRUE(View()->PointOf(record, pos));
    const QPoint ring = (pos + QPointF(7, 0)).toPoint();
    const QImage before = View()->grab().toImage();
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, pos.toPoint());
    ASSERT_TRUE(DrawnPoints(*View()).Mark.has_value());
    const QImage after = View()->grab().toImage();
    const qreal ratio = after.devicePixelRatio();
    const QColor drawn = after.pixelColor((QPointF(ring) * ratio).toPoint());
    EXPECT_GT(drawn.red(), 180) << drawn.name().toStdString();
    EXPECT_LT(drawn.blue(), 80) << drawn.name().toStdString();
    EXPECT_NE(before.pixelColor((QPointF(ring) * ratio).toPoint()), drawn);
}

TEST_F(PlotPanelTest, HoverTellsTheGeneAndTheValues)
{
    const int record = LonelyRecord();
    QPointF pos;
    ASSERT_TRUE(View()->PointOf(record, pos));
    QTest::mouseMove(View(), pos.toPoint());
    const TDataSet& data = Form->DataSets()[record];
    const QString status = StatusText(*Form);
    if (!data.TextList(dfGeneNames).empty()) {
        const QString gene = QString::fromStdString(data.TextList(dfGeneNames)[0]);
        EXPECT_TRUE(status.startsWith(gene + QStringLiteral(": "))) << status.toStdString();
    }
    EXPECT_TRUE(status.contains(QStringLiteral("Protein Copy Number "))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("copies per cell"))) << status.toStdString();
}

// The records whose points lie in the rectangle, found by their drawn positions.
std::set<int> RecordsInside(const TPlotView& view, int recordCount, const QRect& rect)
{
    std::set<int> inside;
    for (int record = 0; record < recordCount; ++record) {
        QPointF pos;
        if (view.PointOf(record, pos) && QRectF(rect).contains(pos))
            inside.insert(record);
    }
    return inside;
}

void Drag(QWidget* view, const QPoint& from, const QPoint& to)
{
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(view, (from + to) / 2);
    QTest::mouseMove(view, to);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
}

TEST_F(PlotPanelTest, DraggedRectanglePutsTheIdListOfThePointsInsideInTheSearchBox)
{
    const QRect area(View()->width() / 3, View()->height() / 3, View()->width() / 6, View()->height() / 8);
    const std::set<int> inside = RecordsInside(*View(), static_cast<int>(Form->DataSets().size()), area);
    ASSERT_FALSE(inside.empty());
    Drag(View(), area.topLeft(), area.bottomRight());
    const QString text = SearchBox(*Form)->text();
    ASSERT_TRUE(text.startsWith(QStringLiteral("id:"))) << text.toStdString();
    std::set<QString> listed;
    for (const QString& id : text.mid(3).split(QLatin1Char(',')))
        listed.insert(id);
    std::set<QString> expected;
    for (int record : inside)
        expected.insert(QString::fromStdString(ListingIdentifier(Form->DataSets()[record])));
    EXPECT_EQ(listed, expected);
}

TEST_F(PlotPanelTest, DraggedRectangleListsExactlyTheRecordsInside)
{
    const QRect area(View()->width() / 3, View()->height() / 3, View()->width() / 6, View()->height() / 8);
    const std::set<int> inside = RecordsInside(*View(), static_cast<int>(Form->DataSets().size()), area);
    ASSERT_FALSE(inside.empty());
    Drag(View(), area.topLeft(), area.bottomRight());
    const std::set<int> listed(Form->Listing().Sorted().begin(), Form->Listing().Sorted().end());
    EXPECT_EQ(listed, inside);
    EXPECT_EQ(DrawnPoints(*View()).Strong, static_cast<int>(inside.size()));
}

TEST_F(PlotPanelTest, DataPanelShowsWhereEachMeasureRanks)
{
    ClickCell(*Form, 1, 1);
    const int record = Form->DataPanel().TreeViewTag();
    ASSERT_GE(record, 0);
    QTreeWidget* tree = Named<QTreeWidget>(*Form, "TreeView1");
    QTreeWidgetItem* group = tree->topLevelItem(tree->topLevelItemCount() - 1);
    ASSERT_EQ(group->text(0), QStringLiteral("Rank in the data set"));
    const double value = Form->DataSets()[record].Value(dfProteinCopyNumberA);
    const auto greater =
        std::count_if(Form->DataSets().begin(), Form->DataSets().end(),
                      [&](const TDataSet& other) { return other.Value(dfProteinCopyNumberA) > value; });
    EXPECT_TRUE(group->child(0)->text(0).startsWith(
        QStringLiteral("Protein Copy Number: rank %1 of 5,028, top ")
            .arg(QString::fromStdU16String(IntToStrGrouped(greater + 1)))))
        << group->child(0)->text(0).toStdString();
}

TEST_F(PlotPanelTest, ExportWritesPngAndSvg)
{
    QTemporaryDir folder;
    for (const char* name : {"plot.png", "plot.svg"}) {
        const QString fileName = folder.filePath(QString::fromLatin1(name));
        Environment.Dialogs.NextSaveFile = fileName;
        QTest::mouseClick(Named<QToolButton>(*Form, "PlotExport"), Qt::LeftButton);
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QByteArray content = file.readAll();
        if (fileName.endsWith(QStringLiteral(".png"))) {
            const QImage image = QImage::fromData(content, "PNG");
            EXPECT_EQ(image.size(), View()->size() * 2);
        } else {
            EXPECT_TRUE(content.contains("<svg"));
            EXPECT_GT(content.count("<ellipse") + content.count("<circle") + content.count("<path"), 4000);
        }
    }
    EXPECT_TRUE(Environment.Dialogs.Errors.isEmpty());
}

// The file dialog starts in the home folder, then where the last plot went; a cancelled
// choice keeps that folder.
TEST_F(PlotPanelTest, ExportStartsInTheLastPlotFolderElseHome)
{
    QTemporaryDir folder;
    auto exportTo = [&](const std::optional<QString>& fileName) {
        Environment.Dialogs.NextSaveFile = fileName;
        QTest::mouseClick(Named<QToolButton>(*Form, "PlotExport"), Qt::LeftButton);
        return QFileInfo(Environment.Dialogs.SaveFileAsked.first).absolutePath();
    };
    EXPECT_EQ(exportTo(folder.filePath(QStringLiteral("first.svg"))), QDir::homePath());
    EXPECT_EQ(exportTo(std::nullopt), QFileInfo(folder.path()).absoluteFilePath());
    EXPECT_EQ(exportTo(std::nullopt), QFileInfo(folder.path()).absoluteFilePath());
    EXPECT_EQ(QFileInfo(Environment.Dialogs.SaveFileAsked.first).fileName(), QStringLiteral("plot.png"));
}

// A full disk or a FIFO costs nothing written before: the old file stays, the reason shows.
TEST_F(PlotPanelTest, AFailedExportKeepsTheOldFileAndSaysWhy)
{
    QTemporaryDir folder;
    const QString existing = folder.filePath(QStringLiteral("plot.svg"));
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old plot\n");
    }
    auto exportTo = [&](const QString& fileName) {
        Environment.Dialogs.NextSaveFile = fileName;
        QTest::mouseClick(Named<QToolButton>(*Form, "PlotExport"), Qt::LeftButton);
    };

    {
        const TFileSizeLimit limit(4096); // the drawing is far larger
        exportTo(existing);
        exportTo(folder.filePath(QStringLiteral("new.png")));
    }
    ASSERT_EQ(Environment.Dialogs.Errors.size(), 2);
    EXPECT_TRUE(Environment.Dialogs.Errors[0].contains(QStringLiteral("File too large")))
        << Environment.Dialogs.Errors[0].toStdString();
    QFile old(existing);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old plot\n"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"plot.svg"});

    // A FIFO is refused without being opened, which would wait for a reader.
    const QString fifo = folder.filePath(QStringLiteral("fifo.png"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    exportTo(fifo);
    ASSERT_EQ(Environment.Dialogs.Errors.size(), 3);
    EXPECT_TRUE(Environment.Dialogs.Errors[2].contains(QStringLiteral("Not a regular file")))
        << Environment.Dialogs.Errors[2].toStdString();
}

TEST_F(PlotPanelTest, PlaceAndChoiceAreRemembered)
{
    Named<QComboBox>(*Form, "PlotKind")->setCurrentIndex(1);
    Dock()->setFloating(true);
    QCoreApplication::processEvents();
    Form.reset();
    const QByteArray stored = Environment.ReadSettings();
    EXPECT_TRUE(stored.contains("PlotPanel-Visible=1")) << stored.toStdString();
    EXPECT_TRUE(stored.contains("PlotPanel-Floating=1"));
    EXPECT_TRUE(stored.contains("PlotPanel-Kind=1"));

    Form = std::make_unique<TForm1>();
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    EXPECT_TRUE(Dock()->isFloating());
    EXPECT_TRUE(Dock()->isVisible());
    EXPECT_EQ(View()->Axes().Kind, TPlotKind::Histogram);

    Action(*Form, "acShowPlotPanel")->trigger();
    EXPECT_FALSE(Dock()->isVisible());
    Form.reset();
    EXPECT_TRUE(Environment.ReadSettings().contains("PlotPanel-Visible=0"));
}

} // namespace
