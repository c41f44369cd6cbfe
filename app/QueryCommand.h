#pragma once

#include "data/DataSet.h"

#include "text/kpBasic.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The "id:" term of a list's entries, as the search box takes it.
struct TIdEntriesTerm {
    std::u16string Query; // empty when no entry could go in
    // Entries that no query names as themselves: those holding a double quote or a
    // blank, and "NA" (which the term reads as "no value").
    std::vector<std::u16string> Refused;
};

// "id:a,b,c", or the same in double quotes where an entry holds a character that would
// otherwise cut the term ("/", "|", "@", "^", "'", "$"): each entry is read back as itself,
// and terms typed after it narrow what it lists.
TIdEntriesTerm IdEntriesTerm(const std::vector<std::u16string>& entries);

// The text as one word of a POSIX shell: as it is when it holds only characters no shell
// treats specially, else in single quotes, a quote written '\''.
std::string ShellWord(std::string_view text);

// What a tavro-query command line lists.
struct TListingCommand {
    std::u16string Query;
    bool SearchIDs = false;
    // The first sorts the records found in record order, each later one sorts again the
    // order the one before left (records alike in a field keep no order of their own).
    std::vector<int> SortFields;
    bool Descending = false;
    TDataFields Fields;
};

// The command line, UTF-8, one line, safe to paste into a shell.
std::string ListingCommandLine(const TListingCommand& command);

// The shortest tail of chain whose sorts, applied in turn to matches (record order),
// give sorted; the whole chain when none does.
std::vector<int> SortChainFor(const TDataSets& records, const tInt32s& matches, const tInt32s& sorted,
                              std::span<const int> chain);
