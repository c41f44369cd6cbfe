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

// Where the plot panel floats until it has been placed.
inline constexpr QRect DefaultPlotPanelFloatRect{700, 160, 560, 520};

// The plot panel's persisted values: where it is, and what it shows.
struct TPlotSettings {
    bool Visible = false;
    bool Floating = false;
    bool AtBottom = false; // docked below the grid instead of at the right
    QRect FloatRect = DefaultPlotPanelFloatRect;
    TPlotAxes Axes;
};

// A value that is missing or unusable keeps what `values` holds.
void ReadPlotSettings(const platform::TSettingsStore& store, TPlotSettings& values);
void WritePlotSettings(platform::TSettingsStore& store, const TPlotSettings& values);
