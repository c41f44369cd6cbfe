// The window's side of the plot panel: it follows the result list and the data panel's
// record, and picks or lists the records chosen on the plot.

#include "app/u_TavroProteomics.h"

#include "app/ListingModel.h"
#include "app/PlotPanel.h"
#include "controls/kpEdit.h"
#include "data/Listing.h"

void TForm1::CreatePlotPanel()
{
    FPlotPanel = std::make_unique<TPlotPanel>(*this, FDataSets, Listing());
    connect(FListing.get(), &TListingModel::Listed, FPlotPanel.get(), &TPlotPanel::ResultChanged);
    connect(FDataPanel.get(), &TDataPanel::RecordShown, FPlotPanel.get(), &TPlotPanel::SetMarkedRecord);
    connect(FPlotPanel.get(), &TPlotPanel::RecordClicked, this, &TForm1::SelectRecord);
    connect(FPlotPanel.get(), &TPlotPanel::ListRequested, this,
            [this](const QString& query) { Edit1->setText(query); });
    connect(FPlotPanel.get(), &TPlotPanel::StatusTextChanged, this, &TForm1::SetStatusText);
}

void TForm1::SelectRecord(int record)
{
    const int shownRow = Listing().ShownRowOf(record);
    if (shownRow < 0) {
        FDataPanel->ShowRecord(record);
        return;
    }
    // Moving the current cell clicks the grid, which shows the record in the data panel.
    SG->FocusCell(SG->Col(), shownRow + SG->FixedRows());
}
