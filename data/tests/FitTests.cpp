/*
 * Tests least squares fitting at three levels: plain columns of numbers, formula text read into
 * fields, and fits over listed records. Expected values come from sums worked by hand or from
 * NormalEquations, a second solver that works by another method, so that a mistake in one does not
 * repeat in the other. ExpectFitsAsReference runs both solvers on the same columns and compares
 * them. The record tests check through N which rows entered a fit, and give the reference the same
 * rows, picked by hand or by a filter of their own.
 */
#include "data/Fit.h"

#include "data/tests/RealDataSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

namespace
{

// The fit by the normal equations X'X b = X'y in long double, Gauss-Jordan with partial
// pivoting, and its R²: the textbook way, apart from the QR of the code under test.
struct TReference {
    // In both vectors index 0 belongs to the intercept and index j to predictor j - 1.
    std::vector<double> Coefficients, StandardErrors;
    double RSquared = 0;
};

// Solves for the intercept and one slope per predictor, and takes the standard errors from the
// same elimination. Each predictor needs as many values as y. There must be more rows than terms,
// because n - p is unsigned and serves as a divisor, and the columns must be independent, or a
// pivot becomes zero.
TReference NormalEquations(const std::vector<std::vector<double>>& predictors, const std::vector<double>& y)
{
    const std::size_t n = y.size();
    const std::size_t p = predictors.size() + 1;
    // The design matrix is computed on demand: column 0 is the constant 1 of the intercept, column
    // j reads predictor j - 1.
    const auto x = [&](std::size_t i, std::size_t j) -> long double {
        return j == 0 ? 1.0L : predictors[j - 1][i];
    };
    // [X'X | X'y | I]
    std::vector<std::vector<long double>> m(p, std::vector<long double>(2 * p + 1, 0));
    for (std::size_t a = 0; a < p; ++a) {
        for (std::size_t b = 0; b < p; ++b)
            for (std::size_t i = 0; i < n; ++i)
                m[a][b] += x(i, a) * x(i, b);
        for (std::size_t i = 0; i < n; ++i)
            m[a][p] += x(i, a) * y[i];
        // The elimination turns this identity into the inverse of X'X, whose diagonal the standard
        // errors need. With p = 2 a row has five columns: two of X'X, one of X'y and two of the
        // identity.
        m[a][p + 1 + a] = 1;
    }
    for (std::size_t c = 0; c < p; ++c) {
        std::size_t pivot = c;
        for (std::size_t r = c + 1; r < p; ++r)
            if (std::fabs(m[r][c]) > std::fabs(m[pivot][c]))
                pivot = r;
        // Whole rows move, right-hand sides included, so column p still ends in the order of the
        // terms.
        std::swap(m[c], m[pivot]);
        // A copy, because the loop sets m[c][c] to 1 on its way and the columns after it still
        // need the old pivot.
        const long double d = m[c][c];
        for (long double& v : m[c])
            v /= d;
        // Clearing the rows above the pivot as well as those below makes a back substitution
        // needless.
        for (std::size_t r = 0; r < p; ++r) {
            if (r == c)
                continue;
            // Again a copy: m[r][c] becomes zero at k = c, while later columns still need the
            // factor.
            const long double f = m[r][c];
            for (std::size_t k = 0; k < m[r].size(); ++k)
                m[r][k] -= f * m[c][k];
        }
    }
    TReference ref;
    long double rss = 0, tss = 0, mean = 0;
    for (double v : y)
        mean += v;
    mean /= n;
    // From here on m[j][p] is coefficient j. The mean needed a pass of its own, since tss measures
    // from it.
    for (std::size_t i = 0; i < n; ++i) {
        long double fitted = 0;
        for (std::size_t j = 0; j < p; ++j)
            fitted += m[j][p] * x(i, j);
        rss += (y[i] - fitted) * (y[i] - fitted);
        tss += (y[i] - mean) * (y[i] - mean);
    }
    for (std::size_t j = 0; j < p; ++j) {
        ref.Coefficients.push_back(double(m[j][p]));
        // The residual variance, rss over the n - p degrees of freedom, times the diagonal of the
        // inverse. For a slope over five rows with rss 2.4 and Sxx 10 that is 2.4 / 3 / 10 = 0.08,
        // and its root is 0.283.
        ref.StandardErrors.push_back(double(std::sqrt(rss / (n - p) * m[j][p + 1 + j])));
    }
    // Needs a y that varies, as tss is the divisor.
    ref.RSquared = double(1 - rss / tss);
    return ref;
}

// Each bound is absolute near zero and relative for large values through the factor 1 +
// |reference|. A failed ASSERT leaves only this helper, and the calling test goes on.
void ExpectFitsAsReference(const std::vector<std::vector<double>>& predictors, const std::vector<double>& y,
                           double tolerance)
{
    TLeastSquares fit;
    std::string error;
    ASSERT_TRUE(FitLeastSquares(predictors, y, fit, error)) << error;
    const TReference ref = NormalEquations(predictors, y);
    ASSERT_EQ(fit.Coefficients.size(), predictors.size() + 1);
    for (std::size_t j = 0; j < ref.Coefficients.size(); ++j) {
        EXPECT_NEAR(fit.Coefficients[j], ref.Coefficients[j],
                    tolerance * (1 + std::fabs(ref.Coefficients[j])))
            << j;
        EXPECT_NEAR(fit.StandardErrors[j], ref.StandardErrors[j], tolerance * (1 + ref.StandardErrors[j]))
            << j;
    }
    EXPECT_NEAR(fit.RSquared, ref.RSquared, tolerance);
    const double n = double(y.size());
    const double p = double(predictors.size() + 1);
    // With 7 rows and 3 terms the unexplained share is scaled by 6 / 4 = 1.5.
    EXPECT_NEAR(fit.AdjustedRSquared, 1 - (1 - ref.RSquared) * (n - 1) / (n - p), tolerance);
    EXPECT_EQ(fit.N, y.size());
}

TEST(Fit, SmallTablesFitAsTheNormalEquations)
{
    // A line through five points, worked by hand: Sxy = 6, Sxx = 10, SST = 6, SSE = 2.4.
    const std::vector<double> x = {1, 2, 3, 4, 5};
    const std::vector<double> y = {2, 4, 5, 4, 5};
    TLeastSquares fit;
    std::string error;
    ASSERT_TRUE(FitLeastSquares(std::vector<std::vector<double>>{x}, y, fit, error)) << error;
    // The means are 3 and 4, so the slope is 6 / 10 = 0.6 and the intercept 4 - 0.6 * 3 = 2.2.
    EXPECT_NEAR(fit.Coefficients[0], 2.2, 1e-12);
    EXPECT_NEAR(fit.Coefficients[1], 0.6, 1e-12);
    EXPECT_NEAR(fit.RSquared, 0.6, 1e-12); // 3.6 explained of 6
    EXPECT_NEAR(fit.StandardErrors[1], std::sqrt(2.4 / 3 / 10), 1e-12);

    ExpectFitsAsReference({{1, 2, 3, 4, 5, 6, 7}, {3, 1, 4, 1, 5, 9, 2}}, {1.5, 2.9, 4.2, 3.3, 6.1, 9.8, 5.0},
                          1e-9);
    // Large offsets: the QR keeps its digits where the normal equations would need long double.
    ExpectFitsAsReference({{1e6 + 1, 1e6 + 2, 1e6 + 3, 1e6 + 5, 1e6 + 8}}, {3, 5, 6, 11, 16}, 1e-6);
    // An exact fit: no residual, no standard error.
    TLeastSquares exact;
    // The points lie on y = 1 + 2x.
    ASSERT_TRUE(FitLeastSquares(std::vector<std::vector<double>>{{0, 1, 2, 3}},
                                std::vector<double>{1, 3, 5, 7}, exact, error));
    EXPECT_NEAR(exact.Coefficients[1], 2, 1e-12);
    EXPECT_NEAR(exact.RSquared, 1, 1e-12);
    EXPECT_NEAR(exact.StandardErrors[1], 0, 1e-9);
}

TEST(Fit, WhatCannotBeFitSaysWhy)
{
    // The intercept counts as a term, so one predictor makes two, and a fit needs one row more
    // than terms. A constant predictor repeats the intercept's column, and 3, 5, 7, 9 is 1 + 2x of
    // the predictor before it; the later column is the one named, counted from 1. Errors are
    // compared as prefixes.
    const struct {
        std::vector<std::vector<double>> Predictors;
        std::vector<double> Y;
        const char* Error;
    } cases[] = {
        {{{}}, {}, "cannot fit: there are no rows"},
        {{{1, 2}}, {1, 2}, "cannot fit: 2 rows for 2 terms; at least 3 are needed"},
        {{{1, 2, 3}, {2, 1, 5}}, {1, 2, 3}, "cannot fit: 3 rows for 3 terms; at least 4 are needed"},
        {{{5, 5, 5, 5}}, {1, 2, 3, 4}, "cannot fit: predictor 1 is constant or a linear combination"},
        {{{1, 2, 3, 4}, {3, 5, 7, 9}},
         {1, 3, 2, 4},
         "cannot fit: predictor 2 is constant or a linear combination"},
        {{{1, 2, 3, 4}, {2, 4, 6, 8}}, {1, 3, 2, 4}, "cannot fit: predictor 2 is constant"},
        {{{1, 2, NAN, 4}}, {1, 3, 2, 4}, "cannot fit: a value is not finite"},
    };
    for (const auto& c : cases) {
        TLeastSquares fit;
        std::string error;
        EXPECT_FALSE(FitLeastSquares(c.Predictors, c.Y, fit, error)) << c.Error;
        EXPECT_TRUE(error.starts_with(c.Error)) << error;
        EXPECT_TRUE(fit.Coefficients.empty());
    }
    // A response that does not vary fits, with no R² to give.
    TLeastSquares flat;
    std::string error;
    ASSERT_TRUE(FitLeastSquares(std::vector<std::vector<double>>{{1, 2, 3}}, std::vector<double>{4, 4, 4},
                                flat, error));
    // The slope is zero and the intercept the common value 4; the total sum of squares is zero,
    // which leaves R² undefined.
    EXPECT_NEAR(flat.Coefficients[0], 4, 1e-12);
    EXPECT_TRUE(std::isnan(flat.RSquared));
}

TEST(Fit, FormulasNameMeasureFields)
{
    // A field may be given by a short name, its full name or a number, with spaces around it
    // ignored. Since 17 and mrna name the same field, "copies~mrna+17" counts as a repetition. The
    // fields of a failing case are left empty and not compared.
    const struct {
        const char* Text;
        TDataField Response;
        TDataFields Predictors;
        const char* Error; // "" for a formula that reads
    } cases[] = {
        {"copies~mrna+translation", dfProteinCopyNumberA, {dfmRNACopyNumberA, dfTranslationRateA}, ""},
        {" Protein Copy Number ~ 17 ", dfProteinCopyNumberA, {dfmRNACopyNumberA}, ""},
        {"permrna~hlratio", dfProteinPerMRNA, {dfHalfLifeRatio}, ""},
        {"copies+mrna", {}, {}, "a formula is one field, \"~\""},
        {"copies~mrna~halflife", {}, {}, "a formula is one field, \"~\""},
        {"copies~", {}, {}, "a field name is missing"},
        {"copies~mrna+", {}, {}, "a field name is missing"},
        {"~mrna", {}, {}, "a field name is missing"},
        {"copies~gene", {}, {}, "field 'gene' holds no numbers"},
        {"copies~halfife", {}, {}, "unknown field 'halfife'"},
        {"copies~mrna+17", {}, {}, "field 'mRNA Copy Number' appears twice"},
        {"copies~copies", {}, {}, "field 'Protein Copy Number' appears twice"},
    };
    for (const auto& c : cases) {
        TFitFormula formula;
        std::string error;
        const bool read = ParseFitFormula(c.Text, formula, error);
        EXPECT_EQ(read, !*c.Error) << c.Text;
        if (read) {
            EXPECT_EQ(formula.Response, c.Response) << c.Text;
            EXPECT_EQ(formula.Predictors, c.Predictors) << c.Text;
        } else {
            EXPECT_TRUE(error.starts_with(c.Error)) << error;
        }
    }
}

// The records with a value in every field of the formula, positive ones for the logarithms.
TEST(Fit, FieldsFitOverTheRecordsWithValues)
{
    TDataSets records(6);
    const double copies[] = {100, 1000, -1, 10, 10000, 0};
    const double mrna[] = {1, 10, 5, 0.5, 50, 3};
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Every field starts at -1, which counts as missing, so only the two columns set below
        // hold values.
        records[i].Values.fill(-1.0);
        records[i].Value(dfProteinCopyNumberA) = copies[i];
        records[i].Value(dfmRNACopyNumberA) = mrna[i];
    }
    tInt32s all(records.size());
    std::iota(all.begin(), all.end(), 0);
    const TFitFormula formula{dfProteinCopyNumberA, {dfmRNACopyNumberA}};
    TLeastSquares fit;
    std::string error;
    ASSERT_TRUE(FitFields(records, all, formula, TAxisScale::Log, fit, error)) << error;
    EXPECT_EQ(fit.N, 4u); // neither the missing nor the zero copy number
    // Records 0, 1, 3 and 4 in log10: copies 100, 1000, 10 and 10000 become 2, 3, 1 and 4.
    const TReference log = NormalEquations({{0, 1, std::log10(0.5), std::log10(50)}}, {2, 3, 1, 4});
    EXPECT_NEAR(fit.Coefficients[1], log.Coefficients[1], 1e-12);
    ASSERT_TRUE(FitFields(records, all, formula, TAxisScale::Linear, fit, error)) << error;
    EXPECT_EQ(fit.N, 5u); // the zero is a value
    const TReference linear = NormalEquations({{1, 10, 0.5, 50, 3}}, {100, 1000, 10, 10000, 0});
    EXPECT_NEAR(fit.Coefficients[1], linear.Coefficients[1], 1e-9);

    // An empty list of records is an error, not an empty fit.
    EXPECT_FALSE(FitFields(records, {}, formula, TAxisScale::Log, fit, error));
    EXPECT_EQ(error, "cannot fit: no listed record has positive values in every field of the formula");
    const TFitFormula collinear{dfProteinCopyNumberA, {dfmRNACopyNumberA, dfmRNACopyNumberR}};
    // Doubling one predictor makes the second an exact multiple of the first. The message then
    // names the field instead of its position.
    for (TDataSet& record : records)
        record.Value(dfmRNACopyNumberR) = 2 * record.Value(dfmRNACopyNumberA);
    EXPECT_FALSE(FitFields(records, all, collinear, TAxisScale::Linear, fit, error));
    EXPECT_TRUE(error.starts_with("cannot fit: predictor 'mRNA Copy Number 2' is constant")) << error;
}

// The study's figures: mRNA explains 39 % of the protein level, with translation 94 %.
TEST(Fit, ProteinLevelsOfTheRealData)
{
    const TDataSets& records = RealDataSets();
    tInt32s all(records.size());
    std::iota(all.begin(), all.end(), 0);
    // Filled in the order of the formula's predictors, so that coefficient j means the same on
    // both sides.
    std::vector<std::vector<double>> predictors(2);
    std::vector<double> y;
    for (const TDataSet& record : records) {
        const double c = record.Value(dfProteinCopyNumberA);
        const double m = record.Value(dfmRNACopyNumberA);
        const double t = record.Value(dfTranslationRateA);
        if (c > 0 && m > 0 && t > 0) {
            y.push_back(std::log10(c));
            predictors[0].push_back(std::log10(m));
            predictors[1].push_back(std::log10(t));
        }
    }
    TLeastSquares fit;
    std::string error;
    ASSERT_TRUE(FitFields(records, all, {dfProteinCopyNumberA, {dfmRNACopyNumberA, dfTranslationRateA}},
                          TAxisScale::Log, fit, error))
        << error;
    EXPECT_EQ(fit.N, y.size());
    EXPECT_EQ(fit.N, 4247u);
    EXPECT_NEAR(fit.RSquared, 0.94, 0.005);
    const TReference ref = NormalEquations(predictors, y);
    for (std::size_t j = 0; j < 3; ++j) {
        EXPECT_NEAR(fit.Coefficients[j], ref.Coefficients[j], 1e-9);
        EXPECT_NEAR(fit.StandardErrors[j], ref.StandardErrors[j], 1e-9);
    }
    EXPECT_NEAR(fit.RSquared, ref.RSquared, 1e-9);

    ASSERT_TRUE(
        FitFields(records, all, {dfProteinCopyNumberA, {dfmRNACopyNumberA}}, TAxisScale::Log, fit, error));
    // Without the translation rate in the formula, 62 more records qualify than the 4247 above:
    // each formula asks for values only in its own fields.
    EXPECT_EQ(fit.N, 4309u);
    EXPECT_NEAR(fit.RSquared, 0.389, 0.0005);
}

} // namespace
