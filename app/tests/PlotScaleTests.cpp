#include "app/PlotScale.h"

#include "text/kpBasic.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

std::string Labels(const std::vector<TAxisTick>& ticks)
{
    QStringList labels;
    for (const TAxisTick& tick : ticks)
        labels.append(tick.Label);
    return labels.join(QLatin1Char(' ')).toStdString();
}

// 1,000 and 10,000 with the user's grouping mark.
std::string Thousands()
{
    const std::string mark = QString::fromStdU16String(UserNumberSeparators().Thousands).toStdString();
    return "1" + mark + "000 10" + mark + "000";
}

TEST(PlotScaleTest, NumberTextsKeepTheirDecimalsBySize)
{
    const struct {
        double Value;
        const char* Text;
    } cases[] = {
        {0, "0.000"}, {0.5, "0.500"}, {1, "1.00"},         {17.3912, "17.39"}, {99.994, "99.99"},
        {100, "100"}, {250.6, "251"}, {-3.14159, "-3.14"}, {NoValue, "–"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlotNumber(c.Value).toStdString(), c.Text) << c.Value;
}

TEST(PlotScaleTest, MissingAndNotPositiveValuesHaveNoPlaceOnTheirAxis)
{
    const struct {
        double Value;
        TAxisScale Scale;
        bool OnAxis;
    } cases[] = {
        {5, TAxisScale::Linear, true},   {0, TAxisScale::Linear, true},
        {-1, TAxisScale::Linear, false}, {NoValue, TAxisScale::Linear, false},
        {0.001, TAxisScale::Log, true},  {0, TAxisScale::Log, false},
        {-1, TAxisScale::Log, false},    {NoValue, TAxisScale::Log, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OnAxis(c.Value, c.Scale), c.OnAxis) << c.Value << " " << static_cast<int>(c.Scale);

    EXPECT_DOUBLE_EQ(Shown(1000, TAxisScale::Log), 3);
    EXPECT_DOUBLE_EQ(ValueOf(-2, TAxisScale::Log), 0.01);
    EXPECT_EQ(Shown(-7.5, TAxisScale::Linear), -7.5);
    EXPECT_EQ(ValueOf(42, TAxisScale::Linear), 42);
}

TEST(PlotScaleTest, SpansFromValues)
{
    const std::vector<double> spread{4, 0, 10, 7};
    const std::vector<double> equal{2, 2, 2};
    const std::vector<double> one{5};
    const std::vector<double> none;

    // A scatter pads its spans; one value or equal values get a unit.
    const TAxisSpan padded = PaddedSpan(spread);
    EXPECT_DOUBLE_EQ(padded.Low, -0.3);
    EXPECT_DOUBLE_EQ(padded.High, 10.3);
    EXPECT_EQ(PaddedSpan(equal), (TAxisSpan{1.5, 2.5}));
    EXPECT_EQ(PaddedSpan(one), (TAxisSpan{4.5, 5.5}));
    EXPECT_EQ(PaddedSpan(none), (TAxisSpan{0, 1}));

    // A histogram's bins cover the values exactly.
    EXPECT_EQ(ValueSpan(spread), (TAxisSpan{0, 10}));
    EXPECT_EQ(ValueSpan(equal), (TAxisSpan{2, 3}));
    EXPECT_EQ(ValueSpan(none), (TAxisSpan{0, 1}));

    const std::vector<int> counts{0, 3, 20, 1};
    const std::vector<int> empty(40, 0);
    EXPECT_DOUBLE_EQ(CountSpan(counts).High, 21);
    EXPECT_EQ(CountSpan(counts).Low, 0);
    EXPECT_DOUBLE_EQ(CountSpan(empty).High, 1.05);
}

TEST(PlotScaleTest, LogTicksAreDecadesInDigitsOrPowers)
{
    const std::vector<TAxisTick> ticks = AxisTicks({-2.4, 6.3}, TAxisScale::Log, 20);
    EXPECT_EQ(Labels(ticks), "0.01 0.1 1 10 100 " + Thousands() + " 10⁵ 10⁶");
    ASSERT_EQ(ticks.size(), 9u);
    EXPECT_EQ(ticks.front().Shown, -2);
    EXPECT_EQ(ticks.back().Shown, 6);

    // Many decades in little room: every fourth of thirteen.
    EXPECT_EQ(Labels(AxisTicks({-3.5, 9.5}, TAxisScale::Log, 4)), "10⁻³ 10 10⁵ 10⁹");
    EXPECT_EQ(Labels(AxisTicks({11.2, 12.5}, TAxisScale::Log, 4)), "10¹²");
}

TEST(PlotScaleTest, LinearTicksTakeRoundSteps)
{
    EXPECT_EQ(Labels(AxisTicks({-0.3, 10.3}, TAxisScale::Linear, 5)), "0.000 5.00 10.00");
    EXPECT_EQ(Labels(AxisTicks({0, 525}, TAxisScale::Linear, 11)),
              "0.000 50.00 100 150 200 250 300 350 400 450 500");
    // Steps summed up to about zero are labelled 0, never -0.
    const std::vector<TAxisTick> ticks = AxisTicks({-0.73, 0.52}, TAxisScale::Linear, 12);
    EXPECT_EQ(Labels(ticks), "-0.600 -0.400 -0.200 0.000 0.200 0.400");
    for (const TAxisTick& tick : ticks) {
        EXPECT_GE(tick.Shown, -0.73);
        EXPECT_LE(tick.Shown, 0.52);
    }
    // A span of nothing has no ticks, on either scale.
    EXPECT_TRUE(AxisTicks({3, 3}, TAxisScale::Linear, 5).empty());
    EXPECT_TRUE(AxisTicks({3, 3}, TAxisScale::Log, 5).empty());
}

TEST(PlotScaleTest, BinsSplitTheSpanEvenly)
{
    const THistogramBins bins{{0, 10}, 5};
    const struct {
        double Shown;
        int Bin;
    } cases[] = {{0, 0}, {1.99, 0}, {2, 1}, {9.99, 4}, {10, 4}, {-3, 0}, {12, 4}, {1e300, 4}, {NoValue, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(bins.BinOf(c.Shown), c.Bin) << c.Shown;
    EXPECT_EQ(bins.LeftEdge(0), 0);
    EXPECT_EQ(bins.LeftEdge(2), 4);
    EXPECT_EQ(bins.LeftEdge(5), 10);

    const std::vector<double> shown{0, 1, 2, 9.9, 10};
    EXPECT_EQ(bins.Counts(shown), (std::vector<int>{2, 1, 0, 0, 2}));
    const std::vector<int> listed{2, 4};
    EXPECT_EQ(bins.Counts(shown, listed), (std::vector<int>{0, 1, 0, 0, 1}));

    // Equal values span one unit and fill the first bin.
    const std::vector<double> equal{3, 3, 3};
    EXPECT_EQ((THistogramBins{ValueSpan(equal), 40}).Counts(equal).front(), 3);
}

TEST(PlotScaleTest, ValuesAndPixelsMapBothWays)
{
    // x runs right from the frame's left edge, y up from its bottom edge.
    const TPlotMap map({0, 10}, {0, 100}, QRectF(50, 20, 200, 100));
    EXPECT_EQ(map.PixelOf(0, 0), QPointF(50, 120));
    EXPECT_EQ(map.PixelOf(10, 100), QPointF(250, 20));
    EXPECT_EQ(map.PixelOf(2.5, 75), QPointF(100, 45));
    EXPECT_EQ(map.X.ShownAt(100), 2.5);
    EXPECT_EQ(map.Y.ShownAt(45), 75);
    for (double shown : {-4.0, 0.1, 3.3, 9.99, 15.0}) {
        EXPECT_NEAR(map.X.ShownAt(map.X.PixelOf(shown)), shown, 1e-12);
        EXPECT_NEAR(map.Y.ShownAt(map.Y.PixelOf(shown * 10)), shown * 10, 1e-12);
    }

    // On a log axis over 10⁰ to 10⁶ a thousand lies halfway.
    const TAxisMap decades{{0, 6}, 0, 600};
    EXPECT_DOUBLE_EQ(decades.PixelOf(Shown(1000, TAxisScale::Log)), 300);
    EXPECT_DOUBLE_EQ(ValueOf(decades.ShownAt(400), TAxisScale::Log), 10000);
}

} // namespace
