/*
 * Turns data values into what a plot draws: axis spans, ticks with their labels, histogram bins, a
 * fitted line with its equation, and places for point labels. The functions meet on one
 * convention: a "shown" number is the value itself on a linear axis and its log10 on a log axis,
 * and spans, bins and tick positions are in shown numbers. OnAxis therefore has to be asked before
 * Shown, and ValueOf leads back to the value. For a log axis, LogLabelsFor picks the label style
 * that AxisTicks is then given. No function here keeps state between calls.
 */
#include "app/PlotScale.h"

#include "data/DataSet.h"
#include "text/kpBasic.h"

#include <algorithm>
#include <cmath>

namespace
{

// Both ends are inclusive: ticks from 0.01 to 10,000 may be written as plain digits.
constexpr int LowestDigitsDecade = -2;
constexpr int HighestDigitsDecade = 4;

// A decade's label: plain digits ("0.01", "10,000") or a power of ten ("10⁶", "10⁻³").
QString DecadeLabel(int exponent, TLogLabels labels)
{
    // A negative exponent gives the number of decimals, so -2 becomes "0.01"; from 0 upwards there
    // are none.
    if (labels == TLogLabels::Digits)
        return QString::fromStdU16String(
            FloatToStrGrouped(std::pow(10.0, exponent), std::max(0, -exponent), UserNumberSeparators()));
    static const char16_t* const superscripts = u"⁰¹²³⁴⁵⁶⁷⁸⁹";
    QString digits;
    // The sign is taken off here and put back as a superscript minus below, because the lookup
    // table holds digits alone.
    for (QChar c : QString::number(std::abs(exponent)))
        digits += QChar(superscripts[c.digitValue()]);
    return QStringLiteral("10") + (exponent < 0 ? QStringLiteral("⁻") : QString()) + digits;
}

// Round steps of 1, 2 or 5 times a power of ten, about count of them over the span.
double NiceStep(double span, int count)
{
    // A span of 10 with count 5 gives raw 2 and the step 2; a span of 37 gives raw 7.4, which is
    // past 5, so the step is 10. The step is never smaller than raw. The span must be above zero
    // for the logarithm, which HasTicks checks for AxisTicks.
    const double raw = span / std::max(1, count);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0}) {
        if (raw <= factor * power)
            return factor * power;
    }
    return 10 * power;
}

// The decades a log axis ticks: from first to last, every so many.
struct TDecades {
    // The defaults describe an empty range: Last lies before First, so a loop over it does not
    // run.
    int First = 0;
    int Last = -1;
    int Every = 1;
};
TDecades TickedDecades(TAxisSpan span, int count)
{
    // Whole decades inside the span, thinned to at most count by rounding the division up. From
    // -2.3 to 6.7 with count 5 there are nine decades, -2 to 6; (9 + 4) / 5 is 2, so -2, 0, 2, 4
    // and 6 are ticked. A span such as 0.2 to 0.8 holds no whole decade and ends with First 1 and
    // Last 0.
    TDecades decades;
    decades.First = static_cast<int>(std::ceil(span.Low));
    decades.Last = static_cast<int>(std::floor(span.High));
    decades.Every = std::max(1, (decades.Last - decades.First + 1 + count - 1) / std::max(1, count));
    return decades;
}

bool HasTicks(TAxisSpan span)
{
    // A NaN end fails the comparison and an infinite one the second test, so the casts to int and
    // the tick loops work on finite ends.
    return span.High > span.Low && std::isfinite(span.High - span.Low);
}

// Three significant digits, grouped, no exponent: 0.412, 1.23, 123, 12,300.
QString Coefficient(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("–");
    // Zero has no logarithm and is treated as magnitude 0. For 0.412 the magnitude is -1, which
    // gives 3 decimals; for 12,300 it is 4, and the clamp turns -2 decimals into 0.
    const int magnitude = value == 0 ? 0 : static_cast<int>(std::floor(std::log10(std::fabs(value))));
    const int digits = std::clamp(2 - magnitude, 0, 12);
    return QString::fromStdU16String(FloatToStrGrouped(value, digits, UserNumberSeparators()));
}

} // namespace

QString PlotNumber(double value)
{
    if (std::isnan(value))
        return QStringLiteral("–");
    const double size = std::fabs(value);
    const int digits = size >= 100 ? 0 : size >= 1 ? 2 : 3;
    return QString::fromStdU16String(FloatToStrGrouped(value, digits, UserNumberSeparators()));
}

bool OnAxis(double value, TAxisScale scale)
{
    // Zero and negative values have no finite logarithm, so a log axis leaves them out.
    return !IsMissing(value) && (scale != TAxisScale::Log || value > 0);
}

double Shown(double value, TAxisScale scale)
{
    return scale == TAxisScale::Log ? std::log10(value) : value;
}

double ValueOf(double shown, TAxisScale scale)
{
    return scale == TAxisScale::Log ? std::pow(10.0, shown) : shown;
}

TAxisSpan PaddedSpan(std::span<const double> shown)
{
    if (shown.empty())
        return {};
    const auto [minIt, maxIt] = std::minmax_element(shown.begin(), shown.end());
    // 3% of the range is left free at each end. When all values are equal the room is 0.5 a side,
    // so the span keeps a width to divide by.
    const double room = *maxIt > *minIt ? (*maxIt - *minIt) * 0.03 : 0.5;
    return {*minIt - room, *maxIt + room};
}

TAxisSpan ValueSpan(std::span<const double> shown)
{
    if (shown.empty())
        return {};
    const auto [minIt, maxIt] = std::minmax_element(shown.begin(), shown.end());
    // No padding here, so the bins begin and end at the data. A single distinct value 3 gives 3 to
    // 4 instead of a span of zero width.
    return {*minIt, *maxIt > *minIt ? *maxIt : *minIt + 1};
}

TAxisSpan CountSpan(std::span<const int> counts)
{
    const int fullest = counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end());
    // 5% of headroom above the tallest bar: 40 gives 0 to 42. No counts, or all zero, give 0 to
    // 1.05.
    return {0, std::max(1, fullest) * 1.05};
}

TAxisSpan CountSpan(std::span<const double> heights)
{
    const double fullest = heights.empty() ? 0 : *std::max_element(heights.begin(), heights.end());
    // Heights may be fractions, so a tallest bar of 0.2 keeps its own scale, 0 to 0.21, and is not
    // raised to 1 as a count would be.
    return {0, (fullest > 0 ? fullest : 1) * 1.05};
}

QString CountOf(std::size_t count, const char* singular, const char* plural)
{
    return QString::fromStdU16String(
               IntToStrGrouped(static_cast<std::int64_t>(count), UserNumberSeparators())) +
           QLatin1Char(' ') + QLatin1String(count == 1 ? singular : plural);
}

TLogLabels LogLabelsFor(TAxisSpan span, int count)
{
    if (!HasTicks(span))
        return TLogLabels::Digits;
    // Uses the same decades as AxisTicks, so count has to be the same in both calls. One ticked
    // decade outside the digit range switches the whole axis to powers, which keeps its labels in
    // one style; a skipped decade has no say.
    const TDecades decades = TickedDecades(span, count);
    for (int exponent = decades.First; exponent <= decades.Last; exponent += decades.Every) {
        if (exponent < LowestDigitsDecade || exponent > HighestDigitsDecade)
            return TLogLabels::Powers;
    }
    return TLogLabels::Digits;
}

std::vector<TAxisTick> AxisTicks(TAxisSpan span, TAxisScale scale, int count, TLogLabels labels)
{
    std::vector<TAxisTick> ticks;
    if (!HasTicks(span))
        return ticks;
    if (scale == TAxisScale::Log) {
        const TDecades decades = TickedDecades(span, count);
        for (int exponent = decades.First; exponent <= decades.Last; exponent += decades.Every)
            ticks.push_back({static_cast<double>(exponent), DecadeLabel(exponent, labels)});
        return ticks;
    }
    // From 3 to 47 with count 5 the step is 10 and the ticks are 10, 20, 30 and 40. The small
    // tolerances absorb rounding: without the one in digits, a log10 a hair below -2 would give
    // step 0.01 three decimals, and without the one in the loop, a last tick exactly on the span's
    // end could be lost to the repeated adding.
    const double step = NiceStep(span.High - span.Low, count);
    // As many decimals as the step has: 0, 5, 10 or 0.2, 0.4; never "0.000" beside "5.00".
    const int digits = std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9)));
    for (double value = std::ceil(span.Low / step) * step; value <= span.High + step * 1e-9; value += step) {
        // A tick a rounding error away from zero is labelled 0, not -0.
        const double shown = std::fabs(value) < step * 1e-9 ? 0.0 : value;
        ticks.push_back(
            {value, QString::fromStdU16String(FloatToStrGrouped(shown, digits, UserNumberSeparators()))});
    }
    return ticks;
}

bool TLineFit::HasLine() const
{
    // FitLine returns early with both fields untouched when no line can be fitted, and callers
    // tell the cases apart here.
    return std::isfinite(Slope) && std::isfinite(Intercept);
}

TLineFit FitLine(std::span<const double> x, std::span<const double> y)
{
    TLineFit fit;
    // Values are paired by index; a longer span's surplus is ignored.
    fit.N = std::min(x.size(), y.size());
    if (fit.N < 2)
        return fit;
    // Sums about the means, which keeps the squares small for values far from zero.
    double meanX = 0, meanY = 0;
    for (std::size_t i = 0; i < fit.N; ++i) {
        meanX += x[i];
        meanY += y[i];
    }
    meanX /= static_cast<double>(fit.N);
    meanY /= static_cast<double>(fit.N);
    double sxx = 0, sxy = 0, syy = 0;
    for (std::size_t i = 0; i < fit.N; ++i) {
        const double dx = x[i] - meanX;
        const double dy = y[i] - meanY;
        sxx += dx * dx;
        sxy += dx * dy;
        syy += dy * dy;
    }
    // All x equal means a vertical line, which has no slope. Written as a negation so that a NaN
    // sum is caught too.
    if (!(sxx > 0) || !std::isfinite(sxx))
        return fit;
    fit.Slope = sxy / sxx;
    fit.Intercept = meanY - fit.Slope * meanX;
    // With all y equal the ratio would be 0 / 0, so RSquared keeps its initial value. The clamp
    // removes rounding that would carry a perfect fit past 1.
    if (syy > 0)
        fit.RSquared = std::clamp(sxy * sxy / (sxx * syy), 0.0, 1.0);
    return fit;
}

QString LineEquation(const TLineFit& fit, TAxisScale xScale, TAxisScale yScale)
{
    if (!fit.HasLine())
        return {};
    const auto term = [](const char* name, TAxisScale scale) {
        const QString shown = QLatin1String(name);
        return scale == TAxisScale::Log ? QStringLiteral("log ") + shown : shown;
    };
    // Written as a figure writes it: the sign between the terms, a true minus sign.
    const QString slope = Coefficient(fit.Slope).replace(QLatin1Char('-'), QChar(0x2212));
    // The sign is printed as the operator between the terms, so only the size is formatted: slope
    // -1.5 and intercept -0.25 read "y = −1.50 x − 0.250".
    const QString intercept = Coefficient(std::fabs(fit.Intercept));
    return QStringLiteral("%1 = %2 %3 %4 %5")
        .arg(term("y", yScale), slope, term("x", xScale),
             fit.Intercept < 0 ? QString(QChar(0x2212)) : QStringLiteral("+"), intercept);
}

int THistogramBins::BinOf(double shown) const
{
    // For a span of 0 to 10 in 5 bins, 4 falls at place 2 and so in bin 2, while 10 falls at place
    // 5 and is put in the last bin, 4. Values below the span, and NaN, go to bin 0. Count must be
    // at least 1 and the span wider than zero.
    const double place = (shown - Span.Low) / (Span.High - Span.Low) * Count;
    // Compared before the cast: a place far outside (or NaN) has no int.
    return place >= Count - 1 ? Count - 1 : place > 0 ? static_cast<int>(place) : 0;
}

double THistogramBins::LeftEdge(int bin) const
{
    const double step = (Span.High - Span.Low) / Count;
    return Span.Low + bin * step;
}

std::vector<int> THistogramBins::Counts(std::span<const double> shown) const
{
    // BinOf puts every value in some bin, so the counts add up to the number of values.
    std::vector<int> counts(Count, 0);
    for (double value : shown)
        ++counts[BinOf(value)];
    return counts;
}

std::vector<int> THistogramBins::Counts(std::span<const double> shown, std::span<const int> indexes) const
{
    // The indexes are positions in shown and must be valid there; one listed twice counts twice.
    // With the same bins as the full count, the result is a subset that fits inside its bars.
    std::vector<int> counts(Count, 0);
    for (int i : indexes)
        ++counts[BinOf(shown[i])];
    return counts;
}

namespace
{

bool CircleMeetsRect(const QPointF& centre, double radius, const QRectF& rect)
{
    // Clamping the centre to the rectangle gives the rectangle's nearest point, or the centre
    // itself when it lies inside. A circle that merely touches does not meet it.
    const double dx = centre.x() - std::clamp(centre.x(), rect.left(), rect.right());
    const double dy = centre.y() - std::clamp(centre.y(), rect.top(), rect.bottom());
    return dx * dx + dy * dy < radius * radius;
}

// A box of size whose nearest side or corner lies distance away from point, towards
// (dx, dy): each -1, 0 or 1.
QRectF BoxToward(const QPointF& point, const QSizeF& size, double distance, int dx, int dy)
{
    // A diagonal box's corner comes about as near as a side's edge, so it still reads as
    // belonging to its point.
    const double d = dx != 0 && dy != 0 ? distance * 0.55 : distance;
    const double left = dx > 0   ? point.x() + d
                        : dx < 0 ? point.x() - d - size.width()
                                 : point.x() - size.width() / 2;
    const double top = dy > 0   ? point.y() + d
                       : dy < 0 ? point.y() - d - size.height()
                                : point.y() - size.height() / 2;
    return {left, top, size.width(), size.height()};
}

} // namespace

std::vector<TLabelPlace> PlaceLabels(std::span<const QPointF> points, std::span<const QSizeF> sizes,
                                     const QRectF& area, double pointRadius, std::span<const QRectF> blocked)
{
    // Greedy: each label takes the first free box, is never moved again, and blocks those after
    // it. A label that finds no box keeps its default place, so the result still has one entry per
    // label.
    const std::size_t count = std::min(points.size(), sizes.size());
    std::vector<TLabelPlace> places(count);
    if (count == 0)
        return places;
    // Crowded points first: they have the fewest places left once their neighbours took theirs.
    const double lineHeight = sizes[0].height();
    const double nearby = 3 * lineHeight;
    std::vector<int> neighbours(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t j = i + 1; j < count; ++j) {
            const QPointF gap = points[i] - points[j];
            if (gap.x() * gap.x() + gap.y() * gap.y() < nearby * nearby) {
                ++neighbours[i];
                ++neighbours[j];
            }
        }
    }
    std::vector<std::size_t> order(count);
    for (std::size_t i = 0; i < count; ++i)
        order[i] = i;
    // The stable sort keeps equally crowded points in input order, so the same input gives the
    // same layout.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return neighbours[a] > neighbours[b]; });

    // Right and left read best, then the diagonals, then above and below.
    static constexpr int Directions[8][2] = {{1, 0},   {-1, 0}, {1, -1}, {1, 1},
                                             {-1, -1}, {-1, 1}, {0, -1}, {0, 1}};
    constexpr int Rings = 6;
    std::vector<QRectF> taken;
    taken.reserve(count + blocked.size());
    taken.assign(blocked.begin(), blocked.end());
    for (std::size_t i : order) {
        const QSizeF& size = sizes[i];
        for (int ring = 0; ring < Rings && !places[i].Placed(); ++ring) {
            // With radius 3 and line height 12 the distances are 5, 17, 29 and on to 65. All eight
            // directions of a ring are tried before the next ring, so a near place wins over a
            // preferred direction farther out.
            const double distance = pointRadius + 2 + ring * lineHeight;
            for (const auto& direction : Directions) {
                const QRectF box = BoxToward(points[i], size, distance, direction[0], direction[1]);
                if (!area.contains(box))
                    continue;
                const auto meets = [&](const QRectF& other) { return other.intersects(box); };
                if (std::any_of(taken.begin(), taken.end(), meets))
                    continue;
                bool onAPoint = false;
                // Runs over all points, including those beyond count that get no label; the
                // label's own point is exempt.
                for (std::size_t j = 0; j < points.size() && !onAPoint; ++j)
                    onAPoint = j != i && CircleMeetsRect(points[j], pointRadius, box);
                if (onAPoint)
                    continue;
                // The flag marks a label pushed out beyond the nearest ring. Setting the place
                // also ends the ring loop, through Placed().
                places[i] = {box, ring > 0};
                taken.push_back(box);
                break;
            }
        }
    }
    return places;
}

TPlotMap::TPlotMap(TAxisSpan x, TAxisSpan y, const QRectF& frame)
    : X{x, frame.left(), frame.width()}, Y{y, frame.bottom(), -frame.height()}
{
}
