#pragma once

#include "text/kpBasic.h"

#include <cstdint>
#include <string>
#include <string_view>

// The record sets that "go:" terms name, as the search reads them. The gene ontology
// implements it; a search without one refuses "go:" terms. Every set is in record order.
class TOntologySource
{
  public:
    virtual ~TOntologySource() = default;
    // Whether the annotation can be read, loading it on first use; false: error says why.
    virtual bool Available(std::string& error) const = 0;
    // The records annotated to the term or to one of its descendants ("isa" and "part of"
    // only); none for a number that names no term. goNumber: 6099 for GO:0006099.
    virtual tInt32s RecordsInTerm(std::uint32_t goNumber) const = 0;
    // The records in any term whose name holds the word (lower case) as the text search
    // matches a keyword, with its word-start and word-end markers.
    virtual tInt32s RecordsInTermsNamed(std::u16string_view word, bool wordStart, bool wordEnd) const = 0;
    // The records that reach no human gene.
    virtual tInt32s UnmappedRecords() const = 0;
};
