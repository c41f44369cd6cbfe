#pragma once

#include "data/DataSet.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The layout of a record's search text, kept here alone: per searched field
// (SearchedFields) a code 2, then the field's values separated by code 3. Appended to
// target as the record holds it, in its code page and not yet lowered.
void AppendSearchBytes(const TDataSet& record, bool doNotSearchIDs, std::string& target);

// The search texts (see SearchText) of all records, for both choices of doNotSearchIDs.
// Records never change once loaded, so each set of texts is built once, on first use,
// instead of for every record of every search. Borrows the records: construct it beside
// them; it rebuilds when their count changes. Not for use from several threads.
class TSearchTexts
{
  public:
    explicit TSearchTexts(const TDataSets& dataSets) : FDataSets(dataSets) {}

    std::size_t Count() const { return FDataSets.size(); }
    // record must be below Count().
    const TDataSet& Record(std::size_t record) const { return FDataSets[record]; }
    // record must be below Count().
    std::u16string_view Text(std::size_t record, bool doNotSearchIDs) const;
    // The same text as lower-cased Windows-1252 bytes, one per character.
    std::string_view Bytes(std::size_t record, bool doNotSearchIDs) const;
    // The part of a search text that holds one text field of the record: its values,
    // lowered as the search lowers them, separated by code 3. Read from the names-only
    // text for NameFields, from the full one otherwise; record must be below Count().
    std::u16string_view FieldText(std::size_t record, TDataField field) const;

    // Builds the texts now (for that choice of doNotSearchIDs) instead of in the first search.
    void Prepare(bool doNotSearchIDs) const { Scope(doNotSearchIDs); }

    // Sets present[r] to 1 for every record whose search text contains keyword as a
    // plain substring, 0 for all others (a quick scan of all records at once). Returns
    // false when it cannot tell, and then leaves present alone.
    bool MarkRecordsContaining(std::u16string_view keyword, bool doNotSearchIDs,
                               std::vector<char>& present) const;

  private:
    struct TScope {
        std::string Bytes;                   // the texts as lower-cased 8-bit characters, back to back
        std::unique_ptr<char16_t[]> Decoded; // the same, decoded where IsDecoded says so
        std::vector<bool> IsDecoded;
        std::vector<std::size_t> Starts; // Count() + 1 offsets, the same in both
    };
    const TScope& Scope(bool doNotSearchIDs) const;

    const TDataSets& FDataSets;
    mutable std::array<TScope, 2> FScopes;
};
