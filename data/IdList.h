#pragma once

#include "data/SearchTexts.h"

#include "text/kpBasic.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The entries of a pasted list: cut at line breaks, tabs, commas, semicolons and blanks,
// each freed of one pair of enclosing double quotes, empty ones dropped; an entry given
// again (ASCII case ignored) is kept once, where it came first.
// A list longer than IdListMaxChars characters or with more than IdListMaxEntries
// entries is refused whole with EIdListTooLong.
std::vector<std::u16string> ReadIdList(std::u16string_view text);

// What a list may hold; the query tool reads at most IdListMaxBytes of a list file.
inline constexpr std::size_t IdListMaxBytes = std::size_t(64) << 20;
inline constexpr std::size_t IdListMaxChars = IdListMaxBytes;
inline constexpr std::size_t IdListMaxEntries = 1'000'000;

class EIdListTooLong : public std::length_error
{
  public:
    using std::length_error::length_error;
};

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
