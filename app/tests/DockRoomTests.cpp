#include "app/AppSettings.h"

#include "app/tests/WindowTestSupport.h"

#include <QDockWidget>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace
{

TEST(DockRoom, TheDockedPanelsShareWhatTheGridLeaves)
{
    struct TCase {
        int Window, GridNeed;
        bool Data, Plot;
        int DataRoom, PlotRoom;
    };
    // A plot minimum of 250 and separators of 4 pixels.
    for (const TCase& c : {
             TCase{1600, 500, true, true, 480, 612}, // room for both: the data panel at its own bound
             TCase{1024, 500, true, true, 266, 250}, // the data panel gives way down to the plot's minimum
             TCase{1024, 500, true, false, 341, 0},  // alone, a third of the window
             TCase{1024, 500, false, true, 0, 520},  // the plot alone takes all the grid leaves
             TCase{800, 700, true, true, 200, 250},  // too narrow: each keeps its minimum
             TCase{1600, 500, false, false, 0, 0},
         }) {
        SCOPED_TRACE(testing::Message() << c.Window << " " << c.Data << c.Plot);
        const TDockRoom room = DockRoomFor(c.Window, c.GridNeed, c.Data, c.Plot, 250, 4);
        EXPECT_EQ(room.DataPanel, c.DataRoom);
        EXPECT_EQ(room.PlotPanel, c.PlotRoom);
    }
}

// Stored settings of a wide screen: both panels docked at the right, the plot wide.
QByteArray BothDocked(int plotWidth)
{
    return QByteArray("[Main]\nLeft=0\nTop=0\nWidth=800\nHeight=600\nDataPanel-Visible=1\n"
                      "DataPanel-Docked=1\nDataPanel-DockedWidth=480\nPlotPanel-Visible=1\n"
                      "PlotPanel-Floating=0\nPlotPanel-Bottom=0\nPlotPanel-DockedWidth=") +
           QByteArray::number(plotWidth) + "\n";
}

int FirstThreeColumns(TForm1& form)
{
    int width = 0;
    for (int col = 0; col < 3; ++col)
        width += Grid(form)->ColWidths(col) + Grid(form)->GridLineWidth();
    return width;
}

TEST(DockRoomWindow, ANarrowWindowWithBothPanelsDockedShowsTheGridsFirstThreeColumns)
{
    TWindowEnvironment environment;
    environment.WriteSettings(BothDocked(900));
    TForm1 form;
    // The plot's own controls set its narrowest; here they let it go down to 240 pixels,
    // so that the window's sharing is what is seen.
    Named<QDockWidget>(form, "PlotDock")->widget()->setMinimumWidth(240);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QCoreApplication::processEvents();
    ASSERT_TRUE(Named<QDockWidget>(form, "PlotDock")->isVisible());
    ASSERT_TRUE(Named<QDockWidget>(form, "PanelDock")->isVisible());
    EXPECT_GE(Grid(form)->viewport()->width(), FirstThreeColumns(form));
    EXPECT_GE(Named<QDockWidget>(form, "PanelDock")->width(), DockedWidthMin);
}

// The user drags the separator beside the plot, quits, and starts again.
TEST(DockRoomWindow, ThePlotsDockedWidthTheUserSetComesBackAtTheNextStart)
{
    TWindowEnvironment environment;
    environment.WriteSettings(BothDocked(DefaultPlotPanelDockedWidth));
    int set = 0;
    {
        TForm1 form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QCoreApplication::processEvents();
        auto* plot = Named<QDockWidget>(form, "PlotDock");
        set = plot->maximumWidth() - 24;
        ASSERT_GE(set, DockedWidthMin);
        form.resizeDocks({plot}, {set}, Qt::Horizontal);
        QCoreApplication::processEvents();
        set = plot->width();
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), form.mapToGlobal(QPointF(5, 5)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &release);
        form.close();
    }
    EXPECT_TRUE(
        environment.ReadSettings().contains("PlotPanel-DockedWidth=" + QByteArray::number(set) + "\n"));
    TForm1 next;
    next.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));
    QCoreApplication::processEvents();
    EXPECT_EQ(Named<QDockWidget>(next, "PlotDock")->width(), set);
}

} // namespace
