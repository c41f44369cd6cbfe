/*
 * Tests how a text is resolved to one data field, and which role a field plays within its measure.
 * A table of inputs drives the first test, which compares either the field found or the start of
 * the error text. The second test feeds each field's own title and alias back through the same
 * lookup. The third compares roles and role texts with fixed cases, then checks the field
 * predicates against the measure sets. The tests share only constant tables, so their order does
 * not matter.
 */
#include "data/FieldNames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

// Error is compared as a prefix, so a row may stop before the end of a long message. It stays
// empty where a field is found, as the text is not compared then.
struct TNameCase {
    const char* Name;
    int Field; // -1: refused
    const char* Error;
};

// Blanks around the input are ignored for the lookup but kept in the error, as " bogus " shows.
// The two bytes of a UTF-8 no-break space do not count as blanks, so that title is refused. The
// number 35 is one past the last field, 34.
const TNameCase NameCases[] = {
    {"0", dfIndex, ""},
    {"31", dfProteinHalfLifeA, ""},
    {"07", dfRefSeqPro_IDs, ""},
    {" 12\t", dfProteinCopyNumber1, ""},
    {"Protein Half Life", dfProteinHalfLifeA, ""},
    {"  mrna copy NUMBER 2 ", dfmRNACopyNumberR, ""},
    {"size (AA)", dfProteinLength, ""},
    {"halflife", dfProteinHalfLifeA, ""},
    {"HalfLife", dfProteinHalfLifeA, ""},
    {"mrnahalflife", dfmRNAHalfLifeA, ""},
    {" copies ", dfProteinCopyNumberA, ""},
    {"mrna", dfmRNACopyNumberA, ""},
    {"length", dfProteinLength, ""},
    {"weight", dfMolecularWeight, ""},
    {"transcription", dfTranscriptionRateA, ""},
    {"translation", dfTranslationRateA, ""},
    {"gene", dfGeneNames, ""},
    {"uniprot", dfUniprot_IDs, ""},
    {"ipi", dfProteinIDs, ""},
    {"ensembl", dfENSEMBL_IDs, ""},
    {"name", dfProteinNames, ""},
    {"desc", dfProteinDescs, ""},
    {"refseq", -1,
     "alias 'refseq' stands for several fields (7 RefSeq Pro IDs, 8 RefSeq mRNA IDs): name one of them by "
     "its number or title"},
    {"ID", -1,
     "alias 'ID' stands for several fields (2 Protein IDs, 4 Gene Names, 6 Uniprot IDs, 7 RefSeq Pro IDs, 8 "
     "RefSeq mRNA IDs, 9 ENSEMBL IDs, 10 MGI IDs): name one of them by its number or title"},
    {"33", dfProteinPerMRNA, ""},
    {"Half-life RATIO", dfHalfLifeRatio, ""},
    {"permrna", dfProteinPerMRNA, ""},
    {"hlratio", dfHalfLifeRatio, ""},
    {"35", -1,
     "unknown field '35': give a number from 0 to 34, a title or one of the aliases gene, uniprot, "
     "ipi, ensembl, name, desc, length, weight, copies, mrna, halflife, mrnahalflife, transcription, "
     "translation, permrna, hlratio"},
    {"go", -1, "unknown field 'go': "}, // the ontology names no field
    {"99999999999999999999", -1, "unknown field '99999999999999999999': give a number"},
    {"-1", -1, "unknown field '-1': "},
    {" bogus ", -1, "unknown field ' bogus ': "},
    {"", -1, "unknown field '': "},
    {"half life", -1, "unknown field 'half life': "},
    {"halflife:", -1, "unknown field 'halflife:': "},
    {"Protein Half Life\xc2\xa0", -1, "unknown field 'Protein Half Life\xc2\xa0': "},
};

TEST(FieldNamesTests, FindsANumberTitleOrSingleFieldAlias)
{
    for (const TNameCase& c : NameCases) {
        SCOPED_TRACE(c.Name);
        // No row expects this field, so a lookup that reports success without setting the result
        // fails the comparison below.
        TDataField field = dfMGI_IDs;
        std::string error;
        const bool found = FindFieldByName(c.Name, field, error);
        EXPECT_EQ(found, c.Field >= 0);
        if (found)
            EXPECT_EQ(field, c.Field);
        else
            EXPECT_TRUE(error.starts_with(c.Error)) << error;
    }
}

TEST(FieldNamesTests, EveryTitleAndEveryAliasFindsItsField)
{
    for (int f = 0; f < DataFieldCount; ++f) {
        TDataField field{};
        std::string error;
        ASSERT_TRUE(FindFieldByName(DataFieldTitles[f], field, error)) << f;
        EXPECT_EQ(field, f);
        // An empty alias means that no alias leads to this field alone, and the way back is tested
        // only for the others.
        if (const std::string_view alias = FieldAlias(TDataField(f)); !alias.empty()) {
            ASSERT_TRUE(FindFieldByName(alias, field, error)) << alias;
            EXPECT_EQ(field, f);
        }
    }
    // 'refseq' stands for fields 7 and 8, so neither owns it, and 'halflife' belongs to the
    // average, not to the study's average.
    EXPECT_EQ(FieldAlias(dfRefSeqPro_IDs), "");
    EXPECT_EQ(FieldAlias(dfProteinHalfLife3), "");
}

// The data set's triples are "experiment, replicate, average", in the study's order.
TEST(FieldNamesTests, EachMeasureHasItsExperimentReplicateAndAverage)
{
    struct TRoleCase {
        TDataField Field;
        TFieldRole Role;
        const char* Text;
    };
    // The numbers in the texts are field numbers. Protein copies have a separate Average, which
    // takes field 14 and falls back to the mean of 12 and 13; for mRNA copies the alias leads to
    // the study's average itself. The last row is one past the last field and must give no role
    // and no text.
    const TRoleCase cases[] = {
        {dfProteinLength, TFieldRole::Single, "computed from the sequence"},
        {dfMolecularWeight, TFieldRole::Single, "computed from the sequence"},
        {dfProteinCopyNumber1, TFieldRole::Experiment, "experiment, replicated in 13"},
        {dfProteinCopyNumber2, TFieldRole::Replicate, "replicate of experiment 12"},
        {dfProteinCopyNumber3, TFieldRole::StudyAverage, "study's average of 12 and 13"},
        {dfProteinCopyNumberA, TFieldRole::Average, "as 14, else mean of 12 and 13"},
        {dfmRNACopyNumber, TFieldRole::Experiment, "experiment, replicated in 16"},
        {dfmRNACopyNumberR, TFieldRole::Replicate, "replicate of experiment 15"},
        {dfmRNACopyNumberA, TFieldRole::StudyAverage, "study's average of 15 and 16"},
        {dfProteinHalfLife3, TFieldRole::StudyAverage, "study's average of 18 and 19"},
        {dfProteinHalfLifeA, TFieldRole::Average, "as 20, else mean of 18 and 19"},
        {dfmRNAHalfLifeA, TFieldRole::StudyAverage, "study's average of 21 and 22"},
        {dfTranscriptionRateR, TFieldRole::Replicate, "replicate of experiment 24"},
        {dfTranslationRate1, TFieldRole::Experiment, "experiment, replicated in 28"},
        {dfTranslationRateA, TFieldRole::Average, "as 29, else mean of 27 and 28"},
        {dfProteinPerMRNA, TFieldRole::Derived, "computed: 30 over 17"},
        {dfHalfLifeRatio, TFieldRole::Derived, "computed: 31 over 23"},
        {dfIndex, TFieldRole::None, ""},
        {dfGeneNames, TFieldRole::None, ""},
        {TDataField(DataFieldCount), TFieldRole::None, ""},
    };
    for (const TRoleCase& c : cases) {
        SCOPED_TRACE(int(c.Field));
        EXPECT_EQ(FieldRole(c.Field), c.Role);
        EXPECT_EQ(FieldRoleText(c.Field), c.Text);
    }
    // Every measure field has a role, and the alias of a measure names its average.
    std::set<TDataField> inSets;
    for (const TMeasureFields& set : MeasureFieldSets) {
        // The set drops duplicates, so one field may fill two roles of a measure.
        inSets.insert({set.Experiment, set.Replicate, set.StudyAverage, set.Average});
        EXPECT_FALSE(FieldAlias(set.Average).empty()) << set.Measure;
    }
    for (int f = 0; f < DataFieldCount; ++f) {
        EXPECT_EQ(IsMeasureField(f), FieldRole(TDataField(f)) != TFieldRole::None) << f;
        // Both directions are tested: a number field that is neither the weight nor derived must
        // be in a measure set, and a field in a set must be such a number field.
        EXPECT_EQ(IsNumberField(f) && f != dfMolecularWeight && !IsDerivedField(f),
                  inSets.contains(TDataField(f)))
            << f;
    }
}

} // namespace
