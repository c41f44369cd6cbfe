/*
 * Parses, prepares and matches the field terms of the filter query, such as "gene:actb,tubb5",
 * "halflife>p90" or "go:0006099". ParseFieldTerm turns a lower-case token into a TFieldTerm
 * without looking at the data. ResolveFieldTerm then has to fill in percentiles and ontology
 * records for the terms that NeedsTermData picks out, before FieldTermHolds tests the term against
 * a record. Entry terms are matched through a hash set with a bit table in front of it, and the
 * two must agree. The alias table decides how a term's value is read and matched.
 */
#include "data/FieldTerms.h"

#include "data/OntologySource.h"
#include "data/SearchTexts.h"
#include "data/Statistics.h"

#include "text/kpBasic.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

// Names may hold only the letters a to z, since ParseFieldTerm ends the name at the first other
// character. The array size must equal the number of rows: a row too few would leave a null Name
// for the look-ups to read. Terms keep pointers into this table.
const std::array<TTermAlias, 19> TermAliases = {{
    {"gene", TTermKind::Entries, {dfGeneNames}},
    {"uniprot", TTermKind::Entries, {dfUniprot_IDs}},
    {"ipi", TTermKind::Entries, {dfProteinIDs}},
    {"refseq", TTermKind::Entries, {dfRefSeqPro_IDs, dfRefSeqmRNAIDs}},
    {"ensembl", TTermKind::Entries, {dfENSEMBL_IDs}},
    {"id",
     TTermKind::Entries,
     {dfGeneNames, dfProteinIDs, dfUniprot_IDs, dfRefSeqPro_IDs, dfRefSeqmRNAIDs, dfENSEMBL_IDs, dfMGI_IDs}},
    {"name", TTermKind::Keyword, {dfProteinNames}},
    {"desc", TTermKind::Keyword, {dfProteinDescs}},
    {"length", TTermKind::Number, {dfProteinLength}},
    {"weight", TTermKind::Number, {dfMolecularWeight}},
    {"copies", TTermKind::Number, {dfProteinCopyNumberA}},
    {"mrna", TTermKind::Number, {dfmRNACopyNumberA}},
    {"halflife", TTermKind::Number, {dfProteinHalfLifeA}},
    {"mrnahalflife", TTermKind::Number, {dfmRNAHalfLifeA}},
    {"transcription", TTermKind::Number, {dfTranscriptionRateA}},
    {"translation", TTermKind::Number, {dfTranslationRateA}},
    {"permrna", TTermKind::Number, {dfProteinPerMRNA}},
    {"hlratio", TTermKind::Number, {dfHalfLifeRatio}},
    {"go", TTermKind::Ontology, {}},
}};

namespace
{

// Capitals are not accepted, because tokens reach the parser in lower case.
constexpr bool IsAliasChar(char16_t c)
{
    return c >= u'a' && c <= u'z';
}

std::string Quoted(std::u16string_view text)
{
    return "\"" + StrToUtf8(text) + "\"";
}

// A plain decimal number ("12", "-0.5", "1e5"); no "inf", "nan" or hexadecimal.
bool ReadNumber(std::u16string_view text, double& value)
{
    // Empty text must go first, as front() is called below. On false, value may already have been
    // written, so callers must not use it.
    if (text.empty() || text.size() > 64)
        return false;
    std::string ascii;
    for (char16_t c : text) {
        // Keeps out the letters of "inf" and "nan", which from_chars would otherwise accept.
        if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+' || c == u'e'))
            return false;
        ascii += char(c);
    }
    std::string_view digits = ascii;
    // from_chars takes a leading minus but no plus, so the plus is dropped here.
    if (digits.front() == '+')
        digits.remove_prefix(1);
    // One sign at most: "+-5" is no number.
    if (digits.empty() || (ascii.front() == '+' && digits.front() == '-'))
        return false;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole text must be used up: "1-2" stops after the 1 and fails. "1e999" is out of range
    // and fails through ec.
    return ec == std::errc() && end == digits.data() + digits.size() && std::isfinite(value);
}

// A number, or a percentile of the field: "p90", "p2.5" (0 to 100), "median" for p50. A
// percentile leaves value not a number until the term is resolved.
enum class TThreshold { Bad, Number, Percentile, BadPercentile };
TThreshold ReadThreshold(std::u16string_view text, double& value, double& percent)
{
    // Reset first, so that a plain number leaves no percentile from earlier use for
    // ResolveFieldTerm to act on.
    percent = NoPercent;
    if (text == u"median") {
        percent = 50;
        value = NoValue;
        return TThreshold::Percentile;
    }
    // From two characters on, a leading "p" commits to a percentile, so "p101" or "px" gives the
    // percentile message and not the general one. "p" alone is read as a number and fails as Bad.
    if (text.size() >= 2 && text.front() == u'p') {
        double read = 0;
        if (!ReadNumber(text.substr(1), read) || text[1] == u'+' || !(read >= 0 && read <= 100))
            return TThreshold::BadPercentile;
        percent = read;
        value = NoValue;
        return TThreshold::Percentile;
    }
    return ReadNumber(text, value) ? TThreshold::Number : TThreshold::Bad;
}

std::string BadPercentileText(std::u16string_view text)
{
    return "cannot read " + Quoted(text) + " as a percentile: write p0 to p100 or median";
}

// A keyword with the usual markers, as "name:" and "desc:" take it.
bool ReadKeyword(const TTermAlias& alias, std::u16string_view item, TTermValue& value, std::string& error)
{
    const std::u16string_view written = item;
    // The item must not be empty, which ParseFieldTerm ensures. "@" asks for both word boundaries,
    // "^" for the start and "$" for the end: "@lamin" sets both flags, "lamin$" only WordEnd.
    value.WordStart = item.front() == u'@' || item.front() == u'^';
    value.WordEnd = item.front() == u'@' || item.back() == u'$';
    if (value.WordStart)
        item.remove_prefix(1);
    while (!item.empty() && item.back() == u'$')
        item.remove_suffix(1);
    // Markers alone, such as "^$", leave no word to search for.
    if (item.empty()) {
        error = std::string(alias.Name) + ": no keyword in " + Quoted(written);
        return false;
    }
    value.Word = item;
    return true;
}

// A Gene Ontology identifier, "0006099" or "go:0006099" (the query is lower case); a
// word otherwise.
bool ReadOntologyValue(const TTermAlias& alias, std::u16string_view item, TTermValue& value,
                       std::string& error)
{
    std::u16string_view id = item;
    const bool prefixed = id.starts_with(u"go:");
    if (prefixed)
        id.remove_prefix(3);
    const bool digits =
        !id.empty() && std::all_of(id.begin(), id.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
    // Without the "go:" prefix anything that is not all digits is a word. With it an identifier is
    // required, so "go:kinase" as an item is an error.
    if (!digits && !prefixed)
        return ReadKeyword(alias, item, value, error);
    std::uint32_t number = 0;
    // May wrap for a long identifier, or compute nonsense for one with other characters; the check
    // below refuses both, so the result is not used.
    for (const char16_t c : id)
        number = number * 10 + std::uint32_t(c - u'0');
    // Zero is refused because GoNumber 0 means that the value is a word. Fewer than seven digits
    // are accepted: "6099" and "0006099" give the same number.
    if (!digits || id.size() > 7 || number == 0) {
        error = "cannot read " + Quoted(item) + " as a GO ID (seven digits, as 0006099)";
        return false;
    }
    value.GoNumber = number;
    return true;
}

std::u16string_view WithoutEnclosingQuotes(std::u16string_view text)
{
    // The length test keeps a single quote character from counting as both the opening and the
    // closing one.
    if (text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') && text.back() == text.front())
        return text.substr(1, text.size() - 2);
    return text;
}

bool ReadValue(const TTermAlias& alias, std::u16string_view item, TTermValue& value, std::string& error)
{
    value = TTermValue{};
    // Tested before the kind of alias, so "na" means a missing value everywhere, even when quoted,
    // and cannot be searched for as an entry or keyword.
    if (item == u"na") {
        value.Missing = true;
        return true;
    }
    switch (alias.Kind) {
    case TTermKind::Entries:
        value.Text = StrToAnsi(item);
        // Converting back shows whether the text survived the single-byte encoding. If not,
        // ParseFieldTerm keeps it out of Texts, so that an altered text cannot match some other
        // entry.
        value.Encodable = AnsiToStr(value.Text) == item;
        return true;
    case TTermKind::Keyword:
        return ReadKeyword(alias, item, value, error);
    case TTermKind::Ontology:
        return ReadOntologyValue(alias, item, value, error);
    case TTermKind::Number: {
        // Sets the error and says whether reading failed. A bad percentile is quoted alone, while
        // a bad number is reported with the whole item, so that the range stays visible.
        const auto failed = [&](TThreshold read, std::u16string_view text) {
            if (read == TThreshold::BadPercentile)
                error = BadPercentileText(text);
            else if (read == TThreshold::Bad)
                error = "cannot read " + Quoted(item) + " as a number or a range A..B of " + alias.Name;
            return read == TThreshold::Bad || read == TThreshold::BadPercentile;
        };
        const std::size_t dots = item.find(u"..");
        if (dots == item.npos) {
            if (failed(ReadThreshold(item, value.Low, value.LowPercent), item))
                return false;
            // A single number becomes a range of one point, so "length:500" holds for exactly 500.
            value.High = value.Low;
            value.HighPercent = value.LowPercent;
            return true;
        }
        const std::u16string_view low = item.substr(0, dots);
        const std::u16string_view high = item.substr(dots + 2);
        // The upper bound is read only when the lower one was good, so the first error stands.
        // "10..20" gives Low 10 and High 20; "10.." fails on its empty upper bound. "20..10" is
        // read without error but holds for no value.
        return !failed(ReadThreshold(low, value.Low, value.LowPercent), low) &&
               !failed(ReadThreshold(high, value.High, value.HighPercent), high);
    }
    }
    return false;
}

// The entry without a version suffix ".N", or empty when it has none.
std::string_view WithoutVersion(std::string_view entry)
{
    std::size_t end = entry.size();
    while (end > 0 && entry[end - 1] >= '0' && entry[end - 1] <= '9')
        --end;
    // Needs at least one digit, a dot before the digits and something before the dot: "NP_001.2"
    // gives "NP_001", while "P22752" and ".2" give nothing.
    if (end == entry.size() || end < 2 || entry[end - 1] != '.')
        return {};
    return entry.substr(0, end - 1);
}

bool NumberHolds(const TFieldTerm& term, double value)
{
    const bool missing = IsMissing(value);
    switch (term.Operator) {
    case TTermOperator::AnyOf:
        return std::any_of(term.Values.begin(), term.Values.end(), [&](const TTermValue& v) {
            // A record without a value matches only "NA". An unresolved percentile is not a
            // number, so its comparisons are false and the term holds for nothing.
            return v.Missing ? missing : !missing && value >= v.Low && value <= v.High;
        });
    case TTermOperator::Less:
        return !missing && value < term.Number;
    case TTermOperator::LessOrEqual:
        return !missing && value <= term.Number;
    case TTermOperator::Greater:
        return !missing && value > term.Number;
    case TTermOperator::GreaterOrEqual:
        return !missing && value >= term.Number;
    case TTermOperator::Equal:
        return !missing && value == term.Number;
    }
    return false;
}

constexpr std::size_t ShapeBits = 1u << 16;

// Packs the length, the first and the last character into 16 bits, ignoring ASCII case, so "actb"
// and "ACTB" both give 6212. The parts overlap and long lengths wrap, so different texts may share
// a shape, but equal texts cannot differ in it. The text must not be empty.
std::size_t Shape(std::string_view text)
{
    const auto lower = [](char c) { return std::size_t(std::uint8_t(LowerAscii(c))); };
    return ((text.size() & 63) | lower(text.front()) << 6 | lower(text.back()) << 11) % ShapeBits;
}

bool MayHold(const TFieldTerm& term, std::string_view entry)
{
    if (term.TextShapes.empty())
        return true; // not indexed
    const std::size_t shape = Shape(entry);
    // A clear bit proves that no text of the term equals the entry; a set bit only means that the
    // set has to be asked. Shape 6212 is bit 4 of word 97.
    return (term.TextShapes[shape / 64] >> (shape % 64)) & 1;
}

// Calls found(text) for each of the term's texts the record carries, until it returns true.
template <typename TFound> bool FindCarriedTexts(const TFieldTerm& term, const TDataSet& record, TFound found)
{
    // Reused: no allocation per entry once it has grown.
    thread_local std::string lowered;
    for (TDataField field : term.Alias->Fields) {
        for (const std::string& entry : record.TextList(field)) {
            if (entry.empty())
                continue;
            // Length of the entry without its version, or 0 when there is none to drop.
            const std::size_t bare = field == dfGeneNames ? 0 : WithoutVersion(entry).size();
            const bool whole = MayHold(term, entry);
            // Both forms are tested before the entry is copied and lowered, so most entries cost
            // only a bit test or two.
            if (!whole && (bare == 0 || !MayHold(term, std::string_view(entry).substr(0, bare))))
                continue;
            lowered.assign(entry);
            LowerAsciiInPlace(lowered);
            // The whole entry is tried before the bare one. "np_001" and "np_001.2" both find an
            // entry "NP_001.2", but "np_001.3" does not. The callback gets the term's own text,
            // not the record's spelling.
            if (whole)
                if (auto at = term.Texts.find(lowered); at != term.Texts.end() && found(*at))
                    return true;
            // Gene names such as "H3.2" carry no version.
            if (bare == 0)
                continue;
            // Cuts the version off in place; the length carries over because lowering ASCII
            // letters does not change it.
            lowered.resize(bare);
            if (auto at = term.Texts.find(lowered); at != term.Texts.end() && found(*at))
                return true;
        }
    }
    return false;
}

bool EntriesHold(const TFieldTerm& term, const TDataSet& record)
{
    if (FindCarriedTexts(term, record, [](const std::string&) { return true; }))
        return true;
    if (!term.AnyMissing)
        return false;
    // "NA" holds only when all fields of the alias are empty, so "id:na" asks for a record with
    // none of the seven kinds of entry.
    for (TDataField field : term.Alias->Fields)
        if (!record.TextList(field).empty())
            return false;
    return true;
}

bool KeywordHolds(const TFieldTerm& term, const TSearchTexts& texts, std::size_t record)
{
    const TDataField field = term.Alias->Fields.front();
    const bool empty = texts.Record(record).TextList(field).empty();
    const std::u16string_view text = texts.FieldText(record, field);
    for (const TTermValue& value : term.Values) {
        // "NA" is judged by the field's list and not by the search text; one value that holds is
        // enough.
        if (value.Missing ? empty : FindWord(value.Word, text, value.WordStart, value.WordEnd, 1) >= 1)
            return true;
    }
    return false;
}

} // namespace

const TTermAlias* FindTermAlias(std::u16string_view name)
{
    for (const TTermAlias& alias : TermAliases)
        if (EqualsIgnoringAsciiCase(name, AnsiToStr(alias.Name)))
            return &alias;
    return nullptr;
}

bool IsBareTermAlias(std::u16string_view token)
{
    // At least one character must stand before the colon, so ":" alone is no alias. Other
    // operators do not count: "length>" is not bare.
    return token.size() >= 2 && token.back() == u':' && FindTermAlias(token.substr(0, token.size() - 1));
}

TTermParse ParseFieldTerm(std::u16string_view token, TFieldTerm& term, std::string& error)
{
    std::size_t nameEnd = 0;
    while (nameEnd < token.size() && IsAliasChar(token[nameEnd]))
        ++nameEnd;
    // A token without a name or without anything after it stays a keyword. Past this point rest
    // has at least one character, so front() is valid.
    if (nameEnd == 0 || nameEnd == token.size())
        return TTermParse::NotATerm;
    const TTermAlias* alias = FindTermAlias(token.substr(0, nameEnd));
    if (!alias)
        return TTermParse::NotATerm;

    std::u16string_view rest = token.substr(nameEnd);
    TTermOperator op = TTermOperator::AnyOf;
    std::size_t opLength = 1;
    // The two-character operators must be tested first, or "length<=5" would be read as "<" with
    // the value "=5".
    if (rest.starts_with(u"<=")) {
        op = TTermOperator::LessOrEqual;
        opLength = 2;
    } else if (rest.starts_with(u">=")) {
        op = TTermOperator::GreaterOrEqual;
        opLength = 2;
    } else if (rest.front() == u'<') {
        op = TTermOperator::Less;
    } else if (rest.front() == u'>') {
        op = TTermOperator::Greater;
    } else if (rest.front() == u'=') {
        op = TTermOperator::Equal;
    } else if (rest.front() != u':') {
        return TTermParse::NotATerm;
    }
    const std::string operatorText = StrToUtf8(rest.substr(0, opLength));
    const std::u16string_view valueText = rest.substr(opLength);

    // Reset only once the token is known to be a term: NotATerm leaves term and error as they
    // were, while Bad may leave the term partly filled.
    term = TFieldTerm{};
    term.Alias = alias;
    term.Operator = op;
    if (valueText.empty()) {
        error = std::string(alias->Name) + operatorText + " needs a value";
        return TTermParse::Bad;
    }
    if (op != TTermOperator::AnyOf) {
        if (alias->Kind != TTermKind::Number) {
            if (op != TTermOperator::Equal) {
                error = std::string(alias->Name) + " is no number: write " + alias->Name + ":value";
                return TTermParse::Bad;
            }
            term.Operator = TTermOperator::AnyOf; // "gene=actb" as "gene:actb"
        } else {
            // A comparison takes one number or percentile, no list, range or "NA": "length=10..20"
            // is refused where "length:10..20" is read. It returns without Values or a text index,
            // which numbers do not use.
            switch (ReadThreshold(valueText, term.Number, term.Percent)) {
            case TThreshold::Bad:
                error = "cannot read " + Quoted(valueText) + " as a number in " + Quoted(token);
                return TTermParse::Bad;
            case TThreshold::BadPercentile:
                error = BadPercentileText(valueText) + " in " + Quoted(token);
                return TTermParse::Bad;
            case TThreshold::Number:
            case TThreshold::Percentile:
                return TTermParse::Term;
            }
        }
    }

    // A quoted value is one item, commas included; otherwise commas separate them.
    const std::u16string_view unquoted = WithoutEnclosingQuotes(valueText);
    tArrayOfUnicodeString items;
    // A shorter text means that quotes were removed.
    if (unquoted.size() != valueText.size())
        items.emplace_back(unquoted);
    else
        SplitStr(valueText, u',', items, false);
    for (const std::u16string& item : items) {
        // Stray commas are ignored: "gene:actb,,tubb5" has two values. If nothing is left, as in
        // "gene:,", the check after the loop refuses the term.
        if (item.empty())
            continue;
        TTermValue value;
        if (!ReadValue(*alias, item, value, error)) {
            error += " in " + Quoted(token);
            return TTermParse::Bad;
        }
        // Only entry values set Text. One that cannot be encoded still goes into Values, so the
        // term is valid but finds nothing by it.
        if (!value.Text.empty() && value.Encodable)
            term.Texts.insert(value.Text);
        term.AnyMissing = term.AnyMissing || value.Missing;
        term.Values.push_back(std::move(value));
    }
    if (term.Values.empty()) {
        error = std::string(alias->Name) + ": needs a value";
        return TTermParse::Bad;
    }
    // Must follow the last insertion into Texts, or MayHold would rule out entries that match.
    IndexTermTexts(term);
    return TTermParse::Term;
}

void IndexTermTexts(TFieldTerm& term)
{
    // Clears old bits, so the index can be rebuilt. Even without texts the table is not empty,
    // which makes MayHold refuse every entry instead of treating the term as not indexed.
    term.TextShapes.assign(ShapeBits / 64, 0);
    for (const std::string& text : term.Texts) {
        if (text.empty())
            continue;
        const std::size_t shape = Shape(text);
        term.TextShapes[shape / 64] |= std::uint64_t(1) << (shape % 64);
    }
}

bool MarkCarriedTexts(const TFieldTerm& term, const TDataSet& record,
                      std::unordered_set<std::string>& carried)
{
    bool any = false;
    // The callback keeps returning false so that the search goes through all entries. "NA" plays
    // no part here: a record without entries marks nothing and gives false.
    FindCarriedTexts(term, record, [&](const std::string& text) {
        carried.insert(text);
        any = true;
        return false; // on to the next entry
    });
    return any;
}

bool FieldTermHolds(const TFieldTerm& term, const TSearchTexts& texts, std::size_t record)
{
    switch (term.Alias->Kind) {
    case TTermKind::Entries:
        return EntriesHold(term, texts.Record(record));
    case TTermKind::Keyword:
        return KeywordHolds(term, texts, record);
    case TTermKind::Number:
        return NumberHolds(term, MeasureValue(texts.Record(record), term.Alias->Fields.front()));
    case TTermKind::Ontology:
        // Needs Records in ascending order, as ResolveFieldTerm leaves them. Before that call the
        // list is empty and the term holds for no record.
        return std::binary_search(term.Records.begin(), term.Records.end(), std::int32_t(record));
    }
    return false;
}

bool NeedsTermData(const TFieldTerm& term)
{
    if (term.Alias->Kind == TTermKind::Ontology)
        return true;
    if (term.Alias->Kind != TTermKind::Number)
        return false;
    return term.Percent != NoPercent ||
           std::any_of(term.Values.begin(), term.Values.end(), [](const TTermValue& v) {
               return v.LowPercent != NoPercent || v.HighPercent != NoPercent;
           });
}

bool ResolveFieldTerm(TFieldTerm& term, const TTermData& data, std::string& error)
{
    if (!NeedsTermData(term))
        return true;
    if (term.Alias->Kind == TTermKind::Number) {
        const TDataField field = term.Alias->Fields.front();
        const auto at = [&](double percent) {
            // Without a percentile source the bound becomes a missing value, so the term matches
            // nothing by it, yet resolving still succeeds.
            return data.Percentiles ? data.Percentiles->Percentile(field, percent) : NoValue;
        };
        // The percent is kept, so the term can be resolved again when the data change.
        if (term.Percent != NoPercent)
            term.Number = at(term.Percent);
        for (TTermValue& value : term.Values) {
            if (value.LowPercent != NoPercent)
                value.Low = at(value.LowPercent);
            if (value.HighPercent != NoPercent)
                value.High = at(value.HighPercent);
        }
        return true;
    }
    std::string why = "no annotation was loaded";
    // The preset reason serves when there is no source at all.
    if (!data.Ontology || !data.Ontology->Available(why)) {
        error = "The Gene Ontology annotation is unavailable: " + why;
        return false;
    }
    // Cleared so that resolving again does not add to the records of an earlier run.
    term.Records.clear();
    for (const TTermValue& value : term.Values) {
        const tInt32s records =
            value.Missing    ? data.Ontology->UnmappedRecords()
            : value.GoNumber ? data.Ontology->RecordsInTerm(value.GoNumber)
                             : data.Ontology->RecordsInTermsNamed(value.Word, value.WordStart, value.WordEnd);
        tInt32s merged;
        merged.reserve(term.Records.size() + records.size());
        // Joins the values' records without repeating shared ones: 1, 4 and 4, 9 give 1, 4, 9.
        // Both inputs must be sorted, and the result stays sorted for the binary search in
        // FieldTermHolds.
        std::set_union(term.Records.begin(), term.Records.end(), records.begin(), records.end(),
                       std::back_inserter(merged));
        term.Records = std::move(merged);
    }
    return true;
}

// The size must equal the number of lines: with a line too few the last pointer would be null,
// which FilterHelpText cannot append. The text restates the rules of the parser and the alias
// table, so it has to change with them.
const std::array<const char*, 47> FilterHelpLines = {
    "Field terms search one field or filter by a number. They combine with keywords as usual:",
    "blanks join terms that must all hold, \"/\" excludes, \"|\" separates alternatives.",
    "  alias:value or alias:v1,v2,... -- The field holds one of the values.",
    "  alias:A..B -- A number from A to B, both included.",
    "  alias>N, alias>=N, alias<N, alias<=N, alias=N -- Compares a number.",
    "  alias:NA -- The field has no value.",
    "Write a term without blanks: halflife>100, not halflife > 100.",
    "A number may be a percentile of the field over all records that have a value:",
    "  p90, p2.5 (p0 to p100) -- linear between the order statistics (type 7,",
    "  the default of R and NumPy); median is p50.",
    "",
    "Aliases (upper or lower case):",
    "  gene -- One of the gene names, whole and exact.",
    "  uniprot, ipi, refseq, ensembl -- One identifier exactly; a version \".N\" is ignored unless given.",
    "  id -- The gene names and all identifier fields, as above.",
    "  name, desc -- A keyword (\"@\", \"^\", \"$\" as usual) in the protein names or descriptions only.",
    "  length, weight -- Size (aa) and molecular weight (kDa).",
    "  copies, mrna -- Protein and mRNA copy numbers per cell.",
    "  halflife, mrnahalflife -- Protein and mRNA half-lives (h).",
    "  transcription, translation -- Transcription and translation rates.",
    "  permrna -- Protein per mRNA: protein over mRNA copy number (computed).",
    "  hlratio -- Half-life ratio: protein over mRNA half-life (computed).",
    "  go -- Gene Ontology terms: go:0006099 or go:GO:0006099, the records in the",
    "     term or in a term below it; go:word, those in a term whose name holds",
    "     the word (\"@\", \"^\", \"$\" as usual); go:NA, those without a human gene.",
    "     The annotation is of human genes: a record reaches it by its first gene",
    "     name taken as a human gene symbol, an approximation for mouse genes.",
    "Field terms search their own fields, also when \"Don't search IDs\" is on.",
    "",
    "Examples:",
    "  gene:Actb,Tubb5 -- Show the proteins of the genes Actb and Tubb5.",
    "  uniprot:P22752 -- Show the protein with this UniProt accession.",
    "  kinase copies>100000 -- Show kinases with more than 100,000 copies per cell.",
    "  halflife:10..20 -- Show proteins with a half-life from 10 to 20 hours.",
    "  name:@lamin length<700 -- Show lamins shorter than 700 amino acids.",
    "  /translation:NA -- Show proteins that have a translation rate.",
    "  myosin weight>=200 | kinesin -- Show the heavy myosins and all kinesins.",
    "  halflife>p90 mrnahalflife<p10 -- Long-lived proteins of short-lived mRNAs.",
    "  mrnahalflife:p25..p75 -- The middle half of the mRNA half-lives.",
    "  go:0006099 halflife>median -- TCA cycle proteins living longer than most.",
    "",
    "When nothing is listed, the status line says why where it can see a reason:",
    "an unknown alias, a blank around an operator or a range written high to low.",
    "",
    "Identifier lists: Edit > Find list... takes a list pasted from a spreadsheet (one entry a",
    "line, or separated by tabs, commas, semicolons or blanks), shows every protein that carries",
    "one of the entries and lists the entries that matched nothing, ready to copy.",
};

std::string FilterHelpText()
{
    std::string text;
    for (std::size_t i = 0; i < FilterHelpLines.size(); ++i) {
        // The break goes between lines, so the text does not end with one.
        if (i > 0)
            text += "\r\n";
        text += FilterHelpLines[i];
    }
    return text;
}
