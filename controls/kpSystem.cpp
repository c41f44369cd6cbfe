/*
 * Grades a platform version by the windowing features it offers, sets the opacity of a top-level
 * window and reads the mouse position. WindowsLevel runs one fixed version through the table and
 * keeps the result, while SetLayeredAttributes first asks whether the platform can change opacity.
 * CursorPos reads through a replaceable source that the whole program shares.
 */
#include "controls/kpSystem.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

#include <utility>

std::uint8_t GetWindowsLevel(TPlatformFamily family, int major, int minor)
{
    switch (family) {
    case TPlatformFamily::Win32s:
        return 2;
    case TPlatformFamily::Windows95:
        if (major <= 3)
            return 2;
        if (major >= 5)
            return 5;
        if (minor < 10)
            return 3;
        if (minor < 90)
            return 4;
        return 5;
    case TPlatformFamily::WindowsNT:
        if (major <= 3)
            return 6;
        if (major == 4)
            return 7;
        // The levels do not rise with the version: 5.1 ranks 10 but 5.2 ranks 9, below the
        // drop-shadow threshold. An unlisted minor version gets 14.
        if (major == 5) {
            switch (minor) {
            case 0:
                return 8;
            case 1:
                return 10;
            case 2:
                return 9;
            default:
                return 14;
            }
        }
        if (major == 6) {
            switch (minor) {
            case 0:
                return 11;
            case 1:
                return 12;
            default:
                return 14;
            }
        }
        return 14;
    case TPlatformFamily::Other:
        break;
    }
    return 0;
}

std::uint8_t WindowsLevel()
{
    // Qt gives every desktop platform translucent top-level windows, shadows drawn by the
    // window manager and styled tool tips: the features of the newest level.
    static const std::uint8_t level = GetWindowsLevel(TPlatformFamily::WindowsNT, 10, 0);
    return level;
}

namespace
{

// The first answer is kept, so the first call must come after QGuiApplication has chosen its
// platform.
bool PlatformHasWindowOpacity()
{
    // Wayland clients cannot set a window's opacity; everything else Qt runs on can.
    static const bool has = !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    return has;
}

std::function<QPoint()>& CursorSource()
{
    static std::function<QPoint()> source;
    return source;
}

} // namespace

// True means the platform can change opacity, even if LWA_ALPHA is missing and nothing was set;
// alpha 51 becomes opacity 0.2.
bool SetLayeredAttributes(QWidget* window, std::uint32_t /*key*/, std::uint8_t alpha, unsigned flags)
{
    if (window == nullptr || !window->isWindow() || !PlatformHasWindowOpacity())
        return false;
    if ((flags & LWA_ALPHA) != 0)
        window->setWindowOpacity(alpha / 255.0);
    return true;
}

QPoint CursorPos()
{
    const auto& source = CursorSource();
    return source ? source() : QCursor::pos();
}

void SetCursorPosSource(std::function<QPoint()> source)
{
    CursorSource() = std::move(source);
}
