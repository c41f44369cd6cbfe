/*
 * Carries the plot panel's values between the settings store and TPlotSettings. Reading works on
 * values the caller has filled: each current value is handed to the store as the default, and a
 * stored number replaces it only after passing its check. Writing stores the values as they are,
 * without checks. Both directions share one set of keys, so the two functions must stay in step.
 */
#include "app/PlotSettings.h"

#include "app/PanelPlacement.h"

#include <QString>

#include <algorithm>

namespace
{

namespace Key
{
// Goes whole to the panel placement functions, while each key below names a single value. Renaming
// a key makes values stored under the old name unreachable.
const QString Panel = QStringLiteral("PlotPanel-");
const QString Kind = QStringLiteral("PlotPanel-Kind");
const QString X = QStringLiteral("PlotPanel-X");
const QString LogX = QStringLiteral("PlotPanel-LogX");
const QString Y = QStringLiteral("PlotPanel-Y");
const QString LogY = QStringLiteral("PlotPanel-LogY");
const QString Histogram = QStringLiteral("PlotPanel-Histogram");
const QString LogHistogram = QStringLiteral("PlotPanel-LogHistogram");
const QString Labels = QStringLiteral("PlotPanel-Labels");
const QString Medians = QStringLiteral("PlotPanel-Medians");
const QString FitLine = QStringLiteral("PlotPanel-FitLine");
const QString ExportWidth = QStringLiteral("PlotPanel-ExportWidth");
const QString ExportHeight = QStringLiteral("PlotPanel-ExportHeight");
const QString ExportDpi = QStringLiteral("PlotPanel-ExportDpi");
} // namespace Key

// The field under fieldKey and whether its axis is logarithmic under logKey.
void ReadAxis(const platform::TSettingsStore& store, const QString& fieldKey, const QString& logKey,
              TPlotAxis& axis)
{
    // Checked as a plain number before the cast, so that no number outside the measure fields
    // becomes an axis field.
    const int stored = store.ReadInteger(fieldKey, axis.Field);
    if (IsMeasureField(stored))
        axis.Field = static_cast<TDataField>(stored);
    // Read even when the stored field was refused, so an axis can end up with its old field and
    // the stored scale.
    axis.Scale = store.ReadBool(logKey, axis.Scale == TAxisScale::Log) ? TAxisScale::Log : TAxisScale::Linear;
}

// The field is stored as its enum number, so renumbering TDataField would change the meaning of
// settings already stored.
void WriteAxis(platform::TSettingsStore& store, const QString& fieldKey, const QString& logKey,
               const TPlotAxis& axis)
{
    store.WriteInteger(fieldKey, axis.Field);
    store.WriteBool(logKey, axis.Scale == TAxisScale::Log);
}

} // namespace

void ReadPlotSettings(const platform::TSettingsStore& store, TPlotSettings& values)
{
    ReadPanelPlacement(store, Key::Panel, values.Visible, values.Floating, values.AtBottom, values.FloatRect);
    TPlotAxes& axes = values.Axes;
    // Compared with both known kinds before the cast; another number leaves the kind as it was.
    const int kind = store.ReadInteger(Key::Kind, static_cast<int>(axes.Kind));
    if (kind == static_cast<int>(TPlotKind::Scatter) || kind == static_cast<int>(TPlotKind::Histogram))
        axes.Kind = static_cast<TPlotKind>(kind);
    ReadAxis(store, Key::X, Key::LogX, axes.ScatterX);
    ReadAxis(store, Key::Y, Key::LogY, axes.ScatterY);
    ReadAxis(store, Key::Histogram, Key::LogHistogram, axes.Histogram);
    TPlotOverlays& overlays = values.Overlays;
    overlays.Labels = store.ReadBool(Key::Labels, overlays.Labels);
    overlays.Medians = store.ReadBool(Key::Medians, overlays.Medians);
    overlays.FitLine = store.ReadBool(Key::FitLine, overlays.FitLine);
    // A size out of range is not clamped into it: it was never one the user chose.
    const auto readInRange = [&](const QString& key, int& value, int low, int high) {
        // A stored width of 9000 is above MaxExportSide (8000), so a current width of 1800 stays
        // 1800.
        const int stored = store.ReadInteger(key, value);
        if (stored >= low && stored <= high)
            value = stored;
    };
    readInRange(Key::ExportWidth, values.Export.Width, MinExportSide, MaxExportSide);
    readInRange(Key::ExportHeight, values.Export.Height, MinExportSide, MaxExportSide);
    readInRange(Key::ExportDpi, values.Export.Dpi, MinExportDpi, MaxExportDpi);
}

void WritePlotSettings(platform::TSettingsStore& store, const TPlotSettings& values)
{
    WritePanelPlacement(store, Key::Panel, values.Visible, values.Floating, values.AtBottom,
                        values.FloatRect);
    store.WriteInteger(Key::Kind, static_cast<int>(values.Axes.Kind));
    // All three axes are written whichever kind is showing, so the hidden kind's fields are kept
    // too.
    WriteAxis(store, Key::X, Key::LogX, values.Axes.ScatterX);
    WriteAxis(store, Key::Y, Key::LogY, values.Axes.ScatterY);
    WriteAxis(store, Key::Histogram, Key::LogHistogram, values.Axes.Histogram);
    store.WriteBool(Key::Labels, values.Overlays.Labels);
    store.WriteBool(Key::Medians, values.Overlays.Medians);
    store.WriteBool(Key::FitLine, values.Overlays.FitLine);
    store.WriteInteger(Key::ExportWidth, values.Export.Width);
    store.WriteInteger(Key::ExportHeight, values.Export.Height);
    store.WriteInteger(Key::ExportDpi, values.Export.Dpi);
}
