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

// What the plot shows: the scatter's two axes, or the histogram's field on the x axis.
struct TPlotAxes {
    TPlotKind Kind = TPlotKind::Scatter;
    TDataField X = dfProteinCopyNumberA;
    TAxisScale XScale = TAxisScale::Log;
    TDataField Y = dfmRNACopyNumberA;
    TAxisScale YScale = TAxisScale::Log;
};

// Where the plot panel floats until it has been placed.
inline constexpr QRect DefaultPlotPanelFloatRect{700, 160, 560, 520};

// The plot panel's persisted values: where it is, and what it shows.
struct TPlotSettings {
    bool Visible = false;
    bool Floating = false;
    bool AtBottom = false; // docked below the grid instead of at the right
    QRect FloatRect = DefaultPlotPanelFloatRect;
    TPlotKind Kind = TPlotKind::Scatter;
    TDataField X = dfProteinCopyNumberA;
    TAxisScale XScale = TAxisScale::Log;
    TDataField Y = dfmRNACopyNumberA;
    TAxisScale YScale = TAxisScale::Log;
    TDataField HistogramField = dfProteinHalfLifeA;
    TAxisScale HistogramScale = TAxisScale::Log;
};

// A value that is missing or unusable keeps what `values` holds.
void ReadPlotSettings(const platform::TSettingsStore& store, TPlotSettings& values);
void WritePlotSettings(platform::TSettingsStore& store, const TPlotSettings& values);
