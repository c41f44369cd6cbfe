#pragma once

// What the window benchmarks share: the offscreen platform unless one is named, the
// program's hint window and paint threads, and a settings folder of their own for the
// windows they open.

#include "app/PaintThreads.h"
#include "controls/kpHintWindow.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

class TBenchApplication
{
  public:
    TBenchApplication(int& argc, char** argv) : FApplication(OffscreenUnlessNamed(argc), argv)
    {
        InstallHintWindow();
        LimitPaintThreads();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FConfigDir.path());
    }

  private:
    // Runs before the application exists, which reads the platform's name.
    static int& OffscreenUnlessNamed(int& argc)
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }

    QApplication FApplication;
    QTemporaryDir FConfigDir;
};
