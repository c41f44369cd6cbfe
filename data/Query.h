#pragma once

#include "data/DataSet.h"
#include "data/FieldTerms.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One search keyword, lower case, never empty.
struct TKeyword {
    std::u16string Text;
    bool Excluded = false;  // the record must not contain it
    bool WordStart = false; // the occurrence must begin a word
    bool WordEnd = false;   // the occurrence must end a word
    // Set for a field term ("gene:actb", "length>100"): the term decides, not Text,
    // which keeps the token.
    std::optional<TFieldTerm> Term;
    friend bool operator==(const TKeyword&, const TKeyword&) = default;
};

// One group: all of its keywords must hold. Never empty.
using TKeywords = std::vector<TKeyword>;
// A parsed query: a record matches when any group holds; empty matches nothing.
using TKeywordGroups = std::vector<TKeywords>;

struct TParsedQuery {
    TKeywordGroups Groups;
    // Compared with the last key to skip a rescan; quotes are already removed.
    std::u16string Key;
    // Not empty when a field term could not be read ("length>abc"); Groups is then empty.
    std::string Error;
};

// Blanks (codes 0 to 32) trimmed from both ends, ASCII capitals lowered.
std::u16string NormalizeQuery(std::u16string_view text);

// queryText is a normal form (see NormalizeQuery).
TParsedQuery ParseQuery(std::u16string_view queryText);

// Resolves every field term of the groups against the data (ResolveFieldTerm): the
// percentiles and the ontology's records. false: error says why.
bool ResolveQueryTerms(TKeywordGroups& groups, const TTermData& data, std::string& error);

// Why a query that lists nothing may not say what its writer meant, where a reason can
// be seen in its text: a token that looks like a field term of an unknown alias, a blank
// around a term's operator, a range written high to low. Empty when none is seen.
// queryText is a normal form (see NormalizeQuery).
std::string EmptyResultHint(std::u16string_view queryText);

// The fields a search reads, in this order: with doNotSearchIDs only the names, gene
// names and descriptions, otherwise all nine text fields.
inline constexpr std::array<TDataField, 3> NameFields = {dfProteinNames, dfGeneNames, dfProteinDescs};
inline constexpr std::array<TDataField, TextFieldCount> AllTextFields = {
    dfProteinIDs,    dfProteinNames,  dfGeneNames,   dfProteinDescs, dfUniprot_IDs,
    dfRefSeqPro_IDs, dfRefSeqmRNAIDs, dfENSEMBL_IDs, dfMGI_IDs};
static_assert(AllTextFields.front() == FirstTextField && AllTextFields.back() == LastTextField);
constexpr std::span<const TDataField> SearchedFields(bool doNotSearchIDs)
{
    return doNotSearchIDs ? std::span<const TDataField>(NameFields)
                          : std::span<const TDataField>(AllTextFields);
}

// The lower-cased text a record is searched in, laid out by AppendSearchBytes
// (SearchTexts.h). A search over all records reads these texts from TSearchTexts.
std::u16string SearchText(const TDataSet& record, bool doNotSearchIDs);

// The description of the query language shown by the help command, one entry per line.
extern const std::array<const char*, 21> SearchHelpLines;
// The lines joined with CR LF.
std::string SearchHelpText();
