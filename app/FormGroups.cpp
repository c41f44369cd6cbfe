// The window's side of the Gene Ontology: the annotation loads after the first frame, the
// Groups panel follows the listing and chooses terms for the search box, and the data panel
// shows the record's terms.

#include "app/u_TavroProteomics.h"

#include "app/GroupsPanel.h"
#include "app/ListingModel.h"
#include "app/OntologyHolder.h"
#include "app/OntologyTexts.h"
#include "app/RecordDetails.h"
#include "controls/kpEdit.h"
#include "data/GeneOntology.h"
#include "platform/Dialogs.h"

#include <QAction>

void TForm1::CreateGroupsPanel()
{
    FOntology = std::make_unique<TOntologyHolder>(FDataSets, EmbeddedGeneOntologyArchive());
    FListing->SetOntology(FOntology.get());
    FGroupsPanel = std::make_unique<TGroupsPanel>(*this, FDataSets, Listing(), *FOntology);
    connect(FListing.get(), &TListingModel::Listed, FGroupsPanel.get(), &TGroupsPanel::ResultChanged);
    connect(FGroupsPanel.get(), &TGroupsPanel::TermChosen, this, [this](const QString& term, bool add) {
        Edit1->setText(TGroupsPanel::QueryWithTerm(Edit1->text(), term, add));
    });
    connect(FOntology.get(), &TOntologyHolder::Loaded, this, [this] {
        FGroupsPanel->OntologyLoaded();
        FDataPanel->RefreshRecord();
    });
    // Until the annotation is there the group says it loads; it never waits for it.
    FDataPanel->SetMoreDetails([this](TDetailNodes& nodes, int record) {
        const bool ready = FOntology->Ready();
        const TGeneOntology* ontology = ready ? FOntology->Ontology() : nullptr;
        AddGeneOntologyNodes(nodes, record, ontology,
                             ready && !ontology ? FOntology->UnavailableText() : QString());
    });

    acHelpOntology = new QAction(QStringLiteral("&Gene Ontology..."), this);
    acHelpOntology->setObjectName(QStringLiteral("acHelpOntology"));
    acHelpOntology->setToolTip(
        QStringLiteral("Show what the Gene Ontology terms are and where they come from"));
    addAction(acHelpOntology);
    connect(acHelpOntology, &QAction::triggered, this, [this] {
        platform::Dialogs().ShowMessage(this, QString::fromUtf8(MainWindowCaption), GeneOntologyHelpText());
    });
}
