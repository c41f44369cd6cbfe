#pragma once

#include "data/DataSet.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class TFieldPercentiles;
class TOntologySource;
class TSearchTexts;

// What a field term's alias stands for.
enum class TTermKind : std::uint8_t {
    Entries,  // identifier-like lists: one entry equals a value
    Keyword,  // names and descriptions: a keyword with the usual markers, in that field
    Number,   // a number of the record
    Ontology, // a Gene Ontology term (TOntologySource): its number, a word of its name or NA
};

struct TTermAlias {
    const char* Name;
    TTermKind Kind;
    // Numbers: the one field. Entries: the list fields. Keywords: the one searched field.
    // Ontology: none.
    std::vector<TDataField> Fields;
};

// The aliases of the query language, in the order the help lists them.
extern const std::array<TTermAlias, 19> TermAliases;
// The alias of that name (lower case), or nullptr.
const TTermAlias* FindTermAlias(std::u16string_view name);

enum class TTermOperator : std::uint8_t { AnyOf, Less, LessOrEqual, Greater, GreaterOrEqual, Equal };

// A percentile not asked for: the number is written out.
inline constexpr double NoPercent = -1;

// One value of an "alias:" list: a number, an inclusive range, a text, or "NA".
struct TTermValue {
    bool Missing = false; // "NA": the field has no value
    double Low = 0;
    double High = 0;
    // Set (0 to 100) where Low or High is a percentile of the field ("p90", "median"):
    // Low and High are then not a number until ResolveFieldTerm puts the field's in.
    double LowPercent = NoPercent;
    double HighPercent = NoPercent;
    std::uint32_t GoNumber = 0; // an ontology term's number, 6099 for GO:0006099; 0: a word
    std::string Text;           // an entry: lower case, Windows-1252
    std::u16string Word;        // a keyword: lower case, without its markers
    bool WordStart = false;
    bool WordEnd = false;
    bool Encodable = true; // false: the text has characters no record can hold
    friend bool operator==(const TTermValue&, const TTermValue&) = default;
};

// A parsed field term, as "length>100" or "gene:actb,tubb5".
struct TFieldTerm {
    const TTermAlias* Alias = nullptr;
    TTermOperator Operator = TTermOperator::AnyOf;
    double Number = 0;              // the operand of a comparison
    double Percent = NoPercent;     // as TTermValue::LowPercent, for Number
    std::vector<TTermValue> Values; // AnyOf
    bool AnyMissing = false;        // one of Values is "NA"
    // The texts of Values, for the entry look-up, and a bit per (length, first and last
    // character) of them, which rules out most entries before they are looked up.
    std::unordered_set<std::string> Texts;
    std::vector<std::uint64_t> TextShapes;
    // Ontology: the records of all its values, in record order, put in by ResolveFieldTerm.
    tInt32s Records;
    friend bool operator==(const TFieldTerm&, const TFieldTerm&) = default;
};

enum class TTermParse { NotATerm, Term, Bad };

// Reads one query token (lower case, quotes removed, no leading "/"). NotATerm: an
// unknown alias or no operator, so the token stays a keyword. Bad: error says what it
// could not read.
TTermParse ParseFieldTerm(std::u16string_view token, TFieldTerm& term, std::string& error);

// True when the token is an alias followed by ":" and nothing else (the value is then
// the next token, as in "name: @lamin").
bool IsBareTermAlias(std::u16string_view token);

// Whether the term needs the data before it can be matched: a percentile or an ontology term.
bool NeedsTermData(const TFieldTerm& term);

// What a term reads from the data when the search runs; a term is parsed without it.
struct TTermData {
    const TFieldPercentiles* Percentiles = nullptr;
    const TOntologySource* Ontology = nullptr; // none: "go:" terms are refused
};

// Puts the field's percentiles into the term's numbers and an ontology term's records in.
// false: error says why (the annotation cannot be read).
bool ResolveFieldTerm(TFieldTerm& term, const TTermData& data, std::string& error);

// Fills TextShapes from Texts; Texts must not change afterwards.
void IndexTermTexts(TFieldTerm& term);

// Whether the term holds for a record of the search texts.
bool FieldTermHolds(const TFieldTerm& term, const TSearchTexts& texts, std::size_t record);

// Whether the record carries one of the term's Texts as an entry (as "id:" and the other
// entry aliases match); every one it carries is added to carried.
bool MarkCarriedTexts(const TFieldTerm& term, const TDataSet& record,
                      std::unordered_set<std::string>& carried);

// The description of the field terms and identifier lists, one entry per line.
extern const std::array<const char*, 47> FilterHelpLines;
// The lines joined with CR LF.
std::string FilterHelpText();
