/*
 * Chooses colours by measured contrast instead of by fixed tables. Luminance turns a colour into
 * one brightness number, and ContrastRatio compares two of them. ReadableTextColor and
 * OutlineColor hold that ratio against a threshold and replace the preferred colour only when it
 * falls short, while AlternateRowColor depends on the light or dark verdict of IsDarkPalette.
 */
#include "controls/kpContrast.h"

#include <algorithm>
#include <cmath>

namespace
{

double Luminance(const QColor& colour)
{
    // Undoes the sRGB curve, since the weights below apply only to linear light. They add up to 1,
    // so black gives 0 and white gives 1.
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

constexpr double ReadableContrast = 4.5;
constexpr double ShapeContrast = 3.0;

} // namespace

bool IsDarkPalette(const QPalette& palette)
{
    return Luminance(palette.color(QPalette::Window)) < Luminance(palette.color(QPalette::WindowText));
}

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // Putting the lighter colour on top makes the argument order irrelevant. The 0.05 keeps black
    // from dividing by zero: white on black is 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

platform::TColor AlternateRowColor(platform::TColor chosen, platform::TColor builtInDefault,
                                   const QPalette& palette)
{
    // A colour deliberately set to the default value cannot be told from an untouched one, so it
    // is replaced on a dark desktop too.
    if (chosen != builtInDefault || !IsDarkPalette(palette))
        return chosen;
    const QColor base = palette.color(QPalette::Base);
    QColor alternate = palette.color(QPalette::AlternateBase);
    if (alternate == base) {
        // A theme without its own alternate base: a little of the highlight in the base.
        const QColor tint = palette.color(QPalette::Highlight);
        alternate = QColor::fromRgbF(0.85f * base.redF() + 0.15f * tint.redF(),
                                     0.85f * base.greenF() + 0.15f * tint.greenF(),
                                     0.85f * base.blueF() + 0.15f * tint.blueF());
    }
    return platform::FromQColor(alternate);
}

platform::TColor ReadableTextColor(platform::TColor background, platform::TColor preferred)
{
    const QColor back = platform::ToQColor(background);
    if (ContrastRatio(back, platform::ToQColor(preferred)) >= ReadableContrast)
        return preferred;
    return ContrastRatio(back, Qt::black) >= ContrastRatio(back, Qt::white) ? platform::clBlack
                                                                            : platform::clWhite;
}

QColor OutlineColor(const QColor& background, const QColor& preferred, const QColor& ink)
{
    const QColor from = preferred.toRgb();
    const QColor to = ink.toRgb();
    QColor mixed = from;
    // Each step mixes afresh from the two end colours, 10% further toward ink, and the loop stops
    // at the first mix that stands out. Step 10 is ink itself, which is returned even if it misses
    // the threshold.
    for (int step = 1; step <= 10 && ContrastRatio(background, mixed) < ShapeContrast; ++step) {
        const float share = float(step) / 10;
        mixed = QColor::fromRgbF((1 - share) * from.redF() + share * to.redF(),
                                 (1 - share) * from.greenF() + share * to.greenF(),
                                 (1 - share) * from.blueF() + share * to.blueF());
    }
    return mixed;
}
