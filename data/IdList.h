#pragma once

#include "data/SearchTexts.h"

#include "text/kpBasic.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The entries of a pasted list: cut at line breaks, tabs, commas, semicolons and blanks,
// each freed of one pair of enclosing double quotes, empty ones dropped; an entry given
// again (ASCII case ignored) is kept once, where it came first.
std::vector<std::u16string> ReadIdList(std::u16string_view text);

struct TIdListResult {
    tInt32s Matches;                       // record order, each record once
    std::vector<std::u16string> Unmatched; // the entries no record carries, in list order
    std::size_t Listed = 0;                // the number of entries
    std::size_t Found() const { return Listed - Unmatched.size(); }
};

// Searches the gene names and identifiers as the term "id:" does, with every entry.
TIdListResult FindIdList(const TSearchTexts& searchTexts, const std::vector<std::u16string>& entries);

// "28 of 30 listed entries found".
std::u16string IdListStatusText(const TIdListResult& result);
