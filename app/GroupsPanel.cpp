// The Groups panel: the Gene Ontology terms of the listed records, enriched ones and the
// biological processes by a measure.

#include "app/GroupsPanel.h"

#include "app/GroupsTable.h"
#include "app/OntologyHolder.h"
#include "app/PlotAccessible.h"
#include "app/ScreenFit.h"
#include "data/GeneOntology.h"
#include "data/Listing.h"
#include "data/Statistics.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>
#include <utility>

// What one computation found for one page.
struct TGroupsOutcome {
    // The page that was computed, which need not be the one showing by the time the outcome
    // arrives: StartComputation drops it on a mismatch, ShowOutcome picks the label and the table
    // by it.
    int Page = 0;
    std::vector<TGroupsRow> Rows;
    int Listed = 0;    // the listed records
    int Mapped = 0;    // those with a human gene
    int WithValue = 0; // those with a human gene and a value of the measure
};

namespace
{

// The other page, 1, holds the measures by function.
constexpr int EnrichmentPage = 0;

// The number grouped with the user's own separators, for the lines of counts.
QString Count(int count)
{
    return QString::fromStdU16String(IntToStrGrouped(count, UserNumberSeparators()));
}

// Takes UTF-8. An empty title comes back empty, since there is no first character to raise.
QString Capitalized(const char* text)
{
    QString result = QString::fromUtf8(text);
    if (!result.isEmpty())
        result[0] = result[0].toUpper();
    return result;
}

// Runs on the pool's thread, so it gets all it needs as arguments and touches neither a widget nor
// the panel's fields. The three counts are taken for both pages, the rows only for the one asked
// for.
TGroupsOutcome Compute(const TGeneOntology& ontology, const TDataSets& records, const tInt32s& listed,
                       int page, TOntology kind, TDataField measure)
{
    TGroupsOutcome outcome;
    outcome.Page = page;
    outcome.Listed = static_cast<int>(listed.size());
    for (const std::int32_t record : listed) {
        // The range is tested before GeneOf is asked, as a listed number may lie outside the
        // annotation. Such a record still counts as listed: of {3, -1, 7}, where 3 has a gene and
        // 7 has none, Listed is 3 and Mapped is 1.
        if (record < 0 || static_cast<std::size_t>(record) >= ontology.RecordCount() ||
            ontology.GeneOf(static_cast<std::size_t>(record)).Match == TGeneMatch::None)
            continue;
        ++outcome.Mapped;
        // The bool adds 0 or 1, and only mapped records get this far, so WithValue never exceeds
        // Mapped. The index was held against the annotation's record count, so the records must be
        // at least as many and in the same order.
        outcome.WithValue += !IsMissing(MeasureValue(records[static_cast<std::size_t>(record)], measure));
    }
    // A number without a term gives an empty name; the row itself is kept.
    const auto nameOf = [&](std::uint32_t number) {
        const TGoTerm* term = ontology.Term(number);
        return term ? QString::fromStdString(term->Name) : QString();
    };
    if (page == EnrichmentPage) {
        // The five values stand in the order of the columns after "Term" in FTerms: k, K, fold, p,
        // q. A change of the columns in the constructor needs the same change here.
        for (const TEnrichmentRow& row : ontology.Enrich(listed, kind))
            outcome.Rows.push_back(
                {row.Number, nameOf(row.Number), {double(row.k), double(row.K), row.Fold, row.P, row.Q}});
    } else {
        // Here the columns after "Term" are n, median, p and q. The table has no fifth one, so the
        // closing 0 only fills the row's last place.
        for (const TGroupRow& row : ontology.Groups(listed, measure))
            outcome.Rows.push_back(
                {row.Number, nameOf(row.Number), {double(row.N), row.Median, row.P, row.Q, 0}});
    }
    return outcome;
}

// A line of counts whose new text lays out nothing around it: the label sits alone in a
// holder without a layout, so its size hint never reaches the panel's layouts (a relayout
// there repaints the whole panel a frame later).
class TLineHolder : public QWidget
{
  public:
    // The label is a plain child, owned by the holder. A layout added here would pass the label's
    // size hint on, which is just what the holder keeps back.
    TLineHolder(QWidget* parent, const char* name) : QWidget(parent), FLine(new QLabel(this))
    {
        FLine->setObjectName(QString::fromLatin1(name));
        FLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The width is whatever the surrounding row gives, whatever the hint says; the height is
        // exactly the hint's.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    QLabel* Line() const { return FLine; }
    // One line of the label's font and no width, so the hint depends on the font and never on the
    // text.
    QSize sizeHint() const override { return {0, FLine->fontMetrics().height()}; }

  protected:
    void resizeEvent(QResizeEvent* event) override
    {
        // Without a layout nobody else sizes the label: left out, it would keep its first size
        // while the holder grows.
        FLine->setGeometry(rect());
        QWidget::resizeEvent(event);
    }
    void changeEvent(QEvent* event) override
    {
        // The font's height is the only thing the hint is made of, so a new font is the one change
        // the layouts must hear of.
        if (event->type() == QEvent::FontChange)
            updateGeometry();
        QWidget::changeEvent(event);
    }

  private:
    QLabel* FLine;
};

// Builds either page's table. The sort column and order should be the pair the model was
// constructed with, so that the header's arrow and the order of the rows agree from the start.
QTableView* NewTable(QWidget* parent, const char* name, TGroupsTable* model, int sortColumn,
                     Qt::SortOrder order)
{
    auto* view = new QTableView(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(true);
    view->setWordWrap(false);
    view->setCornerButtonEnabled(false);
    view->setItemDelegate(new TGroupsDelegate(view));
    // A scroll bar that comes and goes would resize the columns and the rows' frame.
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->verticalHeader()->hide();
    // Every row one line: the view measures none of them when thousands arrive.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Taken from the font at the time of building; as the sections are fixed, long or new contents
    // never change a row's height.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    QHeaderView* header = view->horizontalHeader();
    header->setHighlightSections(false);
    header->setSectionsMovable(false);
    // Widths from the widest text each column can hold, not from its rows.
    const QFontMetrics metrics(view->font());
    // The wider of sample text and title wins, the title with 16 pixels of extra room, and 12 more
    // go on top. With a sample of 70 and a title of 60 pixels the column gets max(70, 76) + 12 =
    // 88.
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString title = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        const QString widest = column == 0 ? QStringLiteral("GO:0000000") : QStringLiteral("0.00e-000");
        header->resizeSection(
            column, std::max(metrics.horizontalAdvance(widest), metrics.horizontalAdvance(title) + 16) + 12);
    }
    // The term's name takes all the width the other columns leave, which overrides the width the
    // loop just gave it.
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    // Before sorting is enabled, because enabling it sorts at once by whatever column the header's
    // indicator names.
    header->setSortIndicator(sortColumn, order);
    view->setSortingEnabled(true);
    view->viewport()->setCursor(Qt::PointingHandCursor);
    return view;
}

} // namespace

TGroupsPanel::TGroupsPanel(QMainWindow& host, const TDataSets& dataSets, const TListing& listing,
                           const TOntologyHolder& ontology)
    : FHost(host), FDataSets(dataSets), FListing(listing), FOntology(ontology)
{
    // With a single thread computations cannot overlap, and the destructor has at most one running
    // to wait for.
    FPool.setMaxThreadCount(1);
    // The fallback for a listing that changes without a repaint of the window: after 50 ms the
    // outcome is shown anyway. ListingPainted stops the timer when the repaint comes first.
    FListingPaintLimit.setSingleShot(true);
    FListingPaintLimit.setInterval(50);
    connect(&FListingPaintLimit, &QTimer::timeout, this, [this] { ListingPainted(); });
    // The window's repaints, after which the panel's own may come.
    FHost.installEventFilter(this);

    // The dock is the main window's child and is deleted with it, while the widgets below hang on
    // the dock. The panel only keeps pointers to them.
    GroupsDock = new QDockWidget(QStringLiteral("Groups"), &FHost);
    GroupsDock->setObjectName(QStringLiteral("GroupsDock"));
    GroupsDock->setAllowedAreas(Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    GroupsDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                            QDockWidget::DockWidgetFloatable);
    auto* content = new QWidget(GroupsDock);
    content->setObjectName(QStringLiteral("GroupsContent"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(8, 4, 8, 8);

    GroupsPages = new QTabWidget(content);
    GroupsPages->setObjectName(QStringLiteral("GroupsPages"));
    GroupsPages->setDocumentMode(true);

    // Enrichment of the result.
    FTerms = new TGroupsTable(
        {{QStringLiteral("GO ID"),
          QStringLiteral("The term; a click lists its records, Ctrl+click adds it to the search"),
          TGroupsColumnKind::GoId},
         {QStringLiteral("Term"), QStringLiteral("The term's name"), TGroupsColumnKind::Term},
         {QStringLiteral("k"),
          QStringLiteral("Listed records with a human gene in the term or a term below it"),
          TGroupsColumnKind::Count},
         {QStringLiteral("K"), QStringLiteral("Records of the whole data set with a human gene in the term"),
          TGroupsColumnKind::Count},
         {QStringLiteral("fold"),
          QStringLiteral("(k / n) / (K / N): n listed and N in all records with a human gene"),
          TGroupsColumnKind::Decimal},
         {QStringLiteral("p"), QStringLiteral("One-sided hypergeometric p, P(X \u2265 k)"),
          TGroupsColumnKind::Probability},
         {QStringLiteral("q"),
          QStringLiteral("Benjamini\u2013Hochberg q over all tested terms of the ontology"),
          TGroupsColumnKind::Probability}},
        5, Qt::AscendingOrder, this);
    auto* enrichment = new QWidget(GroupsPages);
    auto* enrichmentLayout = new QVBoxLayout(enrichment);
    enrichmentLayout->setContentsMargins(0, 6, 0, 0);
    auto* ontologyRow = new QHBoxLayout;
    auto* ontologyLabel = new QLabel(QStringLiteral("&Ontology:"), enrichment);
    // Each item carries its enum value as data. The settings store that value and not the item's
    // position, so the items can be reordered without changing the meaning of stored settings.
    GroupsOntology = new TNamedComboBox(enrichment);
    GroupsOntology->setAccessibleName(QStringLiteral("Ontology"));
    GroupsOntology->setObjectName(QStringLiteral("GroupsOntology"));
    for (const TOntology kind :
         {TOntology::BiologicalProcess, TOntology::MolecularFunction, TOntology::CellularComponent})
        GroupsOntology->addItem(Capitalized(OntologyTitle(kind)), static_cast<int>(kind));
    GroupsOntology->setToolTip(QStringLiteral("The ontology whose terms are tested"));
    ontologyLabel->setBuddy(GroupsOntology);
    auto* mapped = new TLineHolder(enrichment, "GroupsMapped");
    GroupsMapped = mapped->Line();
    ontologyRow->addWidget(ontologyLabel);
    ontologyRow->addWidget(GroupsOntology);
    ontologyRow->addSpacing(12);
    ontologyRow->addWidget(mapped, 1);
    enrichmentLayout->addLayout(ontologyRow);
    // Column 5 is p, ascending: the least probable terms come first. The same pair went to the
    // model above.
    GroupsTerms = NewTable(enrichment, "GroupsTerms", FTerms, 5, Qt::AscendingOrder);
    enrichmentLayout->addWidget(GroupsTerms, 1);
    // The order of the addTab calls fixes the page numbers: this tab must stay the first, as
    // EnrichmentPage is 0 and FSettings.Page holds the tab's index.
    GroupsPages->addTab(enrichment, QStringLiteral("&Enrichment"));

    // Measures by function.
    FByMeasure = new TGroupsTable(
        {{QStringLiteral("GO ID"),
          QStringLiteral("The term; a click lists its records, Ctrl+click adds it to the search"),
          TGroupsColumnKind::GoId},
         {QStringLiteral("Term"), QStringLiteral("The biological process"), TGroupsColumnKind::Term},
         {QStringLiteral("n"), QStringLiteral("Listed records with a human gene in the term and a value"),
          TGroupsColumnKind::Count},
         {QStringLiteral("median"), QStringLiteral("The median of their values"), TGroupsColumnKind::Decimal},
         {QStringLiteral("p"),
          QStringLiteral("Two-sided Mann\u2013Whitney U p against the other listed records with a human gene "
                         "and a value"),
          TGroupsColumnKind::Probability},
         {QStringLiteral("q"), QStringLiteral("Benjamini\u2013Hochberg q over the terms shown"),
          TGroupsColumnKind::Probability}},
        3, Qt::DescendingOrder, this);
    auto* measures = new QWidget(GroupsPages);
    auto* measuresLayout = new QVBoxLayout(measures);
    measuresLayout->setContentsMargins(0, 6, 0, 0);
    auto* measureRow = new QHBoxLayout;
    auto* measureLabel = new QLabel(QStringLiteral("&Measure:"), measures);
    GroupsMeasure = new TNamedComboBox(measures);
    GroupsMeasure->setAccessibleName(QStringLiteral("Measure"));
    GroupsMeasure->setObjectName(QStringLiteral("GroupsMeasure"));
    // As with the ontologies, the field's value is the item's data, by which
    // ShowSettingsInControls finds it again.
    for (const TDataField field : MeasureFields)
        GroupsMeasure->addItem(QString::fromStdString(DataFieldTitle(field)), static_cast<int>(field));
    GroupsMeasure->setToolTip(QStringLiteral("The measure whose median each biological process shows"));
    measureLabel->setBuddy(GroupsMeasure);
    auto* measured = new TLineHolder(measures, "GroupsMeasured");
    GroupsMeasured = measured->Line();
    measureRow->addWidget(measureLabel);
    measureRow->addWidget(GroupsMeasure);
    measureRow->addSpacing(12);
    measureRow->addWidget(measured, 1);
    measuresLayout->addLayout(measureRow);
    // Column 3 is the median, descending: the processes with the highest values come first.
    GroupsByMeasure = NewTable(measures, "GroupsByMeasure", FByMeasure, 3, Qt::DescendingOrder);
    measuresLayout->addWidget(GroupsByMeasure, 1);
    GroupsPages->addTab(measures, QStringLiteral("Measures by &function"));
    layout->addWidget(GroupsPages, 1);

    GroupsNote = new QLabel(
        QStringLiteral(
            "A mouse record reaches a human gene by its gene symbol, not through an orthology table: "
            "the terms are those of the human gene."),
        content);
    GroupsNote->setObjectName(QStringLiteral("GroupsNote"));
    GroupsNote->setWordWrap(true);
    GroupsNote->setEnabled(false); // the palette's quieter text
    GroupsNote->setToolTip(QStringLiteral(
        "Gene Ontology 2022-07-01 and Entrez Gene 2022-09-12, through Debian's r-bioc-go.db and "
        "r-bioc-org.hs.eg.db 3.16.0 (Artistic-2.0); the Gene Ontology content is CC BY 4.0."));
    layout->addWidget(GroupsNote);
    GroupsDock->setWidget(content);

    GroupsDock->setAccessibleName(QStringLiteral("Groups"));
    GroupsDock->setAccessibleDescription(QStringLiteral("Gene Ontology terms of the listed proteins"));
    GroupsTerms->setAccessibleName(QStringLiteral("Enriched terms"));
    // The description is the tool tip of the GO ID column, so the hint on clicking is worded in
    // one place.
    GroupsTerms->setAccessibleDescription(
        GroupsTerms->model()->headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString());
    GroupsByMeasure->setAccessibleName(QStringLiteral("Biological processes by the measure"));
    // Both tables have the same tool tip on their first column, so the text is copied; this must
    // follow the line that sets it.
    GroupsByMeasure->setAccessibleDescription(GroupsTerms->accessibleDescription());
    GroupsOntology->setAccessibleName(QStringLiteral("Ontology"));
    GroupsMeasure->setAccessibleName(QStringLiteral("Measure"));

    // The bottom is the starting place, hidden until ApplyState brings the stored one. ApplyState
    // relies on this and moves the dock only when it belongs at the right.
    FHost.addDockWidget(Qt::BottomDockWidgetArea, GroupsDock);
    GroupsDock->hide();

    // Qt keeps one such action per dock, so ShowAction hands out this very one with the name and
    // text set here.
    QAction* show = GroupsDock->toggleViewAction();
    show->setObjectName(QStringLiteral("acShowGroupsPanel"));
    show->setText(QStringLiteral("&Groups"));
    show->setToolTip(QStringLiteral("Show or hide the Gene Ontology terms of the listed proteins"));

    // Key presses go to the view but mouse events to its viewport, so the filter is needed on
    // both.
    for (QTableView* view : {GroupsTerms, GroupsByMeasure}) {
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        // The clicked signal does not tell which keys were held; FClickModifiers has them from the
        // mouse event that eventFilter saw just before.
        connect(view, &QTableView::clicked, this, [this, view](const QModelIndex& index) {
            ChooseRow(view, index.row(), FClickModifiers.testFlag(Qt::ControlModifier));
        });
    }
    connect(GroupsOntology, &QComboBox::currentIndexChanged, this, [this] { ControlsChanged(); });
    connect(GroupsMeasure, &QComboBox::currentIndexChanged, this, [this] { ControlsChanged(); });
    connect(GroupsPages, &QTabWidget::currentChanged, this, [this] { ControlsChanged(); });
    // The height is fitted on showing, and what changed while the panel was hidden is computed
    // now. Without FStale each reopening would compute the same rows again.
    connect(GroupsDock, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible)
            FitDockedHeight();
        if (visible && FStale)
            Recompute();
    });
    // A location that is no side of the window is not remembered, so a floating panel keeps the
    // side it was last docked at.
    connect(GroupsDock, &QDockWidget::dockLocationChanged, this, [this](Qt::DockWidgetArea area) {
        if (area != Qt::NoDockWidgetArea)
            FSettings.AtBottom = area == Qt::BottomDockWidgetArea;
    });

    // After the connections are made, but FFilling keeps their slots quiet, so this starts no
    // computation.
    ShowSettingsInControls();
}

TGroupsPanel::~TGroupsPanel()
{
    // A computation reads the annotation and the records: it ends before they may go.
    FPool.waitForDone();
}

QAction* TGroupsPanel::ShowAction() const
{
    return GroupsDock->toggleViewAction();
}

// Serves three kinds of watched objects: the window for its repaints, the viewports for the
// modifiers of a click, the tables for the Enter key. Only Enter is consumed; everything else goes
// on to its target.
bool TGroupsPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &FHost) {
        // The repaint runs and reaches the screen within this event; a zero timer comes after.
        if (event->type() == QEvent::UpdateRequest && FAwaitingListingPaint)
            QTimer::singleShot(0, this, [this] { ListingPainted(); });
    } else if ((watched == GroupsTerms->viewport() || watched == GroupsByMeasure->viewport()) &&
               (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
        // The filter sees the event before the view does, so the value is fresh when the view
        // emits clicked. A release overwrites the press: Ctrl let go before the button makes it a
        // plain click.
        FClickModifiers = static_cast<QMouseEvent*>(event)->modifiers();
    } else if ((watched == GroupsTerms || watched == GroupsByMeasure) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            auto* view = static_cast<QTableView*>(watched);
            // A key event brings its own modifiers, as FClickModifiers may date from an earlier
            // click. With no current row the row passed on is -1, which NumberAt has to accept.
            ChooseRow(view, view->currentIndex().row(), key->modifiers().testFlag(Qt::ControlModifier));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// The common end of a click and of Enter. The first three characters of the identifier, its "GO:",
// are replaced by the lower-case prefix.
void TGroupsPanel::ChooseRow(QTableView* view, int row, bool add)
{
    // The cast and the use of the view's row as the model's hold because NewTable sets a
    // TGroupsTable directly. A proxy model in between would break both.
    const std::uint32_t number = static_cast<const TGroupsTable*>(view->model())->NumberAt(row);
    // Zero stands for no term, so nothing is emitted.
    if (number == 0)
        return;
    // "go:0006099": the identifier as the search box takes it.
    emit TermChosen(QStringLiteral("go:") + QString::fromStdString(GoIdText(number)).mid(3), add);
}

// Works out the new search text and changes nothing itself. Adding "go:0006099" to " kinase "
// gives "kinase go:0006099"; without add, or with a blank query, the term alone is the result.
QString TGroupsPanel::QueryWithTerm(const QString& query, const QString& term, bool add)
{
    const QString kept = query.trimmed();
    if (!add || kept.isEmpty())
        return term;
    // Whole words are compared, regardless of case: "kinase GO:0006099" already has the term and
    // comes back as it is, so repeated Ctrl+clicks do not pile it up.
    if (kept.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(term, Qt::CaseInsensitive))
        return kept;
    return kept + QLatin1Char(' ') + term;
}

// --- What is shown --------------------------------------------------------------------

void TGroupsPanel::ShowSettingsInControls()
{
    // Setting an index emits the change signals at once, and after the first of them
    // ControlsChanged would copy the controls not yet set back into FSettings. The rollback
    // restores the flag on leaving.
    const QScopedValueRollback filling(FFilling, true);
    // findData gives -1 for a value that no item carries, which leaves the box without a current
    // item.
    GroupsOntology->setCurrentIndex(GroupsOntology->findData(FSettings.Ontology));
    GroupsMeasure->setCurrentIndex(GroupsMeasure->findData(static_cast<int>(FSettings.Measure)));
    GroupsPages->setCurrentIndex(FSettings.Page);
}

void TGroupsPanel::ControlsChanged()
{
    if (FFilling)
        return;
    // All three controls are read whichever one changed; this is why they must agree with
    // FSettings whenever FFilling is off.
    FSettings.Ontology = GroupsOntology->currentData().toInt();
    FSettings.Measure = static_cast<TDataField>(GroupsMeasure->currentData().toInt());
    FSettings.Page = GroupsPages->currentIndex();
    // A new choice is treated like a new listing: an outcome waiting for the old choice is
    // dropped, and a hidden panel only becomes stale.
    ResultChanged();
}

bool TGroupsPanel::Shown() const
{
    // False also while the main window itself is not visible, so nothing is computed before the
    // window shows. SaveState asks isHidden instead, which tells only the panel's own state.
    return GroupsDock->isVisible();
}

// To be called after each change of the listing. The order matters: the old outcome goes first,
// then the wait for the window's repaint is set up, and only then is the computation asked for, so
// that its outcome finds the flag in place.
void TGroupsPanel::ResultChanged()
{
    FStale = true;
    // What waits is older than this listing.
    FReady.reset();
    // A hidden panel catches up when it shows.
    if (!Shown())
        return;
    FAwaitingListingPaint = true;
    // Starting a running timer restarts it, so with quick changes the 50 ms count from the last
    // one.
    FListingPaintLimit.start();
    Recompute();
}

// A hidden panel needs nothing here: Recompute leaves FStale set while the annotation loads, so
// the panel catches up when it shows.
void TGroupsPanel::OntologyLoaded()
{
    if (Shown())
        Recompute();
}

// Reached from the window's repaint, from the time limit and from an outcome that arrives when
// nothing is awaited. If the computation is still running there is nothing to show yet; with the
// flag cleared, its outcome will be shown on arrival.
void TGroupsPanel::ListingPainted()
{
    FAwaitingListingPaint = false;
    FListingPaintLimit.stop();
    // The move leaves FReady empty, so a second call, say from the repaint after the time limit,
    // does nothing. ShowOutcome takes the rows out, so an outcome can be shown only once.
    if (const std::shared_ptr<TGroupsOutcome> outcome = std::move(FReady))
        ShowOutcome(*outcome);
}

// Goes on to a computation only with the annotation loaded and usable and no other one running.
// Otherwise it shows why there is nothing, or leaves a note in FPending.
void TGroupsPanel::Recompute()
{
    if (!FOntology.Ready()) {
        const QString loading = QStringLiteral("Loading the Gene Ontology annotation\u2026");
        GroupsMapped->setText(loading);
        GroupsMeasured->setText(loading);
        return;
    }
    if (!FOntology.Ontology()) {
        ShowUnavailable();
        return;
    }
    // Requests during a computation merge: five changes while one runs lead to one more run, which
    // reads the listing and the settings as they are then.
    if (FRunning) {
        FPending = true;
        return;
    }
    StartComputation();
}

void TGroupsPanel::StartComputation()
{
    // Cleared before the start, so that a change during the run sets FStale again and is not lost.
    FStale = false;
    FPending = false;
    FRunning = true;
    // The choices are copied here, on the window's thread, since FSettings may change during the
    // run. The annotation and the records are not copied: they must stay unchanged and alive until
    // the run ends.
    const TGeneOntology* ontology = FOntology.Ontology();
    const int page = FSettings.Page;
    const auto kind = static_cast<TOntology>(FSettings.Ontology);
    const TDataField measure = FSettings.Measure;
    // The listing changes under a computation; the computation reads its own copy.
    FPool.start([this, ontology, listed = FListing.Matches(), page, kind, measure] {
        auto outcome =
            std::make_shared<TGroupsOutcome>(Compute(*ontology, FDataSets, listed, page, kind, measure));
        // Queued to the panel's thread, so the flags and widgets are touched by that thread alone.
        // If the panel is destroyed first, Qt discards the call.
        QMetaObject::invokeMethod(
            this,
            [this, outcome] {
                FRunning = false;
                // Older than what was asked since: the next computation shows its own.
                if (FPending || outcome->Page != FSettings.Page) {
                    // The page is compared besides FPending because a hidden panel's ResultChanged
                    // returns before it can set that flag. The outcome is dropped either way;
                    // FStale makes a hidden panel compute when it shows, a visible one starts at
                    // once.
                    FPending = false;
                    FStale = true;
                    if (Shown())
                        Recompute();
                    return;
                }
                // Kept until the listing has been repainted, so the new listing appears before the
                // groups that belong to it.
                FReady = outcome;
                if (!FAwaitingListingPaint)
                    ListingPainted();
            },
            Qt::QueuedConnection);
    });
}

// Fills only the page the outcome was computed for; the other keeps its old text and rows until
// its tab is chosen, which computes anew. With 40 of 50 records mapped the line begins "40 of the
// result's 50 records have a human gene".
void TGroupsPanel::ShowOutcome(TGroupsOutcome& outcome)
{
    QString line;
    if (outcome.Listed == 0)
        line = QStringLiteral("No records listed");
    else if (outcome.Listed == 1)
        line = outcome.Mapped == 1 ? QStringLiteral("The result's one record has a human gene")
                                   : QStringLiteral("The result's one record has no human gene");
    else
        line = QStringLiteral("%1 of the result's %2 records %3 a human gene")
                   .arg(Count(outcome.Mapped), Count(outcome.Listed),
                        outcome.Mapped == 1 ? QStringLiteral("has") : QStringLiteral("have"));
    if (outcome.Page == EnrichmentPage) {
        // The number of rows is read before SetRows, because the move there takes them out of the
        // outcome.
        GroupsMapped->setText(
            line + QStringLiteral("; %1 %2 with k \u2265 1")
                       .arg(Count(static_cast<int>(outcome.Rows.size())),
                            outcome.Rows.size() == 1 ? QStringLiteral("term") : QStringLiteral("terms")));
        FTerms->SetRows(std::move(outcome.Rows));
        ShowNewRows(GroupsTerms);
    } else {
        GroupsMeasured->setText(line + QStringLiteral("; %1 with a value, %2 %3 with 20 or more")
                                           .arg(Count(outcome.WithValue),
                                                Count(static_cast<int>(outcome.Rows.size())),
                                                outcome.Rows.size() == 1 ? QStringLiteral("process")
                                                                         : QStringLiteral("processes")));
        FByMeasure->SetRows(std::move(outcome.Rows));
        ShowNewRows(GroupsByMeasure);
    }
}

// Call it after SetRows. Clearing the selection model drops the current index as well, so Enter
// cannot act on a row left over from the old terms.
void TGroupsPanel::ShowNewRows(QTableView* view)
{
    // The rows are new: a row chosen among the old ones names another term now.
    view->selectionModel()->clear();
    // A new row count lays the view out a frame later, and repaints it then: now, in the
    // frame of the count above it.
    view->doItemsLayout();
}

void TGroupsPanel::ShowUnavailable()
{
    // There is nothing to catch up with, so reopening the panel does not by itself try again; a
    // later change of the result sets the flag anew and ends here once more.
    FStale = false;
    const QString text = FOntology.UnavailableText();
    GroupsMapped->setText(text);
    GroupsMeasured->setText(text);
    FTerms->SetRows({});
    FByMeasure->SetRows({});
    GroupsOntology->setEnabled(false);
    GroupsMeasure->setEnabled(false);
}

// --- Docking ----------------------------------------------------------------------------

void TGroupsPanel::LoadState(const TGroupsSettings& values)
{
    // Takes the values and sets the controls, but leaves the dock where it is: placing it is
    // ApplyState's part, which reads them from FSettings.
    FSettings = values;
    ShowSettingsInControls();
}

void TGroupsPanel::SaveState(TGroupsSettings& values) const
{
    // The copy comes first, then what the dock knows better overwrites it. AtBottom is already up
    // to date through dockLocationChanged, and a docked panel keeps the last floating rectangle.
    values = FSettings;
    values.Visible = !GroupsDock->isHidden();
    values.Floating = GroupsDock->isFloating();
    if (GroupsDock->isFloating())
        values.FloatRect = GroupsDock->geometry();
}

// Call after LoadState. The side comes first, also for a floating panel, so that it has a place to
// dock back to.
void TGroupsPanel::ApplyState()
{
    if (!FSettings.AtBottom)
        FHost.addDockWidget(Qt::RightDockWidgetArea, GroupsDock, Qt::Horizontal);
    if (FSettings.Floating) {
        // Floating before the rectangle is set, since the main window's layout decides the
        // geometry of a docked panel.
        GroupsDock->setFloating(true);
        // A rectangle stored on another screen, or damaged, comes back on this one.
        GroupsDock->setGeometry(FitOntoScreen(FSettings.FloatRect));
    }
    // Last, so the panel appears in its final place; becoming visible may also start the fitting
    // and the computation.
    GroupsDock->setVisible(FSettings.Visible);
}

void TGroupsPanel::FitDockedHeight()
{
    // Docked below the grid, the panel would take its whole wish; a third of the window
    // leaves the grid most of it, also at a large scale.
    if (FHeightFitted || GroupsDock->isFloating() || !FHost.isVisible() ||
        FHost.dockWidgetArea(GroupsDock) != Qt::BottomDockWidgetArea)
        return;
    // Set only when the height is really applied, so a call that came too early is made good by a
    // later one. After that the height is the user's. A window 900 pixels high gives the panel
    // 300.
    FHeightFitted = true;
    FHost.resizeDocks({GroupsDock}, {FHost.height() / 3}, Qt::Vertical);
}

// For a panel that was visible from the start: FitDockedHeight does nothing before the window is
// visible, so it is asked again here.
void TGroupsPanel::HostFirstShown()
{
    if (GroupsDock->isVisible())
        FitDockedHeight();
    // ApplyState could fit only the stored rectangle, which is the geometry without the window
    // frame.
    if (GroupsDock->isFloating() && GroupsDock->isVisible())
        FitFrameOntoScreen(*GroupsDock);
}

// Keeps the rectangle while the panel still floats, as a docked panel's geometry is a place inside
// the main window and no use for floating.
void TGroupsPanel::StoreFloatingRect()
{
    if (GroupsDock->isFloating())
        FSettings.FloatRect = GroupsDock->geometry();
}
