/*
 * Keeps windows on a screen. FitFrameOntoScreen takes the window's outer frame, AvailableAreaFor
 * picks the screen under its centre, and FitIntoArea treats the two sides separately through
 * FitSpan. With no screen the area is empty, and the rectangle passes through unchanged.
 */
#include "app/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdint>

namespace
{

// One side: the start and length kept when they lie inside, else the start moved and then
// the length cut. In 64 bits: a stored rectangle may reach the ends of the integer range.
void FitSpan(std::int64_t& start, std::int64_t& length, std::int64_t areaStart, std::int64_t areaLength)
{
    // The length goes first: once it is at most areaLength, the upper bound for the start cannot
    // fall below areaStart, which std::clamp requires. In an area from 0 of length 1000, start 900
    // with length 300 moves to 700 and keeps its length.
    length = std::clamp<std::int64_t>(length, 0, areaLength);
    start = std::clamp(start, areaStart, areaStart + areaLength - length);
}

} // namespace

QRect FitIntoArea(const QRect& wanted, const QRect& area)
{
    if (area.isEmpty())
        return wanted;
    std::int64_t left = wanted.left();
    std::int64_t top = wanted.top();
    // QRect's right and bottom are the last points inside, hence the + 1.
    std::int64_t width = std::int64_t(wanted.right()) - wanted.left() + 1;
    std::int64_t height = std::int64_t(wanted.bottom()) - wanted.top() + 1;
    FitSpan(left, width, area.left(), std::int64_t(area.right()) - area.left() + 1);
    FitSpan(top, height, area.top(), std::int64_t(area.bottom()) - area.top() + 1);
    return QRect(int(left), int(top), int(width), int(height));
}

QRect AvailableAreaFor(const QRect& wanted)
{
    const QPoint centre(int((std::int64_t(wanted.left()) + wanted.right()) / 2),
                        int((std::int64_t(wanted.top()) + wanted.bottom()) / 2));
    QScreen* screen = QGuiApplication::screenAt(centre);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void FitFrameOntoScreen(QWidget& window)
{
    const QRect frame = window.frameGeometry();
    const QRect fitted = FitOntoScreen(frame);
    if (fitted == frame)
        return;
    const QRect client = window.geometry();
    // setGeometry sets the client area without the frame, so the frame's four margins are taken
    // off the fitted rectangle first.
    window.setGeometry(
        fitted.marginsRemoved({client.left() - frame.left(), client.top() - frame.top(),
                               frame.right() - client.right(), frame.bottom() - client.bottom()}));
}
