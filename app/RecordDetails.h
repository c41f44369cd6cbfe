#pragma once

#include "data/DataSet.h"
#include "data/Statistics.h"
#include "text/kpBasic.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class TGeneOntology;

// One node of the data panel's tree: its text, its link (0: none), its children and the
// hint shown over it (empty: none).
struct TDetailNode {
    QString Text;
    std::uint32_t LinkCode = 0;
    std::vector<TDetailNode> Children;
    QString Hint = {};
};
using TDetailNodes = std::vector<TDetailNode>;

// Field in bits 24..31, list element in 16..23, record in 0..15; 0 when any part does
// not fit, so such an entry simply has no link.
std::uint32_t MakeLinkCode(int field, int element, int record);

// A Gene Ontology term's page: its number under a field number that no field has, so that
// the term's link travels as any other. 0 for a number beyond 24 bits.
std::uint32_t MakeGoLinkCode(std::uint32_t goNumber);
// "https://amigo.geneontology.org/amigo/term/GO:0006099".
QString GoTermUrl(std::uint32_t goNumber);

struct TLinkTarget {
    int Field = 0;
    int Element = 0;
    int Record = 0;
};
TLinkTarget UnpackLinkCode(std::uint32_t linkCode);

// Appends the group of a list field: nothing for an empty list; with a suffix the first
// entry plus suffix and the others below it; one entry as "Title: entry"; several under
// the title. Entries of a field with a template are linked.
void AddListNodes(TDetailNodes& nodes, const TDataSet& record, int recordIndex, TDataField field,
                  const std::optional<QString>& suffix, const TDataFiledInfos& fieldInfos);
// Appends "Title = value" (the study's average) for a positive value, with the positive
// measurements below it, each named: "experiment = ...", "replicate = ...".
void AddMeasureNodes(TDetailNodes& nodes, const TDataSet& record, TDataField field, TDataField experiment,
                     TDataField replicate, const TNumberSeparators& separators);

// Every group of a record, in the panel's order.
TDetailNodes BuildRecordDetails(const TDataSet& record, int recordIndex, const TDataFiledInfos& fieldInfos,
                                const TNumberSeparators& separators);

// Appends "Rank in the data set" with one entry per average measure the record has:
// "Protein Copy Number: rank 12 of 5,028, top 0.2 %".
void AddRankNodes(TDetailNodes& nodes, const TDataSet& record, const TFieldRanks& ranks,
                  const TNumberSeparators& separators);

// The group "Gene Ontology": the human gene the record reaches by its symbol and its direct
// terms in the three ontologies, each linked to its page, its evidence codes as the hint.
// Without an ontology the group says that the annotation loads, or, given an unavailable
// text, that text.
void AddGeneOntologyNodes(TDetailNodes& nodes, int recordIndex, const TGeneOntology* ontology,
                          const QString& unavailable);

// The template with its "%s" replaced by the percent-encoded identifier. The template is
// never interpreted as a format: other "%" sequences stay as they are.
QString LinkUrl(const QString& urlTemplate, const QString& identifier);
// The address a link code points to; empty when the code names no entry with a template.
QString NodeLinkUrl(std::uint32_t linkCode, const TDataSets& dataSets, const TDataFiledInfos& fieldInfos);
