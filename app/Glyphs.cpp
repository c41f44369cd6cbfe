#include "app/Glyphs.h"

#include "controls/kpContrast.h"

#include <QGuiApplication>

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace
{

constexpr int GlyphSize = 16;

// One glyph at 1x and 2x so it stays crisp on dense screens; painting is in 16-unit space.
QIcon MakeGlyph(const std::function<void(QPainter&)>& paint)
{
    QIcon icon;
    for (int scale : {1, 2}) {
        QImage image(GlyphSize * scale, GlyphSize * scale, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        paint(painter);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

const QColor Ink(52, 73, 94);

// The outline colour of the buttons' glyphs: the ink on light desktops, the buttons' text
// colour on dark ones, where the ink would vanish.
QColor InkColor()
{
    const QPalette palette = QGuiApplication::palette();
    return IsDarkPalette(palette) ? palette.color(QPalette::ButtonText) : Ink;
}
const QColor Accent(41, 128, 185);
const QColor Warn(192, 57, 43);

} // namespace

QIcon ClearSearchGlyph()
{
    const QColor ink = InkColor();
    return MakeGlyph([ink](QPainter& p) {
        // A magnifier with a cross: the search is cleared.
        p.setPen(QPen(ink, 1.6));
        p.setBrush(QColor(236, 240, 241));
        p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
        p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
        p.setPen(QPen(Warn, 1.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(8, 8));
        p.drawLine(QPointF(8, 4), QPointF(4, 8));
    });
}

QIcon HelpGlyph()
{
    return MakeGlyph([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Accent);
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        QPainterPath hook;
        hook.moveTo(5.6, 6.0);
        hook.cubicTo(5.6, 3.4, 10.4, 3.4, 10.4, 6.0);
        hook.cubicTo(10.4, 7.8, 8.0, 7.8, 8.0, 9.6);
        p.drawPath(hook);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(7.0, 11.0, 2.0, 2.0));
    });
}

QIcon DataPanelGlyph()
{
    return MakeGlyph([](QPainter& p) {
        // A window with its right pane filled: the data panel. It brings its own white, so the
        // ink reads on every desktop.
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setPen(Qt::NoPen);
        p.setBrush(Accent);
        p.drawRect(QRectF(9.5, 3.1, 4.4, 9.8));
        p.setPen(QPen(Ink, 1.0));
        for (double y : {5.5, 8.0, 10.5})
            p.drawLine(QPointF(3.5, y), QPointF(8.0, y));
    });
}

QIcon ExitGlyph()
{
    const QColor ink = InkColor();
    return MakeGlyph([ink](QPainter& p) {
        // An open door with an arrow leaving it.
        p.setPen(QPen(ink, 1.3));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(2.5, 1.5, 7, 13));
        p.setPen(QPen(Warn, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(6.5, 8), QPointF(14, 8));
        p.drawLine(QPointF(11.5, 5.5), QPointF(14, 8));
        p.drawLine(QPointF(11.5, 10.5), QPointF(14, 8));
    });
}

QImage AppIconImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);

    // A sheet of table rows, alternating like the grid.
    p.setPen(QPen(Ink, 2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(4, 6, 48, 52), 5, 5);
    p.setPen(Qt::NoPen);
    p.setBrush(Accent);
    p.drawRect(QRectF(5, 7, 46, 9));
    p.setBrush(QColor(239, 239, 255));
    for (int row = 0; row < 4; ++row) {
        if (row % 2 == 1)
            p.drawRect(QRectF(5, 16 + row * 10, 46, 10));
    }
    p.setPen(QPen(QColor(189, 195, 199), 1));
    for (int row = 1; row < 4; ++row)
        p.drawLine(QPointF(5, 16 + row * 10), QPointF(51, 16 + row * 10));

    // A magnifier over the lower right corner.
    p.setPen(QPen(Ink, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(49, 49), QPointF(60, 60));
    p.setPen(QPen(Ink, 3.5));
    p.setBrush(QColor(214, 234, 248, 220));
    p.drawEllipse(QPointF(40, 40), 12, 12);
    // Three dots of a protein chain inside the lens.
    p.setPen(QPen(Warn, 2));
    p.drawLine(QPointF(34, 44), QPointF(40, 36));
    p.drawLine(QPointF(40, 36), QPointF(46, 42));
    p.setPen(Qt::NoPen);
    p.setBrush(Warn);
    for (const QPointF& dot : {QPointF(34, 44), QPointF(40, 36), QPointF(46, 42)})
        p.drawEllipse(dot, 3, 3);
    return image;
}

QIcon AppIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(QPixmap::fromImage(AppIconImage(size)));
    return icon;
}
