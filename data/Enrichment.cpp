#include "data/Enrichment.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace
{

// log(n!) up to this n from a table summed in long double; beyond it from lgamma.
constexpr int LogFactorialTableSize = 8192;

const std::array<double, LogFactorialTableSize>& LogFactorialTable()
{
    static const std::array<double, LogFactorialTableSize> table = [] {
        std::array<double, LogFactorialTableSize> t{};
        long double sum = 0;
        for (int n = 1; n < LogFactorialTableSize; ++n) {
            sum += std::log(static_cast<long double>(n));
            t[std::size_t(n)] = double(sum);
        }
        return t;
    }();
    return table;
}

double LogChoose(int n, int k)
{
    return LogFactorial(n) - LogFactorial(k) - LogFactorial(n - k);
}

} // namespace

double LogFactorial(int n)
{
    if (n < 0)
        return 0;
    if (n < LogFactorialTableSize)
        return LogFactorialTable()[std::size_t(n)];
    return std::lgamma(double(n) + 1.0);
}

double HypergeometricUpperTail(int k, int K, int n, int N)
{
    if (N < 0 || K < 0 || n < 0 || K > N || n > N)
        return 1;
    const int low = std::max(0, n - (N - K));
    const int high = std::min(K, n);
    if (k <= low)
        return 1;
    if (k > high)
        return 0;
    // Term i is C(K, i) C(N - K, n - i) / C(N, n); the terms rise up to the mode and fall
    // after it. The tail that lies beyond the mode is summed from its largest term, each
    // term relative to that one, so no term underflows before it stops mattering.
    const double logTotal = LogChoose(N, n);
    auto logTerm = [&](int i) { return LogChoose(K, i) + LogChoose(N - K, n - i) - logTotal; };
    const double mode = std::floor((double(n) + 1) * (double(K) + 1) / (double(N) + 2));
    const double other = double(N) - K - n;
    if (k > mode) {
        double sum = 1, term = 1;
        for (int i = k; i < high; ++i) {
            const double ratio = (double(K) - i) * (double(n) - i) / ((i + 1.0) * (other + i + 1.0));
            term *= ratio;
            sum += term;
            // The ratios fall from here on: what is left is below term * ratio / (1 - ratio).
            if (ratio < 1 && term * ratio < sum * (1 - ratio) * 1e-18)
                break;
        }
        return std::min(1.0, std::exp(logTerm(k) + std::log(sum)));
    }
    // At or below the mode the upper tail is large; its complement, summed downwards from
    // k - 1 where the terms fall, is then accurate to the last bits that matter.
    double sum = 1, term = 1;
    for (int i = k - 1; i > low; --i) {
        const double ratio = double(i) * (other + i) / ((double(K) - i + 1) * (double(n) - i + 1));
        term *= ratio;
        sum += term;
        if (ratio < 1 && term * ratio < sum * (1 - ratio) * 1e-18)
            break;
    }
    const double lower = std::exp(logTerm(k - 1) + std::log(sum));
    return std::clamp(1.0 - lower, 0.0, 1.0);
}

std::vector<double> BenjaminiHochberg(std::span<const double> p)
{
    const std::size_t m = p.size();
    std::vector<std::size_t> order(m);
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return p[a] < p[b]; });
    std::vector<double> q(m);
    double smallest = 1;
    for (std::size_t rank = m; rank-- > 0;) {
        const std::size_t i = order[rank];
        smallest = std::min(smallest, p[i] * double(m) / double(rank + 1));
        q[i] = smallest;
    }
    return q;
}

TRanks MidRanks(std::span<const double> values)
{
    const std::size_t n = values.size();
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
    TRanks result;
    result.Ranks.resize(n);
    for (std::size_t start = 0; start < n;) {
        std::size_t end = start + 1;
        while (end < n && values[order[end]] == values[order[start]])
            ++end;
        const double rank = (double(start) + 1 + double(end)) / 2;
        for (std::size_t j = start; j < end; ++j)
            result.Ranks[order[j]] = rank;
        const double t = double(end - start);
        result.TieSum += t * t * t - t;
        start = end;
    }
    return result;
}

double MannWhitneyP(double rankSum, std::size_t n1, std::size_t n, double tieSum)
{
    if (n1 == 0 || n1 >= n)
        return 1;
    const double a = double(n1), b = double(n - n1), all = double(n);
    const double u1 = rankSum - a * (a + 1) / 2;
    const double u = std::max(u1, a * b - u1);
    const double variance = a * b / 12 * ((all + 1) - tieSum / (all * (all - 1)));
    if (!(variance > 0))
        return 1;
    const double z = (u - a * b / 2 - 0.5) / std::sqrt(variance);
    return std::clamp(std::erfc(z / std::sqrt(2.0)), 0.0, 1.0);
}

double MannWhitneyP(std::span<const double> a, std::span<const double> b)
{
    std::vector<double> pooled(a.begin(), a.end());
    pooled.insert(pooled.end(), b.begin(), b.end());
    const TRanks ranks = MidRanks(pooled);
    const double rankSum =
        std::accumulate(ranks.Ranks.begin(), ranks.Ranks.begin() + std::ptrdiff_t(a.size()), 0.0);
    return MannWhitneyP(rankSum, a.size(), pooled.size(), ranks.TieSum);
}

double MedianInPlace(std::span<double> values)
{
    if (values.empty())
        return 0;
    const std::size_t half = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(half), values.end());
    const double upper = values[half];
    if (values.size() % 2 != 0)
        return upper;
    const double lower = *std::max_element(values.begin(), values.begin() + std::ptrdiff_t(half));
    return (lower + upper) / 2;
}
