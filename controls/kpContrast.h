#pragma once

#include "platform/Graphics.h"

#include <QColor>
#include <QPalette>

// Colours that stay readable on light and dark desktops.

// A dark desktop: the window colour is darker than the window text.
bool IsDarkPalette(const QPalette& palette);
// The contrast ratio of two colours, 1 to 21, as WCAG 2 defines it.
double ContrastRatio(const QColor& a, const QColor& b);
// The second row colour to paint: the chosen one; but on a dark desktop, while it is still
// the built-in default (light, made for light desktops), the palette's alternate base.
platform::TColor AlternateRowColor(platform::TColor chosen, platform::TColor builtInDefault,
                                   const QPalette& palette);
// The text colour for a background: the preferred one where it reads well (4.5:1), else
// black or white, whichever reads better.
platform::TColor ReadableTextColor(platform::TColor background, platform::TColor preferred);
// The colour of a control's outline on a background: the preferred one where it stands out
// (3:1, enough for a shape), else the preferred one mixed toward ink until it does.
QColor OutlineColor(const QColor& background, const QColor& preferred, const QColor& ink);
