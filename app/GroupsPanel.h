#pragma once

#include "app/GroupsSettings.h"
#include "data/DataSet.h"

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <cstdint>
#include <memory>

class QAction;
class QComboBox;
class QDockWidget;
class QLabel;
class QMainWindow;
class QTabWidget;
class QTableView;
class TGroupsTable;
class TListing;
class TOntologyHolder;
struct TGroupsOutcome;

// The Groups panel: the Gene Ontology terms enriched in the listed records, and the
// biological processes by a measure's median, in a dock widget at the bottom or the right
// of its host window, or floating. It follows the listing while it is shown, computing off
// the window's thread so that typing never waits for it. It reads the owner's records,
// listing and annotation, which outlive it; a chosen term goes to the owner as a query term.
class TGroupsPanel : public QObject
{
    Q_OBJECT

  public:
    TGroupsPanel(QMainWindow& host, const TDataSets& dataSets, const TListing& listing,
                 const TOntologyHolder& ontology);
    ~TGroupsPanel() override;

    // View -> Groups: shows or hides the panel, checked while it is shown.
    QAction* ShowAction() const;

    // The listing changed: redone while shown, else once it shows.
    void ResultChanged();
    // The annotation has loaded, or failed to.
    void OntologyLoaded();
    // Whether a computation is under way or waiting to start.
    bool Busy() const { return FRunning || FPending || FReady; }

    // The stored values: read before the panel is placed, written at the end.
    void LoadState(const TGroupsSettings& values);
    void SaveState(TGroupsSettings& values) const;
    void ApplyState();
    void StoreFloatingRect();
    // Once the host shows: a floating panel's whole frame is fitted onto its screen.
    void HostFirstShown();

    // The query after a term was chosen: the term alone, or added to the query (once).
    static QString QueryWithTerm(const QString& query, const QString& term, bool add);

  signals:
    // "go:0006099", to be listed alone or (add) together with the query.
    void TermChosen(const QString& term, bool add);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ShowSettingsInControls();
    void ControlsChanged();
    // Asks for the shown page to be computed: at once, or after the running computation.
    void Recompute();
    void StartComputation();
    // The window has put the listing's change on the screen: a result may follow it.
    void ListingPainted();
    void ShowOutcome(TGroupsOutcome& outcome);
    void ShowNewRows(QTableView* view);
    // Whether the panel can be seen: not hidden, nor behind another panel's tab.
    bool Shown() const;
    void ShowUnavailable();
    void ChooseRow(QTableView* view, int row, bool add);
    void FitDockedHeight();

    QMainWindow& FHost;
    const TDataSets& FDataSets;
    const TListing& FListing;
    const TOntologyHolder& FOntology;

    QDockWidget* GroupsDock = nullptr;
    QTabWidget* GroupsPages = nullptr;
    QComboBox* GroupsOntology = nullptr;
    QLabel* GroupsMapped = nullptr;
    QTableView* GroupsTerms = nullptr;
    QComboBox* GroupsMeasure = nullptr;
    QLabel* GroupsMeasured = nullptr;
    QTableView* GroupsByMeasure = nullptr;
    QLabel* GroupsNote = nullptr;
    TGroupsTable* FTerms = nullptr;
    TGroupsTable* FByMeasure = nullptr;

    TGroupsSettings FSettings;
    // Set while the controls are filled from the settings: no change of the user's.
    bool FFilling = false;
    // Set once the docked panel's height was fitted to the window, at its first showing.
    bool FHeightFitted = false;
    // What is shown is older than the listing and the choices: redone when the panel shows.
    bool FStale = true;
    // One computation at a time; a change meanwhile asks for one more after it.
    bool FRunning = false;
    bool FPending = false;
    // A result waits for the window's repaint of the listing's change, so that the panel's
    // repaint never lands in the frame of a keystroke; the wait has a limit, for a change
    // the window shows nothing of.
    bool FAwaitingListingPaint = false;
    std::shared_ptr<TGroupsOutcome> FReady;
    QTimer FListingPaintLimit;
    // The modifiers of the last mouse press on a table, for its click.
    Qt::KeyboardModifiers FClickModifiers;
    QThreadPool FPool;
};
