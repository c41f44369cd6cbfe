#pragma once

// The plot's arithmetic, apart from any widget: where values go on an axis, what the ticks
// say, how a histogram bins its values and the number texts of the plot panel.

#include "data/Statistics.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <span>
#include <vector>

// A number as the plot panel writes it, grouped: no decimals from 100, two from 1, three
// below; "–" for no value (NaN), as a statistic of no records is.
QString PlotNumber(double value);

// Whether a value has a place on an axis of that scale: not missing, and above zero on a
// log axis.
bool OnAxis(double value, TAxisScale scale);
// A value as its axis shows it: its base-10 logarithm on a log axis.
double Shown(double value, TAxisScale scale);
// The value at a shown place of the axis: ten to its power on a log axis.
double ValueOf(double shown, TAxisScale scale);

// A stretch of an axis in shown units, Low below High.
struct TAxisSpan {
    double Low = 0;
    double High = 1;
    friend bool operator==(const TAxisSpan&, const TAxisSpan&) = default;
};
// The span of the shown values with 3 % of room at both ends; all values equal get half a
// unit each side, no values 0 to 1.
TAxisSpan PaddedSpan(std::span<const double> shown);
// The span from the least to the greatest shown value, one unit when all are equal, 0 to 1
// for no values: a histogram's bins cover the values and no more.
TAxisSpan ValueSpan(std::span<const double> shown);
// A histogram's upward span: from no records to a little above the fullest bin.
TAxisSpan CountSpan(std::span<const int> counts);

// A tick of an axis: where it is in shown units, and its label.
struct TAxisTick {
    double Shown;
    QString Label;
};
// About count ticks over the span. A log axis ticks its decades (every second one or more
// when there are many), labelled 0.01 to 10,000 in digits and as powers of ten ("10⁶",
// "10⁻³") beyond; a linear axis ticks round steps of 1, 2 or 5 times a power of ten. None
// for an empty span.
std::vector<TAxisTick> AxisTicks(TAxisSpan span, TAxisScale scale, int count);

// A histogram's bins: Count of equal width over the span.
struct THistogramBins {
    TAxisSpan Span;
    int Count = 1;

    // The bin of a shown value; values beyond the span fall into the first or last bin.
    int BinOf(double shown) const;
    // Where bin starts; LeftEdge(Count) is where the last one ends.
    double LeftEdge(int bin) const;
    // The number of values in each bin, of all values or of those at indexes.
    std::vector<int> Counts(std::span<const double> shown) const;
    std::vector<int> Counts(std::span<const double> shown, std::span<const int> indexes) const;
};

// One axis laid over the pixels: the span's Low at pixel Start, its High at Start + Length
// (a negative Length runs upwards).
struct TAxisMap {
    TAxisSpan Span;
    double Start = 0;
    double Length = 1;

    double PixelOf(double shown) const
    {
        return Start + (shown - Span.Low) / (Span.High - Span.Low) * Length;
    }
    double ShownAt(double pixel) const
    {
        return Span.Low + (pixel - Start) / Length * (Span.High - Span.Low);
    }
};

// Both axes over a plot's frame: x from its left edge to the right, y from its bottom edge up.
struct TPlotMap {
    TAxisMap X;
    TAxisMap Y;

    TPlotMap() = default;
    TPlotMap(TAxisSpan x, TAxisSpan y, const QRectF& frame);
    QPointF PixelOf(double shownX, double shownY) const { return {X.PixelOf(shownX), Y.PixelOf(shownY)}; }
};
