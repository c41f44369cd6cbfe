/*
 * Wraps a TListing in a QObject and forwards changes to it. The setters that can list anew compare
 * the outcome with TListingOutcome::Same and emit Listed() for anything else. Clearing the list,
 * setting the ontology, the sort setters and Prepare pass straight through without a signal.
 */
#include "app/ListingModel.h"

#include "data/Listing.h"

TListingModel::TListingModel(const TDataSets& records, QObject* parent)
    : QObject(parent), FListing(std::make_unique<TListing>(records))
{
    setObjectName(QStringLiteral("ListingModel"));
}

// Defaulted here and not in the header, which only declares TListing: the unique_ptr needs the
// complete type to delete it.
TListingModel::~TListingModel() = default;

void TListingModel::SetQuery(const QString& text, TSearchMode mode)
{
    if (FListing->SetQuery(text.toStdU16String(), mode) != TListingOutcome::Same)
        emit Listed();
}

void TListingModel::SetIdList(const std::vector<std::u16string>& entries)
{
    if (FListing->SetIdList(entries) != TListingOutcome::Same)
        emit Listed();
}

void TListingModel::SetIdListResult(TIdListResult result)
{
    if (FListing->SetIdListResult(std::move(result)) != TListingOutcome::Same)
        emit Listed();
}

void TListingModel::ClearIdList()
{
    FListing->ClearIdList();
}

void TListingModel::SetDoNotSearchIDs(bool value)
{
    if (FListing->SetDoNotSearchIDs(value) != TListingOutcome::Same)
        emit Listed();
}

void TListingModel::SetOntology(const TOntologySource* source)
{
    FListing->SetOntology(source);
}

void TListingModel::SetSortFields(int listAllField, int searchField)
{
    FListing->SetSortFields(listAllField, searchField);
}

void TListingModel::SetSortField(int field)
{
    FListing->SetSortField(field);
}

void TListingModel::SetDescending(bool value)
{
    FListing->SetDescending(value);
}

void TListingModel::Prepare() const
{
    FListing->Prepare();
}
