#pragma once

#include "data/DataSet.h"

#include "text/kpBasic.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

// What the plots and the statistics work on: one number per record for the measurements
// (fields 11 to 34) and the protein length.

inline constexpr double NoValue = std::numeric_limits<double>::quiet_NaN();

enum class TAxisScale : std::uint8_t {
    Linear,
    Log, // base 10; zero and negative values cannot be shown
};

// The measure fields in the order the plot offers them: the averages and the measures
// computed from them first.
extern const std::array<TDataField, 25> MeasureFields;
// "copies per cell", "h", "aa", "kDa", ...; empty for a field without a unit.
const char* MeasureUnit(TDataField field);
// The field's title with its unit, "Protein Half Life (h)"; titles that name their unit stay.
std::string MeasureTitle(TDataField field);
// Logarithmic for copy numbers, rates and half-lives, which span orders of magnitude.
TAxisScale DefaultScale(TDataField field);

// The values of one field over some records, as an axis can show them.
struct TFieldValues {
    std::vector<double> Values; // untransformed
    std::vector<int> Records;   // the record of each value
    int WithoutValue = 0;       // left out: no value
    int NotPositive = 0;        // left out: zero or negative on a log axis
};
TFieldValues CollectValues(const TDataSets& dataSets, std::span<const int> records, TDataField field,
                           TAxisScale scale);

// The pairs of two fields over some records: a record is left out when either value is
// missing (or not positive on a log axis), and counted once, under the first reason.
struct TPairedValues {
    std::vector<double> X, Y;
    std::vector<int> Records;
    int WithoutX = 0;
    int WithoutY = 0;
    int NotPositiveX = 0;
    int NotPositiveY = 0;
};
TPairedValues CollectPairs(const TDataSets& dataSets, std::span<const int> records, TDataField x,
                           TAxisScale xScale, TDataField y, TAxisScale yScale);

// n, median (the mean of the middle two for an even n), geometric mean (0 when a value is
// 0, NoValue when one is negative), minimum, maximum and the percentiles 10, 25, 75 and 90
// (as Percentile); NoValue for n = 0.
struct TSummary {
    std::size_t N = 0;
    double Median = NoValue;
    double GeometricMean = NoValue;
    double Min = NoValue;
    double Max = NoValue;
    double P10 = NoValue;
    double P25 = NoValue;
    double P75 = NoValue;
    double P90 = NoValue;
};
TSummary Summarize(std::span<const double> values);

// The percentile (0 to 100) of values sorted ascending, linear between the order
// statistics: at position (n - 1) * percent / 100 counted from 0 (Hyndman and Fan's
// type 7, the default of R and NumPy). NoValue for no values.
double Percentile(std::span<const double> sorted, double percent);

// The percentiles of a field over all records that have a value; a field's values are
// sorted when it is first asked for. Borrows the records. Not for use from several threads.
class TFieldPercentiles
{
  public:
    explicit TFieldPercentiles(const TDataSets& dataSets) : FDataSets(dataSets) {}
    // NoValue for a field no record has a value of, or that is no measure field.
    double Percentile(TDataField field, double percent) const;

  private:
    const TDataSets& FDataSets;
    mutable std::array<std::vector<double>, DataFieldCount> FSorted;
    mutable std::array<bool, DataFieldCount> FGathered{};
};

// Ranks from 1 for the smallest value; tied values share the mean of their ranks.
std::vector<double> AverageRanks(std::span<const double> values);
// Pearson's r; NoValue for fewer than two pairs or when either side has no spread.
double PearsonR(std::span<const double> x, std::span<const double> y);
// Spearman's rho: Pearson's r of the average ranks.
double SpearmanRho(std::span<const double> x, std::span<const double> y);

// Over the pairs: Pearson's r of the values as the axes show them (base-10 logarithms on
// a log axis) and Spearman's rho, which no such transformation changes.
struct TCorrelation {
    std::size_t N = 0;
    double Pearson = NoValue;
    double Spearman = NoValue;
};
TCorrelation Correlate(const TPairedValues& pairs, TAxisScale xScale, TAxisScale yScale);

// Where a record's value stands among all records that have one: rank 1 is the largest,
// tied values share the best rank. A field's values are gathered when it is first asked for.
struct TRank {
    int Rank = 0; // 0: the record has no value
    int Of = 0;
};
class TFieldRanks
{
  public:
    explicit TFieldRanks(const TDataSets& dataSets);
    TRank RankOf(const TDataSet& record, TDataField field) const;

  private:
    const TDataSets& FDataSets;
    mutable std::array<std::vector<double>, DataFieldCount> FValues;
    mutable std::array<bool, DataFieldCount> FGathered{};
};

// "rank 12 of 5,028, top 0.2 %"; empty for no rank.
std::u16string RankText(const TRank& rank, const TNumberSeparators& separators);

// A statistic as the command line prints it: a plain decimal (a sign where negative, no
// exponent), "NA" for none. With significantDigits 0 the shortest that reads back the same,
// else rounded to at most that many significant digits, trailing zeros dropped.
std::string StatisticText(double value, int significantDigits = 0);
