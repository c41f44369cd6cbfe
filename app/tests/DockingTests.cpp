/*
 * Runs the main form in real Qt windows and checks that its data panel, the dock widget
 * "PanelDock", stays in step with the commands that show, hide, float and dock it. The fixture
 * opens a fresh form for each test; the tests then act through actions, mouse clicks or the dock
 * itself, let the event loop deliver the results, and compare the widget with what
 * form.DataPanel() reports. Tests about remembering the panel also go through the settings text of
 * FEnvironment, which they read after the form is destroyed.
 */
#include "app/tests/WindowTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{

class DockingTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        FForm = std::make_unique<TForm1>();
        FForm->setGeometry(40, 40, 1100, 760);
        FForm->show();
        // A fatal failure here keeps the test body from running, so no test works on a window that
        // never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
        QCoreApplication::processEvents();
        FPanelDock = Named<QDockWidget>(*FForm, "PanelDock");
        FShowDataPanel = Action(*FForm, "acShowDataPanel");
        FDockDataPanel = Action(*FForm, "acDockDataPanel");
        FDataPanelButton = Named<QToolButton>(*FForm, "sbDataPanel");
    }

    bool Floating() const { return FPanelDock->isFloating(); }
    // isHidden() tells the dock's own state, while isVisible() would also turn false when the form
    // around it is not on screen.
    bool Shown() const { return !FPanelDock->isHidden(); }

    // Declared before FForm, so it is built first and destroyed last: the form lives its whole
    // life inside this environment.
    TWindowEnvironment FEnvironment;
    std::unique_ptr<TForm1> FForm;
    // This pointer and the three below are found inside FForm and not owned here; after
    // FForm.reset() they must not be used.
    QDockWidget* FPanelDock = nullptr;
    QAction* FShowDataPanel = nullptr;
    QAction* FDockDataPanel = nullptr;
    QToolButton* FDataPanelButton = nullptr;
};

TEST_F(DockingTest, TransitionsFollowTheCommands)
{
    TForm1& form = *FForm;
    ASSERT_FALSE(Floating());
    ASSERT_TRUE(Shown());
    EXPECT_EQ(FPanelDock->windowTitle(), QStringLiteral("Data panel"));
    EXPECT_EQ(FPanelDock->width(), 360);

    struct Step {
        const char* Name;
        std::function<void()> Do;
        bool Floating;
        bool Shown;
    };
    // The steps run in order on one form, each starting from the state the step before it left.
    // Moving or removing one changes what the toggling commands after it do.
    const Step steps[] = {
        {"dock command floats", [&] { FDockDataPanel->trigger(); }, true, true},
        {"show command hides the floating panel", [&] { FShowDataPanel->trigger(); }, true, false},
        {"button shows it again", [&] { QTest::mouseClick(FDataPanelButton, Qt::LeftButton); }, true, true},
        {"closing the floating window hides it", [&] { FPanelDock->close(); }, true, false},
        {"show command brings it back", [&] { FShowDataPanel->trigger(); }, true, true},
        {"dock command docks", [&] { FDockDataPanel->trigger(); }, false, true},
        {"button hides the docked panel", [&] { QTest::mouseClick(FDataPanelButton, Qt::LeftButton); }, false,
         false},
        {"show command shows it docked", [&] { FShowDataPanel->trigger(); }, false, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Name);
        step.Do();
        QCoreApplication::processEvents();
        EXPECT_EQ(Floating(), step.Floating);
        EXPECT_EQ(Shown(), step.Shown);
        EXPECT_EQ(form.DataPanel().DataPanelDocked(), !step.Floating);
        EXPECT_EQ(form.DataPanel().DataPanelVisible(), step.Shown);
        // The show command and the button are checked exactly when the panel is shown. The dock
        // command is checked when it is docked, even if hidden, and enabled only while it is
        // shown: after the second step it is unchecked and disabled.
        EXPECT_EQ(FShowDataPanel->isChecked(), step.Shown);
        EXPECT_EQ(FDataPanelButton->isChecked(), step.Shown);
        EXPECT_EQ(FDockDataPanel->isChecked(), !step.Floating);
        EXPECT_EQ(FDockDataPanel->isEnabled(), step.Shown);
        if (step.Floating && step.Shown) {
            EXPECT_EQ(FPanelDock->geometry(), form.DataPanel().DataPanelFloatRect());
        }
        if (!step.Floating && step.Shown) {
            EXPECT_EQ(FPanelDock->width(), form.DataPanel().DataPanelDockedWidth());
        }
    }
}

TEST_F(DockingTest, DockedWidthIsKeptAndBounded)
{
    TForm1& form = *FForm;
    // Wide enough that a third of the window is more than the panel's upper bound.
    form.resize(1500, form.height());
    QCoreApplication::processEvents();
    // A third of 1500 is 500, so the fixed upper bound of 480 is the tighter one in this test.
    form.resizeDocks({FPanelDock}, {300}, Qt::Horizontal);
    QCoreApplication::processEvents();
    // The separator is moved from code here, so the test calls the handler itself before it reads
    // the remembered width.
    form.DataPanel().Splitter1Moved();
    EXPECT_EQ(form.DataPanel().DataPanelDockedWidth(), 300);

    // Floating and docking again must bring back the 300, not the initial 360.
    FDockDataPanel->trigger();
    QCoreApplication::processEvents();
    FDockDataPanel->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(FPanelDock->width(), 300);

    // The separator cannot take the panel past its bounds.
    form.resizeDocks({FPanelDock}, {900}, Qt::Horizontal);
    QCoreApplication::processEvents();
    form.DataPanel().Splitter1Moved();
    EXPECT_EQ(form.DataPanel().DataPanelDockedWidth(), 480);
    // 50 is below the lower bound, so 200 is remembered, just as 900 ended as 480.
    form.resizeDocks({FPanelDock}, {50}, Qt::Horizontal);
    QCoreApplication::processEvents();
    form.DataPanel().Splitter1Moved();
    EXPECT_EQ(form.DataPanel().DataPanelDockedWidth(), 200);
}

TEST_F(DockingTest, OnASmallWindowTheDockedPanelKeepsToAThird)
{
    TForm1& form = *FForm;
    form.resize(1500, form.height());
    form.resizeDocks({FPanelDock}, {450}, Qt::Horizontal);
    QCoreApplication::processEvents();
    form.DataPanel().Splitter1Moved();
    // The rest of the test needs 450 as the remembered width, so it stops here if that was not
    // reached.
    ASSERT_EQ(form.DataPanel().DataPanelDockedWidth(), 450);

    // A third of 900 is 300, which is now the limit, below the remembered 450.
    form.resize(900, form.height());
    QCoreApplication::processEvents();
    EXPECT_LE(FPanelDock->width(), 300);
    // Called while the panel is squeezed to 300 or less: the handler must not take that forced
    // width for the user's choice.
    form.DataPanel().Splitter1Moved();
    EXPECT_EQ(form.DataPanel().DataPanelDockedWidth(), 450); // asked for, and back when there is room
    form.resize(1500, form.height());
    form.resizeDocks({FPanelDock}, {450}, Qt::Horizontal);
    QCoreApplication::processEvents();
    EXPECT_EQ(FPanelDock->width(), 450);
}

TEST_F(DockingTest, PanelPulledOutOfTheDockTakesItsFloatingSize)
{
    TForm1& form = *FForm;
    // What the dock's own title-bar drag does when the panel is released away from the dock.
    FPanelDock->setFloating(true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(form.DataPanel().DataPanelDocked());
    EXPECT_FALSE(FDockDataPanel->isChecked());
    EXPECT_EQ(FPanelDock->size(), form.DataPanel().DataPanelFloatRect().size());
}

TEST_F(DockingTest, WindowKeepsItsMinimumSize)
{
    // Both sides are asked for below the minimum, so the width and the height are each tested.
    FForm->resize(300, 200);
    QCoreApplication::processEvents();
    EXPECT_GE(FForm->width(), 640);
    EXPECT_GE(FForm->height(), 480);
}

TEST_F(DockingTest, FloatingRectangleIsRememberedAtClose)
{
    TForm1& form = *FForm;
    FDockDataPanel->trigger();
    QCoreApplication::processEvents();
    const QRect moved(100, 120, 330, 410);
    FPanelDock->setGeometry(moved);
    QCoreApplication::processEvents();
    // The rectangle is checked while the closed form still exists; the reset below then destroys
    // the form before the settings are read.
    form.close();
    EXPECT_EQ(form.DataPanel().DataPanelFloatRect(), moved);
    FForm.reset();
    // Closing the window is not closing the panel: it comes back floating and shown.
    const QByteArray written = FEnvironment.ReadSettings();
    EXPECT_TRUE(written.contains("DataPanel-Visible=1\n"));
    EXPECT_TRUE(written.contains("DataPanel-Docked=0\n"));
    EXPECT_TRUE(written.contains("DataPanel-Left=100\n"));
    EXPECT_TRUE(written.contains("DataPanel-Height=410\n"));

    // A second form in the same environment starts from the settings the first one left.
    TForm1 next;
    next.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));
    QCoreApplication::processEvents();
    const QDockWidget* nextDock = Named<QDockWidget>(next, "PanelDock");
    EXPECT_TRUE(nextDock->isFloating());
    EXPECT_TRUE(nextDock->isVisible());
    EXPECT_EQ(nextDock->geometry(), moved);
}

TEST_F(DockingTest, PanelFloatsAgainWhereTheUserLeftIt)
{
    TForm1& form = *FForm;
    // Pulled out of the dock and dropped at 280, 440, as the dock's title-bar drag does it.
    FPanelDock->setFloating(true);
    QCoreApplication::processEvents();
    FPanelDock->move(280, 440);
    QCoreApplication::processEvents();
    // Read back from the window because only the position was chosen; the size is what floating
    // gave it.
    const QRect dropped = FPanelDock->geometry();
    FDockDataPanel->trigger(); // docked by menu
    QCoreApplication::processEvents();
    EXPECT_FALSE(Floating());
    EXPECT_EQ(form.DataPanel().DataPanelFloatRect(), dropped);
    FDockDataPanel->trigger(); // and floated again
    QCoreApplication::processEvents();
    ASSERT_TRUE(Floating());
    // pos() includes the window frame and geometry() leaves it out, so together they catch a panel
    // that shifts by its frame at each round trip.
    EXPECT_EQ(FPanelDock->pos(), QPoint(280, 440));
    EXPECT_EQ(FPanelDock->geometry(), dropped);
}

// Quitting through the event loop, as a user does, with the panel floating and shown.
TEST_F(DockingTest, QuittingKeepsAFloatingPanelShown)
{
    // The fixture's form would stay open beside the one under test, and Qt ends the event loop by
    // itself only when the last window closes.
    FForm.reset();
    struct Way {
        const char* Name;
        std::function<void(TForm1&)> Quit;
    };
    const Way ways[] = {
        {"Alt+X", [](TForm1& form) { QTest::keyClick(&form, Qt::Key_X, Qt::AltModifier); }},
        {"exit button",
         [](TForm1& form) { QTest::mouseClick(Named<QToolButton>(form, "sbExit"), Qt::LeftButton); }},
        {"window manager's close",
         [](TForm1& form) {
             // Sent to the window handle, the way a close request from the platform comes in,
             // instead of calling close() on the widget.
             QCloseEvent close;
             QCoreApplication::sendEvent(form.windowHandle(), &close);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.Name);
        // Written anew before each form is made, so what one way of quitting leaves behind cannot
        // help the next one pass.
        FEnvironment.WriteSettings("[Main]\nDataPanel-Docked=0\nDataPanel-Visible=1\n");
        {
            TForm1 form;
            form.setGeometry(40, 40, 1000, 700);
            form.show();
            form.activateWindow();
            // The Alt+X key press needs an active window to reach its shortcut.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
            const QDockWidget* dock = Named<QDockWidget>(form, "PanelDock");
            ASSERT_TRUE(dock->isFloating());
            ASSERT_TRUE(dock->isVisible());
            bool stuck = false;
            // Fires only once exec() below is running, so quitting happens inside the event loop.
            QTimer::singleShot(0, &form, [&] { way.Quit(form); });
            // Ends the loop after ten seconds if quitting failed, so the test fails instead of
            // hanging. With the form as context the timer dies with it and cannot fire in a later
            // pass, when stuck is gone.
            QTimer::singleShot(10000, &form, [&] {
                stuck = true;
                QCoreApplication::quit();
            });
            QApplication::exec();
            EXPECT_FALSE(stuck);
            EXPECT_FALSE(form.isVisible());
        }
        const QByteArray written = FEnvironment.ReadSettings();
        EXPECT_TRUE(written.contains("DataPanel-Visible=1\n")) << written.toStdString();
        EXPECT_TRUE(written.contains("DataPanel-Docked=0\n"));
    }
}

} // namespace
