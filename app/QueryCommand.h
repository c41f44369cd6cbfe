#pragma once

#include <string>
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
