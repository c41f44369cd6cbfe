#pragma once

#include "data/DataSet.h"

#include "text/kpBasic.h"

#include <string>

// The title shown in a field's header cell; empty for a number outside 0..32.
std::u16string HeaderText(int field);

// The text of a data cell: row is the data row (an index into itemIndexes); a row
// outside the list gives an empty text. Lists show their first value, or all values
// joined by "; " with showAllNames; numbers one decimal with the given separators,
// missing ones empty; the index column row + 1 grouped with ",".
std::u16string DataCellText(const TDataSets& dataSets, const tInt32s& itemIndexes, int field, int row,
                            bool showAllNames, const TNumberSeparators& separators);

// The same for one record shown at data row row.
std::u16string RecordFieldText(const TDataSet& record, int field, int row, bool showAllNames,
                               const TNumberSeparators& separators);

// The same text in UTF-8 appended to out: numbers and ASCII lists are written straight
// into it, without the UTF-16 form.
void AppendRecordFieldText(std::string& out, const TDataSet& record, int field, int row, bool showAllNames,
                           const TNumberSeparatorsUtf8& separators);

// The row-colour rule: a cell takes the alternating background when the option is on,
// its grid row (0 is the header) is even, and it is neither selected nor fixed.
bool UsesAlternatingBackground(bool alternatingBG, int gridRow, bool cellSelected, bool cellFixed);
