#pragma once

#include <QRect>

class QWidget;

// The rectangle as it may be placed in the area: unchanged when it lies inside; otherwise
// moved inside as far as its size allows, then shrunk to the area's size. A negative size
// counts as none; an empty area changes nothing.
QRect FitIntoArea(const QRect& wanted, const QRect& area);

// The available area (the screen less its task bars) of the screen under the rectangle's
// centre, else of the primary screen; empty when there is no screen.
QRect AvailableAreaFor(const QRect& wanted);

// A restored window rectangle fitted into the available area of its screen.
inline QRect FitOntoScreen(const QRect& wanted)
{
    return FitIntoArea(wanted, AvailableAreaFor(wanted));
}

// A shown top-level window moved and shrunk so that its whole frame, title bar included,
// lies in the available area of its screen; nothing happens to one that fits.
void FitFrameOntoScreen(QWidget& window);
