/*
 * Keeps one listing of the records up to date as the query, the identifier list and the sort
 * settings change. SetQuery and SetIdListResult lead to Relist, which combines the query's matches
 * with the list and writes the status, while a new sort field leads to Resort. Both only mark a
 * sort as pending; SortIfNeeded carries it out when the order is first read, by the field in force
 * at that moment. The direction leaves the stored order alone and is applied on reading.
 */
#include "data/Listing.h"

#include "data/KeywordMatcher.h"
#include "data/Query.h"
#include "data/ResultList.h"

#include <algorithm>
#include <bit>
#include <iterator>

namespace
{

std::u16string CountText(const char* before, int count, const char* after)
{
    std::u16string text = AnsiToStr(before);
    text += AnsiToStr(std::to_string(count));
    text += AnsiToStr(after);
    return text;
}

} // namespace

// Members are initialised in the order the class declares them, so FSortKeys must stay declared
// before FSortOrders, which is built from it.
TListing::TListing(const TDataSets& records)
    : FRecords(records), FSearchTexts(records), FSortKeys(records), FPercentiles(records),
      FSortOrders(records, FSortKeys)
{
}

TListingOutcome TListing::SetQuery(std::u16string_view text, TSearchMode mode)
{
    // Read before FListed is set below, so that a first query, or one after ClearIdList or
    // SetOntology, takes neither shortcut.
    const bool ifChanged = mode == TSearchMode::IfChanged && FListed;
    std::u16string queryText = NormalizeQuery(text);
    if (ifChanged && queryText == FQueryText)
        return TListingOutcome::Same;
    FQueryText = std::move(queryText);
    FListed = true;

    if (FQueryText.empty()) {
        FQueryKey.clear();
        FError.clear();
        FHint.clear();
        SetSequence(FQueryMatches, int(FRecords.size()));
        return Relist();
    }
    TParsedQuery parsed = ParseQuery(FQueryText);
    // Differently spaced texts can share a key: "a|b" and "a | b" both give "a|b". FQueryText
    // already holds the new text here, while the matches and status stay.
    if (ifChanged && parsed.Key == FQueryKey)
        return TListingOutcome::Same;
    FQueryKey = std::move(parsed.Key);
    FError = std::move(parsed.Error);
    // Percentiles and ontology terms are read from the records only now.
    if (FError.empty())
        ResolveQueryTerms(parsed.Groups, TTermData{&FPercentiles, FOntology}, FError);
    // Tested a second time because resolving the terms may just have set FError.
    if (FError.empty())
        FQueryMatches = MatchKeywordGroups(FSearchTexts, parsed.Groups, FDoNotSearchIDs);
    else
        FQueryMatches.clear();
    // Judged on the query alone: if it matches records that the identifier list then drops, there
    // is no hint.
    FHint = FError.empty() && FQueryMatches.empty() ? EmptyResultHint(FQueryText) : std::string();
    return Relist();
}

TListingOutcome TListing::SetIdList(const std::vector<std::u16string>& entries)
{
    return SetIdListResult(FindIdList(FSearchTexts, entries));
}

TListingOutcome TListing::SetIdListResult(TIdListResult result)
{
    FIdList = std::move(result);
    // Without a valid query result to narrow, the query runs first and reaches Relist itself;
    // otherwise its stored matches are reused.
    if (!FListed)
        return SetQuery(std::u16string(FQueryText), TSearchMode::Forced);
    return Relist();
}

void TListing::ClearIdList()
{
    FIdList.reset();
    FListed = false;
}

TListingOutcome TListing::SetDoNotSearchIDs(bool value)
{
    if (value == FDoNotSearchIDs)
        return TListingOutcome::Same;
    FDoNotSearchIDs = value;
    // An empty query matches every record whatever this option says, so storing the value is
    // enough.
    if (FListed && !FQueryText.empty())
        return SetQuery(std::u16string(FQueryText), TSearchMode::Forced);
    return TListingOutcome::Same;
}

void TListing::SetOntology(const TOntologySource* source)
{
    FOntology = source;
    FListed = false;
}

TListingOutcome TListing::SetSortFields(int listAllField, int searchField)
{
    const int before = SortField();
    // A pending sort must run under the old field before the fields change, since Resort starts
    // from FSorted and ties keep that order.
    if ((SearchActive() ? searchField : listAllField) != before)
        SortIfNeeded();
    FListAllSortField = listAllField;
    FSearchSortField = searchField;
    return SortField() == before ? TListingOutcome::Same : Resort();
}

TListingOutcome TListing::SetSortField(int field)
{
    if (field == SortField())
        return TListingOutcome::Same;
    SortIfNeeded();
    (SearchActive() ? FSearchSortField : FListAllSortField) = field;
    return Resort();
}

TListingOutcome TListing::SetDescending(bool value)
{
    if (value == FDescending)
        return TListingOutcome::Same;
    FDescending = value;
    return TListingOutcome::New;
}

int TListing::ShownRowOf(std::int32_t record) const
{
    const tInt32s& sorted = Sorted();
    const auto listed = std::find(sorted.begin(), sorted.end(), record);
    if (listed == sorted.end())
        return -1;
    // With 5 records listed descending, position 1 is row 5 - 1 - 1 = 3, and row 3 leads back to
    // position 1.
    const std::size_t position = std::size_t(listed - sorted.begin());
    // The reversal is its own inverse.
    return int(ListedPosition(position));
}

tInt32s TListing::Rows() const
{
    tInt32s rows = Sorted();
    if (FDescending)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

void TListing::Prepare() const
{
    FSearchTexts.Prepare(FDoNotSearchIDs);
    if (IsTextField(FSearchSortField))
        FSortKeys.TextRanks(TDataField(FSearchSortField));
}

TListingOutcome TListing::Relist()
{
    // FError lasts until another query replaces it, so setting an identifier list after a rejected
    // query is rejected too.
    if (!FError.empty()) {
        FMatches.clear();
        FStatus = RejectedQueryText(FError);
    } else if (FIdList) {
        // Both lists are in record order.
        FMatches.clear();
        // Needs both inputs ascending and keeps the result so: {1, 4, 7} and {4, 5, 7} give {4,
        // 7}.
        std::set_intersection(FQueryMatches.begin(), FQueryMatches.end(), FIdList->Matches.begin(),
                              FIdList->Matches.end(), std::back_inserter(FMatches));
        FStatus = WithHintText(IdListStatusText(*FIdList), FHint);
    } else {
        FMatches = FQueryMatches;
        FStatus = FQueryText.empty() ? ShowingAllText(int(FMatches.size()))
                                     : WithHintText(FoundItemsText(int(FMatches.size())), FHint);
    }
    // A new listing is sorted from record order.
    FSorted = FMatches;
    FSortPending = true;
    FSortFromRecordOrder = true;
    return FError.empty() ? TListingOutcome::New : TListingOutcome::Rejected;
}

TListingOutcome TListing::Resort()
{
    // The order shown is sorted again, as it stands: the sort is not stable, so records
    // that compare alike keep the order the earlier sort left them in.
    FSortPending = true;
    FSortFromRecordOrder = false;
    return TListingOutcome::New;
}

void TListing::SortIfNeeded() const
{
    if (!FSortPending)
        return;
    FSortPending = false;
    const int field = SortField();
    // For a text field without ranks, the count picks the method below. With 10000 records the
    // limit is 40000: 3000 matches cost 3000 * 12 = 36000 and are collated directly, 4000 cost
    // 48000 and use ranks.
    const std::size_t count = FSorted.size();
    // Every record, from record order: the order is the one the last such sort left.
    if (FSortFromRecordOrder && count == FRecords.size()) {
        FSorted = FSortOrders.AllRecords(field);
        return;
    }
    // Ranking every record's text pays for many sorts or a long list; a few matches sorted
    // once cost less collating only their comparisons. Both give the same order.
    if (IsTextField(field) && !FSortKeys.Prepared(TDataField(field)) &&
        count * std::size_t(std::bit_width(count)) <= 4 * FRecords.size())
        SortItemIndexes(FRecords, FSorted, field);
    else
        SortItemIndexes(FRecords, FSortKeys, FSorted, field);
}

std::u16string ShowingAllText(int count)
{
    return CountText("Showing all ", count, " items.");
}

std::u16string FoundItemsText(int count)
{
    if (count == 0)
        return u"No items has been found.";
    if (count == 1)
        return u"1 items has been found.";
    return CountText("", count, " items have been found.");
}

std::u16string RejectedQueryText(std::string_view error)
{
    return u"Nothing listed: " + BytesToStr(error, cpUtf8) + u".";
}

std::u16string WithHintText(std::u16string status, std::string_view hint)
{
    if (hint.empty())
        return status;
    std::u16string text = BytesToStr(hint, cpUtf8);
    // Only an ASCII letter is raised, and a question keeps its own mark: "copies:5..1 holds no
    // value; did you mean 1..5?" gains a capital C and no full stop.
    if (text.front() >= u'a' && text.front() <= u'z')
        text.front() = char16_t(text.front() - u'a' + u'A');
    status += u" " + text;
    if (text.back() != u'?')
        status += u'.';
    return status;
}
