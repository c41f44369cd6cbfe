#include "app/u_TavroProteomics.h"
#include "controls/kpHintWindow.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velmora"));
    QApplication::setApplicationDisplayName(QString::fromUtf8(MainWindowCaption));
    QApplication::setDesktopFileName(QStringLiteral("tavro-proteomics"));
    InstallHintWindow();

    TForm1 form;
    form.show();
    return application.exec();
}
