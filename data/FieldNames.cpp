/*
 * Turns what a user types for a data field into that field, and describes what each measure field
 * holds. FindFieldByName tries a field number, then the titles, then the query aliases that stand
 * for a single field, and otherwise builds an error naming what it would accept. The role queries
 * read one table, derived from MeasureFieldSets on first use and not changed afterwards, so the
 * texts they return as views stay valid.
 */
#include "data/FieldNames.h"

#include "data/FieldTerms.h"

#include "text/kpBasic.h"

#include <algorithm>

// Each row gives experiment, replicate, study average and average, in that order. In the mRNA and
// transcription rows the last two are the same field, and Roles() relies on that equality to tell
// the two kinds of row apart.
const std::array<TMeasureFields, 6> MeasureFieldSets = {{
    {"protein copy number", dfProteinCopyNumber1, dfProteinCopyNumber2, dfProteinCopyNumber3,
     dfProteinCopyNumberA},
    {"mRNA copy number", dfmRNACopyNumber, dfmRNACopyNumberR, dfmRNACopyNumberA, dfmRNACopyNumberA},
    {"protein half-life", dfProteinHalfLife1, dfProteinHalfLife2, dfProteinHalfLife3, dfProteinHalfLifeA},
    {"mRNA half-life", dfmRNAHalfLife, dfmRNAHalfLifeR, dfmRNAHalfLifeA, dfmRNAHalfLifeA},
    {"transcription rate", dfTranscriptionRate, dfTranscriptionRateR, dfTranscriptionRateA,
     dfTranscriptionRateA},
    {"translation rate", dfTranslationRate1, dfTranslationRate2, dfTranslationRate3, dfTranslationRateA},
}};

namespace
{

struct TFieldRoles {
    // The braces zero every entry, which is TFieldRole::None, so a field that Roles() does not set
    // has no role and an empty text.
    std::array<TFieldRole, DataFieldCount> Roles{};
    std::array<std::string, DataFieldCount> Texts;
};

const TFieldRoles& Roles()
{
    // Built once, on the first call; the language makes this initialisation thread-safe.
    static const TFieldRoles roles = [] {
        TFieldRoles r;
        r.Roles[dfProteinLength] = r.Roles[dfMolecularWeight] = TFieldRole::Single;
        r.Texts[dfProteinLength] = r.Texts[dfMolecularWeight] = "computed from the sequence";
        for (const TMeasureFields& set : MeasureFieldSets) {
            const std::string experiment = std::to_string(set.Experiment);
            const std::string replicate = std::to_string(set.Replicate);
            r.Roles[set.Experiment] = TFieldRole::Experiment;
            r.Texts[set.Experiment] = "experiment, replicated in " + replicate;
            r.Roles[set.Replicate] = TFieldRole::Replicate;
            r.Texts[set.Replicate] = "replicate of experiment " + experiment;
            r.Roles[set.StudyAverage] = TFieldRole::StudyAverage;
            r.Texts[set.StudyAverage] = "study's average of " + experiment + " and " + replicate;
            // Where both averages are one field, it keeps the StudyAverage role; without this test
            // its text would be replaced by one that refers to the field itself.
            if (set.Average != set.StudyAverage) {
                r.Roles[set.Average] = TFieldRole::Average;
                r.Texts[set.Average] = "as " + std::to_string(set.StudyAverage) + ", else mean of " +
                                       experiment + " and " + replicate;
            }
        }
        r.Roles[dfProteinPerMRNA] = r.Roles[dfHalfLifeRatio] = TFieldRole::Derived;
        r.Texts[dfProteinPerMRNA] = "computed: " + std::to_string(dfProteinCopyNumberA) + " over " +
                                    std::to_string(dfmRNACopyNumberA);
        r.Texts[dfHalfLifeRatio] =
            "computed: " + std::to_string(dfProteinHalfLifeA) + " over " + std::to_string(dfmRNAHalfLifeA);
        return r;
    }();
    return roles;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view WithoutBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A field number in decimal, leading zeros allowed; -1 for anything else.
int FieldNumber(std::string_view text)
{
    if (text.empty() || text.find_first_not_of("0123456789") != text.npos)
        return -1;
    int number = 0;
    for (char c : text) {
        number = number * 10 + (c - '0');
        // Checked after each digit, so a long run of digits returns before number can overflow.
        // With 35 fields, "034" gives 34 and "35" gives -1.
        if (number >= DataFieldCount)
            return -1;
    }
    return number;
}

std::string AcceptedNames()
{
    std::string names;
    for (const TTermAlias& alias : TermAliases) {
        // Leaves out aliases of several fields, such as "refseq", and "go", which has no field:
        // FindFieldByName resolves none of them to a field.
        if (alias.Fields.size() != 1)
            continue;
        names += names.empty() ? "" : ", ";
        names += alias.Name;
    }
    return "give a number from 0 to " + std::to_string(DataFieldCount - 1) +
           ", a title or one of the aliases " + names;
}

} // namespace

bool FindFieldByName(std::string_view name, TDataField& field, std::string& error)
{
    const std::string_view trimmed = WithoutBlanks(name);
    // A number out of range is not refused here: it falls through to the titles and aliases and,
    // matching none, ends as an unknown field.
    if (const int number = FieldNumber(trimmed); number >= 0) {
        field = TDataField(number);
        return true;
    }
    for (int f = 0; f < DataFieldCount; ++f) {
        if (EqualsIgnoringAsciiCase(trimmed, DataFieldTitles[f])) {
            field = TDataField(f);
            return true;
        }
    }
    // Aliases are ASCII letters: other text is no alias, whatever its bytes read as.
    const TTermAlias* alias = IsAsciiText(trimmed) ? FindTermAlias(AnsiToStr(trimmed)) : nullptr;
    if (alias && alias->Fields.size() == 1) {
        field = alias->Fields.front();
        return true;
    }
    if (alias && alias->Fields.size() > 1) {
        // Sorted in a copy, because the alias table is const; the message then lists the fields by
        // ascending number.
        TDataFields fields = alias->Fields;
        std::sort(fields.begin(), fields.end());
        error = "alias '" + std::string(trimmed) + "' stands for several fields (";
        for (std::size_t i = 0; i < fields.size(); ++i)
            error += (i > 0 ? ", " : "") + std::to_string(fields[i]) + " " + DataFieldTitles[fields[i]];
        error += "): name one of them by its number or title";
        return false;
    }
    error = "unknown field '" + std::string(name) + "': " + AcceptedNames();
    return false;
}

std::string_view FieldAlias(TDataField field)
{
    // The first alias that has this field and no other wins, so "refseq" and "id" are not given as
    // the alias of a field they include.
    for (const TTermAlias& alias : TermAliases)
        if (alias.Fields.size() == 1 && alias.Fields.front() == field)
            return alias.Name;
    return {};
}

TFieldRole FieldRole(TDataField field)
{
    // The validity check has to come first, because the field is used as an array index.
    return IsValidField(field) ? Roles().Roles[field] : TFieldRole::None;
}

std::string_view FieldRoleText(TDataField field)
{
    return IsValidField(field) ? std::string_view(Roles().Texts[field]) : std::string_view();
}
