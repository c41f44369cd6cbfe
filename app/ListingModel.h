#pragma once

#include "data/DataSet.h"
#include "data/IdList.h"
#include "data/OntologySource.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class TListing;
enum class TSearchMode;

// The window's one listing, observed: the grid, the panels and the dialogs read it here and
// hear here when it changed. Changes go through it so that each is told once.
class TListingModel : public QObject
{
    Q_OBJECT

  public:
    // Borrows the records, which outlive it.
    TListingModel(const TDataSets& records, QObject* parent);
    ~TListingModel() override;

    const TListing& Listing() const { return *FListing; }

    // Each says Listed() when it lists anew (a rejected query lists nothing anew, too).
    void SetQuery(const QString& text, TSearchMode mode);
    void SetIdList(const std::vector<std::u16string>& entries);
    void SetIdListResult(TIdListResult result);
    // The next query runs whatever it is, without the list.
    void ClearIdList();
    void SetDoNotSearchIDs(bool value);
    // Where go: terms find their records; lists nothing anew.
    void SetOntology(const TOntologySource* source);
    // The order alone: the grid, which shows it, repaints itself on a sort change.
    void SetSortFields(int listAllField, int searchField);
    void SetSortField(int field);
    void SetDescending(bool value);
    void Prepare() const;

  signals:
    // Other records, or the same after a new query: the sort field may have changed too.
    void Listed();

  private:
    std::unique_ptr<TListing> FListing;
};
