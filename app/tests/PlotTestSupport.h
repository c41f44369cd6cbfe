#pragma once

// What a plot draws, read back from its vector drawing as an outside viewer of the SVG
// export would: the points by their colour, and where the marked record's dot is.

#include "app/PlotView.h"

#include <QBuffer>
#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QSvgGenerator>
#include <QXmlStreamReader>

#include <optional>
#include <vector>

struct TDrawnPoints {
    int Faint = 0;  // every record drawn
    int Strong = 0; // the listed ones among them
    std::optional<QPointF> Mark;
};

// The plot as its SVG export draws it.
inline QByteArray SvgOf(const TPlotView& view)
{
    QBuffer svg;
    svg.open(QIODevice::WriteOnly);
    {
        QSvgGenerator generator;
        generator.setOutputDevice(&svg);
        generator.setSize(view.size());
        generator.setViewBox(QRect(QPoint(0, 0), view.size()));
        QPainter painter(&generator);
        view.Render(painter, TPlotDrawing::Vector);
    }
    return svg.data();
}

inline TDrawnPoints DrawnPoints(const TPlotView& view)
{
    const QByteArray svg = SvgOf(view);
    // Each change of brush opens a group that names its fill.
    const QRgb faint = view.palette().color(QPalette::Text).rgb();
    const QRgb strong = StrongColor(view.palette()).rgb();
    const QRgb mark = QColor(232, 72, 0).rgb();
    TDrawnPoints drawn;
    std::vector<QRgb> fills{0};
    QXmlStreamReader reader(svg);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement() && reader.name() == QStringLiteral("g"))
            fills.pop_back();
        if (!reader.isStartElement())
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        if (reader.name() == QStringLiteral("g")) {
            const QString fill = attributes.value(QStringLiteral("fill")).toString();
            fills.push_back(fill.isEmpty()                   ? fills.back()
                            : fill == QStringLiteral("none") ? 0
                                                             : QColor(fill).rgb());
        } else if (reader.name() == QStringLiteral("circle") || reader.name() == QStringLiteral("ellipse")) {
            drawn.Faint += fills.back() == faint;
            drawn.Strong += fills.back() == strong;
            if (fills.back() == mark)
                drawn.Mark = QPointF(attributes.value(QStringLiteral("cx")).toDouble(),
                                     attributes.value(QStringLiteral("cy")).toDouble());
        }
    }
    return drawn;
}
