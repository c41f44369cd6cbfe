#pragma once

#include "data/DataSet.h"

#include <cstddef>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Error messages show at most this many characters of a line or a cell, then "…".
inline constexpr std::size_t DataSetShownLength = 200;

// A line of the data-set text that does not hold exactly 29 cells; the loader also raises
// it for a text that holds no records.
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

// ParseDataSetText for a text that is still arriving (being inflated): each line is parsed
// as soon as the CR that ends it is there, the last one at the end. The records, and an
// error with the records it leaves, are those of ParseDataSetText over the whole text.
class TDataSetTextParser
{
  public:
    // Clears records; expectedCount only sizes them in advance.
    TDataSetTextParser(TDataSets& records, std::size_t expectedCount);

    // text: all that has arrived so far, from its start; it only grows between calls.
    // An error is kept for ParseRest, and parsing stops there.
    void ParseEndedLines(std::string_view text);
    // text: the whole text. Parses what is left and raises the first error, if any.
    void ParseRest(std::string_view text);

  private:
    void ParsePiece(std::string_view piece);

    TDataSets& FRecords;
    std::size_t FNext = 0; // where the first piece not parsed yet starts
    std::exception_ptr FError;
    std::vector<std::string_view> FValues; // scratch space, kept between cells
};

// The cell conversions, locale-independent; both throw EConvertError.
// "NA" gives -1.0 and an empty cell 0.0.
double ConvertNumberCell(std::string_view cell);
std::int32_t ConvertIntegerCell(std::string_view cell);
