#pragma once

#include "app/ListingModel.h"
#include "app/RecordDetails.h"
#include "app/tests/FormParts.h"
#include "app/u_TavroProteomics.h"
#include "controls/kpEdit.h"
#include "data/Listing.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QColor>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPalette>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <optional>
#include <utility>

#include <sys/resource.h>

// A file size limit for the lifetime of the object: writes past it fail as on a full disk
// (EFBIG, "File too large"), without the signal that would end the test.
class TFileSizeLimit
{
  public:
    explicit TFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &FSaved);
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = FSaved;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &FSaved);
        std::signal(SIGXFSZ, FOldHandler);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

  private:
    rlimit FSaved{};
    void (*FOldHandler)(int) = nullptr;
};

// A dark desktop's palette, as a dark theme gives it.
inline QPalette DarkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, QColor(238, 238, 236));
    dark.setColor(QPalette::Base, QColor(45, 45, 45));
    dark.setColor(QPalette::AlternateBase, QColor(60, 60, 64));
    dark.setColor(QPalette::Text, QColor(238, 238, 236));
    dark.setColor(QPalette::Button, QColor(53, 53, 53));
    dark.setColor(QPalette::ButtonText, QColor(238, 238, 236));
    dark.setColor(QPalette::Highlight, QColor(21, 83, 158));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    return dark;
}

// Dialogs that answer at once and remember what they were asked.
class TFakeDialogs : public platform::TDialogs
{
  public:
    void ShowMessage(QWidget*, const QString& title, const QString& text) override
    {
        Messages.append(title + QStringLiteral(": ") + text);
    }
    void ShowError(QWidget*, const QString&, const QString& text) override { Errors.append(text); }
    std::optional<QFont> PickFont(QWidget*, const QFont& initial, int minPoints, int maxPoints) override
    {
        FontAsked = initial;
        FontLimits = {minPoints, maxPoints};
        return NextFont;
    }
    std::optional<QColor> PickColor(QWidget*, const QColor& initial) override
    {
        ColorAsked = initial;
        return NextColor;
    }

    std::optional<QString> PickSaveFile(QWidget*, const QString&, const QString& initialPath,
                                        const QString& filters) override
    {
        SaveFileAsked = {initialPath, filters};
        return NextSaveFile;
    }

    // Answers NextOpenUrl where set, else opens as the program does.
    bool OpenUrl(const QUrl& url) override
    {
        UrlsOpened.append(url);
        return NextOpenUrl ? *NextOpenUrl : platform::TDialogs::OpenUrl(url);
    }

    QStringList Messages;
    QStringList Errors;
    QFont FontAsked;
    std::pair<int, int> FontLimits{0, 0};
    std::optional<QFont> NextFont;
    QColor ColorAsked;
    std::optional<QColor> NextColor;
    std::pair<QString, QString> SaveFileAsked;
    std::optional<QString> NextSaveFile;
    QList<QUrl> UrlsOpened;
    std::optional<bool> NextOpenUrl;
};

// A private settings folder and fake dialogs for the lifetime of the object.
class TWindowEnvironment
{
  public:
    TWindowEnvironment();
    ~TWindowEnvironment();

    // The file the window's settings go to.
    QString SettingsFile() const;
    void WriteSettings(const QByteArray& content) const;
    QByteArray ReadSettings() const;

    TFakeDialogs Dialogs;

  private:
    QTemporaryDir FConfigDir;
};

// A suite whose tests share one window, shown at 1,200 x 800 with fake dialogs and a
// private settings folder: starting a window per test would cost more than the tests.
class TSharedWindowTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    static inline std::unique_ptr<TWindowEnvironment> Environment;
    static inline std::unique_ptr<TForm1> Form;
};

// What the status bar shows about the control under the mouse or the clicked cell.
QString StatusText(const TForm1& form);
// What its permanent section shows: the result count.
QString ResultText(const TForm1& form);
// The text the grid shows (and copies) in a cell.
QString CellText(TForm1& form, int col, int row);
// A real left click in the middle of a grid cell.
void ClickCell(TForm1& form, int col, int row);

// The window's part of that object name and type (a widget, an action, a menu item);
// throws, failing the test, when there is none.
QObject* NamedPart(const QObject& window, const char* name, const QMetaObject& type);
template <typename T> T* Named(const QObject& window, const char* name)
{
    return static_cast<T*>(NamedPart(window, name, T::staticMetaObject));
}
inline QAction* Action(const QObject& window, const char* name)
{
    return Named<QAction>(window, name);
}
