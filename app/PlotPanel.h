#pragma once

#include "app/PlotSettings.h"
#include "data/DataSet.h"
#include "data/Statistics.h"

#include <QObject>
#include <QString>

#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDockWidget;
class QLabel;
class QSpinBox;
class QMainWindow;
class QToolButton;
class TListing;
class TPlotView;

// The plot panel: a scatter of two measure fields or a histogram of one, with the
// statistics of the listed records below it, in a dock widget at the right or the bottom of
// its host window, or floating. It reads the owner's records and result list, which outlive
// it; it tells the owner through its signals which record was picked and what to list.
class TPlotPanel : public QObject
{
    Q_OBJECT

  public:
    TPlotPanel(QMainWindow& host, const TDataSets& dataSets, const TListing& listing);

    // View -> Plot: shows or hides the panel, checked while it is shown.
    QAction* ShowAction() const;
    TPlotView& View() const { return *PlotView; }

    // The result list changed: the strong points and the statistics follow it.
    void ResultChanged();
    // The record the data panel shows (-1: none) is marked.
    void SetMarkedRecord(int record);

    // The stored values: read before the panel is placed, written at the end.
    void LoadState(const TPlotSettings& values);
    void SaveState(TPlotSettings& values) const;
    void ApplyState();
    void StoreFloatingRect();
    // Once the host shows: a floating panel's whole frame is fitted onto its screen.
    void HostFirstShown();

    // Writes the plot as an SVG file (by its suffix) or a PNG image at the chosen export
    // size, replacing a file only by a complete new one; the reason when it cannot, else empty.
    QString ExportPlot(const QString& fileName) const;
    QString ExportPlot(const QString& fileName, const TPlotExportSize& size) const;
    // The statistics under the plot.
    QString StatisticsText() const;

  signals:
    void RecordClicked(int record);
    // A query that lists the records dragged over.
    void ListRequested(const QString& query);
    void StatusTextChanged(const QString& text);

  private:
    void SetAccessibleTexts();
    void FillFieldBox(QComboBox* box);
    void ShowSettingsInControls();
    void ControlsChanged();
    void FieldChosen(QComboBox* box, QCheckBox* logBox);
    void ApplyAxes();
    void UpdateStatistics();
    void OverlaysChanged();
    void ExportSizeChanged();
    void ExportClicked();
    void DockVisibilityChanged(bool visible);

    QMainWindow& FHost;
    const TDataSets& FDataSets;
    const TListing& FListing;

    QDockWidget* PlotDock = nullptr;
    QComboBox* PlotKind = nullptr;
    QComboBox* PlotX = nullptr;
    QCheckBox* PlotLogX = nullptr;
    QLabel* PlotAgainst = nullptr;
    QComboBox* PlotY = nullptr;
    QCheckBox* PlotLogY = nullptr;
    QCheckBox* PlotLabels = nullptr;
    QCheckBox* PlotMedians = nullptr;
    QCheckBox* PlotFitLine = nullptr;
    QSpinBox* PlotExportWidth = nullptr;
    QSpinBox* PlotExportHeight = nullptr;
    QSpinBox* PlotExportDpi = nullptr;
    QToolButton* PlotExport = nullptr;
    TPlotView* PlotView = nullptr;
    QLabel* PlotStats = nullptr;

    TPlotSettings FSettings;
    // The folder of the last export, kept for the session as the data export keeps its file.
    QString FExportFolder;
    // Set while the controls are filled from the settings: no change of the user's.
    bool FFilling = false;
    // The result changed while the panel was hidden: redone when it shows.
    bool FStale = true;
};
