#pragma once

#include "controls/kpVCLControlEx.h"

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QTest>
#include <QWheelEvent>

#include <functional>

// Shared by the grid and data-grid tests: shown widgets of a fixed size, cell positions in
// viewport coordinates, real mouse events, and painting into an image.
namespace gridtest
{

inline QPoint CellCentre(const platform::TStringGrid& grid, int col, int row)
{
    const platform::TRect r = grid.CellRect(col, row);
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

inline void ShowGrid(QWidget& grid, int width = 640, int height = 400)
{
    grid.resize(width, height);
    grid.show();
    (void)QTest::qWaitForWindowExposed(&grid);
}

inline void Press(platform::TStringGrid& grid, QPoint pos)
{
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, pos);
}

inline void Release(platform::TStringGrid& grid, QPoint pos)
{
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, pos);
}

inline void MoveHeld(platform::TStringGrid& grid, QPoint pos)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), grid.viewport()->mapToGlobal(QPointF(pos)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &move);
}

// Turns the wheel by one notch over the viewport; true when the grid took the event.
inline bool Wheel(platform::TStringGrid& grid, int angleDelta)
{
    const QPointF pos(10, 40);
    QWheelEvent wheel(pos, grid.viewport()->mapToGlobal(pos), QPoint(), QPoint(0, angleDelta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    wheel.setAccepted(false);
    QApplication::sendEvent(grid.viewport(), &wheel);
    return wheel.isAccepted();
}

// The viewport painted into an image that starts in the given colour.
inline QImage Render(platform::TStringGrid& grid, QColor background = QColor(255, 0, 255))
{
    QImage image(grid.viewport()->size(), QImage::Format_ARGB32);
    image.fill(background);
    QPainter painter(&image);
    grid.PaintTo(painter, image.rect());
    painter.end();
    return image;
}

inline QColor Pixel(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}

inline QColor Colour(platform::TColor c)
{
    return platform::ToQColor(c);
}

// Number of pixels in rect whose colour satisfies pred.
inline int CountPixels(const QImage& image, const platform::TRect& rect,
                       const std::function<bool(QColor)>& pred)
{
    int count = 0;
    for (int y = rect.Top; y < rect.Bottom; ++y)
        for (int x = rect.Left; x < rect.Right; ++x)
            if (pred(image.pixelColor(x, y)))
                ++count;
    return count;
}

inline bool IsDark(QColor c)
{
    return c.red() < 100 && c.green() < 100 && c.blue() < 100;
}

} // namespace gridtest
