#include "app/DataPanel.h"

#include "data/Listing.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace
{

// The panel in a plain main window: it needs no more of its owner than the records, the
// result list and the link templates.
class DataPanelTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Host.setCentralWidget(new QWidget);
        Host.resize(900, 600);
        Host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Host));
    }

    // The arguments of a spy's last signal.
    static QList<QVariant> Last(const QSignalSpy& spy)
    {
        return spy.isEmpty() ? QList<QVariant>() : spy.last();
    }

    QMainWindow Host;
    TDataSets DataSets;
    TListing Listing{DataSets};
    TDataFiledInfos FieldInfos{};
    TDataPanel Panel{Host, DataSets, Listing, FieldInfos};
};

TEST_F(DataPanelTest, SignalsTellTheOwnerWhatItsControlsShow)
{
    QSignalSpy docking(&Panel, &TDataPanel::DockingShown);
    QSignalSpy visible(&Panel, &TDataPanel::VisibleChanged);
    QSignalSpy margin(&Panel, &TDataPanel::GridMarginChanged);
    Panel.ApplyState();
    Panel.AttachVisibleChanged();
    EXPECT_EQ(Last(docking), (QList<QVariant>{true, true}));
    EXPECT_EQ(Last(margin), QList<QVariant>{2});

    Panel.SetDataPanelDocked(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Panel.DataPanelFloating());
    EXPECT_FALSE(Panel.DataPanelDocked());
    EXPECT_EQ(Last(docking), (QList<QVariant>{false, true}));
    EXPECT_EQ(Last(margin), QList<QVariant>{8});

    Panel.ToggleVisible();
    QCoreApplication::processEvents();
    EXPECT_FALSE(Panel.DataPanelVisible());
    EXPECT_EQ(Last(visible), QList<QVariant>{false});
    EXPECT_EQ(Last(docking), (QList<QVariant>{false, false}));

    // Once detached (the owner is closing), showing and hiding no longer count.
    Panel.DetachVisibleChanged();
    const qsizetype signalsBefore = visible.size();
    Panel.ToggleVisible();
    QCoreApplication::processEvents();
    EXPECT_FALSE(Panel.DataPanelVisible());
    EXPECT_EQ(visible.size(), signalsBefore);
}

} // namespace
