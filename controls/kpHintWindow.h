#pragma once

#include "platform/Graphics.h"

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

class QTimer;

// Transparency of a new TTransparentHint (opacity 255 - 20 of 255).
inline constexpr std::uint8_t DefaultHintTransparency = 20;

// The application's hint shows the whole hint text of the control under the mouse,
// not only the part before a "|".
inline bool ShowFullHints = true;

// A semi-transparent hint window without show animation. It shows a control's whole hint
// text, and its sizing and text drawing can be taken over through events. The window is a
// frameless Qt::ToolTip window with a one-pixel border; ActivateHint takes its outer
// rectangle in screen coordinates.
class TTransparentHint : public QWidget
{
    Q_OBJECT

  public:
    using TCalcHintRectEvent = std::function<void(TTransparentHint* sender, platform::TCanvas& canvas,
                                                  QRect& rect, const QString& text, void* data)>;
    using TDrawHintEvent = std::function<void(QObject* sender, platform::TCanvas& canvas, const QRect& rect,
                                              const QString& text)>;
    using TNotifyEvent = std::function<void(QObject* sender)>;

    // owner: a widget (the hint becomes its child window and dies with it), the application
    // object (the program's own tool-tip window) or none.
    explicit TTransparentHint(QObject* owner = nullptr);
    ~TTransparentHint() override;

    QObject* Owner() const { return FOwner; }

    std::uint8_t Transparency() const { return FTransparency; }
    void SetTransparency(std::uint8_t value);

    bool DropShadow() const { return FDropShadow; }
    void SetDropShadow(bool value) { FDropShadow = value; }

    // The window colour (the application's hint colour at first).
    platform::TColor Color() const { return FColor; }
    void SetColor(platform::TColor color);

    // The window's font, a copy of the shared hint font.
    const platform::TFont& Font() const { return FFont; }
    void SetFont(const platform::TFont& font);

    QWidget* HintControl() const { return FHintControl; }
    const QString& HintText() const { return FHintText; }
    bool UsesControlHint() const { return FUsesControlHint; }

    // Whether the window is up (the platform's window handle exists).
    bool HasWindow() const { return FHasWindow; }
    // The area inside the border, in client coordinates.
    QRect ClientRect() const;

    // Size of the window for a hint text, origin (0, 0).
    virtual QRect CalcHintRect(int maxWidth, const QString& hint, void* data);
    // Shows the window at rect (outer rectangle, screen coordinates) with the text.
    virtual void ActivateHint(const QRect& rect, const QString& hint);

    virtual void DrawHintText(QObject* sender, platform::TCanvas& canvas, const QRect& rect,
                              const QString& text);
    virtual void HintHidden();
    virtual void HideHint();

    TCalcHintRectEvent OnCalcHintRect;
    TDrawHintEvent OnDrawHint;
    TNotifyEvent OnHintHidden;

  protected:
    virtual void Paint(platform::TCanvas& canvas);
    void PaintHintText(QObject* sender, platform::TCanvas& canvas, const QRect& rect, const QString& text);
    // Called after the window has been taken down.
    virtual void DestroyWindowHandle();
    // Takes the window down if it is up (the platform's way of hiding a hint).
    void ReleaseWindow();

    void paintEvent(QPaintEvent* event) override;

    QString FHintText;
    bool FUsesControlHint = false;

  private:
    void ApplyTransparency();

    QObject* FOwner = nullptr;
    std::uint8_t FTransparency = DefaultHintTransparency;
    bool FDropShadow = true;
    bool FHasWindow = false;
    platform::TColor FColor = platform::clInfoBk;
    platform::TFont FFont;
    QPointer<QWidget> FHintControl;
};

// A TTransparentHint that can be shown after a delay and hides itself as soon as the mouse
// leaves the watched control, or its form or the application loses activation.
class TMouseOffHintWindow : public TTransparentHint
{
    Q_OBJECT

  public:
    explicit TMouseOffHintWindow(QObject* owner = nullptr);
    ~TMouseOffHintWindow() override;

    QWidget* WatchedControl() const { return FWatchedControl; }
    QWidget* WatchedForm() const { return FWatchedForm; }
    void SetWatchedControl(QWidget* control);

    QPoint TextOffset() const { return FTextOffset; }
    void SetTextOffset(QPoint offset) { FTextOffset = offset; }

    QTimer* WatchTimer() const { return FWatchTimer; }
    QTimer* DelayTimer() const { return FDelayTimer; }
    const QRect& PendingRect() const { return FPendingRect; }
    const QString& PendingText() const { return FPendingText; }

    // Shows rect/text after delay ms (at once for 0 or less); a new call restarts the wait.
    void ShowDelayed(const QRect& rect, const QString& text, int delay);

    void ActivateHint(const QRect& rect, const QString& hint) override;
    void HideHint() override;
    // Takes the window down but leaves a pending delayed show alone.
    virtual void HideNow();

  protected:
    void HintHidden() override;
    void DestroyWindowHandle() override;
    void Paint(platform::TCanvas& canvas) override;

    void WatchTick();
    void DelayElapsed();

  private:
    QTimer* FWatchTimer = nullptr;
    QTimer* FDelayTimer = nullptr;
    QRect FPendingRect;
    QString FPendingText;
    QPointer<QWidget> FWatchedControl;
    QPointer<QWidget> FWatchedForm;
    QPoint FTextOffset{2, 1};
};

// A control's ShowHint (off unless set): whether the control shows its hint (tool-tip text).
bool ShowHint(const QWidget* control);
void SetShowHint(QWidget* control, bool value);

// The part of a hint before the first "|", and the part after it (the whole hint without one).
QString GetShortHint(const QString& hint);
QString GetLongHint(const QString& hint);

// From control up its parents to the first one whose ShowHint is on; none if none is.
QWidget* FindHintControl(QWidget* control);
// From control up its parents to the first one with a non-empty hint; that whole hint.
QString GetControlHint(QWidget* control);
// The control under the mouse cursor, disabled ones included.
QWidget* ControlUnderMouse();
// GetControlHint of FindHintControl of the control under the mouse; empty if none.
QString HintUnderMouse();
// The shared hint font of every TTransparentHint, made on first use from the tool-tip font.
platform::TFont& HintFont();

// The application's side of the hints: the program's own hint window for every control,
// shown for tool-tip events in place of QToolTip, and a signal whenever the hint of the
// control under the mouse changes (the status bar listens to it).
class THintApplication : public QObject
{
    Q_OBJECT

  public:
    explicit THintApplication(QObject* parent = nullptr);
    ~THintApplication() override;

    TTransparentHint* HintWindow() const { return FHintWindow; }
    // The control-under-mouse hint the last HintChanged was raised for (the long part).
    const QString& Hint() const { return FHint; }

    // How long a shown hint stays up, in ms.
    int HintHidePause() const { return FHintHidePause; }
    void SetHintHidePause(int ms) { FHintHidePause = ms; }

    void CancelHint();

  signals:
    void HintChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ShowHintFor(QWidget* widget, QPoint globalPos);
    void UpdateHint(QWidget* widget);

    TTransparentHint* FHintWindow = nullptr;
    QTimer* FHideTimer = nullptr;
    QPointer<QWidget> FShownFor;
    QString FHint;
    int FHintHidePause = 2500;
};

// Makes TTransparentHint the program's tool-tip window; call once after the QApplication
// exists. Further calls return the same object.
THintApplication* InstallHintWindow();
// The installed object, or none before InstallHintWindow.
THintApplication* HintApplication();
