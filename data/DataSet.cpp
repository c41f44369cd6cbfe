/*
 * Holds the tables that describe the record fields and the arithmetic for values computed from
 * other values. Titles and link templates are looked up by field ordinal, while the remaining
 * tables are ordered lists of fields. The functions share one convention: a missing number goes in
 * as a negative or NaN and comes out as -1.0, so results can be fed back in. Derived measures are
 * built from averages, which must therefore be stored first.
 */
#include "data/DataSet.h"

// Must follow the order of TDataField, as the ordinal is the index: dfProteinLength is 1 and gives
// "Size (aa)". A forgotten title would leave a null pointer at the end, which DataFieldTitle can't
// turn into a string.
const std::array<const char*, DataFieldCount> DataFieldTitles = {
    "Index",
    "Size (aa)",
    "Protein IDs",
    "Protein Names",
    "Gene Names",
    "Descriptions",
    "Uniprot IDs",
    "RefSeq Pro IDs",
    "RefSeq mRNA IDs",
    "ENSEMBL IDs",
    "MGI IDs",
    "Mol Weight (kDa)",
    "Protein Copy Number 1",
    "Protein Copy Number 2",
    "Protein Copy Number 3",
    "mRNA Copy Number 1",
    "mRNA Copy Number 2",
    "mRNA Copy Number",
    "Protein Half Life 1",
    "Protein Half Life 2",
    "Protein Half Life 3",
    "mRNA Half Life 1",
    "mRNA Half Life 2",
    "mRNA Half Life",
    "Transcription Rate 1",
    "Transcription Rate 2",
    "Transcription Rate",
    "Translation Rate 1",
    "Translation Rate 2",
    "Translation Rate 3",
    "Protein Copy Number",
    "Protein Half Life",
    "Translation Rate",
    "Protein per mRNA",
    "Half-life ratio",
};

const std::array<const char*, DataFieldCount> DataFieldURLs = [] {
    std::array<const char*, DataFieldCount> urls{};
    // The array starts out with null pointers, so this makes fields without a link read as empty
    // strings.
    urls.fill("");
    urls[dfGeneNames] = "https://www.genecards.org/cgi-bin/carddisp.pl?gene=%s";
    urls[dfUniprot_IDs] = "https://www.uniprot.org/uniprot/%s";
    urls[dfRefSeqPro_IDs] = "https://www.ncbi.nlm.nih.gov/protein/%s";
    urls[dfRefSeqmRNAIDs] = "https://www.ncbi.nlm.nih.gov/nuccore/%s";
    urls[dfENSEMBL_IDs] = "https://www.ensembl.org/Mus_musculus/Transcript/Summary?db=core;t=%s";
    urls[dfMGI_IDs] = "https://www.informatics.jax.org/marker/%s";
    return urls;
}();

// This order differs from the enum: the length comes tenth, after the text fields. The 6 of the 35
// fields left out are the index, three averages (dfProteinCopyNumberA, dfProteinHalfLifeA,
// dfTranslationRateA) and the two derived measures.
const std::array<TDataField, DataSetColumnCount> DataSetColumnFields = {
    dfProteinIDs,         dfProteinNames,       dfGeneNames,
    dfProteinDescs,       dfUniprot_IDs,        dfRefSeqPro_IDs,
    dfRefSeqmRNAIDs,      dfENSEMBL_IDs,        dfMGI_IDs,
    dfProteinLength,      dfMolecularWeight,    dfProteinCopyNumber1,
    dfProteinCopyNumber2, dfProteinCopyNumber3, dfmRNACopyNumber,
    dfmRNACopyNumberR,    dfmRNACopyNumberA,    dfProteinHalfLife1,
    dfProteinHalfLife2,   dfProteinHalfLife3,   dfmRNAHalfLife,
    dfmRNAHalfLifeR,      dfmRNAHalfLifeA,      dfTranscriptionRate,
    dfTranscriptionRateR, dfTranscriptionRateA, dfTranslationRate1,
    dfTranslationRate2,   dfTranslationRate3,
};

const std::array<TDataField, 8> DefaultFields = {
    dfIndex,         dfGeneNames,       dfProteinNames,       dfProteinDescs,
    dfProteinLength, dfMolecularWeight, dfProteinCopyNumberA, dfmRNACopyNumberA,
};

// Offers averages but no single replicates, and contains all of DefaultFields except dfIndex. Keep
// the size in step with the list: unfilled places would silently become dfIndex, whose value is 0.
const std::array<TDataField, 19> MenuFields = {
    dfProteinNames,    dfProteinDescs,       dfProteinLength,  dfMolecularWeight,  dfProteinCopyNumberA,
    dfmRNACopyNumberA, dfGeneNames,          dfProteinIDs,     dfUniprot_IDs,      dfRefSeqPro_IDs,
    dfRefSeqmRNAIDs,   dfENSEMBL_IDs,        dfMGI_IDs,        dfProteinHalfLifeA, dfTranslationRateA,
    dfmRNAHalfLifeA,   dfTranscriptionRateA, dfProteinPerMRNA, dfHalfLifeRatio,
};

std::string DataFieldTitle(int field)
{
    // The range is tested before indexing, so 35 or -1 gives an empty title.
    return IsValidField(field) ? DataFieldTitles[field] : std::string();
}

// Divides by the number of values present, not by three: 2, -1 and 4 give 6 / 2 = 3. A replicate
// of 0 is present and counts.
double MeanOfReplicates(double r1, double r2, double r3)
{
    double sum = 0.0;
    int count = 0;
    for (double r : {r1, r2, r3}) {
        if (!IsMissing(r)) {
            sum += r;
            ++count;
        }
    }
    return count == 0 ? -1.0 : sum / count;
}

double MeasureRatio(double dividend, double divisor)
{
    // Missing values must be caught before dividing, or -1 over -1 would pass as a ratio of 1. A
    // dividend of 0 is allowed and gives 0.
    if (IsMissing(dividend) || IsMissing(divisor) || divisor == 0)
        return -1.0;
    return dividend / divisor;
}

// Reads the averages and writes only the two derived fields, so it can be run again after an
// average changes. If an average is missing, the ratio built on it is stored as -1.0.
void StoreDerivedMeasures(TDataSet& record)
{
    record.Value(dfProteinPerMRNA) =
        MeasureRatio(record.Value(dfProteinCopyNumberA), record.Value(dfmRNACopyNumberA));
    record.Value(dfHalfLifeRatio) =
        MeasureRatio(record.Value(dfProteinHalfLifeA), record.Value(dfmRNAHalfLifeA));
}
