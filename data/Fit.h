#pragma once

#include "data/DataSet.h"
#include "data/Statistics.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Ordinary least squares with an intercept, y = b0 + b1 x1 + ... + bk xk, solved by
// Householder QR of the design matrix (never the normal equations, which square its
// condition number).
struct TLeastSquares {
    std::vector<double> Coefficients;   // the intercept first, then one per predictor
    std::vector<double> StandardErrors; // of each coefficient, from the residual variance
    std::size_t N = 0;
    double RSquared = NoValue;         // NoValue where y does not vary
    double AdjustedRSquared = NoValue; // 1 - (1 - R²)(n - 1)/(n - k - 1)
};

// predictors: one column per predictor, each as long as y. false: error says why it
// "cannot fit" (no rows, no more rows than terms, predictors that are collinear with each
// other or the intercept, or values that are not finite), naming a predictor by its entry
// of names where given, else by its number from 1.
bool FitLeastSquares(std::span<const std::vector<double>> predictors, std::span<const double> y,
                     TLeastSquares& fit, std::string& error, std::span<const std::string> names = {});

// "copies~mrna+translation": a measure field, "~", and one or more measure fields joined
// by "+", each named as FindFieldByName takes it; blanks around the names are ignored.
struct TFitFormula {
    TDataField Response{};
    TDataFields Predictors;
};
// false: error says what is wrong with the text.
bool ParseFitFormula(std::string_view text, TFitFormula& formula, std::string& error);

// Fits the formula over the records that have a value in every named field: with Log the
// base-10 logarithms of the records whose values are all positive, with Linear the values.
bool FitFields(const TDataSets& dataSets, std::span<const int> records, const TFitFormula& formula,
               TAxisScale scale, TLeastSquares& fit, std::string& error);
