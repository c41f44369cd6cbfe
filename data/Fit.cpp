/*
 * Fits a linear model to measure fields of the records. ParseFitFormula turns text into a response
 * and its predictors, FitFields gathers one row per usable record, and FitLeastSquares solves the
 * system and derives the standard errors and R². The solver knows nothing of records or fields:
 * names reach it just for its messages. Failures come back as false with a text in error.
 */
#include "data/Fit.h"

#include "data/FieldNames.h"

#include <algorithm>
#include <cmath>

namespace
{

// A column whose part orthogonal to the ones before it is this small against its own
// length is taken as their linear combination: rounding leaves about 1e-16 of an exact one.
constexpr double CollinearTolerance = 1e-10;

std::string_view WithoutBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool ParseMeasureName(std::string_view name, TDataField& field, std::string& error)
{
    // Blanks are cut for this test and for the message below, while the lookup gets the name as it
    // was written.
    if (WithoutBlanks(name).empty()) {
        error = "a field name is missing";
        return false;
    }
    if (!FindFieldByName(name, field, error))
        return false;
    if (!IsMeasureField(field)) {
        error = "field '" + std::string(WithoutBlanks(name)) + "' holds no numbers";
        return false;
    }
    return true;
}

} // namespace

bool FitLeastSquares(std::span<const std::vector<double>> predictors, std::span<const double> y,
                     TLeastSquares& fit, std::string& error, std::span<const std::string> names)
{
    // The result is cleared first, so a failed fit leaves no figures from an earlier one.
    fit = TLeastSquares{};
    const std::size_t n = y.size();
    const std::size_t p = predictors.size() + 1;
    for (const std::vector<double>& column : predictors) {
        if (column.size() != n) {
            error = "cannot fit: the predictors and the response differ in length";
            return false;
        }
    }
    if (n == 0) {
        error = "cannot fit: there are no rows";
        return false;
    }
    // The residual variance divides by n - p, so at least one row more than terms is needed. Two
    // predictors make p = 3 and need 4 rows.
    if (n <= p) {
        error = "cannot fit: " + std::to_string(n) + (n == 1 ? " row" : " rows") + " for " +
                std::to_string(p) + " terms; at least " + std::to_string(p + 1) + " are needed";
        return false;
    }
    // The design matrix by columns, the intercept's first; reduced in place to R.
    std::vector<double> a(n * p);
    std::fill_n(a.begin(), n, 1.0);
    for (std::size_t j = 1; j < p; ++j)
        std::copy(predictors[j - 1].begin(), predictors[j - 1].end(), a.begin() + std::ptrdiff_t(j * n));
    std::vector<double> b(y.begin(), y.end());
    if (!std::all_of(a.begin(), a.end(), [](double v) { return std::isfinite(v); }) ||
        !std::all_of(b.begin(), b.end(), [](double v) { return std::isfinite(v); })) {
        error = "cannot fit: a value is not finite";
        return false;
    }
    const auto column = [&](std::size_t j) { return a.data() + j * n; };
    std::vector<double> v(n);
    for (std::size_t j = 0; j < p; ++j) {
        double* const x = column(j);
        // The earlier reflections keep a column's length, so whole is still the squared length of
        // the original column up to rounding, while below is the part that the columns before it
        // do not explain.
        double whole = 0;
        for (std::size_t i = 0; i < n; ++i)
            whole += x[i] * x[i];
        double below = 0;
        for (std::size_t i = j; i < n; ++i)
            below += x[i] * x[i];
        const double norm = std::sqrt(below);
        // Negating the comparison also refuses a zero column and a NaN that arises when squares
        // overflow. Passing this test is what keeps the divisions by R's diagonal below away from
        // zero.
        if (!(norm > CollinearTolerance * std::sqrt(whole))) {
            // For j = 0 the subtraction wraps to the largest size_t, so names is not read; the
            // message for the intercept does not use the name.
            const std::string name = j - 1 < names.size() ? names[j - 1] : std::to_string(j);
            error = j == 0 ? "cannot fit: the intercept's column is zero"
                           : "cannot fit: predictor " + name +
                                 " is constant or a linear combination of the predictors before it";
            return false;
        }
        // The reflection that maps x[j..n) onto alpha e_j, alpha of the sign that avoids
        // cancellation.
        const double alpha = x[j] > 0 ? -norm : norm;
        double vv = 0;
        for (std::size_t i = j; i < n; ++i) {
            v[i] = x[i] - (i == j ? alpha : 0);
            vv += v[i] * v[i];
        }
        // Subtracts from target twice its projection on v. For x = (3, 4) norm is 5, alpha -5, v =
        // (8, 4) and vv = 80; dot is 40, scale 1, and x becomes (-5, 0).
        const auto reflect = [&](double* target) {
            double dot = 0;
            for (std::size_t i = j; i < n; ++i)
                dot += v[i] * target[i];
            const double scale = 2 * dot / vv;
            for (std::size_t i = j; i < n; ++i)
                target[i] -= scale * v[i];
        };
        for (std::size_t k = j + 1; k < p; ++k)
            reflect(column(k));
        reflect(b.data());
        // Only the diagonal is stored. The entries below it keep old values, which is harmless
        // because r is read at row <= col alone.
        x[j] = alpha;
    }
    // R b = Q'y by back substitution; R is x[j] of column k at row j <= k.
    const auto r = [&](std::size_t row, std::size_t col) { return a[col * n + row]; };
    fit.Coefficients.assign(p, 0);
    // The unsigned counter is tested before it is lowered, so the loop runs from p - 1 down to 0
    // and ends there.
    for (std::size_t j = p; j-- > 0;) {
        double sum = b[j];
        for (std::size_t k = j + 1; k < p; ++k)
            sum -= r(j, k) * fit.Coefficients[k];
        fit.Coefficients[j] = sum / r(j, j);
    }
    // The residuals from the data themselves, not from Q'y, and the spread of y about its mean.
    double mean = 0;
    for (const double value : y)
        mean += value;
    mean /= double(n);
    double rss = 0;
    double tss = 0;
    for (std::size_t i = 0; i < n; ++i) {
        double predicted = fit.Coefficients[0];
        for (std::size_t j = 1; j < p; ++j)
            predicted += fit.Coefficients[j] * predictors[j - 1][i];
        rss += (y[i] - predicted) * (y[i] - predicted);
        tss += (y[i] - mean) * (y[i] - mean);
    }
    // Cov(b) = s² (R'R)^-1 = s² R^-1 R^-T: a coefficient's variance is s² times the squared
    // length of its row of R^-1.
    std::vector<double> inverse(p * p, 0); // row-major, upper triangular
    // Column col of the inverse solves R x = e_col from the diagonal upwards. For R = (2 1; 0 4)
    // the second column gives 1/4 = 0.25 and then (0 - 1 * 0.25) / 2 = -0.125.
    for (std::size_t col = 0; col < p; ++col) {
        for (std::size_t row = col + 1; row-- > 0;) {
            double sum = row == col ? 1.0 : 0.0;
            for (std::size_t k = row + 1; k <= col; ++k)
                sum -= r(row, k) * inverse[k * p + col];
            inverse[row * p + col] = sum / r(row, row);
        }
    }
    const double residualVariance = rss / double(n - p);
    fit.StandardErrors.assign(p, 0);
    for (std::size_t j = 0; j < p; ++j) {
        double sum = 0;
        for (std::size_t k = j; k < p; ++k)
            sum += inverse[j * p + k] * inverse[j * p + k];
        fit.StandardErrors[j] = std::sqrt(residualVariance * sum);
    }
    fit.N = n;
    // Without spread in y the quotient has no meaning, and both figures stay at NoValue.
    if (tss > 0) {
        fit.RSquared = 1 - rss / tss;
        // With n = 10, p = 3 and R² = 0.8 this gives 1 - 0.2 * 9 / 7, about 0.743.
        fit.AdjustedRSquared = 1 - (1 - fit.RSquared) * double(n - 1) / double(n - p);
    }
    return true;
}

bool ParseFitFormula(std::string_view text, TFitFormula& formula, std::string& error)
{
    formula = TFitFormula{};
    const std::size_t tilde = text.find('~');
    if (tilde == text.npos || text.find('~', tilde + 1) != text.npos) {
        error = "a formula is one field, \"~\" and the fields that explain it, joined by \"+\" "
                "(as copies~mrna+translation): cannot read '" +
                std::string(text) + "'";
        return false;
    }
    if (!ParseMeasureName(text.substr(0, tilde), formula.Response, error))
        return false;
    std::string_view rest = text.substr(tilde + 1);
    for (;;) {
        const std::size_t plus = rest.find('+');
        TDataField field{};
        // Without a further "+" plus is npos and substr takes the whole rest. A trailing "+"
        // leaves an empty last part, which is refused as a missing name.
        if (!ParseMeasureName(rest.substr(0, plus), field, error))
            return false;
        // A repeated predictor would be collinear with itself, and the response would explain
        // itself perfectly.
        if (field == formula.Response || std::find(formula.Predictors.begin(), formula.Predictors.end(),
                                                   field) != formula.Predictors.end()) {
            error = "field '" + std::string(DataFieldTitles[field]) + "' appears twice in the formula";
            return false;
        }
        formula.Predictors.push_back(field);
        if (plus == rest.npos)
            break;
        rest.remove_prefix(plus + 1);
    }
    return true;
}

// The numbers in records index dataSets directly and must be valid, as they are not checked here.
bool FitFields(const TDataSets& dataSets, std::span<const int> records, const TFitFormula& formula,
               TAxisScale scale, TLeastSquares& fit, std::string& error)
{
    std::vector<std::vector<double>> predictors(formula.Predictors.size());
    std::vector<double> y;
    const bool log = scale == TAxisScale::Log;
    // With Log a zero or negative value is left out, since log10 has no finite result for it.
    const auto usable = [log](double value) { return log ? value > 0 : !IsMissing(value); };
    const auto shown = [log](double value) { return log ? std::log10(value) : value; };
    for (const int record : records) {
        const TDataSet& dataSet = dataSets[std::size_t(record)];
        // A record is taken or dropped whole. That keeps y and the predictor columns equally long,
        // with row i of each from the same record.
        if (!usable(MeasureValue(dataSet, formula.Response)) ||
            !std::all_of(formula.Predictors.begin(), formula.Predictors.end(),
                         [&](TDataField field) { return usable(MeasureValue(dataSet, field)); }))
            continue;
        y.push_back(shown(MeasureValue(dataSet, formula.Response)));
        for (std::size_t j = 0; j < predictors.size(); ++j)
            predictors[j].push_back(shown(MeasureValue(dataSet, formula.Predictors[j])));
    }
    if (y.empty()) {
        fit = TLeastSquares{};
        error = log ? "cannot fit: no listed record has positive values in every field of the formula"
                    : "cannot fit: no listed record has values in every field of the formula";
        return false;
    }
    std::vector<std::string> names;
    for (const TDataField field : formula.Predictors)
        names.push_back(std::string("'") + DataFieldTitles[field] + "'");
    return FitLeastSquares(predictors, y, fit, error, names);
}
