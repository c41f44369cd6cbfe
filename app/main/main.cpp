/*
 * Starts the program: the hint window, paint thread limit and grid accessibility are set up after
 * the application object exists and before the main form is built.
 */
#include "app/PaintThreads.h"
#include "app/u_TavroProteomics.h"
#include "controls/kpHintWindow.h"
#include "platform/Dialogs.h"
#include "platform/GridAccessible.h"

#include <QApplication>

#include <exception>

namespace
{

// An error that escapes an event handler is shown, and the program goes on.
class TApplication : public QApplication
{
  public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        // Only exceptions derived from std::exception end here; others pass through.
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            platform::Dialogs().ShowError(activeWindow(), QString::fromUtf8(MainWindowCaption),
                                          QString::fromUtf8(error.what()));
        }
        // Reached only after a caught error: the event counts as not handled.
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velmora"));
    QApplication::setDesktopFileName(QStringLiteral("tavro-proteomics"));
    InstallHintWindow();
    LimitPaintThreads();
    platform::InstallGridAccessibility();

    // Declared after the application, so the form is destroyed before it.
    TForm1 form;
    form.show();
    return application.exec();
}
