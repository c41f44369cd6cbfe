#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

class QUrl;
class QWidget;

namespace platform
{

// The program's modal dialogs, and the browser it starts, behind one seam, so that tests
// answer them without opening a window that would wait for a user.
class TDialogs
{
  public:
    virtual ~TDialogs();

    // A simple message box: the title as caption, the text, one OK button.
    virtual void ShowMessage(QWidget* parent, const QString& title, const QString& text);
    // The report of an error that reached the top of an event or of the start-up.
    virtual void ShowError(QWidget* parent, const QString& title, const QString& text);
    // A font choice limited to sizes minPoints to maxPoints, without effects; none when cancelled.
    virtual std::optional<QFont> PickFont(QWidget* parent, const QFont& initial, int minPoints,
                                          int maxPoints);
    // A colour choice with the custom colours open; none when cancelled.
    virtual std::optional<QColor> PickColor(QWidget* parent, const QColor& initial);
    // The name of a file to write, starting at initialPath, offering the filters
    // (";;"-separated); none when cancelled.
    virtual std::optional<QString> PickSaveFile(QWidget* parent, const QString& title,
                                                const QString& initialPath, const QString& filters);
    // Opens the address with the desktop's browser (or the handler set for its scheme);
    // false when none could be started.
    virtual bool OpenUrl(const QUrl& url);
};

// The dialogs in use; the built-in ones unless replaced.
TDialogs& Dialogs();
// Replaces the dialogs (tests); nullptr restores the built-in ones. The caller keeps ownership.
void SetDialogs(TDialogs* dialogs);

} // namespace platform
