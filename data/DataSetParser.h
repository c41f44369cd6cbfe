#pragma once

#include "data/DataSet.h"

#include <bitset>
#include <cstddef>
#include <exception>
#include <functional>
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

// The fields a parse fills in. The others keep a new record's values (no text, 0, a length
// of 0), and their cells are not read: of those, only that the line has 29 cells is checked.
// A reader names what it reads; FieldsToParse adds what those fields are computed from.
using TDataFieldSet = std::bitset<DataFieldCount>;
inline const TDataFieldSet AllDataFields = TDataFieldSet().set();

// fields, and the fields each of them is computed from after its cells are read (the
// averages 30 to 32 from their experiment, replicate and study average). A field filled in
// from others, in the parse or after it, lists its sources in this one table.
TDataFieldSet FieldsToParse(TDataFieldSet fields);

// Told that the text from begin to end has been parsed and is read no more, so that its
// pages may go; called from the parsing threads, for ranges that never overlap.
using TTextParsed = std::function<void(std::size_t begin, std::size_t end)>;

// A text is parsed in parts of at least this many bytes, each on a thread of its own. The
// records' many small blocks then come from each thread's own heap, whose pages are all new:
// below this size (the shipped text is half of it) one thread is done before several are.
inline constexpr std::size_t DataSetPartBytes = 4u << 20;

// Turns the whole data-set text (29 tab-separated cells per line, lines ended by CR)
// into one record per non-empty line, the fields of FieldsToParse(fields) filled in, in
// parts of partBytes at least on as many threads as there are usable CPUs. On an error
// records keeps its full length: the lines before the failing one are complete, later
// ones stay as initialised.
void ParseDataSetText(std::string_view text, TDataSets& records, const TDataFieldSet& fields = AllDataFields,
                      const TTextParsed& parsed = {}, std::size_t partBytes = DataSetPartBytes);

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
