#pragma once

// What the window's parts tell assistive technology beyond Qt's own interfaces: menu items
// named without their mnemonic marks, toggle items as check boxes (Qt 6.4's AT-SPI bridge
// passes no "checkable" state on), docked panels as panes of the window instead of frames
// of their own, menu titles a screen reader gets to read when a menu opens, and status
// sections that read as text and announce their changes.

#include <QLabel>
#include <QString>
#include <QWidget>

class QMenuBar;
class QTimer;
class QWidget;

// What a status section announces: a notification that appears with the text. Screen
// readers read a notification when it shows, wherever the focus is.
class TStatusNotice : public QWidget
{
    Q_OBJECT

  public:
    explicit TStatusNotice(QWidget* parent);

    QString Text() const { return FText; }
    void Announce(const QString& text);

  private:
    QString FText;
};

// A section of the status bar: its shown text is its accessible name and text, and a
// change made through ShowText() is sent as a text change. An announced text is also read
// out as a notice once the changes pause, so that typing a query is not talked over.
class TStatusSection : public QLabel
{
    Q_OBJECT

  public:
    explicit TStatusSection(QWidget* parent = nullptr);

    // Shows the text; a new text is announced when announce is set.
    void ShowText(const QString& text, bool announce);

    static constexpr int AnnouncePauseMs = 500;

  private:
    TStatusNotice* FNotice = nullptr;
    QTimer* FPause = nullptr;
};

// Installs the interfaces above; the window calls it before it builds its parts.
void InstallWindowAccessibility();

// Lets a screen reader read a menu's title when the menu opens from the bar.
void AnnounceMenuTitles(QMenuBar* bar);

// A caption as it is read out: mnemonic marks taken away, "&&" kept as one "&".
QString SpokenCaption(const QString& caption);
