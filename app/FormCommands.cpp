// The commands: copying (cells, and the listing as a command line), row colours, the grid
// font, the sort direction, the data panel, help, about, exit.

#include "app/u_TavroProteomics.h"

#include "app/OntologyTexts.h"
#include "app/QueryCommand.h"
#include "controls/kpEdit.h"
#include "data/FieldTerms.h"
#include "data/Listing.h"
#include "data/Query.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QStringList>

#include <cmath>

namespace
{

platform::TFont FontFromDialog(const QFont& chosen, const platform::TFont& current)
{
    // The dialog preselects the family the grid's font resolves to ("Sans Serif" where
    // "Tahoma" is missing): choosing it keeps the grid's own name, so nothing changes.
    QFont font = chosen;
    if (QFontInfo(chosen).family() == QFontInfo(current.ToQFont()).family())
        font.setFamily(current.Name);
    // Colour, character set, pitch and orientation stay the grid's; the dialog gives no effects.
    return platform::FontFromQFont(font, current);
}

} // namespace

void TForm1::CopyCells(int firstCol, int lastCol, int firstRow, int lastRow)
{
    QStringList lines;
    for (int row = firstRow; row <= lastRow; ++row) {
        QString line;
        for (int col = firstCol; col <= lastCol; ++col) {
            QString text;
            SG->GetCellText(col, row, text);
            if (col > firstCol)
                line += QLatin1Char('\t');
            line += text;
        }
        lines.append(line);
    }
    QGuiApplication::clipboard()->setText(lines.join(QStringLiteral("\r\n")));
}

void TForm1::acCopyCellExecute()
{
    CopyCells(SG->Col(), SG->Col(), SG->Row(), SG->Row());
}

void TForm1::acCopyColExecute()
{
    CopyCells(SG->Col(), SG->Col(), 0, SG->RowCount() - 1);
}

void TForm1::acCopyRowExecute()
{
    CopyCells(1, SG->ColCount() - 1, SG->Row(), SG->Row());
}

void TForm1::acCopyTableExecute()
{
    CopyCells(1, SG->ColCount() - 1, 0, SG->RowCount() - 1);
}

std::string TForm1::ListingCommandText() const
{
    const TListing& listing = Listing();
    TListingCommand command;
    // As typed where it is the listing's query (letter case kept), else the listing's own.
    const std::u16string typed = Edit1->text().toStdU16String();
    command.Query = NormalizeQuery(typed) == listing.QueryText() ? TrimStr(typed) : listing.QueryText();
    // A query with nothing to search for lists nothing when run alone, but typed over the
    // full listing leaves it standing: the command then lists all, as the window does.
    if (!command.Query.empty() && !listing.Empty() && ParseQuery(listing.QueryText()).Key.empty())
        command.Query.clear();
    command.SearchIDs = !listing.DoNotSearchIDs();
    command.SortFields = SortChainFor(FDataSets, listing.Matches(), listing.Sorted(), FSortChain);
    command.Descending = listing.Descending();
    for (std::uint32_t field : SG->ColumnFields())
        command.Fields.push_back(static_cast<TDataField>(field));
    return ListingCommandLine(command);
}

void TForm1::acCopyCommandExecute()
{
    QGuiApplication::clipboard()->setText(QString::fromStdString(ListingCommandText()));
}

void TForm1::SetAlternatingBg(bool value)
{
    if (value == FAlternatingBG) {
        acAlternatingBg->setChecked(value);
        return;
    }
    FAlternatingBG = value;
    acAlternatingBg->setChecked(value);
    acPickColor->setEnabled(value);
    SG->Invalidate();
}

void TForm1::SetAlternatingBgColor(platform::TColor value)
{
    if (value == FAlternatingBGColor)
        return;
    FAlternatingBGColor = value;
    if (FAlternatingBG)
        SG->Invalidate();
}

void TForm1::acAlternatingBgExecute()
{
    SetAlternatingBg(!FAlternatingBG);
}

void TForm1::acPickColorExecute()
{
    const std::optional<QColor> colour =
        platform::Dialogs().PickColor(this, platform::ToQColor(FAlternatingBGColor));
    if (colour)
        SetAlternatingBgColor(platform::FromQColor(*colour));
}

void TForm1::acSetFontExecute()
{
    const platform::TFont current = SG->Font();
    const bool cellHeightSize = current.Size < 0;
    const std::optional<QFont> chosen = platform::Dialogs().PickFont(this, current.ToQFont(), 8, 20);
    if (!chosen)
        return;
    platform::TFont font = FontFromDialog(*chosen, current);
    if (cellHeightSize) {
        // Compared as the grid measures it: by cell height.
        font.Size = -font.Size;
    }
    if (SameFont(font, current))
        return;
    SG->SetFont(font);
    UpdateDefaultRowHeight();
    UpdateColumnWidths(true);
}

void TForm1::UpdateDefaultRowHeight()
{
    platform::TCanvas& canvas = SG->Canvas();
    canvas.Font = SG->Font();
    const int height = canvas.TextHeight(QStringLiteral("l"));
    // Nearest whole number, halves to the even neighbour (the default rounding mode).
    SG->SetDefaultRowHeight(height + 2 * static_cast<int>(std::nearbyint(0.15 * height)));
}

void TForm1::acAscendingExecute()
{
    SG->SetDescending(false);
    // Choosing the direction already in use unchecks the item; the marks follow the grid.
    FFieldMenus->ShowSortDirection();
}

void TForm1::acDescendingExecute()
{
    SG->SetDescending(true);
    FFieldMenus->ShowSortDirection();
}

void TForm1::acHelpExecute()
{
    platform::Dialogs().ShowMessage(this, QString::fromUtf8(MainWindowCaption),
                                    QString::fromStdString(SearchHelpText()));
}

namespace
{

// What the window adds to the terms' description: its list box and its command line.
constexpr const char* WindowListHelp =
    "\r\n\r\n"
    "In the window, Find puts the entries found into the search box as an id: term (in double\r\n"
    "quotes where an entry holds / | @ ^ ' or $); terms typed after it narrow the list, as in\r\n"
    "id:Actb,Tubb5 length>500. The entries not found stay in the box, to be mended.\r\n"
    "Edit > Copy as command (Ctrl+Shift+C) copies the tavro-query command line that lists the\r\n"
    "rows as shown: the query, the sort fields in the order they were chosen, the direction, the\r\n"
    "columns, and --ids while identifiers are searched. It is quoted for a shell, ready to paste.";

} // namespace

void TForm1::acHelpFiltersExecute()
{
    platform::Dialogs().ShowMessage(this, QString::fromUtf8(MainWindowCaption),
                                    QString::fromStdString(FilterHelpText() + WindowListHelp));
}

QString TForm1::AboutText()
{
    return QStringLiteral("Tavro Mouse Fibroblast Proteomics by Velmora (info@velmora.example)\r\n"
                          "The data set is based on the study \"Global quantification of mammalian gene "
                          "expression control\", "
                          "Schwanh\u00e4usser B. et al. (Nature 473, 337\u2013342, May 2011)\r\n"
                          "and on the study's corrigendum (Nature 495, 126\u2013127, March 2013).") +
           QStringLiteral("\r\n\r\n") + GeneOntologyCredit();
}

void TForm1::acAboutExecute()
{
    platform::Dialogs().ShowMessage(this, QString::fromUtf8(MainWindowCaption), AboutText());
}

void TForm1::acExitExecute()
{
    close();
}

void TForm1::acShowDataPanelExecute()
{
    FDataPanel->ToggleVisible();
}

void TForm1::acDockDataPanelExecute()
{
    FDataPanel->SetDataPanelDocked(!FDataPanel->DataPanelDocked());
}
