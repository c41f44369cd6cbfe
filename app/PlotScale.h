#pragma once

// The plot's arithmetic, apart from any widget: where values go on an axis, what the ticks
// say, how a histogram bins its values and the number texts of the plot panel.

#include "data/Statistics.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstddef>
#include <cstdint>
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

// The same for the heights of bars that need not be whole: shares in percent.
TAxisSpan CountSpan(std::span<const double> heights);

// "1 record", "2,048 records": a count with its noun, singular for one.
QString CountOf(std::size_t count, const char* singular, const char* plural);
inline QString Records(std::size_t count)
{
    return CountOf(count, "record", "records");
}

// How a log axis labels its decades: all in digits ("0.01", "10,000") or all as powers of
// ten ("10⁰", "10⁶"), never some of each.
enum class TLogLabels : std::uint8_t {
    Digits,
    Powers,
};

// A tick of an axis: where it is in shown units, and its label.
struct TAxisTick {
    double Shown;
    QString Label;
};
// Digits when every decade ticked on the span lies from 0.01 to 10,000, else powers. Axes
// shown together take powers when either needs them.
TLogLabels LogLabelsFor(TAxisSpan span, int count);
// About count ticks over the span. A log axis ticks its decades (every second one or more
// when there are many), labelled as labels says; a linear axis ticks round steps of 1, 2 or
// 5 times a power of ten, with as many decimals as the step needs (whole numbers from a
// step of 1). None for an empty span.
std::vector<TAxisTick> AxisTicks(TAxisSpan span, TAxisScale scale, int count, TLogLabels labels);
inline std::vector<TAxisTick> AxisTicks(TAxisSpan span, TAxisScale scale, int count)
{
    return AxisTicks(span, scale, count, LogLabelsFor(span, count));
}

// The least-squares line y = Slope x + Intercept over pairs of shown values (so a fit of
// the logs on log axes), with its R². No line (N < 2, or x without spread): Slope and
// Intercept NoValue. A line over y without spread is flat and has no R².
struct TLineFit {
    std::size_t N = 0;
    double Slope = NoValue;
    double Intercept = NoValue;
    double RSquared = NoValue;

    bool HasLine() const;
    double At(double x) const { return Slope * x + Intercept; }
};
TLineFit FitLine(std::span<const double> x, std::span<const double> y);
// "log y = 0.412 log x − 0.980": the line in the axes' own terms, three significant digits.
QString LineEquation(const TLineFit& fit, TAxisScale xScale, TAxisScale yScale);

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

// Where a point's label goes: its box, and whether it was moved so far that a line joins it
// to its point. No box when no place was found.
struct TLabelPlace {
    QRectF Box;
    bool Leader = false;
    bool Placed() const { return !Box.isEmpty(); }
};
// Places a label of each size beside its point, the points with most others near them
// first: close around the point in eight directions, then further out with a leader line.
// A box stays inside area, off every box placed before, off the blocked rectangles and off
// every point but its own (circles of pointRadius); a label with no such place is left out.
std::vector<TLabelPlace> PlaceLabels(std::span<const QPointF> points, std::span<const QSizeF> sizes,
                                     const QRectF& area, double pointRadius, std::span<const QRectF> blocked);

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
