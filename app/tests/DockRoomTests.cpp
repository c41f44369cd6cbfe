#include "app/AppSettings.h"

#include "app/tests/WindowTestSupport.h"

#include <QDockWidget>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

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

// The plot panel's parts as laid out in its content: where the controls end, and whether
// any of them reaches beyond the content's width.
struct TPlotParts {
    int ControlsBottom = 0;
    int WidestRight = 0;
};

TPlotParts PlotPartsOf(TForm1& form)
{
    QWidget* content = Named<QWidget>(form, "PlotContent");
    TPlotParts parts;
    for (QWidget* control : content->findChildren<QWidget*>()) {
        if (control->parentWidget() != content || !control->isVisible() ||
            control == Named<QWidget>(form, "PlotView") || control == Named<QWidget>(form, "PlotStats"))
            continue;
        parts.ControlsBottom = std::max(parts.ControlsBottom, control->geometry().bottom());
        parts.WidestRight = std::max(parts.WidestRight, control->geometry().right());
    }
    return parts;
}

// Both panels docked as a wide screen left them, on a small laptop screen and on wide ones,
// with and without the Groups panel at the bottom: the plot's controls fold into rows so
// that it fits beside the data panel and the grid keeps its first three columns in view;
// where the screen is wide the panels keep the widths the user left. The plot's parts never
// lie over each other: a panel too short for them scrolls.
TEST(DockRoomWindow, BothPanelsDockedLeaveTheGridItsFirstThreeColumnsAndThePlotItsParts)
{
    struct TCase {
        int Width, Height;
        bool Groups;
        int StoredPlotWidth, PlotWidth; // 0: whatever the room leaves
    };
    for (const TCase& c : {
             TCase{1024, 600, false, 900, 0},
             TCase{1024, 600, true, 900, 0},
             TCase{1600, 1000, false, DefaultPlotPanelDockedWidth, DefaultPlotPanelDockedWidth},
             TCase{3840, 2100, true, 900, 900},
         }) {
        SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height << (c.Groups ? " with groups" : ""));
        TWindowEnvironment environment;
        environment.WriteSettings(
            BothDocked(c.StoredPlotWidth) +
            (c.Groups ? "GroupsPanel-Visible=1\nGroupsPanel-Floating=0\nGroupsPanel-Bottom=1\n" : ""));
        TForm1 form;
        form.resize(c.Width, c.Height);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QCoreApplication::processEvents();
        auto* plot = Named<QDockWidget>(form, "PlotDock");
        auto* data = Named<QDockWidget>(form, "PanelDock");
        ASSERT_TRUE(plot->isVisible());
        ASSERT_TRUE(data->isVisible());
        ASSERT_FALSE(plot->isFloating());
        ASSERT_EQ(Named<QDockWidget>(form, "GroupsDock")->isVisible(), c.Groups);
        EXPECT_LE(plot->minimumSizeHint().width(), 300);
        EXPECT_GE(Grid(form)->viewport()->width(), FirstThreeColumns(form));
        EXPECT_GE(data->width(), DockedWidthMin);
        if (c.PlotWidth > 0) {
            EXPECT_EQ(plot->width(), c.PlotWidth);
        }

        const TPlotParts parts = PlotPartsOf(form);
        const QRect view = Named<QWidget>(form, "PlotView")->geometry();
        const QRect stats = Named<QWidget>(form, "PlotStats")->geometry();
        EXPECT_LT(parts.ControlsBottom, view.top());
        EXPECT_LT(view.bottom(), stats.top());
        EXPECT_LE(parts.WidestRight, Named<QWidget>(form, "PlotContent")->contentsRect().right());
        EXPECT_GE(view.height(), Named<QWidget>(form, "PlotView")->minimumHeight());
    }
}

// The user drags the separator beside the plot, quits, and starts again.
TEST(DockRoomWindow, ThePlotsDockedWidthTheUserSetComesBackAtTheNextStart)
{
    TWindowEnvironment environment;
    environment.WriteSettings(BothDocked(DefaultPlotPanelDockedWidth));
    int set = 0;
    // Wide enough that the plot has room to give up beyond its narrowest.
    constexpr int WindowWidth = 1200;
    {
        TForm1 form;
        form.resize(WindowWidth, 600);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QCoreApplication::processEvents();
        auto* plot = Named<QDockWidget>(form, "PlotDock");
        set = plot->maximumWidth() - 24;
        ASSERT_GE(set, DockedWidthMin);
        form.resizeDocks({plot}, {set}, Qt::Horizontal);
        QCoreApplication::processEvents();
        set = plot->width();
        ASSERT_LT(set, plot->maximumWidth());
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), form.mapToGlobal(QPointF(5, 5)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &release);
        form.close();
    }
    EXPECT_TRUE(
        environment.ReadSettings().contains("PlotPanel-DockedWidth=" + QByteArray::number(set) + "\n"));
    TForm1 next;
    next.resize(WindowWidth, 600);
    next.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));
    QCoreApplication::processEvents();
    EXPECT_EQ(Named<QDockWidget>(next, "PlotDock")->width(), set);
}

} // namespace
