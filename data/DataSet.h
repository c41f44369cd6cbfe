#pragma once

#include "text/kpBasic.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The 35 fields of a protein record. The ordinal is what gets stored wherever a
// field number is kept (column lists, sort fields, settings), so it stays one byte;
// new fields only ever come last.
enum TDataField : std::uint8_t {
    dfIndex,
    dfProteinLength,
    dfProteinIDs,
    dfProteinNames,
    dfGeneNames,
    dfProteinDescs,
    dfUniprot_IDs,
    dfRefSeqPro_IDs,
    dfRefSeqmRNAIDs,
    dfENSEMBL_IDs,
    dfMGI_IDs,
    dfMolecularWeight,
    dfProteinCopyNumber1,
    dfProteinCopyNumber2,
    dfProteinCopyNumber3,
    dfmRNACopyNumber,
    dfmRNACopyNumberR,
    dfmRNACopyNumberA,
    dfProteinHalfLife1,
    dfProteinHalfLife2,
    dfProteinHalfLife3,
    dfmRNAHalfLife,
    dfmRNAHalfLifeR,
    dfmRNAHalfLifeA,
    dfTranscriptionRate,
    dfTranscriptionRateR,
    dfTranscriptionRateA,
    dfTranslationRate1,
    dfTranslationRate2,
    dfTranslationRate3,
    dfProteinCopyNumberA,
    dfProteinHalfLifeA,
    dfTranslationRateA,
    dfProteinPerMRNA, // computed: 30 over 17
    dfHalfLifeRatio,  // computed: 31 over 23
};

inline constexpr int DataFieldCount = 35;
inline constexpr TDataField FirstTextField = dfProteinIDs;
inline constexpr TDataField LastTextField = dfMGI_IDs;
inline constexpr TDataField FirstNumberField = dfMolecularWeight;
inline constexpr TDataField LastNumberField = dfHalfLifeRatio;
inline constexpr int TextFieldCount = LastTextField - FirstTextField + 1;       // 9
inline constexpr int NumberFieldCount = LastNumberField - FirstNumberField + 1; // 24

// Every consumer classifies a field number by range; these take any byte.
constexpr bool IsTextField(int field)
{
    return field >= FirstTextField && field <= LastTextField;
}
constexpr bool IsNumberField(int field)
{
    return field >= FirstNumberField && field <= LastNumberField;
}
constexpr bool IsValidField(int field)
{
    return field >= 0 && field < DataFieldCount;
}

// The measures computed from two others once the records are read, not read from the text.
constexpr bool IsDerivedField(int field)
{
    return field == dfProteinPerMRNA || field == dfHalfLifeRatio;
}

// A field with one number per record: the protein length and the numbers 11..34.
constexpr bool IsMeasureField(int field)
{
    return field == dfProteinLength || IsNumberField(field);
}

// The data text's "NA" is held as -1.0; every reader takes a number below zero (or NaN)
// as missing: an empty cell, skipped in statistics, no node in the data panel.
constexpr bool IsMissing(double value)
{
    return !(value >= 0);
}

// One protein record. Numbers below zero are missing values ("NA" in the text).
struct TDataSet {
    std::array<tArrayOfAnsiString, TextFieldCount> TextLists{};
    std::uint16_t ProteinLength = 0;
    std::array<double, NumberFieldCount> Values{};

    // Only for fields of the matching range (IsTextField / IsNumberField).
    const tArrayOfAnsiString& TextList(TDataField field) const { return TextLists[field - FirstTextField]; }
    tArrayOfAnsiString& TextList(TDataField field) { return TextLists[field - FirstTextField]; }
    double Value(TDataField field) const { return Values[field - FirstNumberField]; }
    double& Value(TDataField field) { return Values[field - FirstNumberField]; }
};

using TDataSets = std::vector<TDataSet>;

// A record's value of a measure field (IsMeasureField); missing (IsMissing) where it has
// none, a length of 0 included, and for any other field. Inline: searches call it per record.
inline double MeasureValue(const TDataSet& record, TDataField field)
{
    if (field == dfProteinLength)
        return record.ProteinLength > 0 ? record.ProteinLength : -1.0;
    return IsNumberField(field) ? record.Value(field) : -1.0;
}
using TDataFields = std::vector<TDataField>;

// Per-field settings: a stored column width (0 or less: none stored) and the link template.
struct TDataFiledInfo {
    std::int32_t Width = -1;
    std::string URL;
};

using TDataFiledInfos = std::array<TDataFiledInfo, DataFieldCount>;

// The field catalogue.
extern const std::array<const char*, DataFieldCount> DataFieldTitles;
extern const std::array<const char*, DataFieldCount> DataFieldURLs; // "" where a field has no link
inline constexpr int DataSetColumnCount = 29;
extern const std::array<TDataField, DataSetColumnCount> DataSetColumnFields;
extern const std::array<TDataField, 8> DefaultFields;
extern const std::array<TDataField, 19> MenuFields;

// The sort fields of a new window and of the query tool: while all records are listed,
// and while a search is active.
inline constexpr TDataField DefaultSortingField = dfProteinCopyNumberA;
inline constexpr TDataField DefaultSearchSortingField = dfProteinNames;

// Title of a field number; empty for a number outside 0..34.
std::string DataFieldTitle(int field);

// Average of the present (not missing) replicates, summed in order 1, 2, 3; -1.0 if none.
double MeanOfReplicates(double r1, double r2, double r3);

// The quotient of two measures: missing where either is missing or the divisor is 0.
double MeasureRatio(double dividend, double divisor);
// Fills the derived fields (IsDerivedField) from the fields they are computed from.
void StoreDerivedMeasures(TDataSet& record);
