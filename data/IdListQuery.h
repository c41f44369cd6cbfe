#pragma once

#include "data/DataSet.h"

#include <span>
#include <string>

// The identifier that names one record and no other in the identifier fields: its first
// UniProt ID, or its first protein ID when it has none. Empty when it has neither.
std::string ListingIdentifier(const TDataSet& record);

// The query that lists exactly these records: "id:" and their identifiers joined by ",".
// Empty for no records.
std::u16string IdListQuery(const TDataSets& dataSets, std::span<const int> records);
