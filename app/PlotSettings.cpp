#include "app/PlotSettings.h"

#include <QString>

#include <algorithm>

namespace
{

namespace Key
{
const QString Visible = QStringLiteral("PlotPanel-Visible");
const QString Floating = QStringLiteral("PlotPanel-Floating");
const QString AtBottom = QStringLiteral("PlotPanel-Bottom");
const QString Left = QStringLiteral("PlotPanel-Left");
const QString Top = QStringLiteral("PlotPanel-Top");
const QString Width = QStringLiteral("PlotPanel-Width");
const QString Height = QStringLiteral("PlotPanel-Height");
const QString Kind = QStringLiteral("PlotPanel-Kind");
const QString X = QStringLiteral("PlotPanel-X");
const QString LogX = QStringLiteral("PlotPanel-LogX");
const QString Y = QStringLiteral("PlotPanel-Y");
const QString LogY = QStringLiteral("PlotPanel-LogY");
const QString Histogram = QStringLiteral("PlotPanel-Histogram");
const QString LogHistogram = QStringLiteral("PlotPanel-LogHistogram");
} // namespace Key

// Kept far inside the rectangle's integers, as the data panel's rectangle is.
constexpr int GeometryLimit = 1 << 24;

TDataField ReadField(const platform::TSettingsStore& store, const QString& key, TDataField fallback)
{
    const int stored = store.ReadInteger(key, fallback);
    return IsMeasureField(stored) ? static_cast<TDataField>(stored) : fallback;
}

TAxisScale ReadScale(const platform::TSettingsStore& store, const QString& key, TAxisScale fallback)
{
    return store.ReadBool(key, fallback == TAxisScale::Log) ? TAxisScale::Log : TAxisScale::Linear;
}

} // namespace

void ReadPlotSettings(const platform::TSettingsStore& store, TPlotSettings& values)
{
    values.Visible = store.ReadBool(Key::Visible, values.Visible);
    values.Floating = store.ReadBool(Key::Floating, values.Floating);
    values.AtBottom = store.ReadBool(Key::AtBottom, values.AtBottom);
    const auto bound = [&](const QString& key, int fallback) {
        return std::clamp(store.ReadInteger(key, fallback), -GeometryLimit, GeometryLimit);
    };
    values.FloatRect =
        QRect(bound(Key::Left, values.FloatRect.left()), bound(Key::Top, values.FloatRect.top()),
              bound(Key::Width, values.FloatRect.width()), bound(Key::Height, values.FloatRect.height()));
    const int kind = store.ReadInteger(Key::Kind, static_cast<int>(values.Kind));
    if (kind == static_cast<int>(TPlotKind::Scatter) || kind == static_cast<int>(TPlotKind::Histogram))
        values.Kind = static_cast<TPlotKind>(kind);
    values.X = ReadField(store, Key::X, values.X);
    values.XScale = ReadScale(store, Key::LogX, values.XScale);
    values.Y = ReadField(store, Key::Y, values.Y);
    values.YScale = ReadScale(store, Key::LogY, values.YScale);
    values.HistogramField = ReadField(store, Key::Histogram, values.HistogramField);
    values.HistogramScale = ReadScale(store, Key::LogHistogram, values.HistogramScale);
}

void WritePlotSettings(platform::TSettingsStore& store, const TPlotSettings& values)
{
    store.WriteBool(Key::Visible, values.Visible);
    store.WriteBool(Key::Floating, values.Floating);
    store.WriteBool(Key::AtBottom, values.AtBottom);
    store.WriteInteger(Key::Left, values.FloatRect.left());
    store.WriteInteger(Key::Top, values.FloatRect.top());
    store.WriteInteger(Key::Width, values.FloatRect.width());
    store.WriteInteger(Key::Height, values.FloatRect.height());
    store.WriteInteger(Key::Kind, static_cast<int>(values.Kind));
    store.WriteInteger(Key::X, values.X);
    store.WriteBool(Key::LogX, values.XScale == TAxisScale::Log);
    store.WriteInteger(Key::Y, values.Y);
    store.WriteBool(Key::LogY, values.YScale == TAxisScale::Log);
    store.WriteInteger(Key::Histogram, values.HistogramField);
    store.WriteBool(Key::LogHistogram, values.HistogramScale == TAxisScale::Log);
}
