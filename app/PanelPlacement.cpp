/*
 * Reads and writes a dock panel's three flags and floating rectangle as seven settings whose keys
 * share a prefix. The reader passes each argument's present value as the fallback, so callers fill
 * them with defaults first. The key names in the two functions have to match.
 */
#include "app/PanelPlacement.h"

#include <algorithm>

namespace
{
// Kept far inside the rectangle's integers, as the data panel's rectangle is.
constexpr int GeometryLimit = 1 << 24;
} // namespace

void ReadPanelPlacement(const platform::TSettingsStore& store, const QString& prefix, bool& visible,
                        bool& floating, bool& atBottom, QRect& floatRect)
{
    visible = store.ReadBool(prefix + QStringLiteral("Visible"), visible);
    floating = store.ReadBool(prefix + QStringLiteral("Floating"), floating);
    atBottom = store.ReadBool(prefix + QStringLiteral("Bottom"), atBottom);
    // Clamps a stored number to 16777216 either way, so that a damaged value cannot overflow when
    // QRect adds left and width: the largest sum is 33554432, well within an int.
    const auto bound = [&](const char* name, int fallback) {
        return std::clamp(store.ReadInteger(prefix + QLatin1String(name), fallback), -GeometryLimit,
                          GeometryLimit);
    };
    floatRect = QRect(bound("Left", floatRect.left()), bound("Top", floatRect.top()),
                      bound("Width", floatRect.width()), bound("Height", floatRect.height()));
}

void WritePanelPlacement(platform::TSettingsStore& store, const QString& prefix, bool visible, bool floating,
                         bool atBottom, const QRect& floatRect)
{
    store.WriteBool(prefix + QStringLiteral("Visible"), visible);
    store.WriteBool(prefix + QStringLiteral("Floating"), floating);
    store.WriteBool(prefix + QStringLiteral("Bottom"), atBottom);
    store.WriteInteger(prefix + QStringLiteral("Left"), floatRect.left());
    store.WriteInteger(prefix + QStringLiteral("Top"), floatRect.top());
    store.WriteInteger(prefix + QStringLiteral("Width"), floatRect.width());
    store.WriteInteger(prefix + QStringLiteral("Height"), floatRect.height());
}
