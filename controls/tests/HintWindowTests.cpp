/*
 * Exercises the hint windows against real widgets, with a cursor position supplied by the fixture
 * instead of the mouse. The fixture shows and activates a form with two labels, and tests then
 * move the stored cursor, send events or wait on timers and look at what the hint does. The first
 * tests cover a hint that watches one control, then come painting, opacity and the search for hint
 * text through parents. The last two use the application-wide hint object, which is shared between
 * tests, so global settings changed there matter to later ones.
 */
#include "controls/kpHintWindow.h"

#include "controls/kpSystem.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace
{

// The cursor the hint windows poll, placed by the tests (a headless screen has no mouse).
class HintWindowTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The lambda reads FCursor at each call, so a test moves the cursor just by changing that
        // field. It captures the fixture, so it must be taken out again before the fixture dies.
        SetCursorPosSource([this] { return FCursor; });
        FForm = std::make_unique<QWidget>();
        FForm->setGeometry(100, 100, 300, 200);
        FControl = new QLabel(QStringLiteral("control"), FForm.get());
        FControl->setGeometry(10, 10, 120, 40);
        FOther = new QLabel(QStringLiteral("other"), FForm.get());
        FOther->setGeometry(10, 100, 120, 40);
        FForm->show();
        FForm->activateWindow();
        // Activation is asynchronous, and a watching hint refuses to show while its form is
        // inactive. Without this wait the tests could ask for a hint too early.
        ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
        MoveCursorTo(FControl, QPoint(5, 5));
    }

    void TearDown() override
    {
        // The form goes first, while the cursor source still works for anything that polls during
        // destruction. The empty source then drops the lambda holding this fixture.
        FForm.reset();
        SetCursorPosSource({});
    }

    // Sends no mouse event; only code that polls the position notices. With the form at its
    // requested (100, 100), point (5, 5) of FControl at (10, 10) becomes (115, 115).
    void MoveCursorTo(QWidget* widget, QPoint pos) { FCursor = widget->mapToGlobal(pos); }

    QPoint FCursor;
    std::unique_ptr<QWidget> FForm;
    // Both labels are children of FForm and are deleted with it, so these pointers are not to be
    // used after the reset in TearDown.
    QLabel* FControl = nullptr;
    QLabel* FOther = nullptr;
};

// In screen coordinates. It lies within FControl's requested area, x 110 to 229 and y 110 to 149,
// so the hint covers part of the control it watches.
const QRect HintRect(120, 120, 80, 20);

TEST_F(HintWindowTest, HidesWithinAFewWatchTicksAfterTheMouseLeaves)
{
    TMouseOffHintWindow hint(FControl);
    int hidden = 0;
    // Counts the hides, so the test can tell one report from none or from a repeated one.
    hint.OnHintHidden = [&](QObject* sender) {
        EXPECT_EQ(sender, &hint);
        ++hidden;
    };
    hint.SetWatchedControl(FControl);
    EXPECT_EQ(hint.WatchedForm(), FForm.get());
    hint.ActivateHint(HintRect, QStringLiteral("text"));
    ASSERT_TRUE(hint.HasWindow());
    EXPECT_TRUE(hint.isVisible());
    EXPECT_EQ(hint.geometry(), HintRect);
    EXPECT_EQ(hint.HintText(), QStringLiteral("text"));

    // Moving inside the control keeps it.
    MoveCursorTo(FControl, QPoint(100, 30));
    // Long enough for about three 30 ms ticks, so the hint has been polled and kept, not merely
    // left unchecked.
    QTest::qWait(100);
    EXPECT_TRUE(hint.isVisible());
    EXPECT_EQ(hidden, 0);

    MoveCursorTo(FOther, QPoint(5, 5));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hint.isVisible(); }, 1000));
    EXPECT_LT(clock.elapsed(), 300); // 30 ms ticks; a loaded machine may lag a few
    // Hiding gives up the window and stops the polling timer as well, so an idle hint costs
    // nothing.
    EXPECT_FALSE(hint.HasWindow());
    EXPECT_FALSE(hint.WatchTimer()->isActive());
    EXPECT_EQ(hidden, 1);
}

TEST_F(HintWindowTest, HidesWhenItsFormIsNoLongerActive)
{
    TMouseOffHintWindow hint(FControl);
    hint.SetWatchedControl(FControl);
    hint.ActivateHint(HintRect, QStringLiteral("text"));
    ASSERT_TRUE(hint.isVisible());

    QWidget other;
    other.setGeometry(500, 100, 100, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !hint.isVisible(); }, 1000));

    // Nor does it show while the form is inactive, at once or delayed.
    hint.ActivateHint(HintRect, QStringLiteral("text"));
    EXPECT_FALSE(hint.HasWindow());
    hint.ShowDelayed(HintRect, QStringLiteral("text"), 20);
    // Well past the 20 ms delay, so the form's activity is seen to count for a delayed request
    // too.
    QTest::qWait(80);
    EXPECT_FALSE(hint.HasWindow());
    EXPECT_FALSE(hint.isVisible());
}

TEST_F(HintWindowTest, DelayedShowWaitsRestartsAndCanBeCancelled)
{
    TMouseOffHintWindow hint(FControl);
    hint.SetWatchedControl(FControl);

    hint.ShowDelayed(HintRect, QStringLiteral("first"), 150);
    EXPECT_FALSE(hint.HasWindow());
    QTest::qWait(80);
    EXPECT_FALSE(hint.HasWindow());
    // A new request restarts the wait with its own rectangle and text.
    const QRect second = HintRect.translated(0, 30);
    hint.ShowDelayed(second, QStringLiteral("second"), 150);
    // The first request would have fired at 150 ms. This wait ends at about 80 + 100 = 180 ms,
    // past that moment but before the second request's 80 + 150 = 230 ms, so a hint seen here
    // would mean the old wait was still running.
    QTest::qWait(100);
    EXPECT_FALSE(hint.HasWindow());
    ASSERT_TRUE(QTest::qWaitFor([&] { return hint.isVisible(); }, 1000));
    EXPECT_EQ(hint.geometry(), second);
    EXPECT_EQ(hint.HintText(), QStringLiteral("second"));

    // A delayed show hides the shown hint at once; HideHint drops the wait.
    hint.ShowDelayed(HintRect, QStringLiteral("third"), 50);
    EXPECT_FALSE(hint.isVisible());
    hint.HideHint();
    // Outlasts the 50 ms delay, so a wait that survived HideHint would have shown the third hint
    // by now.
    QTest::qWait(120);
    EXPECT_FALSE(hint.HasWindow());

    // No delay shows at once.
    hint.ShowDelayed(HintRect, QStringLiteral("now"), 0);
    EXPECT_TRUE(hint.isVisible());
}

TEST_F(HintWindowTest, PaintsTheTextOnTheWindowColourInsideAFrame)
{
    TMouseOffHintWindow hint(FControl);
    hint.SetColor(platform::clWhite);
    platform::TFont font = hint.Font();
    font.Color = platform::clBlack;
    hint.SetFont(font);
    // Fully opaque, so that translucency plays no part in the colours compared below.
    hint.SetTransparency(0);
    hint.ActivateHint(QRect(120, 120, 60, 30), QStringLiteral("W"));
    const QImage image = hint.grab().toImage();
    EXPECT_EQ(image.pixelColor(0, 0), platform::ToQColor(platform::clWindowFrame));
    // Row 28 is just inside the bottom frame row 29 and below the letter, so it shows plain
    // background.
    EXPECT_EQ(image.pixelColor(30, 28), QColor(Qt::white));
    // Looks for any dark pixel in an area instead of one exact point, since glyph shapes and
    // smoothing differ between fonts.
    bool dark = false;
    for (int y = 2; y < 20; ++y)
        for (int x = 3; x < 20; ++x)
            dark = dark || image.pixelColor(x, y).lightness() < 100;
    EXPECT_TRUE(dark) << "no text drawn near the text offset";

    // OnDrawHint takes the drawing over, with the client rectangle moved in by TextOffset.
    QRect drawnIn;
    hint.OnDrawHint = [&](QObject*, platform::TCanvas&, const QRect& rect, const QString& text) {
        drawnIn = rect;
        EXPECT_EQ(text, QStringLiteral("W"));
    };
    hint.repaint();
    // grab renders the widget synchronously, so the handler has run before drawnIn is compared.
    hint.grab();
    // Both corners are inclusive: the text area is 56 by 27 in a 60 by 30 window, leaving two
    // columns on each side, one row above and two below.
    EXPECT_EQ(drawnIn, QRect(QPoint(2, 1), QPoint(57, 27)));
}

TEST_F(HintWindowTest, TransparencyGivesTheWindowItsOpacity)
{
    TTransparentHint hint(FControl);
    EXPECT_EQ(hint.Transparency(), DefaultHintTransparency);
    // Opacity is (255 - transparency) / 255, so the default must be 20, and 40 below gives 215 /
    // 255. The tolerance leaves room for one step of 1/255, about 0.004.
    EXPECT_NEAR(hint.windowOpacity(), 235.0 / 255.0, 0.005);
    hint.SetTransparency(40);
    EXPECT_NEAR(hint.windowOpacity(), 215.0 / 255.0, 0.005);
    EXPECT_FALSE(SetLayeredAttributes(nullptr, 0, 10, LWA_ALPHA));
    EXPECT_FALSE(SetLayeredAttributes(FControl, 0, 10, LWA_ALPHA)); // not a window
}

TEST_F(HintWindowTest, HintControlAndTextComeFromTheParentChain)
{
    auto* panel = new QWidget(FForm.get());
    panel->setGeometry(150, 10, 140, 180);
    auto* inner = new QWidget(panel);
    inner->setGeometry(10, 10, 100, 100);
    auto* leaf = new QLabel(QStringLiteral("leaf"), inner);
    leaf->setGeometry(5, 5, 50, 20);
    leaf->setEnabled(false);
    leaf->show();
    inner->show();
    // Qt keeps a child added to an already visible parent hidden until it is shown, and a hidden
    // leaf would not be found under the cursor.
    panel->show();

    // The control that shows the hint and the text it shows are found separately. In the second
    // case the panel shows hints but has no text, so the form's is used; in the last the leaf
    // shows the panel's text, having none itself. With no control showing hints, the texts present
    // are ignored.
    struct TCase {
        bool FormShows, PanelShows, LeafShows;
        const char* FormHint;
        const char* PanelHint;
        QWidget* Expected;
        const char* Text;
    };
    QWidget* form = FForm.get();
    const TCase cases[] = {
        {false, false, false, "form", "panel", nullptr, ""},
        {false, true, false, "form", "", panel, "form"},
        {false, true, false, "form", "a|b", panel, "a|b"},
        {true, false, false, "", "", form, ""},
        {false, false, true, "form", "panel|more", leaf, "panel|more"},
    };
    // Each pass sets every flag and both texts again, so no case depends on the one before.
    for (const TCase& c : cases) {
        SetShowHint(form, c.FormShows);
        SetShowHint(panel, c.PanelShows);
        SetShowHint(leaf, c.LeafShows);
        form->setToolTip(QString::fromLatin1(c.FormHint));
        panel->setToolTip(QString::fromLatin1(c.PanelHint));
        EXPECT_EQ(FindHintControl(leaf), c.Expected);
        MoveCursorTo(leaf, QPoint(2, 2));
        EXPECT_EQ(ControlUnderMouse(), leaf); // disabled controls count
        EXPECT_EQ(HintUnderMouse().toStdString(), c.Text);
    }
    EXPECT_EQ(FindHintControl(nullptr), nullptr);
    EXPECT_EQ(GetControlHint(nullptr), QString());
    // The split is at the first bar only, so later bars stay in the long part. Without a bar the
    // long hint is the whole text.
    EXPECT_EQ(GetShortHint(QStringLiteral("a|b|c")), QStringLiteral("a"));
    EXPECT_EQ(GetLongHint(QStringLiteral("a|b|c")), QStringLiteral("b|c"));
    EXPECT_EQ(GetLongHint(QStringLiteral("abc")), QStringLiteral("abc"));
}

TEST_F(HintWindowTest, OwnHintWindowAlwaysShowsTheTextItIsGiven)
{
    FControl->setToolTip(QStringLiteral("whole | hint"));
    SetShowHint(FControl, true);
    TTransparentHint hint(FControl);
    // Measuring also stores the text, as the HintText check below relies on; the control's own
    // hint is not consulted.
    const QRect rect = hint.CalcHintRect(500, QStringLiteral("given"), nullptr);
    EXPECT_FALSE(hint.UsesControlHint());
    EXPECT_EQ(hint.HintText(), QStringLiteral("given"));
    EXPECT_GT(rect.width(), 6);
    EXPECT_GT(rect.height(), 2);
    EXPECT_EQ(rect.topLeft(), QPoint(0, 0));

    // OnCalcHintRect has the last word on the size.
    hint.OnCalcHintRect = [](TTransparentHint*, platform::TCanvas&, QRect& r, const QString& text,
                             void* data) {
        EXPECT_EQ(text, QStringLiteral("given"));
        EXPECT_EQ(data, nullptr);
        // The rectangle comes by reference, so this change is what CalcHintRect returns.
        r.setWidth(333);
    };
    EXPECT_EQ(hint.CalcHintRect(500, QStringLiteral("given"), nullptr).width(), 333);
}

TEST_F(HintWindowTest, ApplicationHintShowsAControlsWholeHintInPlaceOfTheToolTip)
{
    THintApplication* hints = InstallHintWindow();
    ASSERT_NE(hints, nullptr);
    // Installing again returns the same object, so callers need not check whether it was done
    // before.
    EXPECT_EQ(InstallHintWindow(), hints);
    EXPECT_EQ(HintApplication(), hints);
    TTransparentHint* window = hints->HintWindow();
    EXPECT_EQ(window->Owner(), QCoreApplication::instance());

    FControl->setToolTip(QStringLiteral("Use |, / and @ | see Help"));
    FOther->setToolTip(QStringLiteral("not shown"));
    SetShowHint(FControl, true);

    auto toolTipAt = [&](QWidget* widget) {
        // Keeps the polled cursor and the event at the same screen point, as with a real mouse.
        MoveCursorTo(widget, QPoint(5, 5));
        QHelpEvent event(QEvent::ToolTip, QPoint(5, 5), widget->mapToGlobal(QPoint(5, 5)));
        return QApplication::sendEvent(widget, &event);
    };
    EXPECT_TRUE(toolTipAt(FControl));
    ASSERT_TRUE(window->isVisible());
    EXPECT_TRUE(window->UsesControlHint());
    EXPECT_EQ(window->HintText(), QStringLiteral("Use |, / and @ | see Help"));
    EXPECT_EQ(window->HintControl(), FControl);
    EXPECT_FALSE(QToolTip::isVisible());
    EXPECT_GE(window->y(), FControl->mapToGlobal(QPoint(5, 5)).y());

    // A press hides it; a control that does not show hints gets none, not even Qt's.
    QTest::mousePress(FControl, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(FControl, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(toolTipAt(FOther));
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(QToolTip::isVisible());

    // It goes after the hide pause.
    hints->SetHintHidePause(60);
    toolTipAt(FControl);
    ASSERT_TRUE(window->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 1000));

    // Without full hints only the part before the first "|" shows.
    ShowFullHints = false;
    toolTipAt(FControl);
    // The cut is made exactly at the bar and nothing is trimmed, so the space before it stays.
    EXPECT_EQ(window->HintText(), QStringLiteral("Use "));
    // ShowFullHints is global and would otherwise change the hints of later tests.
    ShowFullHints = true;
    hints->CancelHint();
}

TEST_F(HintWindowTest, ApplicationReportsWhenTheHintUnderTheMouseChanges)
{
    THintApplication* hints = InstallHintWindow();
    FControl->setToolTip(QStringLiteral("short|long"));
    FOther->setToolTip(QString());
    // Created after the hint texts are set, so it counts only what the enter events cause.
    QSignalSpy spy(hints, &THintApplication::HintChanged);

    auto enter = [](QWidget* widget) {
        // Sent straight to the widget and handled before sendEvent returns, so the counts can be
        // read without waiting.
        QEnterEvent event(QPointF(1, 1), widget->mapToGlobal(QPointF(1, 1)),
                          widget->mapToGlobal(QPointF(1, 1)));
        QApplication::sendEvent(widget, &event);
    };
    enter(FControl);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(hints->Hint(), QStringLiteral("long"));
    enter(FControl); // same hint: no news
    EXPECT_EQ(spy.count(), 1);
    enter(FOther);
    // Going to an empty hint is a change too, which lets a listener clear the old text.
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(hints->Hint(), QString());
}

} // namespace
