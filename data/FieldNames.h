#pragma once

#include "data/DataSet.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Finds the field a user names: its number (0 to 34), its title (ASCII letter case and
// surrounding blanks ignored) or the query language's alias of that one field ("halflife").
// false: error says why, and which names are accepted.
bool FindFieldByName(std::string_view name, TDataField& field, std::string& error);

// The alias that names the field alone ("copies"), or "" where none does.
std::string_view FieldAlias(TDataField field);

// What a measure field holds within the study's table: every measured quantity comes as an
// experiment, its replicate and the study's average of the two.
enum class TFieldRole : std::uint8_t {
    None,         // not a measure field
    Single,       // one value per protein, from its sequence (length, weight)
    Experiment,   // the study's experiment
    Replicate,    // the replicate of that experiment
    StudyAverage, // the study's own average of experiment and replicate, as its table gives it
    Average,      // the study's average where it gives one, else the mean of the two
    Derived,      // computed from two averages (IsDerivedField)
};

// The fields of one measured quantity.
struct TMeasureFields {
    const char* Measure; // "protein copy number"
    TDataField Experiment;
    TDataField Replicate;
    TDataField StudyAverage; // the study's column
    TDataField Average;      // the field the alias and the window's menus name
};

// Protein and mRNA copy numbers, half-lives, transcription and translation rates.
extern const std::array<TMeasureFields, 6> MeasureFieldSets;

TFieldRole FieldRole(TDataField field);

// One line on what a measure field holds, naming its partners by number ("replicate of
// 12"); empty for other fields.
std::string_view FieldRoleText(TDataField field);
