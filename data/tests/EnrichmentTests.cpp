#include "data/Enrichment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// P(X >= k) summed term by term in long double, each term from lgammal: independent of the
// ratio walk under test, and with room for values far below the smallest double.
long double ReferenceUpperTail(int k, int K, int n, int N)
{
    auto logChoose = [](int a, int b) {
        return std::lgammal(a + 1.0L) - std::lgammal(b + 1.0L) - std::lgammal(a - b + 1.0L);
    };
    long double sum = 0;
    for (int i = std::max(k, std::max(0, n - (N - K))); i <= std::min(K, n); ++i)
        sum += std::exp(logChoose(K, i) + logChoose(N - K, n - i) - logChoose(N, n));
    return sum;
}

// The two-sided Mann-Whitney p from U counted over all pairs (a tie counts a half) and the
// tie groups counted apart: no ranks involved.
double ReferenceMannWhitney(const std::vector<double>& a, const std::vector<double>& b)
{
    double u = 0;
    for (double x : a)
        for (double y : b)
            u += x > y ? 1.0 : x == y ? 0.5 : 0.0;
    std::vector<double> all(a);
    all.insert(all.end(), b.begin(), b.end());
    double tieSum = 0;
    for (double v : all) {
        const double t = double(std::count(all.begin(), all.end(), v));
        tieSum += (t * t * t - t) / t; // each member of a group adds its share
    }
    const double n1 = double(a.size()), n2 = double(b.size()), n = n1 + n2;
    const double big = std::max(u, n1 * n2 - u);
    const double sd = std::sqrt(n1 * n2 / 12 * ((n + 1) - tieSum / (n * (n - 1))));
    return std::min(1.0, std::erfc((big - n1 * n2 / 2 - 0.5) / sd / std::sqrt(2.0)));
}

} // namespace

TEST(Enrichment, HypergeometricTailsMatchATermByTermSum)
{
    struct TCase {
        int k, K, n, N;
    };
    const TCase cases[] = {
        {0, 10, 20, 100},        // k = 0: certain
        {10, 10, 20, 100},       // k = K
        {20, 50, 20, 100},       // k = n
        {3, 10, 20, 100},        // below the mode: the complement is summed
        {2, 4, 3, 10},           // 1/3 exactly
        {200, 500, 300, 5000},   // about 1e-160
        {250, 500, 300, 5000},   // about 1e-230 and below
        {60, 500, 300, 1000000}, // huge N
        {1, 5, 1, 1000000},      // a single draw
        {300, 500, 300, 4674},   // all draws marked
        {150, 4000, 300, 4674},  // K near N
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.k << " " << c.K << " " << c.n << " " << c.N);
        const long double expected = ReferenceUpperTail(c.k, c.K, c.n, c.N);
        const double p = HypergeometricUpperTail(c.k, c.K, c.n, c.N);
        ASSERT_GT(expected, 0.0L);
        if (expected > 2.3e-308L) {
            EXPECT_GT(p, 0.0);
            EXPECT_NEAR(double(std::log(expected)), std::log(p), 1e-9);
        }
    }
    EXPECT_DOUBLE_EQ(HypergeometricUpperTail(2, 4, 3, 10), 1.0 / 3);
    EXPECT_EQ(HypergeometricUpperTail(11, 10, 20, 100), 0.0); // beyond K
    EXPECT_EQ(HypergeometricUpperTail(1, 10, 20, 5), 1.0);    // n > N: no such draw
    EXPECT_EQ(HypergeometricUpperTail(5, 95, 10, 100), 1.0);  // at least 5 drawn anyway
}

TEST(Enrichment, BenjaminiHochbergGivesTiesOneQ)
{
    // Three terms at k = 0 (p = 1) count in m as tested terms.
    const std::vector<double> p = {0.04, 0.01, 1, 0.04, 1, 0.5, 1};
    const std::vector<double> q = BenjaminiHochberg(p);
    const double m = 7;
    const std::vector<double> expected = {0.04 * m / 3, 0.01 * m, 1, 0.04 * m / 3, 1, 0.5 * m / 4, 1};
    ASSERT_EQ(q.size(), p.size());
    for (std::size_t i = 0; i < q.size(); ++i)
        EXPECT_DOUBLE_EQ(q[i], std::min(1.0, expected[i])) << i;
    EXPECT_TRUE(BenjaminiHochberg({}).empty());
}

TEST(Enrichment, MannWhitneyWithTiesMatchesAPairCount)
{
    const std::vector<std::vector<double>> samples[] = {
        {{1, 2, 2, 3, 7}, {2, 3, 3, 4, 5, 5, 6}},
        {{10, 10, 10, 11}, {9, 10, 12, 12, 12, 13}},
        {{1.5, 2.5, 3.5}, {0.5, 4.5, 5.5, 6.5}},
    };
    for (const auto& pair : samples) {
        const double expected = ReferenceMannWhitney(pair[0], pair[1]);
        EXPECT_NEAR(MannWhitneyP(pair[0], pair[1]), expected, 1e-12);
        EXPECT_NEAR(MannWhitneyP(pair[1], pair[0]), expected, 1e-12); // two-sided
    }
    const std::vector<double> same = {4, 4, 4};
    EXPECT_EQ(MannWhitneyP(same, same), 1.0); // every value tied
    EXPECT_EQ(MannWhitneyP({}, same), 1.0);

    const TRanks ranks = MidRanks(std::vector<double>{3, 1, 3, 2, 3});
    EXPECT_EQ(ranks.Ranks, (std::vector<double>{4, 1, 4, 2, 4}));
    EXPECT_EQ(ranks.TieSum, 24.0);
}

TEST(Enrichment, MedianOfOddAndEvenCounts)
{
    std::vector<double> odd = {5, 1, 3}, even = {4, 1, 3, 2}, none;
    EXPECT_EQ(MedianInPlace(odd), 3.0);
    EXPECT_EQ(MedianInPlace(even), 2.5);
    EXPECT_EQ(MedianInPlace(none), 0.0);
}
