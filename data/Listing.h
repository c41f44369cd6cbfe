#pragma once

#include "data/DataSet.h"
#include "data/IdList.h"
#include "data/SearchTexts.h"
#include "data/SortKeys.h"
#include "data/SortOrders.h"
#include "data/Statistics.h"

#include "text/kpBasic.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TOntologySource;

enum class TSearchMode {
    IfChanged, // skip when the text or the key equals the last one
    Forced,    // always run (an option that changes the matching was toggled, a one-shot query)
};

// What a change did.
enum class TListingOutcome {
    Same,     // the same query (normal form or key) or setting: nothing was listed anew
    New,      // the records or their order were listed anew
    Rejected, // a field term could not be read: nothing is listed, Error() says why
};

// One listing of the records: what is asked (a query, an identifier list, whether the
// identifiers are searched), how it is sorted (the field for a full listing and for a
// search, the direction) and the order it is shown in. The window and the query tool
// both list through it, so they list alike. Borrows the records: construct it beside them.
// Not for use from several threads.
class TListing
{
  public:
    explicit TListing(const TDataSets& records);

    // --- What is listed ---------------------------------------------------------------
    // The records matching the query (all of them for an empty one) and, while a list is
    // set, carrying one of its entries. IfChanged skips a query whose normal form or key
    // equals the last one's; the first query always lists.
    TListingOutcome SetQuery(std::u16string_view text, TSearchMode mode = TSearchMode::IfChanged);
    // Narrows the listing to the records carrying one of the entries (as "id:" finds them).
    TListingOutcome SetIdList(const std::vector<std::u16string>& entries);
    // The same with the list already found (FindIdList over these records), as a caller
    // does that finds a long list away from its user's thread.
    TListingOutcome SetIdListResult(TIdListResult result);
    // Drops the list and lists nothing anew: the next query runs whatever it is, and the
    // query alone decides again.
    void ClearIdList();
    // Re-runs an active search (never an identifier list, which reads no search text).
    TListingOutcome SetDoNotSearchIDs(bool value);
    // The record sets "go:" terms read (borrowed; none: such a query is rejected). Lists
    // nothing anew: the next query runs whatever it is.
    void SetOntology(const TOntologySource* source);

    // --- How it is sorted ---------------------------------------------------------------
    // A new listing is sorted from record order; another sort field sorts the order shown
    // again, so ties keep the order the earlier field left (the sort is not stable).
    // The fields a full listing and a search sort by.
    TListingOutcome SetSortFields(int listAllField, int searchField);
    // The field of the kind in force (a full listing or a search).
    TListingOutcome SetSortField(int field);
    // A descending listing shows the ascending one reversed, equal values included.
    TListingOutcome SetDescending(bool value);

    // --- Reading it -------------------------------------------------------------------
    std::size_t Count() const { return FMatches.size(); }
    bool Empty() const { return FMatches.empty(); }
    // The record at a row in shown order; shownRow must be below Count().
    std::int32_t RecordAt(std::size_t shownRow) const { return Sorted()[ListedPosition(shownRow)]; }
    // The shown row of a record, or -1 when it is not listed.
    int ShownRowOf(std::int32_t record) const;
    // The records in shown order.
    tInt32s Rows() const;
    // The records ascending by the sort field, whatever the direction.
    const tInt32s& Sorted() const
    {
        SortIfNeeded();
        return FSorted;
    }
    // The records in record order, as the query and the list found them.
    const tInt32s& Matches() const { return FMatches; }

    // Why the last query was rejected; empty when it ran.
    const std::string& Error() const { return FError; }
    // Why the last query, which ran, may have listed nothing (EmptyResultHint); empty
    // where it lists something or no reason is seen. UTF-8.
    const std::string& Hint() const { return FHint; }
    // A query or a list narrows the listing.
    bool SearchActive() const { return !FQueryText.empty() || FIdList.has_value(); }
    bool HasIdList() const { return FIdList.has_value(); }
    // The normal form of the last query that reached the listing.
    const std::u16string& QueryText() const { return FQueryText; }
    // What the list found; only while a list is set.
    const TIdListResult* IdListResult() const { return FIdList ? &*FIdList : nullptr; }
    // The status of the listing: "Showing all %d items.", the count found (and the hint
    // where nothing is), a rejected query's reason, or what a list found.
    const std::u16string& StatusText() const { return FStatus; }

    bool DoNotSearchIDs() const { return FDoNotSearchIDs; }
    int SortField() const { return SearchActive() ? FSearchSortField : FListAllSortField; }
    int ListAllSortField() const { return FListAllSortField; }
    int SearchSortField() const { return FSearchSortField; }
    bool Descending() const { return FDescending; }

    const TDataSets& Records() const { return FRecords; }
    // Builds what the next search and sort read, so that their keystroke does not pay for it.
    void Prepare() const;

  private:
    // The position in Sorted() of a shown row: the one home of the reversal.
    std::size_t ListedPosition(std::size_t shownRow) const
    {
        return FDescending ? FMatches.size() - 1 - shownRow : shownRow;
    }
    // Lists anew: the query's matches, narrowed by the list; sorted when first read.
    TListingOutcome Relist();
    TListingOutcome Resort();
    // Sorting waits for the first reader: a count or a statistic needs none.
    void SortIfNeeded() const;

    const TDataSets& FRecords;
    TSearchTexts FSearchTexts;
    TSortKeys FSortKeys;
    TFieldPercentiles FPercentiles;
    const TOntologySource* FOntology = nullptr;
    TSortOrders FSortOrders;

    bool FListed = false; // false until the first query: it always lists
    std::u16string FQueryText;
    std::u16string FQueryKey;
    std::string FError;
    std::string FHint;
    tInt32s FQueryMatches; // record order; every record while the query is empty
    std::optional<TIdListResult> FIdList;
    bool FDoNotSearchIDs = true;

    int FListAllSortField = DefaultSortingField;
    int FSearchSortField = DefaultSearchSortingField;
    bool FDescending = false;

    tInt32s FMatches;
    mutable tInt32s FSorted;
    mutable bool FSortPending = false;
    bool FSortFromRecordOrder = false; // the pending sort starts from record order
    std::u16string FStatus;
};

// Status texts: "Showing all %d items." and the count of a search.
std::u16string ShowingAllText(int count);
std::u16string FoundItemsText(int count);
// The status of a rejected query: what could not be read.
std::u16string RejectedQueryText(std::string_view error);
// The status with a query's hint after it (see TListing::Hint).
std::u16string WithHintText(std::u16string status, std::string_view hint);
