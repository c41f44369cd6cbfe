/*
 * Checks the figures drawn from chosen records. CollectValues and CollectPairs pick usable values
 * and count those left out, Summarize and Correlate turn them into figures, and TFieldRanks and
 * TFieldPercentiles place values within a whole data set. Expected results are worked out by hand
 * for small tables, or by the slower CountedRanks and SumsPearson for larger ones. A missing input
 * is a negative number, while a figure that cannot be given is NoValue, a NaN.
 */
#include "data/Statistics.h"

#include "data/tests/RealDataSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace
{

constexpr double Tolerance = 1e-12;

// A small table: x in Protein Copy Number, y in mRNA Copy Number, -1 for none.
TDataSets Table(std::initializer_list<std::pair<double, double>> rows)
{
    TDataSets records;
    for (const auto& [x, y] : rows) {
        TDataSet record;
        // Marks the number fields as missing first, so that only the two columns set below have
        // values.
        record.Values.fill(-1.0);
        record.Value(dfProteinCopyNumberA) = x;
        record.Value(dfmRNACopyNumberA) = y;
        records.push_back(record);
    }
    return records;
}

// The indexes 0 to n - 1, for tests that take the whole table as their selection.
tInt32s All(const TDataSets& records)
{
    tInt32s indexes(records.size());
    for (size_t i = 0; i < indexes.size(); ++i)
        indexes[i] = static_cast<int>(i);
    return indexes;
}

// Ranks by counting, the textbook way: 1 + smaller ones + half of the other equal ones.
std::vector<double> CountedRanks(const std::vector<double>& values)
{
    std::vector<double> ranks;
    for (double v : values) {
        const auto less = std::count_if(values.begin(), values.end(), [v](double w) { return w < v; });
        // The count includes the value itself, hence the - 1 below. In {1, 2, 2} each 2 has one
        // smaller and one other equal value: 1 + 1 + 1 / 2 = 2.5.
        const auto equal = std::count(values.begin(), values.end(), v);
        ranks.push_back(1.0 + static_cast<double>(less) + static_cast<double>(equal - 1) / 2);
    }
    return ranks;
}

// Pearson's r from the sums of products, in long double.
double SumsPearson(const std::vector<double>& x, const std::vector<double>& y)
{
    // Works without means, in one pass, so that it shares no steps with a computation from
    // deviations. Large sums are subtracted from each other at the end, which is why long double
    // is used. It has no check for columns without spread, where the divisor is 0, so callers must
    // pass values that vary.
    long double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    const auto n = static_cast<long double>(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        sx += x[i];
        sy += y[i];
        sxx += static_cast<long double>(x[i]) * x[i];
        syy += static_cast<long double>(y[i]) * y[i];
        sxy += static_cast<long double>(x[i]) * y[i];
    }
    return static_cast<double>((n * sxy - sx * sy) / std::sqrt((n * sxx - sx * sx) * (n * syy - sy * sy)));
}

} // namespace

TEST(StatisticsTest, SummaryOfSmallTables)
{
    struct Case {
        std::vector<double> Values;
        size_t N;
        double Median, GeometricMean, Min, Max;
    };
    // The three values multiply to 64, and the cube root is 4; the four also give 64, but with the
    // fourth root, and their median lies between 2 and 4. A single 0 makes the geometric mean 0.
    const Case cases[] = {
        {{}, 0, NoValue, NoValue, NoValue, NoValue},
        {{5.0}, 1, 5.0, 5.0, 5.0, 5.0},
        {{4.0, 1.0, 16.0}, 3, 4.0, 4.0, 1.0, 16.0},
        {{2.0, 8.0, 1.0, 4.0}, 4, 3.0, std::pow(64.0, 0.25), 1.0, 8.0},
        {{0.0, 3.0}, 2, 1.5, 0.0, 0.0, 3.0},
    };
    for (const Case& c : cases) {
        const TSummary summary = Summarize(c.Values);
        EXPECT_EQ(summary.N, c.N);
        for (auto [got, want] : {std::pair{summary.Median, c.Median},
                                 {summary.GeometricMean, c.GeometricMean},
                                 {summary.Min, c.Min},
                                 {summary.Max, c.Max}}) {
            // NaN equals nothing, itself included, so a missing figure needs its own check.
            if (std::isnan(want))
                EXPECT_TRUE(std::isnan(got)) << c.N;
            else
                EXPECT_NEAR(got, want, Tolerance) << c.N;
        }
    }
}

TEST(StatisticsTest, MissingAndNotPositiveValuesAreLeftOutAndCounted)
{
    const TDataSets records = Table({{10, 1}, {-1, 2}, {100, -1}, {0, 3}, {1000, 0}, {-1, -1}, {10000, 5}});
    const tInt32s all = All(records);

    // Records 1 and 5 have no protein number. Record 3 has 0, which a linear axis keeps.
    const TFieldValues linear = CollectValues(records, all, dfProteinCopyNumberA, TAxisScale::Linear);
    EXPECT_EQ(linear.Values, (std::vector<double>{10, 100, 0, 1000, 10000}));
    EXPECT_EQ(linear.Records, (std::vector<int>{0, 2, 3, 4, 6}));
    EXPECT_EQ(linear.WithoutValue, 2);
    EXPECT_EQ(linear.NotPositive, 0);
    // A logarithm needs a number above 0, so record 3 now goes too, counted apart from the two
    // without a value.
    const TFieldValues log = CollectValues(records, all, dfProteinCopyNumberA, TAxisScale::Log);
    EXPECT_EQ(log.Values, (std::vector<double>{10, 100, 1000, 10000}));
    EXPECT_EQ(log.WithoutValue, 2);
    EXPECT_EQ(log.NotPositive, 1);

    // Each record left out is counted once, and x is looked at before y: record 5 lacks both and
    // counts under WithoutX only. Kept and dropped records add up to the table: 2 + 2 + 1 + 1 + 1
    // = 7.
    const TPairedValues pairs =
        CollectPairs(records, all, dfProteinCopyNumberA, TAxisScale::Log, dfmRNACopyNumberA, TAxisScale::Log);
    EXPECT_EQ(pairs.Records, (std::vector<int>{0, 6}));
    EXPECT_EQ(pairs.WithoutX, 2);
    EXPECT_EQ(pairs.WithoutY, 1);
    EXPECT_EQ(pairs.NotPositiveX, 1);
    EXPECT_EQ(pairs.NotPositiveY, 1);
    const TPairedValues linearPairs = CollectPairs(records, all, dfProteinCopyNumberA, TAxisScale::Linear,
                                                   dfmRNACopyNumberA, TAxisScale::Linear);
    // Records 3 and 4 return, as a 0 in either column is allowed on linear axes.
    EXPECT_EQ(linearPairs.Records, (std::vector<int>{0, 3, 4, 6}));
}

TEST(StatisticsTest, CorrelationOfSmallTables)
{
    // Perfect on the log axes, not on the linear ones.
    const TDataSets powers = Table({{10, 1}, {100, 2}, {1000, 3}, {10000, 4}});
    const TPairedValues pairs = CollectPairs(powers, All(powers), dfProteinCopyNumberA, TAxisScale::Log,
                                             dfmRNACopyNumberA, TAxisScale::Linear);
    // The logarithms of x are 1, 2, 3, 4 and equal y, so both coefficients are 1.
    const TCorrelation semiLog = Correlate(pairs, TAxisScale::Log, TAxisScale::Linear);
    EXPECT_EQ(semiLog.N, 4u);
    EXPECT_NEAR(semiLog.Pearson, 1.0, Tolerance);
    EXPECT_NEAR(semiLog.Spearman, 1.0, Tolerance);
    // The same pairs serve both calls, as they hold plain values and Correlate applies the scale.
    // On linear axes r falls to about 0.82.
    const TCorrelation linear = Correlate(pairs, TAxisScale::Linear, TAxisScale::Linear);
    EXPECT_NEAR(linear.Pearson, SumsPearson(pairs.X, pairs.Y), 1e-9);
    EXPECT_LT(linear.Pearson, 0.99);

    // n = 0, n = 1 and no spread give no value.
    for (const TDataSets& records : {Table({}), Table({{5, 5}}), Table({{5, 1}, {5, 2}, {5, 3}})}) {
        // In the third table x is 5 throughout, so its spread is 0 and r would be 0 divided by 0.
        // N still counts the three pairs.
        const TCorrelation none = Correlate(CollectPairs(records, All(records), dfProteinCopyNumberA,
                                                         TAxisScale::Log, dfmRNACopyNumberA, TAxisScale::Log),
                                            TAxisScale::Log, TAxisScale::Log);
        EXPECT_EQ(none.N, records.size());
        EXPECT_TRUE(std::isnan(none.Pearson));
        EXPECT_TRUE(std::isnan(none.Spearman));
    }
}

TEST(StatisticsTest, SpearmanTakesAverageRanksForTies)
{
    const std::vector<double> x{1, 2, 2, 3, 5, 5, 5, 8};
    const std::vector<double> y{2, 1, 4, 3, 7, 6, 6, 9};
    // Equal values share the mean of the places they fill: the two 2s fill places 2 and 3 and get
    // 2.5, the three 5s fill 5 to 7 and get 6.
    EXPECT_EQ(AverageRanks(x), (std::vector<double>{1, 2.5, 2.5, 4, 6, 6, 6, 8}));
    EXPECT_EQ(AverageRanks(x), CountedRanks(x));
    // Spearman's rho is Pearson's r of the ranks, and with average ranks that also holds for ties.
    EXPECT_NEAR(SpearmanRho(x, y), SumsPearson(CountedRanks(x), CountedRanks(y)), 1e-12);
}

TEST(StatisticsTest, RanksInTheWholeDataSet)
{
    const TDataSets records = Table({{30, 1}, {10, -1}, {30, 2}, {50, 3}, {20, 4}});
    const TFieldRanks ranks(records);
    // These ranks count from the largest value down, and ties share the better place, unlike
    // AverageRanks. The order is 50, 30, 30, 20, 10: both 30s are second, no record is third, and
    // 10 is fifth.
    EXPECT_EQ(ranks.RankOf(records[3], dfProteinCopyNumberA).Rank, 1);
    EXPECT_EQ(ranks.RankOf(records[0], dfProteinCopyNumberA).Rank, 2);
    EXPECT_EQ(ranks.RankOf(records[2], dfProteinCopyNumberA).Rank, 2);
    EXPECT_EQ(ranks.RankOf(records[1], dfProteinCopyNumberA).Rank, 5);
    EXPECT_EQ(ranks.RankOf(records[1], dfProteinCopyNumberA).Of, 5);
    // Rank 0 means the record has no value in this field. Such records are not counted in Of
    // either, so the mRNA column has 4 and not 5.
    EXPECT_EQ(ranks.RankOf(records[1], dfmRNACopyNumberA).Rank, 0);
    EXPECT_EQ(ranks.RankOf(records[4], dfmRNACopyNumberA).Of, 4);

    const TNumberSeparators english{u",", u"."};
    // 12 of 5028 is 0.24 percent and shows as 0.2. 1 of 5028 is 0.02 percent, which would round to
    // 0.0 but shows as 0.1.
    EXPECT_EQ(RankText({12, 5028}, english), u"rank 12 of 5,028, top 0.2 %");
    EXPECT_EQ(RankText({1, 5028}, english), u"rank 1 of 5,028, top 0.1 %");
    EXPECT_EQ(RankText({4, 4}, english), u"rank 4 of 4, top 100.0 %");
    const TNumberSeparators german{u".", u","};
    EXPECT_EQ(RankText({12, 5028}, german), u"rank 12 of 5.028, top 0,2 %");
    EXPECT_EQ(RankText({}, english), u"");
}

TEST(StatisticsTest, StatisticsPrintAsPlainDecimalsThatReadBack)
{
    EXPECT_EQ(StatisticText(17.39), "17.39");
    EXPECT_EQ(StatisticText(432), "432");
    // Large numbers are written out in full without an exponent.
    EXPECT_EQ(StatisticText(120000000), "120000000");
    EXPECT_EQ(StatisticText(-0.25), "-0.25");
    EXPECT_EQ(StatisticText(NoValue), "NA");
}

TEST(StatisticsTest, StatisticsRoundToTenSignificantDigits)
{
    // Rounding counts significant digits, not decimals: 123456789012 keeps ten and has zeros in
    // the last two places. Zeros at the end of a fraction are dropped, and 9.99999999996 carries
    // over to 10.
    const struct {
        double Value;
        const char* Text;
    } cases[] = {
        {42.252534420481574, "42.25253442"},
        {17.39, "17.39"},
        {432, "432"},
        {0, "0"},
        {-0.25, "-0.25"},
        {123456789012.0, "123456789000"},
        {0.000123456789012345, "0.000123456789"},
        {9.99999999996, "10"},
        {-1234.5678901234, "-1234.56789"},
        {1e-7, "0.0000001"},
        {NoValue, "NA"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatisticText(c.Value, 10), c.Text) << c.Text;
    // Fewer digits ask for fewer.
    EXPECT_EQ(StatisticText(2695.643656716418, 4), "2696");
}

// Type 7: h = (n - 1) p / 100, x[floor h] + (h - floor h)(x[floor h + 1] - x[floor h]), as
// numpy.percentile and R's quantile give them for these tables.
TEST(StatisticsTest, PercentilesAreLinearBetweenOrderStatistics)
{
    const std::vector<double> four = {1, 2, 3, 4};
    // The last step, from 100 to 1000, is large on purpose. For 95 percent h = 10 * 0.95 = 9.5,
    // halfway along it, which gives 100 + 0.5 * 900 = 550.
    const std::vector<double> tens = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 1000};
    const struct {
        const std::vector<double>& Sorted;
        double Percent;
        double Expected;
    } cases[] = {
        {four, 0, 1},   {four, 25, 1.75}, {four, 50, 2.5},   {four, 90, 3.7}, {four, 100, 4},
        {tens, 10, 20}, {tens, 95, 550},  {tens, 2.5, 12.5}, {tens, 50, 60},
    };
    // Percentile takes a list already in ascending order.
    for (const auto& c : cases)
        EXPECT_NEAR(Percentile(c.Sorted, c.Percent), c.Expected, Tolerance) << c.Percent;
    // With one value h is 0 for each percentage, and there is no next value to read.
    EXPECT_EQ(Percentile(std::vector<double>{7}, 90), 7);
    EXPECT_TRUE(std::isnan(Percentile({}, 50)));

    // Over the records that have a value; the summary's percentiles are the same rule.
    const TDataSets records = Table({{4, 1}, {-1, 2}, {1, -1}, {3, 3}, {2, 0}});
    // The protein values 4, 1, 3, 2 are put in order first and give 1.75 as above. The mRNA values
    // are 1, 2, 3, 0: the zero counts, the missing one does not, and the middle of 0, 1, 2, 3 is
    // 1.5.
    const TFieldPercentiles percentiles(records);
    EXPECT_NEAR(percentiles.Percentile(dfProteinCopyNumberA, 25), 1.75, Tolerance);
    EXPECT_NEAR(percentiles.Percentile(dfmRNACopyNumberA, 50), 1.5, Tolerance);
    EXPECT_TRUE(std::isnan(percentiles.Percentile(dfTranslationRateA, 50))); // no record has one
    // A text field has no numbers to rank, so it answers as a field without values does.
    EXPECT_TRUE(std::isnan(percentiles.Percentile(dfGeneNames, 50)));
    // Summarize is given the values unsorted. For P10 h = 3 * 0.1 = 0.3, hence 1 + 0.3 = 1.3.
    const TSummary summary = Summarize(std::vector<double>{4, 1, 3, 2});
    EXPECT_NEAR(summary.P10, 1.3, Tolerance);
    EXPECT_NEAR(summary.P25, 1.75, Tolerance);
    EXPECT_NEAR(summary.P75, 3.25, Tolerance);
    EXPECT_NEAR(summary.P90, 3.7, Tolerance);
}

TEST(StatisticsTest, ProteinAgainstMRNAInTheRealData)
{
    const TDataSets& records = RealDataSets();
    const tInt32s all = All(records);
    const TPairedValues pairs =
        CollectPairs(records, all, dfProteinCopyNumberA, TAxisScale::Log, dfmRNACopyNumberA, TAxisScale::Log);
    const TCorrelation correlation = Correlate(pairs, TAxisScale::Log, TAxisScale::Log);

    // Independently: the records that have both values, their logarithms, counted ranks.
    std::vector<double> logX, logY, x, y;
    for (const TDataSet& record : records) {
        const double p = record.Value(dfProteinCopyNumberA);
        const double m = record.Value(dfmRNACopyNumberA);
        // Drops missing values and zeros in one test, as both log axes would.
        if (p > 0 && m > 0) {
            x.push_back(p);
            y.push_back(m);
            logX.push_back(std::log10(p));
            logY.push_back(std::log10(m));
        }
    }
    ASSERT_EQ(x.size(), 4309u);
    EXPECT_EQ(correlation.N, 4309u);
    // The 719 records left out all count as having no mRNA number, so none is missing for another
    // reason.
    EXPECT_EQ(pairs.WithoutY, 5028 - 4309);
    // The base of the logarithm does not matter here, because r stays the same when a column is
    // multiplied by a constant.
    EXPECT_NEAR(correlation.Pearson, SumsPearson(logX, logY), 1e-9);
    EXPECT_NEAR(correlation.Pearson, 0.62, 0.01);
    // Ranks are counted on the plain values, since a logarithm keeps their order.
    EXPECT_NEAR(correlation.Spearman, SumsPearson(CountedRanks(x), CountedRanks(y)), 1e-9);

    std::vector<double> sorted = y;
    // Puts only the middle element in its place, index 4309 / 2 = 2154, with 2154 values on either
    // side. That is enough for the median of an odd count.
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
    const TSummary summary =
        Summarize(CollectValues(records, all, dfmRNACopyNumberA, TAxisScale::Linear).Values);
    // The linear scale would let zeros in, so the equal count shows that the mRNA column has none.
    EXPECT_EQ(summary.N, 4309u);
    EXPECT_EQ(summary.Median, sorted[sorted.size() / 2]); // n is odd
    EXPECT_EQ(summary.Min, *std::min_element(y.begin(), y.end()));
    EXPECT_EQ(summary.Max, *std::max_element(y.begin(), y.end()));
    long double logSum = 0;
    for (double v : logY)
        logSum += v;
    // Logarithms are summed because a product of 4309 values could leave the range of a double.
    // The tolerance grows with the mean itself, so it is a relative one.
    EXPECT_NEAR(summary.GeometricMean, std::pow(10.0L, logSum / 4309), 1e-9 * summary.GeometricMean);
}
