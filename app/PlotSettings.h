#pragma once

#include "data/DataSet.h"
#include "data/Statistics.h"
#include "platform/SettingsStore.h"

#include <QRect>

#include <cstdint>

enum class TPlotKind : std::uint8_t {
    Scatter,   // two fields against each other
    Histogram, // the distribution of one field
};

// A field on an axis and how the axis is scaled.
struct TPlotAxis {
    TDataField Field = dfProteinCopyNumberA;
    TAxisScale Scale = TAxisScale::Log;
    friend bool operator==(const TPlotAxis&, const TPlotAxis&) = default;
};

// What the plot shows: a scatter of two fields or the histogram of one. Each kind keeps its
// own fields, so that switching back shows what it showed before.
struct TPlotAxes {
    TPlotKind Kind = TPlotKind::Scatter;
    TPlotAxis ScatterX{dfProteinCopyNumberA, TAxisScale::Log};
    TPlotAxis ScatterY{dfmRNACopyNumberA, TAxisScale::Log};
    TPlotAxis Histogram{dfProteinHalfLifeA, TAxisScale::Log};

    // The axis across: the scatter's x axis or the histogram's field. Only a scatter has a
    // field upwards (ScatterY); a histogram counts records there.
    TPlotAxis& X() { return Kind == TPlotKind::Scatter ? ScatterX : Histogram; }
    const TPlotAxis& X() const { return Kind == TPlotKind::Scatter ? ScatterX : Histogram; }
};

// What the plot draws over its points, each turned on and off by the user.
struct TPlotOverlays {
    bool Labels = true;   // gene names at the points when few records are listed
    bool Medians = false; // median lines of the listed records, and the count in each quadrant
    bool FitLine = false; // the listed records' least-squares line
    friend bool operator==(const TPlotOverlays&, const TPlotOverlays&) = default;
};

// The size a plot is exported at: pixels of a PNG image (at Dpi, which the file records)
// or units of an SVG drawing.
struct TPlotExportSize {
    int Width = 1800;
    int Height = 1350;
    int Dpi = 300;
    friend bool operator==(const TPlotExportSize&, const TPlotExportSize&) = default;
};
inline constexpr int MinExportSide = 100;
inline constexpr int MaxExportSide = 8000;
inline constexpr int MinExportDpi = 36;
inline constexpr int MaxExportDpi = 1200;

// Where the plot panel floats until it has been placed.
inline constexpr QRect DefaultPlotPanelFloatRect{700, 160, 560, 520};

// The plot panel's persisted values: where it is, and what it shows.
struct TPlotSettings {
    bool Visible = false;
    bool Floating = false;
    bool AtBottom = false; // docked below the grid instead of at the right
    QRect FloatRect = DefaultPlotPanelFloatRect;
    TPlotAxes Axes;
    TPlotOverlays Overlays;
    TPlotExportSize Export;
};

// A value that is missing or unusable keeps what `values` holds.
void ReadPlotSettings(const platform::TSettingsStore& store, TPlotSettings& values);
void WritePlotSettings(platform::TSettingsStore& store, const TPlotSettings& values);
