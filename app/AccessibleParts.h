#pragma once

// What the window's parts tell assistive technology beyond Qt's own interfaces: menu items
// named without their mnemonic marks, toggle items as check boxes (Qt 6.4's AT-SPI bridge
// passes no "checkable" state on), docked panels as panes of the window instead of frames
// of their own, and status sections that read as text and announce their changes.

#include <QLabel>
#include <QString>

class QWidget;

// A section of the status bar: its shown text is its accessible name and text, and a
// change made through ShowText() is sent as a text change, which screen readers with
// status announcements read out.
class TStatusSection : public QLabel
{
    Q_OBJECT

  public:
    explicit TStatusSection(QWidget* parent = nullptr);

    // Shows the text; a new text is announced when announce is set.
    void ShowText(const QString& text, bool announce);
};

// Installs the interfaces above; the window calls it before it builds its parts.
void InstallWindowAccessibility();

// A caption as it is read out: mnemonic marks taken away, "&&" kept as one "&".
QString SpokenCaption(const QString& caption);
