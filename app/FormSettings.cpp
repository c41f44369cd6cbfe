// Reading the settings once at start and writing them once at the end.

#include "app/u_TavroProteomics.h"

#include "app/GroupsPanel.h"
#include "app/ListingModel.h"
#include "app/PlotPanel.h"
#include "app/ScreenFit.h"
#include "data/Listing.h"
#include "platform/SettingsStore.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDockWidget>
#include <QLayout>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QtGlobal>

#include <algorithm>
#include <utility>

void TForm1::LoadSettings()
{
    std::unique_ptr<platform::TSettingsStore> store = OpenSettingsStore();

    TAppSettings values;
    // The frame's position with the client's size, as the window moves and sizes itself.
    values.WindowBounds = QRect(pos(), size());
    values.FontName = SG->Font().Name;
    values.FontSize = SG->Font().Size;
    values.Descending = SG->Descending();
    values.AlternatingBGColor = FAlternatingBGColor;
    ReadAppSettings(*store, values, DockedWidthMin, DockedWidthMax);
    ApplySettings(values);
    // Settings are written only as the window goes, when nothing could be shown: the user
    // hears now that this session's layout will not be kept, before arranging it.
    if (!store->CanReplace())
        SetStatusText(QStringLiteral("The settings cannot be saved: %1 is not writable.")
                          .arg(QDir::toNativeSeparators(store->FileName())));
}

void TForm1::ApplySettings(const TAppSettings& values)
{
    FDataPanel->LoadState(values);
    FPlotPanel->LoadState(values.Plot);
    FGroupsPanel->LoadState(values.Groups);
    FPlotDockedWidth = values.PlotPanelDockedWidth;

    // Into the work area of its screen: a file from a larger screen set, or a damaged one,
    // must not ask for a window far beyond any screen.
    const QRect bounds = FitOntoScreen(values.WindowBounds);
    resize(bounds.size());
    move(bounds.topLeft());
    if (bounds != values.WindowBounds && !values.Maximized) {
        // Cut to the work area, the whole frame is to fit: the client gives up the frame's
        // margins once they are known, as at the first start. (A maximised window has the
        // work area anyway.)
        FFirstStartFrame = bounds;
        FFittedSize = size();
    }
    if (values.Maximized)
        setWindowState(windowState() | Qt::WindowMaximized);

    platform::TFont font = SG->Font();
    font.Name = values.FontName;
    font.Size = values.FontSize;
    SG->SetFont(font);
    SG->SetDescending(values.Descending);

    FAlternatingBG = values.AlternatingBG;
    FAlternatingBGColor = values.AlternatingBGColor;
    FShowAllNames = values.ShowAllNames;
    FListing->SetDoNotSearchIDs(values.DoNotSearchIDs);
    FListing->SetSortFields(values.SortingField, values.SearchSortingField);
    FListing->SetDescending(values.Descending);

    for (int field = 0; field < DataFieldCount; ++field) {
        FFieldInfos[field].Width = values.FieldWidths[field];
        FFieldInfos[field].URL = values.FieldURLs[field].toStdString();
    }
    FInitialFields = values.Fields;

    UpdateDefaultRowHeight();

    acAlternatingBg->setChecked(FAlternatingBG);
    acPickColor->setEnabled(FAlternatingBG);
    FFieldMenus->ShowSortDirection();
    cbShowAllNames->setChecked(FShowAllNames);
    cbDoNotSearchIDs->setChecked(values.DoNotSearchIDs);
    acShowDataPanel->setChecked(FDataPanel->DataPanelVisible());
    sbDataPanel->setChecked(FDataPanel->DataPanelVisible());
    acDockDataPanel->setChecked(FDataPanel->DataPanelDocked());
    acDockDataPanel->setEnabled(FDataPanel->DataPanelVisible());
}

TAppSettings TForm1::CollectSettings()
{
    TAppSettings values;
    FDataPanel->SaveState(values);
    FPlotPanel->SaveState(values.Plot);
    FGroupsPanel->SaveState(values.Groups);
    values.PlotPanelDockedWidth = FPlotDockedWidth;
    values.Maximized = isMaximized();

    // The bounds the window has when it is neither maximised nor minimised: the frame's
    // position, so that the title bar comes back where it was, with the client's size.
    const QMargins margins = FrameMargins();
    QRect normal = (isMaximized() || isMinimized() || isFullScreen()) ? normalGeometry() : geometry();
    if (!normal.isValid())
        normal = geometry();
    values.WindowBounds = QRect(normal.topLeft() - QPoint(margins.left(), margins.top()), normal.size());

    values.FontName = SG->Font().Name;
    values.FontSize = SG->Font().Size;
    values.Descending = SG->Descending();
    values.AlternatingBG = FAlternatingBG;
    values.AlternatingBGColor = FAlternatingBGColor;
    values.ShowAllNames = FShowAllNames;
    values.DoNotSearchIDs = Listing().DoNotSearchIDs();
    values.SortingField = static_cast<std::uint8_t>(Listing().ListAllSortField());
    values.SearchSortingField = static_cast<std::uint8_t>(Listing().SearchSortField());
    for (int field = 0; field < DataFieldCount; ++field) {
        values.FieldWidths[field] = FGridReady ? SG->GetFieldWidth(field) : FFieldInfos[field].Width;
        values.FieldURLs[field] = QString::fromStdString(FFieldInfos[field].URL);
    }
    if (FGridReady) {
        values.Fields.clear();
        for (std::uint32_t field : SG->ColumnFields())
            values.Fields.push_back(static_cast<TDataField>(field));
    } else {
        // A start that never showed the data keeps the columns of the last good run.
        values.Fields = FInitialFields;
    }
    return values;
}

void TForm1::RaiseRestoredPanels()
{
    for (QDockWidget* dock : findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!dock->isFloating() || !dock->isVisible())
            continue;
        // Made a window before the main window had one, the panel has no transient parent,
        // which is what keeps it above the window from now on.
        if (QWindow* panel = dock->windowHandle(); panel && windowHandle())
            panel->setTransientParent(windowHandle());
        dock->raise();
    }
}

namespace
{

bool DockedAtRight(const QMainWindow& host, const QDockWidget* dock)
{
    return dock && !dock->isFloating() && !dock->isHidden() &&
           host.dockWidgetArea(const_cast<QDockWidget*>(dock)) == Qt::RightDockWidgetArea;
}

} // namespace

void TForm1::WatchDockRoom()
{
    const auto queue = [this] {
        if (std::exchange(FDockRoomQueued, true))
            return;
        QTimer::singleShot(0, this, [this] {
            FDockRoomQueued = false;
            FitDocksToRoom();
        });
    };
    for (QDockWidget* dock : findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) {
        connect(dock, &QDockWidget::visibilityChanged, this, queue);
        connect(dock, &QDockWidget::topLevelChanged, this, queue);
        connect(dock, &QDockWidget::dockLocationChanged, this, queue);
    }
}

void TForm1::FitDocksToRoom()
{
    auto* plot = findChild<QDockWidget*>(QStringLiteral("PlotDock"), Qt::FindDirectChildrenOnly);
    auto* data = findChild<QDockWidget*>(QStringLiteral("PanelDock"), Qt::FindDirectChildrenOnly);
    // What the grid needs to show its first three columns whole: the columns, its frame and
    // scroll bar, and the margins around it.
    const QMargins margins = PanelGrid->layout()->contentsMargins();
    int gridNeed = margins.left() + margins.right() + 2 * SG->frameWidth() +
                   SG->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, SG);
    for (int col = 0; col < std::min(3, SG->ColCount()); ++col)
        gridNeed += SG->ColWidths(col) + SG->GridLineWidth();
    const bool plotDocked = DockedAtRight(*this, plot);
    const int plotMin = plot ? std::max(DockedWidthMin, plot->minimumSizeHint().width()) : DockedWidthMin;
    const int separator = style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, this);
    const TDockRoom room =
        DockRoomFor(width(), gridNeed, DockedAtRight(*this, data), plotDocked, plotMin, separator);
    FDataPanel->SetDockedRoom(room.DataPanel);
    if (!plot)
        return;
    if (plotDocked) {
        plot->setMaximumWidth(room.PlotPanel);
        resizeDocks({plot}, {std::min(FPlotDockedWidth, room.PlotPanel)}, Qt::Horizontal);
    } else {
        plot->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

void TForm1::TakePlotDockedWidth()
{
    auto* plot = findChild<QDockWidget*>(QStringLiteral("PlotDock"), Qt::FindDirectChildrenOnly);
    if (!DockedAtRight(*this, plot))
        return;
    // Held at the room's bound, the panel was not made narrower by hand.
    const int bound = plot->maximumWidth();
    if (plot->width() >= bound && FPlotDockedWidth >= bound)
        return;
    FPlotDockedWidth = std::clamp(plot->width(), DockedWidthMin, PlotDockedWidthMax);
}

void TForm1::SaveSettings()
{
    std::unique_ptr<platform::TSettingsStore> store = OpenSettingsStore();
    const TAppSettings values = CollectSettings();
    hide();
    WriteAppSettings(*store, values);
    if (!store->Flush())
        qWarning("The settings could not be written to %s", qPrintable(store->FileName()));
}
