#include "controls/kpHintWindow.h"
#include "platform/GridAccessible.h"

#include <QApplication>

#include <gtest/gtest.h>

// Widget tests need one application object for the whole run; they run headless.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // The program's own hint window, as the program installs it.
    InstallHintWindow();
    platform::InstallGridAccessibility();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
