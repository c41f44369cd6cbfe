#pragma once

// The statistics of the gene ontology's tables: hypergeometric upper tails, the
// Benjamini-Hochberg q and the Mann-Whitney U test, each in double precision with the
// small tails kept (computed in log space, never underflowing while the value is a double).

#include <cstddef>
#include <span>
#include <vector>

// log(n!) for n >= 0.
double LogFactorial(int n);

// P(X >= k) for X hypergeometric: n draws without replacement from N items of which K are
// marked. 1 for k <= max(0, n - (N - K)), 0 for k > min(K, n); arguments out of range
// (negative, K > N or n > N) give 1.
double HypergeometricUpperTail(int k, int K, int n, int N);

// Benjamini-Hochberg q values of p, in the same order: q_i = min over p_j >= p_i of
// p_j * m / rank_j, at most 1. Equal p values get equal q values.
std::vector<double> BenjaminiHochberg(std::span<const double> p);

// Midranks (1-based) of values, ties sharing the mean of their ranks, and the tie sum
// sum(t^3 - t) over the groups of equal values.
struct TRanks {
    std::vector<double> Ranks;
    double TieSum = 0;
};
TRanks MidRanks(std::span<const double> values);

// The two-sided p of the Mann-Whitney U test of a sample of n1 items whose ranks in the
// pooled sample of n items (n1 of them, n - n1 others) add up to rankSum, by the normal
// approximation with tie correction (tieSum of the pooled sample) and continuity
// correction. 1 where either sample is empty or every value is tied.
double MannWhitneyP(double rankSum, std::size_t n1, std::size_t n, double tieSum);

// The two-sided Mann-Whitney p of sample a against sample b, as above.
double MannWhitneyP(std::span<const double> a, std::span<const double> b);

// The median of values (the mean of the two middle ones for an even count); values are
// reordered. 0 for none.
double MedianInPlace(std::span<double> values);
