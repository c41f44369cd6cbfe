/*
 * Provides hint windows and the application-wide service that decides when to show one.
 * TTransparentHint measures, places and paints the window; TMouseOffHintWindow adds a delayed show
 * and a timer that takes the hint down once the mouse leaves the watched control. THintApplication
 * filters the application's events, finds the control a hint belongs to and drives a single
 * TTransparentHint through CalcHintRect, then ActivateHint, an order that matters because the
 * first may choose a different text. Hiding a visible window runs from ReleaseWindow through
 * DestroyWindowHandle to HintHidden, which subclasses extend.
 */
#include "controls/kpHintWindow.h"

#include "controls/kpSystem.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

using platform::TCanvas;
using platform::TRect;

namespace
{

QWidget* OwnerWidget(QObject* owner)
{
    // Gives null for an owner that is no widget, such as the application object; the hint window
    // then has no parent to delete it.
    return qobject_cast<QWidget*>(owner);
}

bool ApplicationActive()
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

// The part of a control that VCL code calls its client area: a scroll area's viewport.
QWidget* ClientArea(QWidget* control)
{
    if (auto* area = qobject_cast<QAbstractScrollArea*>(control))
        return area->viewport();
    return control;
}

unsigned ReadingOrderFlags(const QWidget* widget)
{
    return widget->layoutDirection() == Qt::RightToLeft ? platform::DT_RTLREADING : 0u;
}

// Keeps a window rectangle on the screen it starts on, as the platform's hint window does.
QRect KeptOnScreen(const QRect& rect)
{
    QScreen* screen = QGuiApplication::screenAt(rect.topLeft());
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return rect;
    const QRect area = screen->geometry();
    QRect result = rect;
    // Right and bottom come first so that left and top win when the window is larger than the
    // screen. On a screen from 0 to 1919, a window 2000 wide is first moved to -80 and then to 0,
    // which keeps the start of the text visible.
    if (result.right() > area.right())
        result.moveRight(area.right());
    if (result.bottom() > area.bottom())
        result.moveBottom(area.bottom());
    if (result.left() < area.left())
        result.moveLeft(area.left());
    if (result.top() < area.top())
        result.moveTop(area.top());
    return result;
}

} // namespace

// ---------------------------------------------------------------------------------------
// TTransparentHint

TTransparentHint::TTransparentHint(QObject* owner)
    : QWidget(OwnerWidget(owner), Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput),
      FOwner(owner), FFont(HintFont())
{
    // A hint never takes the mouse or the focus: events reach the control beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // paintEvent fills the whole window itself, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    ApplyTransparency();
}

TTransparentHint::~TTransparentHint() = default;

void TTransparentHint::SetTransparency(std::uint8_t value)
{
    if (FTransparency == value)
        return;
    FTransparency = value;
    ApplyTransparency();
}

void TTransparentHint::ApplyTransparency()
{
    // Transparency counts the opposite way to alpha: 0 gives 255, fully opaque, and 40 gives 215.
    if (WindowsLevel() >= WindowsLevelLayered)
        SetLayeredAttributes(this, 0, static_cast<std::uint8_t>(255 - FTransparency), LWA_ALPHA);
}

void TTransparentHint::SetColor(platform::TColor color)
{
    if (FColor == color)
        return;
    FColor = color;
    update();
}

void TTransparentHint::SetFont(const platform::TFont& font)
{
    if (FFont == font)
        return;
    FFont = font;
    update();
}

QRect TTransparentHint::ClientRect() const
{
    // One pixel of border on every side.
    return QRect(0, 0, std::max(width() - 2, 0), std::max(height() - 2, 0));
}

QRect TTransparentHint::CalcHintRect(int maxWidth, const QString& hint, void* data)
{
    // Decides the text for the whole show. If the full hint of the control under the mouse
    // replaces the one passed in, FUsesControlHint makes ActivateHint and PaintHintText keep
    // FHintText instead of overwriting it with their argument.
    FUsesControlHint = false;
    FHintText = hint;
    if (ShowFullHints && FOwner != nullptr && FOwner == QCoreApplication::instance()) {
        FHintControl = FindHintControl(ControlUnderMouse());
        if (FHintControl != nullptr) {
            const QString controlHint = GetControlHint(FHintControl);
            if (controlHint != hint) {
                FUsesControlHint = true;
                FHintText = controlHint;
            }
        }
    }

    TCanvas canvas;
    canvas.Font = FFont;
    // DT_CALCRECT draws nothing: it wraps at maxWidth and sets the rectangle to the size the text
    // needs.
    TRect rect{0, 0, maxWidth, 0};
    canvas.DrawText(FHintText, rect,
                    platform::DT_CALCRECT | platform::DT_LEFT | platform::DT_WORDBREAK |
                        platform::DT_NOPREFIX | ReadingOrderFlags(this));
    // Text 100 wide gives a window of 106: one pixel of border on each side, the 2 pixels Paint
    // leaves before the text and 2 after it.
    rect.Right += 6;
    rect.Bottom += 2;
    QRect result = ToQRect(rect);
    if (OnCalcHintRect)
        OnCalcHintRect(this, canvas, result, FHintText, data);
    return result;
}

void TTransparentHint::ActivateHint(const QRect& rect, const QString& hint)
{
    if (!FUsesControlHint)
        FHintText = hint;
    // No show animation to switch off: the window simply appears.
    const bool created = FHasWindow;
    // FHasWindow marks a hint as up, from here until ReleaseWindow. Activating a hint that is
    // already up only moves and repaints it, without going through HintHidden.
    FHasWindow = true;
    if (!created) {
        // The drop shadow is the window manager's; ask for none where it is off.
        const bool noShadow = !(FDropShadow && WindowsLevel() >= WindowsLevelDropShadow);
        if (windowFlags().testFlag(Qt::NoDropShadowWindowHint) != noShadow)
            setWindowFlag(Qt::NoDropShadowWindowHint, noShadow);
        // Changing a window flag can give the widget a new native window, so the alpha is applied
        // again.
        ApplyTransparency();
    }
    setGeometry(KeptOnScreen(rect));
    show();
    update();
}

void TTransparentHint::DrawHintText(QObject* sender, TCanvas& canvas, const QRect& rect, const QString& text)
{
    if (OnDrawHint) {
        OnDrawHint(sender, canvas, rect, text);
        return;
    }
    TRect r = FromQRect(rect);
    canvas.DrawText(text, r, platform::DT_NOPREFIX | platform::DT_WORDBREAK | ReadingOrderFlags(this));
}

void TTransparentHint::HintHidden()
{
    if (OnHintHidden)
        OnHintHidden(this);
}

void TTransparentHint::HideHint()
{
    ReleaseWindow();
}

void TTransparentHint::ReleaseWindow()
{
    if (!FHasWindow)
        return;
    // Cleared before the notifications run, so an OnHintHidden handler that hides the hint again
    // returns at the check above.
    FHasWindow = false;
    hide();
    DestroyWindowHandle();
}

void TTransparentHint::DestroyWindowHandle()
{
    HintHidden();
}

void TTransparentHint::Paint(TCanvas& canvas)
{
    QRect r = ClientRect();
    if (WindowsLevel() >= WindowsLevelThemedTooltip && canvas.HasPainter()) {
        // The style's tool-tip panel, its own frame pushed outside the client area.
        QPainter& painter = *canvas.Painter();
        // Clip and painter state are restored afterwards, so the text is drawn under the clip that
        // paintEvent set.
        painter.save();
        painter.setClipRect(r);
        QStyleOption option;
        option.initFrom(this);
        option.rect = r.adjusted(-4, -4, 4, 4);
        QPalette palette = option.palette;
        palette.setColor(QPalette::ToolTipBase, platform::ToQColor(Color()));
        palette.setColor(QPalette::Window, platform::ToQColor(Color()));
        option.palette = palette;
        style()->drawPrimitive(QStyle::PE_PanelTipLabel, &option, &painter, this);
        painter.restore();
    }
    // setLeft and setTop move one edge only, so the rectangle shrinks and its right and bottom
    // edges stay inside the frame.
    r.setLeft(r.left() + 2);
    r.setTop(r.top() + 2);
    canvas.Font = FFont;
    PaintHintText(this, canvas, r, FHintText);
}

void TTransparentHint::PaintHintText(QObject* sender, TCanvas& canvas, const QRect& rect, const QString& text)
{
    // A clear brush keeps the text from painting its own background over the panel or window
    // colour.
    canvas.Brush.Style = platform::bsClear;
    if (!FUsesControlHint)
        FHintText = text;
    DrawHintText(sender, canvas, rect, FHintText);
}

void TTransparentHint::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    // The background in the window colour, then the one-pixel frame.
    painter.fillRect(rect(), platform::ToQColor(FColor));
    painter.setPen(platform::ToQColor(platform::clWindowFrame));
    painter.setBrush(Qt::NoBrush);
    // QPainter's one-pixel outline reaches one pixel past the rectangle's width and height, hence
    // the -1.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    const QRect client = ClientRect();
    // Puts the origin inside the frame, where ClientRect expects it; the clip then keeps the
    // drawing code off the frame.
    painter.translate(1, 1);
    painter.setClipRect(client);
    TCanvas canvas(&painter);
    canvas.Font = FFont;
    canvas.Brush.Color = FColor;
    Paint(canvas);
}

// ---------------------------------------------------------------------------------------
// TMouseOffHintWindow

TMouseOffHintWindow::TMouseOffHintWindow(QObject* owner)
    : TTransparentHint(owner), FWatchTimer(new QTimer(this))
{
    FWatchTimer->setInterval(30);
    connect(FWatchTimer, &QTimer::timeout, this, &TMouseOffHintWindow::WatchTick);
}

TMouseOffHintWindow::~TMouseOffHintWindow() = default;

void TMouseOffHintWindow::SetWatchedControl(QWidget* control)
{
    // The form is looked up once, here, so a control moved to another window later has to be set
    // again. The timer may start with no hint up; the first WatchTick then stops it.
    FWatchTimer->stop();
    FWatchedControl = control;
    FWatchedForm = control != nullptr ? control->window() : nullptr;
    if (control != nullptr)
        FWatchTimer->start();
}

void TMouseOffHintWindow::ShowDelayed(const QRect& rect, const QString& text, int delay)
{
    if (FDelayTimer != nullptr)
        FDelayTimer->stop();
    // Without a delay the window moves straight to its new place; with one, the old hint goes
    // first and the new one waits.
    if (delay <= 0) {
        ActivateHint(rect, text);
        return;
    }
    HideNow();
    FPendingRect = rect;
    FPendingText = text;
    // Tested only after HideNow, because hiding a visible window goes through DestroyWindowHandle,
    // which drops the timer. With no window up, the existing timer is used again.
    if (FDelayTimer == nullptr) {
        FDelayTimer = new QTimer(this);
        FDelayTimer->setSingleShot(true);
        connect(FDelayTimer, &QTimer::timeout, this, &TMouseOffHintWindow::DelayElapsed);
    }
    FDelayTimer->setInterval(delay);
    FDelayTimer->start();
}

void TMouseOffHintWindow::DelayElapsed()
{
    if (FDelayTimer != nullptr)
        FDelayTimer->stop();
    ActivateHint(FPendingRect, FPendingText);
}

void TMouseOffHintWindow::ActivateHint(const QRect& rect, const QString& hint)
{
    if (FDelayTimer != nullptr)
        FDelayTimer->stop();
    // A hint due after the user has switched to another window or application is dropped, not
    // postponed.
    if ((FWatchedForm != nullptr && !FWatchedForm->isActiveWindow()) || !ApplicationActive())
        return;
    TTransparentHint::ActivateHint(rect, hint);
    // HintHidden and WatchTick both stop this timer, so each show has to start it again.
    if (FWatchedControl != nullptr)
        FWatchTimer->start();
}

void TMouseOffHintWindow::HideHint()
{
    // Also cancels a show still waiting for its delay. HideNow does not do so when no window is
    // up, as ReleaseWindow then returns at once.
    if (FDelayTimer != nullptr)
        FDelayTimer->stop();
    TTransparentHint::HideHint();
}

void TMouseOffHintWindow::HideNow()
{
    ReleaseWindow();
}

void TMouseOffHintWindow::HintHidden()
{
    FWatchTimer->stop();
    TTransparentHint::HintHidden();
}

void TMouseOffHintWindow::DestroyWindowHandle()
{
    // A pending delayed show goes with the window. The timer may be the one whose signal is
    // running, so it is stopped now and deleted later.
    if (FDelayTimer != nullptr) {
        FDelayTimer->stop();
        FDelayTimer->disconnect(this);
        FDelayTimer->deleteLater();
        // Null makes the next delayed show create a new timer instead of using the one about to be
        // deleted.
        FDelayTimer = nullptr;
    }
    TTransparentHint::DestroyWindowHandle();
}

void TMouseOffHintWindow::Paint(TCanvas& canvas)
{
    // Replaces the base painting entirely: no tool-tip panel is drawn, so the plain window colour
    // shows, and FTextOffset takes the place of the fixed 2 pixels.
    QRect r = ClientRect();
    r.setLeft(r.left() + FTextOffset.x());
    r.setTop(r.top() + FTextOffset.y());
    PaintHintText(this, canvas, r, FHintText);
}

void TMouseOffHintWindow::WatchTick()
{
    if (!HasWindow()) {
        FWatchTimer->stop();
        return;
    }
    if (FWatchedControl != nullptr) {
        // For a scroll area only the viewport counts, so the hint also goes when the mouse moves
        // onto a scroll bar.
        QWidget* client = ClientArea(FWatchedControl);
        const QPoint pos = client->mapFromGlobal(CursorPos());
        const bool inside =
            pos.x() >= 0 && pos.y() >= 0 && pos.x() < client->width() && pos.y() < client->height();
        if (inside && (FWatchedForm == nullptr || FWatchedForm->isActiveWindow()) && ApplicationActive())
            return;
    }
    // Reached when the mouse is outside, the form or application is inactive, or there is no
    // watched control.
    FWatchTimer->stop();
    ReleaseWindow();
}

// ---------------------------------------------------------------------------------------
// Routines

namespace
{

const char* const ShowHintProperty = "ShowHint";

} // namespace

bool ShowHint(const QWidget* control)
{
    // A control on which the property was never set gives an invalid variant, which reads as
    // false.
    return control != nullptr && control->property(ShowHintProperty).toBool();
}

void SetShowHint(QWidget* control, bool value)
{
    if (control != nullptr)
        control->setProperty(ShowHintProperty, value);
}

QString GetShortHint(const QString& hint)
{
    // "Save|Saves the file" gives "Save" here and "Saves the file" in GetLongHint. Only the first
    // bar splits, and without one both return the whole hint.
    const auto bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.left(bar);
}

QString GetLongHint(const QString& hint)
{
    const auto bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

QWidget* FindHintControl(QWidget* control)
{
    // Starts with the control itself. parentWidget also leads from a dialog to the window that
    // owns it, so a hint setting there reaches the dialog's controls.
    for (QWidget* w = control; w != nullptr; w = w->parentWidget()) {
        if (ShowHint(w))
            return w;
    }
    return nullptr;
}

QString GetControlHint(QWidget* control)
{
    // Takes the nearest tool tip that is not empty, whatever ShowHint says; it may come from a
    // parent further up than the control FindHintControl found.
    for (QWidget* w = control; w != nullptr; w = w->parentWidget()) {
        if (!w->toolTip().isEmpty())
            return w->toolTip();
    }
    return {};
}

QWidget* ControlUnderMouse()
{
    // widgetAt finds disabled widgets too; hint windows let the mouse through.
    QWidget* w = QApplication::widgetAt(CursorPos());
    if (w != nullptr && qobject_cast<TTransparentHint*>(w->window()) != nullptr)
        return nullptr;
    return w;
}

QString HintUnderMouse()
{
    QWidget* control = FindHintControl(ControlUnderMouse());
    return control != nullptr ? GetControlHint(control) : QString();
}

platform::TFont& HintFont()
{
    // Built on the first call and shared by reference, so a later change of QToolTip's font is not
    // picked up.
    static platform::TFont font = [] {
        platform::TFont infoText;
        infoText.Color = platform::clInfoText;
        return platform::FontFromQFont(QToolTip::font(), infoText);
    }();
    return font;
}

// ---------------------------------------------------------------------------------------
// THintApplication

namespace
{

THintApplication* InstalledHints = nullptr;

// Where the application's hint goes below the mouse cursor.
constexpr int CursorHeight = 20;

} // namespace

THintApplication::THintApplication(QObject* parent)
    : QObject(parent), FHintWindow(new TTransparentHint(QCoreApplication::instance())),
      FHideTimer(new QTimer(this))
{
    FHideTimer->setSingleShot(true);
    connect(FHideTimer, &QTimer::timeout, this, &THintApplication::CancelHint);
    if (QCoreApplication::instance() != nullptr) {
        // A filter on the application object sees the events of its widgets before they do, so
        // controls need no hint code of their own.
        QCoreApplication::instance()->installEventFilter(this);
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive)
                CancelHint();
        });
    }
}

THintApplication::~THintApplication()
{
    // Keeps HintApplication from returning a deleted object and lets InstallHintWindow create a
    // new one.
    if (InstalledHints == this)
        InstalledHints = nullptr;
    // While the application object itself goes, its widgets are no longer ours to delete.
    if (!QCoreApplication::closingDown())
        delete FHintWindow;
}

void THintApplication::CancelHint()
{
    FHideTimer->stop();
    FShownFor = nullptr;
    FHintWindow->HideHint();
}

void THintApplication::ShowHintFor(QWidget* widget, QPoint globalPos)
{
    QWidget* control = FindHintControl(widget);
    if (control == nullptr) {
        CancelHint();
        return;
    }
    // The hint stays where it is and its hide timer runs on, so further tool-tip events cannot
    // prolong it.
    if (control == FShownFor && FHintWindow->HasWindow())
        return;
    const QString hint = GetShortHint(GetControlHint(control));
    QScreen* screen = QGuiApplication::screenAt(globalPos);
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    const int maxWidth = screen != nullptr ? screen->geometry().width() : 1024;
    QRect rect = FHintWindow->CalcHintRect(maxWidth, hint, nullptr);
    // Tests the window's text, not hint, because CalcHintRect may have replaced it: "|Details" has
    // an empty short part but a full text.
    if (FHintWindow->HintText().isEmpty()) {
        CancelHint();
        return;
    }
    rect.moveTo(globalPos + QPoint(0, CursorHeight));
    FShownFor = control;
    FHintWindow->ActivateHint(rect, hint);
    FHideTimer->start(FHintHidePause);
}

void THintApplication::UpdateHint(QWidget* widget)
{
    // The long part is kept in FHint for listeners, and HintChanged is sent only when it differs,
    // not on each move between controls with the same hint.
    const QString hint = GetLongHint(GetControlHint(widget));
    if (hint == FHint)
        return;
    FHint = hint;
    emit HintChanged();
}

bool THintApplication::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ToolTip:
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
            ShowHintFor(widget, static_cast<QHelpEvent*>(event)->globalPos());
            // Consuming the event stops Qt from showing its own tool tip as well, even when no
            // hint was shown.
            return true;
        }
        break;
    case QEvent::Enter:
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
            // Hint windows are skipped, so a hint cannot cancel itself or change FHint.
            if (qobject_cast<TTransparentHint*>(widget->window()) == nullptr) {
                // Moving between children of the same hint control keeps the hint up.
                if (FShownFor != nullptr && FindHintControl(widget) != FShownFor)
                    CancelHint();
                UpdateHint(widget);
            }
        }
        break;
    case QEvent::Leave:
        if (watched == FShownFor)
            CancelHint();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        // Input takes the hint down but is not consumed; it still reaches its control.
        if (FHintWindow->HasWindow())
            CancelHint();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

THintApplication* InstallHintWindow()
{
    // Further calls return the same object. The application becomes its parent, so it has to exist
    // before the first call.
    if (InstalledHints == nullptr)
        InstalledHints = new THintApplication(QCoreApplication::instance());
    return InstalledHints;
}

THintApplication* HintApplication()
{
    // Null before InstallHintWindow has run and after the object is destroyed.
    return InstalledHints;
}
