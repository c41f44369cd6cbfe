// File > Export: the listed rows, in the order shown, written through the export dialog.

#include "app/u_TavroProteomics.h"

#include "app/ExportDialog.h"
#include "data/Export.h"
#include "data/FileReplace.h"
#include "data/Listing.h"
#include "platform/Dialogs.h"

#include <QDir>
#include <QFile>

void TForm1::acExportExecute()
{
    // Created on the first export and reused after that, so accepted is connected once and each
    // acceptance runs one export.
    if (!FExportDialog) {
        FExportDialog = new TExportDialog(this);
        connect(FExportDialog, &QDialog::accepted, this, [this] { ExportListed(); });
    }
    FExportDialog->Prepare(static_cast<int>(Listing().Count()), static_cast<int>(SG->ColumnFields().size()));
    // open() returns at once; ExportListed runs later, on acceptance, so cancelling writes
    // nothing.
    FExportDialog->open();
}

void TForm1::ExportListed()
{
    const tInt32s rows = Listing().Rows();
    TExportOptions options;
    options.Format = FExportDialog->Format();
    if (FExportDialog->Columns() == TExportColumns::All) {
        options.Fields = AllExportFields();
    } else {
        // Fields follow the grid's column order. Columns without a valid data field are skipped,
        // so fewer may be written than Prepare was told.
        for (std::uint32_t field : SG->ColumnFields()) {
            if (IsValidField(static_cast<int>(field)))
                options.Fields.push_back(static_cast<TDataField>(field));
        }
    }
    const QString fileName = FExportDialog->FileName();
    const std::string reason =
        WriteFileReplacing(QFile::encodeName(fileName).toStdString(), ExportText(FDataSets, rows, options));
    // An empty reason means success; otherwise the status text stays unchanged.
    if (!reason.empty()) {
        // Both texts go into one arg call, so a "%2" within the file name is not replaced by the
        // reason.
        platform::Dialogs().ShowError(
            this, QStringLiteral("Export"),
            QStringLiteral("Could not write %1: %2")
                .arg(QDir::toNativeSeparators(fileName), QString::fromLocal8Bit(reason)));
        return;
    }
    SetStatusText(
        QStringLiteral("%1 rows exported to %2.").arg(rows.size()).arg(QDir::toNativeSeparators(fileName)));
}
