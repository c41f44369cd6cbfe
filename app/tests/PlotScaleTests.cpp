#include "app/PlotScale.h"

#include "text/kpBasic.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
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

TEST(PlotScaleTest, LogTicksAreDecadesAllInDigitsOrAllAsPowers)
{
    const std::vector<TAxisTick> ticks = AxisTicks({-2.4, 4.3}, TAxisScale::Log, 20);
    EXPECT_EQ(Labels(ticks), "0.01 0.1 1 10 100 " + Thousands());
    ASSERT_EQ(ticks.size(), 7u);
    EXPECT_EQ(ticks.front().Shown, -2);
    EXPECT_EQ(ticks.back().Shown, 4);

    // One decade beyond 0.01 to 10,000 writes every decade as a power, never "10,000 10⁵".
    const struct {
        TAxisSpan Span;
        int Count;
        TLogLabels Style;
        std::string Labels;
    } cases[] = {
        {{-2.4, 6.3}, 20, TLogLabels::Powers, "10⁻² 10⁻¹ 10⁰ 10¹ 10² 10³ 10⁴ 10⁵ 10⁶"},
        {{0.7, 8.2}, 20, TLogLabels::Powers, "10¹ 10² 10³ 10⁴ 10⁵ 10⁶ 10⁷ 10⁸"},
        {{-3.5, 9.5}, 4, TLogLabels::Powers, "10⁻³ 10¹ 10⁵ 10⁹"}, // every fourth of thirteen
        {{11.2, 12.5}, 4, TLogLabels::Powers, "10¹²"},
        {{0.2, 3.8}, 20, TLogLabels::Digits, "10 100 " + Thousands().substr(0, Thousands().find(' '))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LogLabelsFor(c.Span, c.Count), c.Style) << c.Labels;
        EXPECT_EQ(Labels(AxisTicks(c.Span, TAxisScale::Log, c.Count)), c.Labels);
    }
    // Beside an axis that needs powers, one that would not takes them too.
    EXPECT_EQ(Labels(AxisTicks({0.2, 3.8}, TAxisScale::Log, 20, TLogLabels::Powers)), "10¹ 10² 10³");
}

TEST(PlotScaleTest, LinearTicksTakeRoundSteps)
{
    // As many decimals as the step has: counts and whole steps in whole numbers.
    EXPECT_EQ(Labels(AxisTicks({-0.3, 10.3}, TAxisScale::Linear, 5)), "0 5 10");
    EXPECT_EQ(Labels(AxisTicks({0, 525}, TAxisScale::Linear, 11)),
              "0 50 100 150 200 250 300 350 400 450 500");
    EXPECT_EQ(Labels(AxisTicks({0, 21}, TAxisScale::Linear, 5)), "0 5 10 15 20");
    const std::string mark = QString::fromStdU16String(UserNumberSeparators().Thousands).toStdString();
    EXPECT_EQ(Labels(AxisTicks({0, 36000}, TAxisScale::Linear, 4)),
              "0 10" + mark + "000 20" + mark + "000 30" + mark + "000");
    // Steps summed up to about zero are labelled 0, never -0.
    const std::vector<TAxisTick> ticks = AxisTicks({-0.73, 0.52}, TAxisScale::Linear, 12);
    const std::string point = QString::fromStdU16String(UserNumberSeparators().Decimal).toStdString();
    QString expected = QStringLiteral("-0.6 -0.4 -0.2 0.0 0.2 0.4");
    expected.replace(QLatin1Char('.'), QString::fromStdString(point));
    EXPECT_EQ(Labels(ticks), expected.toStdString());
    for (const TAxisTick& tick : ticks) {
        EXPECT_GE(tick.Shown, -0.73);
        EXPECT_LE(tick.Shown, 0.52);
    }
    // A span of nothing has no ticks, on either scale.
    EXPECT_TRUE(AxisTicks({3, 3}, TAxisScale::Linear, 5).empty());
    EXPECT_TRUE(AxisTicks({3, 3}, TAxisScale::Log, 5).empty());
}

TEST(PlotScaleTest, CountsTakeTheirNounInTheSingularForOne)
{
    // Grouped as the grid groups whole numbers.
    const std::string grouped =
        QString::fromStdU16String(IntToStrGrouped(5028, UserNumberSeparators())).toStdString();
    const struct {
        std::size_t Count;
        std::string Text;
    } cases[] = {{0, "0 records"}, {1, "1 record"}, {2, "2 records"}, {5028, grouped + " records"}};
    for (const auto& c : cases)
        EXPECT_EQ(Records(c.Count).toStdString(), c.Text);
    EXPECT_EQ(CountOf(1, "point", "points").toStdString(), "1 point");
}

// Against the sums worked out by hand: y = 2.2 + 0.6 x, R² 0.6 for the classic five points.
TEST(PlotScaleTest, TheLeastSquaresLineOfShownValues)
{
    const std::vector<double> x{1, 2, 3, 4, 5};
    const std::vector<double> y{2, 4, 5, 4, 5};
    const TLineFit fit = FitLine(x, y);
    ASSERT_TRUE(fit.HasLine());
    EXPECT_EQ(fit.N, 5u);
    EXPECT_NEAR(fit.Slope, 0.6, 1e-12);
    EXPECT_NEAR(fit.Intercept, 2.2, 1e-12);
    EXPECT_NEAR(fit.RSquared, 0.6, 1e-12);
    EXPECT_NEAR(fit.At(10), 8.2, 1e-12);

    // Points on a line far from zero fit it exactly.
    std::vector<double> far, onLine;
    for (int i = 0; i < 50; ++i) {
        far.push_back(1e6 + i * 0.5);
        onLine.push_back(-3 * far.back() + 7);
    }
    const TLineFit exact = FitLine(far, onLine);
    EXPECT_NEAR(exact.Slope, -3, 1e-6);
    EXPECT_NEAR(exact.RSquared, 1, 1e-9);

    // No line through one point or over x without spread; a flat y has a line but no R².
    const std::vector<double> one{3}, same{2, 2, 2}, spread{1, 2, 3};
    EXPECT_FALSE(FitLine(one, one).HasLine());
    EXPECT_FALSE(FitLine(same, spread).HasLine());
    const TLineFit flat = FitLine(spread, same);
    ASSERT_TRUE(flat.HasLine());
    EXPECT_EQ(flat.Slope, 0);
    EXPECT_EQ(flat.Intercept, 2);
    EXPECT_TRUE(std::isnan(flat.RSquared));
}

TEST(PlotScaleTest, TheLineIsWrittenInTheAxesTerms)
{
    const std::string point = QString::fromStdU16String(UserNumberSeparators().Decimal).toStdString();
    const auto text = [&](const char* written) {
        QString shown = QString::fromUtf8(written);
        return shown.replace(QLatin1Char('.'), QString::fromStdString(point)).toStdString();
    };
    TLineFit fit;
    fit.Slope = 0.41234;
    fit.Intercept = -0.98;
    EXPECT_EQ(LineEquation(fit, TAxisScale::Log, TAxisScale::Log).toStdString(),
              text("log y = 0.412 log x − 0.980"));
    fit.Slope = -2;
    fit.Intercept = 153.4;
    EXPECT_EQ(LineEquation(fit, TAxisScale::Linear, TAxisScale::Log).toStdString(),
              text("log y = −2.00 x + 153"));
    EXPECT_TRUE(LineEquation(TLineFit{}, TAxisScale::Log, TAxisScale::Log).isEmpty());
}

// Every placed box inside the area, off the others, off the blocked corner and off every
// point but its own.
void ExpectClearPlaces(const std::vector<QPointF>& points, const std::vector<TLabelPlace>& places,
                       const QRectF& area, double radius, const QRectF& blocked)
{
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (!places[i].Placed())
            continue;
        const QRectF& box = places[i].Box;
        EXPECT_TRUE(area.contains(box)) << i;
        EXPECT_FALSE(box.intersects(blocked)) << i;
        for (std::size_t j = 0; j < places.size(); ++j) {
            if (j != i && places[j].Placed()) {
                EXPECT_FALSE(box.intersects(places[j].Box)) << i << " " << j;
            }
            const double dx = points[j].x() - std::clamp(points[j].x(), box.left(), box.right());
            const double dy = points[j].y() - std::clamp(points[j].y(), box.top(), box.bottom());
            if (j != i) {
                EXPECT_GE(dx * dx + dy * dy, radius * radius) << i << " " << j;
            }
        }
    }
}

TEST(PlotScaleTest, LabelsFindPlacesOffEachOtherAndOffThePoints)
{
    const QRectF area(0, 0, 400, 300);
    const QRectF blocked(360, 0, 40, 20);
    const double radius = 3.5;
    // A tight cluster and a few points apart.
    std::vector<QPointF> points;
    for (int i = 0; i < 12; ++i)
        points.emplace_back(200 + (i % 4) * 6, 150 + (i / 4) * 6);
    points.emplace_back(20, 20);
    points.emplace_back(390, 290); // in the corner: only up and to the left fit
    points.emplace_back(370, 10);  // beside the blocked corner
    const std::vector<QSizeF> sizes(points.size(), QSizeF(48, 16));
    const std::vector<TLabelPlace> places = PlaceLabels(points, sizes, area, radius, {&blocked, 1});
    ASSERT_EQ(places.size(), points.size());
    ExpectClearPlaces(points, places, area, radius, blocked);
    // There is room for all of them; the lonely ones sit right beside their points.
    for (const TLabelPlace& place : places)
        EXPECT_TRUE(place.Placed());
    EXPECT_FALSE(places[12].Leader);
    EXPECT_LT(places[12].Box.left() - 20, radius + 3);
    EXPECT_LT(places[13].Box.right(), 390);
    // In the cluster some had to move out, and a line joins them.
    EXPECT_TRUE(
        std::any_of(places.begin(), places.begin() + 12, [](const TLabelPlace& p) { return p.Leader; }));

    // No room at all: a label is left out rather than put over another.
    const QRectF tiny(0, 0, 60, 40);
    const std::vector<QPointF> two{{30, 20}, {32, 20}};
    const std::vector<TLabelPlace> crowded =
        PlaceLabels(two, std::vector<QSizeF>(2, QSizeF(50, 16)), tiny, radius, {});
    EXPECT_FALSE(crowded[0].Placed() && crowded[1].Placed());
    ExpectClearPlaces(two, crowded, tiny, radius, QRectF());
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
