#pragma once

#include "data/DataSet.h"

#include <stdexcept>
#include <string>
#include <string_view>

// A line of the data-set text that does not hold exactly 29 cells.
class EDataSetError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// A cell that should hold a number but does not; the message names the cell.
class EConvertError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// Turns the whole data-set text (29 tab-separated cells per line, lines ended by CR)
// into one record per non-empty line. On an error records keeps its full length:
// the lines before the failing one are complete, later ones stay as initialised.
void ParseDataSetText(std::string_view text, TDataSets& records);

// The cell conversions, locale-independent; both throw EConvertError.
// "NA" gives -1.0 and an empty cell 0.0.
double ConvertNumberCell(std::string_view cell);
std::int32_t ConvertIntegerCell(std::string_view cell);
