/*
 * Turns record fields into the numbers behind plots and reports, from collecting values to
 * formatting results as text. CollectValues and CollectPairs use StateOf to decide whether a
 * record is used or counted as left out, and keep the values untransformed, so Correlate takes
 * logarithms itself through Shown. Summarize and TFieldPercentiles both rest on the free
 * Percentile, which needs ascending input, and SpearmanRho is PearsonR over AverageRanks. The two
 * caching classes gather a field on its first request and keep those values for their lifetime.
 */
#include "data/Statistics.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

// The count stands here and in the header's declaration. A list with fewer entries than the count
// would still compile and end in zero-valued fields.
const std::array<TDataField, 25> MeasureFields = {
    dfProteinCopyNumberA, dfmRNACopyNumberA,    dfProteinHalfLifeA,   dfmRNAHalfLifeA,
    dfTranscriptionRateA, dfTranslationRateA,   dfProteinPerMRNA,     dfHalfLifeRatio,
    dfProteinLength,      dfMolecularWeight,    dfProteinCopyNumber1, dfProteinCopyNumber2,
    dfProteinCopyNumber3, dfmRNACopyNumber,     dfmRNACopyNumberR,    dfProteinHalfLife1,
    dfProteinHalfLife2,   dfProteinHalfLife3,   dfmRNAHalfLife,       dfmRNAHalfLifeR,
    dfTranscriptionRate,  dfTranscriptionRateR, dfTranslationRate1,   dfTranslationRate2,
    dfTranslationRate3,
};

const char* MeasureUnit(TDataField field)
{
    switch (field) {
    case dfProteinLength:
        return "aa";
    case dfMolecularWeight:
        return "kDa";
    case dfProteinCopyNumber1:
    case dfProteinCopyNumber2:
    case dfProteinCopyNumber3:
    case dfProteinCopyNumberA:
    case dfmRNACopyNumber:
    case dfmRNACopyNumberR:
    case dfmRNACopyNumberA:
        return "copies per cell";
    case dfProteinHalfLife1:
    case dfProteinHalfLife2:
    case dfProteinHalfLife3:
    case dfProteinHalfLifeA:
    case dfmRNAHalfLife:
    case dfmRNAHalfLifeR:
    case dfmRNAHalfLifeA:
        return "h";
    case dfTranscriptionRate:
    case dfTranscriptionRateR:
    case dfTranscriptionRateA:
        return "molecules per cell and hour";
    case dfTranslationRate1:
    case dfTranslationRate2:
    case dfTranslationRate3:
    case dfTranslationRateA:
        return "molecules per mRNA and hour";
    case dfProteinPerMRNA:
        return "proteins per mRNA";
    // A quotient of two half-lives has no unit, so dfHalfLifeRatio ends here, as does a field that
    // is no measure.
    default:
        return "";
    }
}

// A title that already holds a parenthesis, such as "Mol Weight (kDa)", comes back unchanged, so
// the unit is not shown twice.
std::string MeasureTitle(TDataField field)
{
    const std::string title = DataFieldTitle(field);
    const std::string unit = MeasureUnit(field);
    // "Protein per mRNA" names its unit already.
    if (unit.empty() || title.find('(') != std::string::npos || IsDerivedField(field))
        return title;
    return title + " (" + unit + ")";
}

TAxisScale DefaultScale(TDataField field)
{
    return field == dfProteinLength || field == dfMolecularWeight ? TAxisScale::Linear : TAxisScale::Log;
}

namespace
{

enum class TValueState { Usable, Missing, NotPositive };

TValueState StateOf(double value, TAxisScale scale)
{
    // Missing is decided before the sign. A missing value is stored as a negative number, which a
    // log axis would otherwise count as not positive.
    if (IsMissing(value))
        return TValueState::Missing;
    if (scale == TAxisScale::Log && !(value > 0))
        return TValueState::NotPositive;
    return TValueState::Usable;
}

// On a log axis the value must be positive, as StateOf ensures for collected values; 1000 becomes
// 3.
double Shown(double value, TAxisScale scale)
{
    return scale == TAxisScale::Log ? std::log10(value) : value;
}

} // namespace

TFieldValues CollectValues(const TDataSets& dataSets, std::span<const int> records, TDataField field,
                           TAxisScale scale)
{
    TFieldValues result;
    result.Values.reserve(records.size());
    result.Records.reserve(records.size());
    for (int record : records) {
        // The numbers in records index dataSets directly, without a range check.
        const double value = MeasureValue(dataSets[record], field);
        switch (StateOf(value, scale)) {
        case TValueState::Missing:
            ++result.WithoutValue;
            break;
        case TValueState::NotPositive:
            ++result.NotPositive;
            break;
        case TValueState::Usable:
            // Both lists grow together, so Values[i] belongs to record Records[i].
            result.Values.push_back(value);
            result.Records.push_back(record);
            break;
        }
    }
    return result;
}

TPairedValues CollectPairs(const TDataSets& dataSets, std::span<const int> records, TDataField x,
                           TAxisScale xScale, TDataField y, TAxisScale yScale)
{
    TPairedValues result;
    result.X.reserve(records.size());
    result.Y.reserve(records.size());
    result.Records.reserve(records.size());
    for (int record : records) {
        const double xValue = MeasureValue(dataSets[record], x);
        const double yValue = MeasureValue(dataSets[record], y);
        const TValueState xState = StateOf(xValue, xScale);
        const TValueState yState = StateOf(yValue, yScale);
        // Missing values of either field are tested before the signs: a record with x = 0 on a log
        // axis and no y counts under WithoutY, not NotPositiveX. Each record lands in exactly one
        // branch, so the four counters and the kept pairs add up to records.size().
        if (xState == TValueState::Missing)
            ++result.WithoutX;
        else if (yState == TValueState::Missing)
            ++result.WithoutY;
        else if (xState == TValueState::NotPositive)
            ++result.NotPositiveX;
        else if (yState == TValueState::NotPositive)
            ++result.NotPositiveY;
        else {
            result.X.push_back(xValue);
            result.Y.push_back(yValue);
            result.Records.push_back(record);
        }
    }
    return result;
}

TSummary Summarize(std::span<const double> values)
{
    TSummary summary;
    summary.N = values.size();
    if (values.empty())
        return summary;
    // Sorted in a copy, since the caller's values are read-only and their order may matter to it.
    std::vector<double> sorted(values.begin(), values.end());
    std::sort(sorted.begin(), sorted.end());
    const std::size_t middle = sorted.size() / 2;
    // Of five values this takes sorted[2]; of four, the mean of sorted[1] and sorted[2].
    summary.Median = sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
    summary.Min = sorted.front();
    summary.Max = sorted.back();
    summary.P10 = Percentile(sorted, 10);
    summary.P25 = Percentile(sorted, 25);
    summary.P75 = Percentile(sorted, 75);
    summary.P90 = Percentile(sorted, 90);
    // The list is ascending, so the minimum alone tells whether a zero or negative value is
    // present, and the logarithms below see positive values only.
    if (summary.Min < 0) {
        summary.GeometricMean = NoValue;
    } else if (summary.Min == 0) {
        summary.GeometricMean = 0;
    } else {
        // Adding logarithms avoids the overflow or underflow that a product of many values could
        // reach. For 1, 10 and 100 the sum is ln 1000, and a third of it gives back 10.
        double logSum = 0;
        for (double value : sorted)
            logSum += std::log(value);
        summary.GeometricMean = std::exp(logSum / static_cast<double>(sorted.size()));
    }
    return summary;
}

double Percentile(std::span<const double> sorted, double percent)
{
    if (sorted.empty())
        return NoValue;
    // Five values at 90 percent give position 4 * 90 / 100 = 3.6, so the result lies 60 % of the
    // way from sorted[3] to sorted[4]. Clamping percent keeps the position within the list.
    const double position = static_cast<double>(sorted.size() - 1) * std::clamp(percent, 0.0, 100.0) / 100;
    const std::size_t below = std::min(static_cast<std::size_t>(position), sorted.size() - 1);
    const double fraction = position - static_cast<double>(below);
    // The last value has no successor to interpolate towards, so this return also keeps
    // sorted[below + 1] in range.
    if (below + 1 >= sorted.size() || fraction == 0)
        return sorted[below];
    return sorted[below] + fraction * (sorted[below + 1] - sorted[below]);
}

double TFieldPercentiles::Percentile(TDataField field, double percent) const
{
    if (!IsMeasureField(field))
        return NoValue;
    std::vector<double>& sorted = FSorted[field];
    // A flag of its own marks the field as gathered; judging by an empty list would scan all
    // records again on each call for a field without values.
    if (!FGathered[field]) {
        sorted.reserve(FDataSets.size());
        for (const TDataSet& record : FDataSets) {
            const double value = MeasureValue(record, field);
            if (!IsMissing(value))
                sorted.push_back(value);
        }
        std::sort(sorted.begin(), sorted.end());
        FGathered[field] = true;
    }
    // The leading :: picks the free function; the plain name would find this member instead.
    return ::Percentile(sorted, percent);
}

// Sorts indexes rather than values, so each rank can be written back at its value's own place. For
// 5, 3, 5 the 3 gets rank 1, and the two 5s, at sorted positions 1 and 2, both get (1 + 2) / 2 + 1
// = 2.5. The values must hold no NaN, which would break the ordering std::sort requires.
std::vector<double> AverageRanks(std::span<const double> values)
{
    std::vector<std::size_t> order(values.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
    std::vector<double> ranks(values.size());
    for (std::size_t first = 0; first < order.size();) {
        std::size_t last = first;
        while (last + 1 < order.size() && values[order[last + 1]] == values[order[first]])
            ++last;
        // Ranks first + 1 .. last + 1 share their mean.
        const double rank = static_cast<double>(first + last) / 2 + 1;
        for (std::size_t i = first; i <= last; ++i)
            ranks[order[i]] = rank;
        first = last + 1;
    }
    return ranks;
}

double PearsonR(std::span<const double> x, std::span<const double> y)
{
    // Values beyond the shorter list have no partner and are ignored.
    const std::size_t n = std::min(x.size(), y.size());
    if (n < 2)
        return NoValue;
    double meanX = 0;
    double meanY = 0;
    for (std::size_t i = 0; i < n; ++i) {
        meanX += x[i];
        meanY += y[i];
    }
    meanX /= static_cast<double>(n);
    meanY /= static_cast<double>(n);
    double sxy = 0;
    double sxx = 0;
    double syy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double dx = x[i] - meanX;
        const double dy = y[i] - meanY;
        sxy += dx * dy;
        sxx += dx * dx;
        syy += dy * dy;
    }
    // Without spread the quotient below would divide by zero. The negated comparisons also catch
    // NaN, which a test for <= 0 would let through.
    if (!(sxx > 0) || !(syy > 0))
        return NoValue;
    // Rounding can carry the quotient slightly past 1 for perfectly correlated values.
    return std::clamp(sxy / std::sqrt(sxx * syy), -1.0, 1.0);
}

double SpearmanRho(std::span<const double> x, std::span<const double> y)
{
    const std::size_t n = std::min(x.size(), y.size());
    // Both lists are cut to the common length before ranking, since an unpaired value would shift
    // the ranks of the others.
    return PearsonR(AverageRanks(x.first(n)), AverageRanks(y.first(n)));
}

TCorrelation Correlate(const TPairedValues& pairs, TAxisScale xScale, TAxisScale yScale)
{
    TCorrelation result;
    result.N = pairs.Records.size();
    std::vector<double> x(pairs.X.size());
    std::vector<double> y(pairs.Y.size());
    // The scales must be those the pairs were collected with, otherwise a zero or negative value
    // could reach log10.
    std::transform(pairs.X.begin(), pairs.X.end(), x.begin(), [&](double v) { return Shown(v, xScale); });
    std::transform(pairs.Y.begin(), pairs.Y.end(), y.begin(), [&](double v) { return Shown(v, yScale); });
    result.Pearson = PearsonR(x, y);
    // Ranks the untransformed values: log10 keeps their order, but could round two neighbouring
    // values to the same number and make a tie.
    result.Spearman = SpearmanRho(pairs.X, pairs.Y);
    return result;
}

TFieldRanks::TFieldRanks(const TDataSets& dataSets) : FDataSets(dataSets) {}

TRank TFieldRanks::RankOf(const TDataSet& record, TDataField field) const
{
    if (!IsMeasureField(field))
        return {};
    std::vector<double>& values = FValues[field];
    if (!FGathered[field]) {
        // Counting beats sorting: a record shown costs one pass over the field's values,
        // where sorting every field would hold up the first record of a large data set.
        for (const TDataSet& other : FDataSets) {
            const double value = MeasureValue(other, field);
            if (!IsMissing(value))
                values.push_back(value);
        }
        FGathered[field] = true;
    }
    const double value = MeasureValue(record, field);
    if (IsMissing(value) || values.empty())
        return {};
    // Counting strictly greater values gives ties the best rank: among 9, 7, 7 and 2, both 7s have
    // one greater value and rank 2 of 4, while the 2 ranks 4.
    const auto greater = std::count_if(values.begin(), values.end(), [value](double v) { return v > value; });
    return {static_cast<int>(greater) + 1, static_cast<int>(values.size())};
}

std::u16string RankText(const TRank& rank, const TNumberSeparators& separators)
{
    if (rank.Rank <= 0 || rank.Of <= 0)
        return {};
    // Never "top 0.0 %": the best tenth of a percent is the least that is shown.
    const double percent = std::max(0.1, 100.0 * rank.Rank / rank.Of);
    // Rank 1 of 5,028 is about 0.02 % and was lifted to 0.1 above.
    return u"rank " + IntToStrGrouped(rank.Rank, separators) + u" of " +
           IntToStrGrouped(rank.Of, separators) + u", top " + FloatToStrGrouped(percent, 1, separators) +
           u" %";
}

std::string StatisticText(double value, int significantDigits)
{
    if (std::isnan(value))
        return "NA";
    // Room for the longest shortest fixed form, that of the smallest subnormal.
    char buffer[400];
    // An infinity has to leave here whatever the digits asked for: it is written without an
    // exponent, which the code below looks for.
    if (significantDigits <= 0 || value == 0 || !std::isfinite(value)) {
        const std::to_chars_result written =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
        return std::string(buffer, written.ptr);
    }
    // Rounded once, in the scientific form "-d.ddde+XX", then its digits laid out plainly.
    const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, value,
                                                       std::chars_format::scientific, significantDigits - 1);
    // With three digits 2695.6 is written as 2.70e+03. Its digits 270 shrink to 27, the exponent
    // is 3, and the layout below refills the zeros to give 2700.
    const std::string_view form(buffer, std::size_t(written.ptr - buffer));
    const std::size_t e = form.find('e');
    const bool negative = form.front() == '-';
    std::string digits;
    for (const char c : form.substr(negative ? 1 : 0, e - (negative ? 1 : 0)))
        if (c != '.')
            digits += c;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    int exponent = 0;
    const std::string_view exponentText = form.substr(e + 1);
    // std::from_chars reads a minus sign but rejects a plus, so the plus is stepped over.
    std::from_chars(exponentText.data() + (exponentText.front() == '+' ? 1 : 0),
                    exponentText.data() + exponentText.size(), exponent);
    // The first digit stands for 10^exponent.
    std::string text = negative ? "-" : "";
    const int count = int(digits.size());
    if (exponent < 0) {
        // 0.01234 to two digits has digits 12 and exponent -2: one zero after the point, giving
        // 0.012.
        text += "0." + std::string(std::size_t(-exponent - 1), '0') + digits;
    } else if (exponent + 1 >= count) {
        text += digits + std::string(std::size_t(exponent + 1 - count), '0');
    } else {
        // 14.16 to three digits has digits 142 and exponent 1: the point goes after two digits,
        // giving 14.2.
        text += digits.substr(0, std::size_t(exponent + 1)) + "." + digits.substr(std::size_t(exponent + 1));
    }
    return text;
}
