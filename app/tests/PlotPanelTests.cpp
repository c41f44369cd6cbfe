/*
 * Drives the plot panel of a real main window by mouse, keyboard and search box, and checks what
 * the plot draws and says. The fixture starts the window from stored settings; a test then changes
 * the listing, the axes or the overlays and compares the view with values worked out from the
 * records themselves. Point positions come from PointOf, counts of drawn points from DrawnPoints
 * and the statistics from the text of a label. Fixed numbers such as 4,309 points among 5,028
 * records belong to the data set that the window loads, and change with it.
 */
#include "app/PlotPanel.h"

#include "app/PlotView.h"
#include "app/tests/PlotTestSupport.h"
#include "app/tests/WindowTestSupport.h"
#include "data/IdListQuery.h"
#include "data/Statistics.h"

#include <QAccessible>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numeric>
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
        // Written before the window is constructed, because the window takes the visibility of its
        // panels from the stored settings.
        Environment.WriteSettings("[Main]\nPlotPanel-Visible=1\nDataPanel-Visible=1\n");
        Form = std::make_unique<TForm1>();
        // Point positions and simulated clicks depend on the layout. A fixed size, an exposed
        // window and handled events give the tests a settled one to measure.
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
        // Sorted() holds record numbers in the order of the listing, so each is looked up in
        // DataSets(). A log axis has no place for zero or less, hence the test for positive
        // values: the result is the number of highlighted points to expect.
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
            // PointOf returns false for a record without a point. Such a record is passed over
            // here as a candidate and below as a neighbour.
            if (!View()->PointOf(candidate, pos))
                continue;
            // The inner loop ends at the first neighbour within 8 pixels, so a crowded candidate
            // is given up early and only a lonely one is compared with all records.
            bool alone = true;
            for (int other = 0; other < static_cast<int>(records.size()) && alone; ++other) {
                QPointF otherPos;
                if (other != candidate && View()->PointOf(other, otherPos))
                    alone = std::hypot(otherPos.x() - pos.x(), otherPos.y() - pos.y()) > 8;
            }
            if (alone)
                return candidate;
        }
        // No point stands alone. The value is no record number, so it must not be used to index
        // DataSets().
        return -1;
    }

    // Declared before Form and so destroyed after it: a closing window still writes its settings,
    // and the environment has to be there to take them.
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
    // Without a search all records are listed, so there are as many highlighted points as faint
    // ones. The 719 records without an mRNA value make up the rest: 4,309 + 719 = 5,028.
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
    // QString::number sets no thousands separator, while the statistics write 4,309. The
    // comparison therefore holds only for a result of fewer than 1,000 records.
    EXPECT_TRUE(Stats().contains(QStringLiteral("n ") + QString::number(ListedWithBoth())))
        << Stats().toStdString();
    // Backspace leaves "kinas", and the next keys make it "kinaszzzzqqq", which matches no record.
    // The plot then has nothing to highlight until the box is cleared.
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
    // The click goes to a whole pixel, up to half a pixel off the point in each direction. With no
    // neighbour within 8 pixels it still means this record.
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, pos.toPoint());
    EXPECT_EQ(Form->DataPanel().TreeViewTag(), record);
    // The grid counts rows of the listing while the data panel holds a record number, so the row
    // has to go through Sorted() before the two can be compared.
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
    // The probe lies 7 pixels to the right of the point, on the ring that marks a selected record.
    // The same pixel is read before and after the click, which shows that the selection changed
    // it.
    const QPoint ring = (pos + QPointF(7, 0)).toPoint();
    const QImage before = View()->grab().toImage();
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, pos.toPoint());
    ASSERT_TRUE(DrawnPoints(*View()).Mark.has_value());
    const QImage after = View()->grab().toImage();
    const qreal ratio = after.devicePixelRatio();
    // A grabbed image is measured in device pixels, the probe in logical ones. At a ratio of 2 the
    // probe (100, 50) is the image pixel (200, 100).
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
    // A record can lack gene names. The start of the status text is then left unchecked, and the
    // values below still are.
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
        // QRectF(rect) spans the full width, whereas QRect::bottomRight() is the last pixel
        // inside. With left 100 and width 50 the rectangle reaches to 150, but a drag to
        // bottomRight() ends at 149. The expected set matches only if the view counts its last
        // pixel in as well.
        if (view.PointOf(record, pos) && QRectF(rect).contains(pos))
            inside.insert(record);
    }
    return inside;
}

void Drag(QWidget* view, const QPoint& from, const QPoint& to)
{
    // The move to the middle comes before the one to the end, so the view sees a drag under way
    // with the button held, and not a press and a release at two places.
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(view, (from + to) / 2);
    QTest::mouseMove(view, to);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
}

TEST_F(PlotPanelTest, DraggedRectanglePutsTheIdListOfThePointsInsideInTheSearchBox)
{
    const QRect area(View()->width() / 3, View()->height() / 3, View()->width() / 6, View()->height() / 8);
    const std::set<int> inside = RecordsInside(*View(), static_cast<int>(Form->DataSets().size()), area);
    // With no point inside, the test would say nothing about which records a rectangle picks.
    ASSERT_FALSE(inside.empty());
    Drag(View(), area.topLeft(), area.bottomRight());
    const QString text = SearchBox(*Form)->text();
    ASSERT_TRUE(text.startsWith(QStringLiteral("id:"))) << text.toStdString();
    std::set<QString> listed;
    // mid(3) drops the "id:", so that "id:a,b" gives a and b. Comparing sets leaves the order of
    // the identifiers open, and an identifier listed twice would go unnoticed.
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
    // Each record inside was found by its drawn point, so all the listed records have one and the
    // two counts are equal.
    EXPECT_EQ(DrawnPoints(*View()).Strong, static_cast<int>(inside.size()));
}

TEST_F(PlotPanelTest, DataPanelShowsWhereEachMeasureRanks)
{
    ClickCell(*Form, 1, 1);
    const int record = Form->DataPanel().TreeViewTag();
    ASSERT_GE(record, 0);
    QTreeWidget* tree = Named<QTreeWidget>(*Form, "TreeView1");
    // The group of ranks is the last one at the top level of the tree, so it is found by position
    // and then confirmed by its caption.
    QTreeWidgetItem* group = tree->topLevelItem(tree->topLevelItemCount() - 1);
    ASSERT_EQ(group->text(0), QStringLiteral("Rank in the data set"));
    const double value = Form->DataSets()[record].Value(dfProteinCopyNumberA);
    // The rank is one more than the number of greater values, so equal values share a rank: among
    // 9, 7, 7 and 3 both sevens have rank 2.
    const auto greater =
        std::count_if(Form->DataSets().begin(), Form->DataSets().end(),
                      [&](const TDataSet& other) { return other.Value(dfProteinCopyNumberA) > value; });
    EXPECT_TRUE(group->child(0)->text(0).startsWith(
        QStringLiteral("Protein Copy Number: rank %1 of 5,028, top ")
            .arg(QString::fromStdU16String(IntToStrGrouped(greater + 1)))))
        << group->child(0)->text(0).toStdString();
}

// Typed into a spin box as a user types: the old value selected and replaced.
void TypeInto(QSpinBox* box, int value)
{
    // Ctrl+A and the digits are meant for the edit field of the box, and Enter ends the edit, so
    // that the new value holds before the next step reads it.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QString::number(value));
    QTest::keyClick(box, Qt::Key_Enter);
}

TEST_F(PlotPanelTest, ExportWritesPngAndSvgAtTheChosenSize)
{
    TypeInto(Named<QSpinBox>(*Form, "PlotExportWidth"), 1000);
    TypeInto(Named<QSpinBox>(*Form, "PlotExportHeight"), 700);
    TypeInto(Named<QSpinBox>(*Form, "PlotExportDpi"), 150);
    QTemporaryDir folder;
    for (const char* name : {"plot.png", "plot.svg"}) {
        const QString fileName = folder.filePath(QString::fromLatin1(name));
        // The answer of the file dialog has to be set before the click, because the click runs the
        // whole export, and the file is read right after it.
        Environment.Dialogs.NextSaveFile = fileName;
        QTest::mouseClick(Named<QToolButton>(*Form, "PlotExport"), Qt::LeftButton);
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QByteArray content = file.readAll();
        if (fileName.endsWith(QStringLiteral(".png"))) {
            const QImage image = QImage::fromData(content, "PNG");
            EXPECT_EQ(image.size(), QSize(1000, 700));
            // The resolution travels in the file (its pHYs chunk, in dots per metre).
            EXPECT_NEAR(image.dotsPerMeterX() * 0.0254, 150, 0.5);
            // 150 dpi are 150 / 0.0254 = 5905.5 dots per metre, and the PNG file holds a whole
            // number. The tolerance of half a dot per inch covers that rounding.
            EXPECT_NEAR(image.dotsPerMeterY() * 0.0254, 150, 0.5);
        } else {
            EXPECT_TRUE(content.contains("<svg"));
            // 1,000 by 700 pixels (at 96 to the inch) showing what the PNG image shows: the
            // plot laid out at 150 dpi.
            EXPECT_TRUE(content.contains("width=\"264.583mm\" height=\"185.208mm\""))
                << content.left(300).toStdString();
            // The size on paper comes from the pixels, 1000 / 96 * 25.4 = 264.583 mm, and the
            // viewBox from the layout at 150 dpi: 1000 * 96 / 150 = 640 and 700 * 96 / 150 = 448.
            EXPECT_TRUE(content.contains("viewBox=\"0 0 640 448\"")) << content.left(300).toStdString();
            // A point may be written as any of the three shapes, so they are counted together.
            // More than 4,000 of them show that the 4,309 points went out as shapes and not as one
            // embedded picture.
            EXPECT_GT(content.count("<ellipse") + content.count("<circle") + content.count("<path"), 4000);
        }
    }
    EXPECT_TRUE(Environment.Dialogs.Errors.isEmpty());

    // At twice the dots per inch the same pixels hold a plot laid out at half the size, so
    // that its text keeps its size on paper: the frame, the longest dark line, is shorter.
    const auto frameWidth = [&](int dpi) {
        TypeInto(Named<QSpinBox>(*Form, "PlotExportDpi"), dpi);
        const QString fileName = folder.filePath(QStringLiteral("at%1.png").arg(dpi));
        Environment.Dialogs.NextSaveFile = fileName;
        QTest::mouseClick(Named<QToolButton>(*Form, "PlotExport"), Qt::LeftButton);
        const QImage image(fileName);
        int longest = 0;
        for (int y = 0; y < image.height(); ++y) {
            int run = 0;
            for (int x = 0; x < image.width(); ++x) {
                // Counts dark pixels in a row and starts again at each lighter one: dark, dark,
                // light, dark gives 1, 2, 0, 1 and a longest run of 2.
                run = qGray(image.pixel(x, y)) < 80 ? run + 1 : 0;
                longest = std::max(longest, run);
            }
        }
        return longest;
    };
    const int at96 = frameWidth(96);
    const int at192 = frameWidth(192);
    // At 96 dpi the 1,000 pixels hold a layout 1,000 units wide, at 192 dpi one of 500 units drawn
    // twice as large. The margins with the axis text then take about twice the pixels, and the
    // frame loses what they gain.
    EXPECT_GT(at96, 800);
    EXPECT_LT(at192, at96 - 60);
}

// The file dialog starts in the home folder, then where the last plot went; a cancelled
// choice keeps that folder.
TEST_F(PlotPanelTest, ExportStartsInTheLastPlotFolderElseHome)
{
    QTemporaryDir folder;
    // Returns the folder that the dialog proposed, not the one of the chosen file, so the effect
    // of a choice shows only in the next call. An empty optional stands for a cancelled dialog.
    auto exportTo = [&](const std::optional<QString>& fileName) {
        Environment.Dialogs.NextSaveFile = fileName;
        QTest::mouseClick(Named<QToolButton>(*Form, "PlotExport"), Qt::LeftButton);
        return QFileInfo(Environment.Dialogs.SaveFileAsked.first).absolutePath();
    };
    EXPECT_EQ(exportTo(folder.filePath(QStringLiteral("first.svg"))), QDir::homePath());
    EXPECT_EQ(exportTo(std::nullopt), QFileInfo(folder.path()).absoluteFilePath());
    EXPECT_EQ(exportTo(std::nullopt), QFileInfo(folder.path()).absoluteFilePath());
    // Only the folder is remembered: the proposed name is still plot.png, although the last plot
    // was saved as first.svg.
    EXPECT_EQ(QFileInfo(Environment.Dialogs.SaveFileAsked.first).fileName(), QStringLiteral("plot.png"));
}

// A full disk or a FIFO costs nothing written before: the old file stays, the reason shows.
TEST_F(PlotPanelTest, AFailedExportKeepsTheOldFileAndSaysWhy)
{
    QTemporaryDir folder;
    const QString existing = folder.filePath(QStringLiteral("plot.svg"));
    {
        // The file is closed at the end of this block, so its content is on disk before an export
        // tries to replace it.
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old plot\n");
    }
    auto exportTo = [&](const QString& fileName) {
        Environment.Dialogs.NextSaveFile = fileName;
        QTest::mouseClick(Named<QToolButton>(*Form, "PlotExport"), Qt::LeftButton);
    };

    {
        // The block bounds the life of the limit: it covers the two exports, one over an existing
        // file and one to a new name, and neither the checks nor the FIFO below.
        const TFileSizeLimit limit(4096); // the drawing is far larger
        exportTo(existing);
        exportTo(folder.filePath(QStringLiteral("new.png")));
    }
    // Errors are collected over the whole test: two from the exports under the limit, and the FIFO
    // adds a third at index 2.
    ASSERT_EQ(Environment.Dialogs.Errors.size(), 2);
    EXPECT_TRUE(Environment.Dialogs.Errors[0].contains(QStringLiteral("File too large")))
        << Environment.Dialogs.Errors[0].toStdString();
    QFile old(existing);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old plot\n"));
    // Hidden files are listed too, so a partly written new.png or a leftover temporary file would
    // show up here.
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
    // A click flips a box, so the values expected below depend on the defaults: labels start on
    // and become 0, medians start off and become 1. The fit line is left alone and stays 0.
    QTest::mouseClick(Named<QCheckBox>(*Form, "PlotLabels"), Qt::LeftButton);
    QTest::mouseClick(Named<QCheckBox>(*Form, "PlotMedians"), Qt::LeftButton);
    TypeInto(Named<QSpinBox>(*Form, "PlotExportWidth"), 2400);
    Named<QComboBox>(*Form, "PlotKind")->setCurrentIndex(1);
    Dock()->setFloating(true);
    QCoreApplication::processEvents();
    // The settings are written when the window goes away, so it has to be destroyed before they
    // are read.
    Form.reset();
    const QByteArray stored = Environment.ReadSettings();
    EXPECT_TRUE(stored.contains("PlotPanel-Visible=1")) << stored.toStdString();
    EXPECT_TRUE(stored.contains("PlotPanel-Floating=1"));
    EXPECT_TRUE(stored.contains("PlotPanel-Kind=1"));
    EXPECT_TRUE(stored.contains("PlotPanel-Labels=0"));
    EXPECT_TRUE(stored.contains("PlotPanel-Medians=1"));
    EXPECT_TRUE(stored.contains("PlotPanel-FitLine=0"));
    EXPECT_TRUE(stored.contains("PlotPanel-ExportWidth=2400"));

    // The second window shares nothing with the first but the stored settings, so what it shows
    // must have come from them.
    Form = std::make_unique<TForm1>();
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    EXPECT_TRUE(Dock()->isFloating());
    EXPECT_TRUE(Dock()->isVisible());
    EXPECT_EQ(View()->Axes().Kind, TPlotKind::Histogram);
    EXPECT_EQ(View()->Overlays(), (TPlotOverlays{false, true, false}));
    EXPECT_FALSE(Named<QCheckBox>(*Form, "PlotLabels")->isChecked());
    EXPECT_EQ(Named<QSpinBox>(*Form, "PlotExportWidth")->value(), 2400);

    // The action toggles the panel. It is visible at this point, so one trigger hides it, and
    // closing the window stores the 0.
    Action(*Form, "acShowPlotPanel")->trigger();
    EXPECT_FALSE(Dock()->isVisible());
    Form.reset();
    EXPECT_TRUE(Environment.ReadSettings().contains("PlotPanel-Visible=0"));
}

// The records drawn nearest to the middle of the cloud: the most crowded place to name them.
std::vector<int> CrowdedRecords(const TPlotView& view, int recordCount, std::size_t count)
{
    std::vector<std::pair<double, int>> byDistance;
    const QPointF middle(view.width() / 2.0, view.height() / 2.0);
    for (int record = 0; record < recordCount; ++record) {
        QPointF pos;
        if (view.PointOf(record, pos))
            byDistance.emplace_back(std::hypot(pos.x() - middle.x(), pos.y() - middle.y()), record);
    }
    // Pairs are ordered by distance and then by record number, so that equal distances give the
    // same choice on each run. The records are returned nearest first, and fewer than count if
    // fewer have a point.
    std::sort(byDistance.begin(), byDistance.end());
    std::vector<int> records;
    for (std::size_t i = 0; i < count && i < byDistance.size(); ++i)
        records.push_back(byDistance[i].second);
    return records;
}

TEST_F(PlotPanelTest, ThirtyListedRecordsCarryTheirNamesWithoutOverlap)
{
    const int recordCount = static_cast<int>(Form->DataSets().size());
    // MaxLabelledRecords is the largest result that still gets names; the checks below expect it
    // to be 30.
    std::vector<int> records = CrowdedRecords(*View(), recordCount, MaxLabelledRecords);
    SearchBox(*Form)->setText(QString::fromStdU16String(IdListQuery(Form->DataSets(), records)));
    ASSERT_EQ(Form->Listing().Count(), 30u);
    const std::vector<TPlotLabel>& labels = View()->Labels();
    ASSERT_EQ(labels.size(), 30u);
    int placed = 0;
    for (const TPlotLabel& label : labels) {
        SCOPED_TRACE(label.Text.toStdString());
        const QString name = View()->RecordName(label.Record);
        // A long name may be cut and end in an ellipsis (U+2026). Without that last character the
        // text has to be the beginning of the full name, as "ABC…" is for "ABCDEF".
        EXPECT_TRUE(label.Text == name ||
                    (label.Text.endsWith(QChar(0x2026)) && name.startsWith(label.Text.chopped(1))));
        // A label that found no room stays in the list without a place, so it has no box to check.
        if (!label.Place.Placed())
            continue;
        ++placed;
        const QRectF& box = label.Place.Box;
        EXPECT_TRUE(QRectF(View()->rect()).contains(box));
        for (const TPlotLabel& other : labels) {
            if (other.Record == label.Record)
                continue;
            // Boxes that merely touch along an edge do not intersect for QRectF. The points of
            // other records must also keep 2 pixels clear of the box; the label's own point is
            // exempt, since the loop skips its record.
            EXPECT_FALSE(other.Place.Placed() && box.intersects(other.Place.Box)) << other.Text.toStdString();
            EXPECT_FALSE(box.adjusted(-2, -2, 2, 2).contains(other.Point)) << other.Text.toStdString();
        }
    }
    // Thirty points within a few dozen pixels of each other: most still find a place.
    EXPECT_GE(placed, 20);

    // The toggle turns them off; a thirty-first record turns them off too.
    QTest::mouseClick(Named<QCheckBox>(*Form, "PlotLabels"), Qt::LeftButton);
    EXPECT_TRUE(View()->Labels().empty());
    // The labels are switched on again first, so that the empty list at the end comes from the
    // number of records and not from the box.
    QTest::mouseClick(Named<QCheckBox>(*Form, "PlotLabels"), Qt::LeftButton);
    EXPECT_EQ(View()->Labels().size(), 30u);
    records = CrowdedRecords(*View(), recordCount, MaxLabelledRecords + 1);
    SearchBox(*Form)->setText(QString::fromStdU16String(IdListQuery(Form->DataSets(), records)));
    EXPECT_TRUE(View()->Labels().empty());
}

// A count against the medians of the statistics line, worked out from the records.
TEST_F(PlotPanelTest, MedianLinesCountTheListedRecordsInEachQuadrant)
{
    QTest::keyClicks(SearchBox(*Form), QStringLiteral("kinase"));
    QTest::mouseClick(Named<QCheckBox>(*Form, "PlotMedians"), Qt::LeftButton);
    // Collected after the search, so the medians are those of the listed records. The scales
    // decide which records count; the pairs themselves hold plain values, not logs.
    const TPairedValues pairs = CollectPairs(Form->DataSets(), Form->Listing().Sorted(), dfProteinCopyNumberA,
                                             TAxisScale::Log, dfmRNACopyNumberA, TAxisScale::Log);
    const double medianX = Summarize(pairs.X).Median;
    const double medianY = Summarize(pairs.Y).Median;
    std::array<int, 4> expected{};
    for (std::size_t i = 0; i < pairs.X.size(); ++i) {
        // The index adds 0 for the upper or 2 for the lower half and 1 for the right one: 0 is
        // upper left, 1 upper right, 2 lower left, 3 lower right. A pair on a median line belongs
        // to no quadrant. With an odd number of pairs each median is one of the values, so the
        // four counts can add up to less than the number of pairs.
        if (pairs.X[i] != medianX && pairs.Y[i] != medianY)
            ++expected[(pairs.Y[i] > medianY ? 0 : 2) + (pairs.X[i] > medianX ? 1 : 0)];
    }
    EXPECT_EQ(View()->Quadrants(), expected);
    EXPECT_GT(expected[1] + expected[2], expected[0] + expected[3]); // the copy numbers go together
    // The counts are drawn in the corners.
    const QByteArray svg = SvgOf(*View());
    // The brackets ask for a text element that is the count alone, so that 42 is not found within
    // 142.
    for (int count : expected)
        EXPECT_TRUE(svg.contains(">" + QByteArray::number(count) + "<")) << count;
}

TEST_F(PlotPanelTest, TheFitLineGivesItsEquationAndRSquaredOnTheAxesScale)
{
    QTest::mouseClick(Named<QCheckBox>(*Form, "PlotFitLine"), Qt::LeftButton);
    // R² of a line of one variable is the square of Pearson's r of the logs: 0.623².
    const TPairedValues pairs = CollectPairs(Form->DataSets(), Form->Listing().Sorted(), dfProteinCopyNumberA,
                                             TAxisScale::Log, dfmRNACopyNumberA, TAxisScale::Log);
    const double r = Correlate(pairs, TAxisScale::Log, TAxisScale::Log).Pearson;
    EXPECT_TRUE(Stats().contains(QStringLiteral("Least-squares line of the logs: log y = ")))
        << Stats().toStdString();
    EXPECT_TRUE(Stats().contains(QStringLiteral(" log x ")));
    // Both sides go through PlotNumber, so the text is compared as rounded for display, about
    // 0.388 here. The unrounded value is checked against the view below.
    EXPECT_TRUE(Stats().contains(QStringLiteral("R² ") + PlotNumber(r * r) + QStringLiteral(" · n 4,309")))
        << Stats().toStdString();
    EXPECT_NEAR(View()->Fit().RSquared, r * r, 1e-9);

    // On linear axes the line fits the values themselves.
    QTest::mouseClick(Named<QCheckBox>(*Form, "PlotLogX"), Qt::LeftButton);
    QTest::mouseClick(Named<QCheckBox>(*Form, "PlotLogY"), Qt::LeftButton);
    // The pairs were collected for log axes but hold plain values, so they serve the linear fit as
    // they are. This relies on the log axes having left out no pair that linear ones would take,
    // such as one with a zero.
    std::vector<double> x = pairs.X, y = pairs.Y;
    const TLineFit linear = FitLine(x, y);
    EXPECT_NEAR(View()->Fit().Slope, linear.Slope, 1e-9);
    EXPECT_TRUE(Stats().contains(QStringLiteral("Least-squares line of the values: y = ")))
        << Stats().toStdString();

    // Off, the line leaves the statistics; a histogram has no line to fit.
    QTest::mouseClick(Named<QCheckBox>(*Form, "PlotFitLine"), Qt::LeftButton);
    EXPECT_FALSE(Stats().contains(QStringLiteral("Least-squares")));
    Named<QComboBox>(*Form, "PlotKind")->setCurrentIndex(1);
    EXPECT_FALSE(Named<QCheckBox>(*Form, "PlotFitLine")->isEnabled());
}

TEST_F(PlotPanelTest, TheHistogramShowsSharesOfTheResultBesideSharesOfAll)
{
    Named<QComboBox>(*Form, "PlotKind")->setCurrentIndex(1);
    QTest::keyClicks(SearchBox(*Form), QStringLiteral("kinase"));
    const auto sum = [](const std::vector<double>& shares) {
        return std::accumulate(shares.begin(), shares.end(), 0.0);
    };
    EXPECT_NEAR(sum(View()->AllShares()), 100, 1e-9);
    EXPECT_NEAR(sum(View()->ListedShares()), 100, 1e-9);
    // A result of a few hundred records is as tall as all 5,028: the same percent axis.
    const double tallestListed =
        *std::max_element(View()->ListedShares().begin(), View()->ListedShares().end());
    // Shares of the result are large because they are divided by the listed records alone. Divided
    // by all 5,028, a result of 300 records would reach only 6 percent over all bins together.
    EXPECT_GT(tallestListed, 3);

    // The bin under the mouse tells both, in words that fit their numbers.
    const QRect area = View()->rect();
    QTest::mouseMove(View(), QPoint(area.width() / 2, area.height() / 2));
    const QString status = StatusText(*Form);
    // One bin can hold a single record, so either form of the word is accepted.
    EXPECT_TRUE(status.contains(QStringLiteral(" records (")) || status.contains(QStringLiteral(" record (")))
        << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral(" listed ("))) << status.toStdString();
}

TEST_F(PlotPanelTest, OneRecordIsARecord)
{
    // A record without an mRNA copy number, listed alone.
    const TDataSets& records = Form->DataSets();
    const auto lacking = std::find_if(records.begin(), records.end(), [](const TDataSet& record) {
        return IsMissing(MeasureValue(record, dfmRNACopyNumberA));
    });
    ASSERT_NE(lacking, records.end());
    const int record = static_cast<int>(lacking - records.begin());
    SearchBox(*Form)->setText(QString::fromStdU16String(IdListQuery(records, std::vector<int>{record})));
    ASSERT_EQ(Form->Listing().Count(), 1u);
    // The line break before the 1 keeps it from being the end of a larger number such as 21, and
    // the blank after "record" rules out the plural.
    EXPECT_TRUE(Stats().contains(QStringLiteral("\n1 record without mRNA Copy Number")))
        << Stats().toStdString();
}

TEST_F(PlotPanelTest, ScreenReadersHearTheControlsAndTheStatistics)
{
    const struct {
        const char* Object;
        const char* Name;
    } cases[] = {{"PlotKind", "Plot kind"}, {"PlotX", "X axis"}, {"PlotY", "Y axis"}};
    for (const auto& c : cases) {
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(Named<QWidget>(*Form, c.Object));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(QAccessible::Name).toStdString(), c.Name);
    }
    QAccessibleInterface* stats = QAccessible::queryAccessibleInterface(Named<QLabel>(*Form, "PlotStats"));
    EXPECT_EQ(stats->role(), QAccessible::StaticText);
    EXPECT_EQ(stats->text(QAccessible::Name), QStringLiteral("Statistics"));
    EXPECT_EQ(stats->text(QAccessible::Description), Stats());
    QTest::keyClicks(SearchBox(*Form), QStringLiteral("kinase"));
    // The interface was obtained before the search. It has to give the new statistics without
    // being queried again, as a screen reader may hold on to it.
    EXPECT_EQ(stats->text(QAccessible::Description), Stats());
}

TEST_F(PlotPanelTest, ArrowsStepThroughTheListedPointsInXOrder)
{
    const std::vector<int> chosen = CrowdedRecords(*View(), static_cast<int>(Form->DataSets().size()), 5);
    SearchBox(*Form)->setText(QString::fromStdU16String(IdListQuery(Form->DataSets(), chosen)));
    std::vector<int> byX = chosen;
    // The expected order is worked out from the values. A log scale keeps the order of positive
    // values, so it is also the order from left to right on the plot. All five records have a
    // drawn point, so none lacks the value compared.
    std::sort(byX.begin(), byX.end(), [&](int a, int b) {
        return MeasureValue(Form->DataSets()[a], dfProteinCopyNumberA) <
               MeasureValue(Form->DataSets()[b], dfProteinCopyNumberA);
    });
    // Focus alone makes no point current: the first Right leads to place 0, not to place 1.
    View()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(View()->hasFocus());

    // Qt sends its accessibility events only to a running bridge; the view says when it sent one.
    QSignalSpy announced(View(), &TPlotView::CursorAnnounced);
    const struct {
        Qt::Key Key;
        int Place; // in byX
    } steps[] = {{Qt::Key_Right, 0}, {Qt::Key_Right, 1}, {Qt::Key_End, 4}, {Qt::Key_Right, 4},
                 {Qt::Key_Left, 3},  {Qt::Key_Home, 0},  {Qt::Key_Left, 0}};
    // The seven keys lead to places 0, 1, 4, 4, 3, 0 and 0. Right at the last point and Left at
    // the first neither wrap around nor move, which leaves five moves to announce.
    for (const auto& step : steps) {
        QTest::keyClick(View(), step.Key);
        const int record = byX[step.Place];
        SCOPED_TRACE(step.Place);
        EXPECT_EQ(View()->CursorRecord(), record);
        EXPECT_EQ(View()->accessibleName(), View()->PointText(record));
        EXPECT_TRUE(View()->accessibleName().startsWith(View()->RecordName(record) + QStringLiteral(": ")));
        EXPECT_TRUE(StatusText(*Form).startsWith(View()->RecordName(record)));
    }
    // Each step to a new point was announced once, with what the interface now reads.
    ASSERT_EQ(announced.size(), 5);
    EXPECT_EQ(announced.front().front().toString(), View()->PointText(byX[0]));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(View())->text(QAccessible::Name),
              View()->PointText(byX[0]));
    EXPECT_TRUE(View()->accessibleDescription().startsWith(QStringLiteral("Point 1 of 5")))
        << View()->accessibleDescription().toStdString();

    // Enter picks the point as a click does; the plot keeps the focus.
    QTest::keyClick(View(), Qt::Key_Return);
    EXPECT_EQ(Form->DataPanel().TreeViewTag(), byX[0]);
    EXPECT_TRUE(View()->hasFocus());
    // A new listing without the point drops it, and the plot has its own name again.
    SearchBox(*Form)->setText(QStringLiteral("zzzzqqq"));
    // No record matches the text, so the current point has left the listing; -1 stands for no
    // current point.
    EXPECT_EQ(View()->CursorRecord(), -1);
    EXPECT_EQ(View()->accessibleName(), QStringLiteral("Plot"));
}

} // namespace
