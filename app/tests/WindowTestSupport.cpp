/*
 * Sets up the surroundings of the window tests and the helpers they look into a window with.
 * TWindowEnvironment points the user's settings at a private folder and puts its fake dialogs in
 * place, so it has to exist before the first window is built. The status texts are found through
 * NamedPart, by object name and type.
 */
#include "app/tests/WindowTestSupport.h"

#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSettings>
#include <QTest>

#include <stdexcept>
#include <string>

void TSharedWindowTest::SetUpTestSuite()
{
    Environment = std::make_unique<TWindowEnvironment>();
    Form = std::make_unique<TForm1>();
    Form->resize(1200, 800);
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
}

void TSharedWindowTest::TearDownTestSuite()
{
    // The window goes first: its last save needs the private folder, and the dialogs in use belong
    // to the environment.
    Form.reset();
    Environment.reset();
}

TWindowEnvironment::TWindowEnvironment()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FConfigDir.path());
    platform::SetDialogs(&Dialogs);
}

TWindowEnvironment::~TWindowEnvironment()
{
    platform::SetDialogs(nullptr);
}

QString TWindowEnvironment::SettingsFile() const
{
    return TForm1::OpenSettingsStore()->FileName();
}

void TWindowEnvironment::WriteSettings(const QByteArray& content) const
{
    const QString fileName = SettingsFile();
    // Before a first save the folder may be missing, and opening a file does not create it.
    QDir().mkpath(QFileInfo(fileName).path());
    QFile file(fileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

QByteArray TWindowEnvironment::ReadSettings() const
{
    QFile file(SettingsFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString StatusText(const TForm1& form)
{
    return Named<QLabel>(form, "StatusBar1")->text();
}

QString ResultText(const TForm1& form)
{
    return Named<QLabel>(form, "StatusCount")->text();
}

QString CellText(TForm1& form, int col, int row)
{
    QString text;
    Grid(form)->GetCellText(col, row, text);
    return text;
}

void ClickCell(TForm1& form, int col, int row)
{
    const platform::TRect rect = Grid(form)->CellRect(col, row);
    const QPoint centre((rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2);
    QTest::mouseClick(Grid(form)->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
}

QObject* NamedPart(const QObject& window, const char* name, const QMetaObject& type)
{
    for (QObject* part : window.findChildren<QObject*>(QString::fromLatin1(name))) {
        // An object of the same name but another type is passed over, which is what makes the
        // static_cast in Named valid.
        if (part->metaObject()->inherits(&type))
            return part;
    }
    throw std::runtime_error(std::string("The window has no ") + type.className() + " named " + name);
}
