// Writes the program's icon as PNG files for the desktop's icon theme:
// RenderIcons <folder> <size>... writes <folder>/<size>/tavro-proteomics.png.

#include "app/Glyphs.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    // A folder and at least one size are needed. Status 2 stands for wrong arguments, 1 for an
    // icon that could not be written.
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FOLDER SIZE...\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        // Sizes are checked one by one as they come up, so icons for the sizes before a wrong one
        // are already written.
        if (!ok || size < 8 || size > 1024) {
            std::fprintf(stderr, "%s: not an icon size: %s\n", argv[0], argv[i]);
            return 2;
        }
        const QString sizeFolder = folder + QLatin1Char('/') + QString::number(size);
        // mkpath also succeeds for a folder that exists, so a second run writes over the same
        // files.
        if (!QDir().mkpath(sizeFolder) ||
            !AppIconImage(size).save(sizeFolder + QStringLiteral("/tavro-proteomics.png"), "PNG")) {
            std::fprintf(stderr, "%s: cannot write the icon of size %d\n", argv[0], size);
            return 1;
        }
    }
    return 0;
}
