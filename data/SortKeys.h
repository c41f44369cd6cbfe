#pragma once

#include "data/DataSet.h"

#include <array>
#include <cstdint>
#include <vector>

// What a sort compares, prepared once per field: for a text field the rank of each
// record's first value under the locale's collation (equal ranks exactly where
// CompareAnsiLocale gives 0), so a sort compares two integers instead of collating two
// strings afresh. Records never change once loaded, so each field is prepared on its
// first sort. Borrows the records: construct it beside them; a field is prepared again
// when their count changes. Not for use from several threads.
class TSortKeys
{
  public:
    explicit TSortKeys(const TDataSets& dataSets) : FDataSets(dataSets) {}

    // One rank per record, for a text field (IsTextField) only.
    const std::vector<std::int32_t>& TextRanks(TDataField field) const;
    // Whether the field's ranks are built (a text field only).
    bool Prepared(TDataField field) const
    {
        return FTextRanks[std::size_t(field - FirstTextField)].size() == FDataSets.size();
    }

  private:
    const TDataSets& FDataSets;
    mutable std::array<std::vector<std::int32_t>, TextFieldCount> FTextRanks;
};
