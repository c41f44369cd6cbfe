#include "app/PlotScale.h"

#include "data/DataSet.h"
#include "text/kpBasic.h"

#include <algorithm>
#include <cmath>

namespace
{

// A decade's label: plain digits from 0.01 to 10,000, a power of ten beyond.
QString DecadeLabel(int exponent)
{
    if (exponent >= -2 && exponent <= 4)
        return QString::fromStdU16String(
            FloatToStrGrouped(std::pow(10.0, exponent), std::max(0, -exponent), UserNumberSeparators()));
    static const char16_t* const superscripts = u"⁰¹²³⁴⁵⁶⁷⁸⁹";
    QString digits;
    for (QChar c : QString::number(std::abs(exponent)))
        digits += QChar(superscripts[c.digitValue()]);
    return QStringLiteral("10") + (exponent < 0 ? QStringLiteral("⁻") : QString()) + digits;
}

// Round steps of 1, 2 or 5 times a power of ten, about count of them over the span.
double NiceStep(double span, int count)
{
    const double raw = span / std::max(1, count);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0}) {
        if (raw <= factor * power)
            return factor * power;
    }
    return 10 * power;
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
    const double room = *maxIt > *minIt ? (*maxIt - *minIt) * 0.03 : 0.5;
    return {*minIt - room, *maxIt + room};
}

TAxisSpan ValueSpan(std::span<const double> shown)
{
    if (shown.empty())
        return {};
    const auto [minIt, maxIt] = std::minmax_element(shown.begin(), shown.end());
    return {*minIt, *maxIt > *minIt ? *maxIt : *minIt + 1};
}

TAxisSpan CountSpan(std::span<const int> counts)
{
    const int fullest = counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end());
    return {0, std::max(1, fullest) * 1.05};
}

std::vector<TAxisTick> AxisTicks(TAxisSpan span, TAxisScale scale, int count)
{
    std::vector<TAxisTick> ticks;
    if (!(span.High > span.Low) || !std::isfinite(span.High - span.Low))
        return ticks;
    if (scale == TAxisScale::Log) {
        const int first = static_cast<int>(std::ceil(span.Low));
        const int last = static_cast<int>(std::floor(span.High));
        const int every = std::max(1, (last - first + 1 + count - 1) / std::max(1, count));
        for (int exponent = first; exponent <= last; exponent += every)
            ticks.push_back({static_cast<double>(exponent), DecadeLabel(exponent)});
        return ticks;
    }
    const double step = NiceStep(span.High - span.Low, count);
    // A tick a rounding error away from zero is labelled 0, not -0.
    for (double value = std::ceil(span.Low / step) * step; value <= span.High + step * 1e-9; value += step)
        ticks.push_back({value, PlotNumber(std::fabs(value) < step * 1e-9 ? 0.0 : value)});
    return ticks;
}

int THistogramBins::BinOf(double shown) const
{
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
    std::vector<int> counts(Count, 0);
    for (double value : shown)
        ++counts[BinOf(value)];
    return counts;
}

std::vector<int> THistogramBins::Counts(std::span<const double> shown, std::span<const int> indexes) const
{
    std::vector<int> counts(Count, 0);
    for (int i : indexes)
        ++counts[BinOf(shown[i])];
    return counts;
}

TPlotMap::TPlotMap(TAxisSpan x, TAxisSpan y, const QRectF& frame)
    : X{x, frame.left(), frame.width()}, Y{y, frame.bottom(), -frame.height()}
{
}
