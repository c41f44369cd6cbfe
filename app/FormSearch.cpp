// The window's side of the search: the result list, the grid's set-up, its cell texts and
// clicks.

#include "app/u_TavroProteomics.h"

#include "app/ColumnRoom.h"
#include "app/IdListBox.h"
#include "app/ListingModel.h"
#include "app/QueryCommand.h"
#include "controls/kpContrast.h"
#include "controls/kpEdit.h"
#include "data/FieldText.h"
#include "data/IdList.h"
#include "data/IdListQuery.h"
#include "data/Listing.h"
#include "data/SearchTexts.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QScopedValueRollback>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace
{

QString FromU16(const std::u16string& text)
{
    return QString::fromStdU16String(text);
}

std::u16string ToU16(const QString& text)
{
    return text.toStdU16String();
}

} // namespace

void TForm1::Search(const QString& text, TSearchMode mode)
{
    // A typed query replaces a list found through the list box.
    if (Listing().HasIdList())
        FListing->ClearIdList();
    FListing->SetQuery(text, mode);
}

void TForm1::ListingChanged()
{
    const QScopedValueRollback listing(FListingResult, true);
    // A new listing is sorted from record order: the sorts before it no longer count.
    FSortChain.assign(1, Listing().SortField());
    SG->SetSortedField(static_cast<std::uint32_t>(Listing().SortField()));
    SetResultText(FromU16(Listing().StatusText()));
    RefreshList();
    // What the status bar said of a clicked cell belongs to a record the grid may no longer
    // select. The first listing keeps what the start put there (settings that cannot be saved).
    if (FGridReady)
        SetStatusText(QString());
}

void TForm1::acFindListExecute()
{
    FIdListBox->show();
    FIdListBox->raise();
    FIdListBox->activateWindow();
}

namespace
{

// Lists longer than this are read and matched on a thread of their own: a million entries
// take seconds, which the window would otherwise sit frozen through.
constexpr qsizetype LongListChars = 64 * 1024;

QString ListErrorText(const EIdListTooLong& error)
{
    QString message = QString::fromUtf8(error.what());
    message[0] = message[0].toUpper();
    return message + QLatin1Char('.');
}

} // namespace

void TForm1::FindList(const QString& text)
{
    if (text.size() > LongListChars) {
        FindLongList(text);
        return;
    }
    std::vector<std::u16string> entries;
    try {
        entries = ReadIdList(ToU16(text));
    } catch (const EIdListTooLong& error) {
        platform::Dialogs().ShowError(this, QStringLiteral("Find list"), ListErrorText(error));
        return;
    }
    TIdListResult result = FindIdList(TSearchTexts(FDataSets), entries);
    ListFound(entries, result);
}

void TForm1::FindLongList(const QString& text)
{
    struct TFound {
        std::vector<std::u16string> Entries;
        TIdListResult Result;
        std::optional<EIdListTooLong> Error;
    };
    auto found = std::make_shared<TFound>();
    // The records never change once loaded, so the thread may read them beside the window.
    FListWorker = QThread::create([found, records = &FDataSets, entries = ToU16(text)] {
        try {
            found->Entries = ReadIdList(entries);
            found->Result = FindIdList(TSearchTexts(*records), found->Entries);
        } catch (const EIdListTooLong& error) {
            found->Error = error;
        }
    });
    connect(FListWorker, &QThread::finished, this, [this, found] {
        FListWorker->deleteLater();
        FListWorker = nullptr;
        FIdListBox->SetFinding(false);
        if (found->Error) {
            platform::Dialogs().ShowError(this, QStringLiteral("Find list"), ListErrorText(*found->Error));
            return;
        }
        ListFound(found->Entries, found->Result);
    });
    FIdListBox->SetFinding(true);
    FListWorker->start();
}

void TForm1::ListFound(const std::vector<std::u16string>& entries, const TIdListResult& result)
{
    FIdListBox->ShowResult(result);
    // Nothing found leaves the search as it was: the box says so and keeps the entries.
    if (result.Matches.empty())
        return;
    // The entries found go into the search box as an "id:" term, so that terms typed after
    // it narrow the list; those not found stay in the box, to be mended.
    std::vector<std::u16string> foundEntries;
    foundEntries.reserve(result.Found());
    auto unmatched = result.Unmatched.begin();
    for (const std::u16string& entry : entries) {
        if (unmatched != result.Unmatched.end() && *unmatched == entry)
            ++unmatched;
        else
            foundEntries.push_back(entry);
    }
    TIdEntriesTerm term = IdEntriesTerm(foundEntries);
    // The records' own identifiers name the same records: taken where the entries cannot
    // all be written in a query, or where a long list makes a longer term (it finds each
    // record under several names), which each keystroke in the box would read again.
    if (!term.Refused.empty() || term.Query.size() > std::size_t(LongListChars)) {
        std::u16string byRecords = IdListQuery(FDataSets, result.Matches);
        if (!term.Refused.empty() || byRecords.size() < term.Query.size())
            term.Query = std::move(byRecords);
    }
    Edit1->setText(FromU16(term.Query));
}

void TForm1::ShowAll()
{
    Search(QString(), TSearchMode::IfChanged);
    Edit1->clear();
}

void TForm1::acShowAllExecute()
{
    ShowAll();
}

void TForm1::RefreshList()
{
    acShowAll->setEnabled(Listing().SearchActive());
    const tInt32s& listed = Listing().Sorted();
    const int count = static_cast<int>(listed.size());
    SG->SetRowCount(1 + std::max(count, 1));
    FFieldMenus->FillSortMenu();
    for (QAction* action : {acCopyCell, acCopyCol, acCopyRow, acCopyTable})
        action->setEnabled(count > 0);
    FDataPanel->ShowRecordDetails(SG->SelectedDataRow());
    // The grid's cells follow the listing alone: the same records in the same order (a
    // longer word that finds no fewer) paint the same grid.
    if (listed != FPaintedItems) {
        FPaintedItems = listed;
        SG->Invalidate();
    }
}

void TForm1::SortItems()
{
    FListing->SetSortField(static_cast<int>(SG->SortedField()));
    if (FSortChain.empty() || FSortChain.back() != Listing().SortField())
        FSortChain.push_back(Listing().SortField());
}

void TForm1::SetDoNotSearchIDs(bool value)
{
    if (value == Listing().DoNotSearchIDs())
        return;
    cbDoNotSearchIDs->setChecked(value);
    FListing->SetDoNotSearchIDs(value);
}

void TForm1::SetShowAllNames(bool value)
{
    if (value == FShowAllNames)
        return;
    FShowAllNames = value;
    cbShowAllNames->setChecked(value);
    SG->Invalidate();
}

void TForm1::Edit1Change()
{
    Search(Edit1->text(), TSearchMode::IfChanged);
}

void TForm1::Edit1KeyUp(int key, Qt::KeyboardModifiers shift)
{
    const Qt::KeyboardModifiers held = shift & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
    if (key == Qt::Key_A && held == Qt::ControlModifier)
        Edit1->selectAll();
}

void TForm1::cbDoNotSearchIDsClick()
{
    SetDoNotSearchIDs(cbDoNotSearchIDs->isChecked());
}

void TForm1::cbShowAllNamesClick()
{
    SetShowAllNames(cbShowAllNames->isChecked());
}

void TForm1::SetupGrid()
{
    SG->SetStyleVertAlignment(siDefault, taVerticalCenter);
    SG->SetStyleTrimming(siFixedRows, tmNone);
    SG->SetStyleAlignment(siFixedRows, taCenter);
    SG->SetStyleBold(siFixedRows, tsOn);
    SG->SetStyleRightMargin(siFixedRows, 2);
    SG->SetStyleLeftMargin(siFixedRows, 2);
    SG->SetFieldFlags(dfIndex, SG->GetFieldFlags(dfIndex) | ffKeepOrder | ffNoHeaderSort);
    SG->SetSortIndicator(shGradient);
    for (int field = 0; field < DataFieldCount; ++field) {
        TDrawTextStyle& style = SG->FieldInfo(field).Style;
        if (IsTextField(field)) {
            style.Alignment = taLeftJustify;
            style.Trimming = tmEndEllipsis;
            style.Margins.Left = 3;
        } else {
            style.Alignment = taRightJustify;
            style.Margins.Right = 4;
        }
    }
    UpdateColumnWidths(false);
    ApplyFields(FInitialFields);
    SG->FieldInfo(dfIndex).Style.Margins.Right = 14;

    SG->OnGetFieldText = [this](TDataGrid&, bool isHeader, std::uint32_t field, int row, QString& text) {
        SGGetFieldText(isHeader, field, row, text);
    };
    SG->OnGetCellStyle = [this](kp::TStringGrid&, int aCol, int aRow, platform::TGridDrawState state,
                                TDrawTextStyle& style) { SGGetCellStyle(aCol, aRow, state, style); };
    SG->OnSortChange = [this](TDataGrid&) { SGSortChange(); };
}

void TForm1::UpdateColumnWidths(bool remeasure)
{
    for (int field = 0; field < DataFieldCount; ++field) {
        if (!remeasure && FFieldInfos[field].Width > 0) {
            SG->SetFieldWidth(field, FFieldInfos[field].Width);
            continue;
        }
        SG->PrepareCellCanvas(0, 0);
        int width = SG->Canvas().TextWidth(FromU16(HeaderText(field))) + 6;
        FTitleWidths[field] = width;
        if (IsTextField(field)) {
            SG->PrepareCellCanvas(0, std::min(1, SG->RowCount() - 1));
            const std::string* longest = nullptr;
            for (const TDataSet& record : FDataSets) {
                const tArrayOfAnsiString& list = record.TextList(static_cast<TDataField>(field));
                if (!list.empty() && (!longest || list[0].size() > longest->size()))
                    longest = &list[0];
            }
            if (longest) {
                const int fullWidth = SG->Canvas().TextWidth(FromU16(AnsiToStr(*longest))) + 7;
                width = std::max(width, std::min(fullWidth, 300));
                FFullTextWidths[field] = std::max(width, fullWidth);
            }
        }
        FWidthsMeasured = true;
        FFieldInfos[field].Width = width;
        SG->SetFieldWidth(field, width);
    }
}

void TForm1::FitColumnsToRoom()
{
    if (!FWidthsMeasured)
        return;
    FWidthsMeasured = false;
    std::vector<TColumnRoomItem> columns;
    const std::vector<std::uint32_t>& fields = SG->ColumnFields();
    for (int col = 0; col < SG->ColCount(); ++col) {
        const bool known =
            col < static_cast<int>(fields.size()) && IsValidField(static_cast<int>(fields[col]));
        const int field = known ? static_cast<int>(fields[col]) : -1;
        const bool text = known && IsTextField(field) && FFullTextWidths[field] > 0;
        columns.push_back({SG->ColWidths(col), text ? FFullTextWidths[field] : SG->ColWidths(col), text,
                           known ? FTitleWidths[field] : 0});
    }
    const int room = SG->viewport()->width() - SG->ColCount() * SG->GridLineWidth();
    const std::vector<int> widths = ShareColumnRoom(columns, room);
    for (int col = 0; col < static_cast<int>(widths.size()); ++col) {
        if (columns[col].Text)
            SG->SetColWidths(col, widths[col]);
    }
}

void TForm1::ApplyFields(const TDataFields& fields)
{
    bool listed[DataFieldCount] = {};
    for (TDataField field : fields) {
        if (IsValidField(field))
            listed[field] = true;
    }
    SG->BeginUpdate();
    for (TDataField field : fields) {
        if (IsValidField(field))
            SG->ShowField(field);
    }
    for (int field = 0; field < DataFieldCount; ++field) {
        if (!listed[field])
            SG->HideField(field);
    }
    SG->SetFixedCols(1);
    SG->EndUpdate();
}

void TForm1::SGClick()
{
    const int dataRow = SG->SelectedDataRow();
    if (dataRow >= 0) {
        const int field = SG->SelectedField();
        if (IsTextField(field) && dataRow < static_cast<int>(Listing().Count())) {
            const tArrayOfAnsiString& list =
                FDataSets[Listing().Sorted()[dataRow]].TextList(static_cast<TDataField>(field));
            SetStatusText(QString::fromStdU16String(AnsiToStr(JoinAnsi(list, "; "))));
        } else {
            QString text;
            SG->GetCellText(SG->Col(), SG->Row(), text);
            SetStatusText(text);
        }
    }
    FDataPanel->ShowRecordDetails(dataRow);
}

void TForm1::SGGetFieldText(bool isHeader, std::uint32_t field, int row, QString& text)
{
    if (isHeader) {
        text = FromU16(HeaderText(static_cast<int>(field)));
        return;
    }
    // The grid hands over the row in the ascending listing, reversed itself where shown so.
    text = FromU16(DataCellText(FDataSets, Listing().Sorted(), static_cast<int>(field), row, FShowAllNames,
                                UserNumberSeparators()));
}

void TForm1::SGGetCellStyle(int /*aCol*/, int aRow, platform::TGridDrawState state, TDrawTextStyle& style)
{
    if (UsesAlternatingBackground(FAlternatingBG, aRow, (state & platform::gdSelected) != 0,
                                  (state & platform::gdFixed) != 0)) {
        style.BackColor = AlternateRowColor(FAlternatingBGColor, DefaultAlternatingBGColor, SG->palette());
        style.FontColor = ReadableTextColor(style.BackColor, SG->Font().Color);
    }
}
