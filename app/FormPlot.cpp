// The window's side of the plot panel: it follows the result list and the data panel's
// record, and picks or lists the records chosen on the plot.

#include "app/u_TavroProteomics.h"

#include "app/PlotPanel.h"
#include "controls/kpEdit.h"

#include <algorithm>

void TForm1::CreatePlotPanel()
{
    FPlotPanel = std::make_unique<TPlotPanel>(*this, FDataSets, FItemIndexes);
    connect(FDataPanel.get(), &TDataPanel::RecordShown, FPlotPanel.get(), &TPlotPanel::SetMarkedRecord);
    connect(FPlotPanel.get(), &TPlotPanel::RecordClicked, this, &TForm1::SelectRecord);
    connect(FPlotPanel.get(), &TPlotPanel::ListRequested, this,
            [this](const QString& query) { Edit1->setText(query); });
    connect(FPlotPanel.get(), &TPlotPanel::StatusTextChanged, this, &TForm1::SetStatusText);
}

void TForm1::SelectRecord(int record)
{
    const auto listed = std::find(FItemIndexes.begin(), FItemIndexes.end(), record);
    if (listed == FItemIndexes.end()) {
        FDataPanel->ShowRecord(record);
        return;
    }
    const int dataRow = static_cast<int>(listed - FItemIndexes.begin());
    const int gridRow = SG->Descending() ? SG->RowCount() - 1 - dataRow : dataRow + SG->FixedRows();
    // Moving the current cell clicks the grid, which shows the record in the data panel.
    SG->FocusCell(SG->Col(), gridRow);
}
