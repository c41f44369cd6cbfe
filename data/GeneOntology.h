#pragma once

// Gene Ontology annotations of human genes, reached from a mouse record by its gene symbol.

#include "data/DataSet.h"
#include "data/OntologySource.h"

#include "text/kpBasic.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

enum class TOntology : std::uint8_t { BiologicalProcess, MolecularFunction, CellularComponent };
inline constexpr int OntologyCount = 3;

// "biological process", "molecular function", "cellular component".
const char* OntologyTitle(TOntology ontology);
// "bp", "mf", "cc" (any letter case); false for anything else.
bool ParseOntologyAbbreviation(std::string_view text, TOntology& ontology);
// "GO:0006099".
std::string GoIdText(std::uint32_t goNumber);

// How a record reaches a human gene: its first gene name in ASCII upper case equals an
// official symbol, else an alias of exactly one gene, else none.
enum class TGeneMatch : std::uint8_t { None, Symbol, Alias };

struct TRecordGene {
    TGeneMatch Match = TGeneMatch::None;
    std::string Symbol;   // the human official symbol; empty for None
    std::string GeneName; // its full name
};

struct TGoTerm {
    std::uint32_t Number = 0;
    TOntology Ontology = TOntology::BiologicalProcess;
    std::string Name;
};

// A direct annotation of a record's human gene: the term and its evidence codes
// ("IDA", several joined by ", ").
struct TDirectTerm {
    std::uint32_t Number = 0;
    std::string Evidence;
};

// A damaged archive or table: what is wrong and where.
class EGeneOntologyError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// One term of an enrichment: k of the n mapped result records carry it, K of the N mapped
// background records; fold = (k/n)/(K/N); P the one-sided hypergeometric P(X >= k); Q the
// Benjamini-Hochberg q over all tested terms of the ontology.
struct TEnrichmentRow {
    std::uint32_t Number = 0;
    int k = 0, K = 0, n = 0, N = 0;
    double Fold = 0, P = 1, Q = 1;
};

// One biological-process term in the measures by function: N listed records with a value,
// their median, the two-sided Mann-Whitney U p against the other listed mapped records
// with a value, and the Benjamini-Hochberg q.
struct TGroupRow {
    std::uint32_t Number = 0;
    int N = 0;
    double Median = 0, P = 1, Q = 1;
};

class TGeneOntology final : public TOntologySource
{
  public:
    // Reads the tables from a ZIP archive in memory (the embedded one, or a test's) and maps
    // the records; throws EGeneOntologyError for a damaged archive or table.
    TGeneOntology(std::span<const std::uint8_t> archive, const TDataSets& records);
    ~TGeneOntology() override;

    std::size_t RecordCount() const;
    const TRecordGene& GeneOf(std::size_t record) const;
    // Direct terms of the record's gene in one ontology, by term number.
    std::vector<TDirectTerm> DirectTerms(std::size_t record, TOntology ontology) const;
    // nullptr for a number that names no term.
    const TGoTerm* Term(std::uint32_t goNumber) const;
    // Records per match kind: [None], [Symbol], [Alias].
    int MappedCount(TGeneMatch match) const;

    // Terms of the ontology with 5 to 500 background records, k >= 1, sorted by P then number.
    std::vector<TEnrichmentRow> Enrich(std::span<const std::int32_t> result, TOntology ontology) const;
    // Biological-process terms with at least 20 listed records with a value, sorted by median
    // (largest first), then number.
    std::vector<TGroupRow> Groups(std::span<const std::int32_t> listed, TDataField measure) const;

    bool Available(std::string& error) const override;
    tInt32s RecordsInTerm(std::uint32_t goNumber) const override;
    tInt32s RecordsInTermsNamed(std::u16string_view word, bool wordStart, bool wordEnd) const override;
    tInt32s UnmappedRecords() const override;

  private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// The annotation read from an archive when a search or a caller first needs it, so that a
// command that never asks pays nothing; a damaged or missing one is kept as its error.
class TGeneOntologyOnDemand final : public TOntologySource
{
  public:
    TGeneOntologyOnDemand(std::span<const std::uint8_t> archive, const TDataSets& records);
    ~TGeneOntologyOnDemand() override;
    // nullptr when the annotation cannot be read; error says why.
    const TGeneOntology* Get(std::string& error) const;

    bool Available(std::string& error) const override;
    tInt32s RecordsInTerm(std::uint32_t goNumber) const override;
    tInt32s RecordsInTermsNamed(std::u16string_view word, bool wordStart, bool wordEnd) const override;
    tInt32s UnmappedRecords() const override;

  private:
    const TGeneOntology* Loaded() const;

    std::span<const std::uint8_t> FArchive;
    const TDataSets& FRecords;
    mutable std::unique_ptr<TGeneOntology> FOntology;
    mutable std::string FError;
    mutable bool FTried = false;
};

// The archive the program carries; empty when it was built without one.
std::span<const std::uint8_t> EmbeddedGeneOntologyArchive();
