#pragma once

#include "platform/Graphics.h"

#include <QRect>
#include <QString>

#include <cstdint>

// How a piece of text is drawn in a rectangle. Every member can be unset, so styles can be
// layered: a cell's final style is a default style with further styles merged over it.

enum TTriState : std::uint8_t { tsOff = 0, tsOn = 1, tsUnset = 2 };

// Horizontal alignment, in the order of the platform's TAlignment; 3 = unset.
inline constexpr std::uint8_t taLeftJustify = 0;
inline constexpr std::uint8_t taRightJustify = 1;
inline constexpr std::uint8_t taCenter = 2;
inline constexpr std::uint8_t taUnset = 3;

// Vertical alignment, in the order of the platform's TVerticalAlignment; 3 = unset.
inline constexpr std::uint8_t taAlignTop = 0;
inline constexpr std::uint8_t taAlignBottom = 1;
inline constexpr std::uint8_t taVerticalCenter = 2;
inline constexpr std::uint8_t tvaUnset = 3;

// What happens to text that does not fit. 1 to 3 are the ellipsis modes.
enum TTextTrimming : std::uint8_t {
    tmNone = 0,
    tmEndEllipsis = 1,
    tmWordEllipsis = 2,
    tmPathEllipsis = 3,
    tmWordWrap = 4,
    tmReserved = 5, // behaves as tmNone
    tmUnset = 6
};

inline bool IsEllipsisTrimming(std::uint8_t trimming)
{
    return trimming >= tmEndEllipsis && trimming <= tmPathEllipsis;
}

// Left, top, right, bottom; a negative member is unset.
struct TStyleMargins {
    std::int32_t Left = -1;
    std::int32_t Top = -1;
    std::int32_t Right = -1;
    std::int32_t Bottom = -1;

    friend bool operator==(const TStyleMargins&, const TStyleMargins&) = default;
};

struct TDrawTextStyle {
    platform::TColor FontColor = platform::clNone;
    platform::TColor BackColor = platform::clNone;
    std::uint8_t Bold = tsUnset;
    std::uint8_t Italic = tsUnset;
    std::uint8_t Underline = tsUnset;
    std::uint8_t Alignment = taUnset;
    std::uint8_t VertAlignment = tvaUnset;
    std::uint8_t Trimming = tmUnset;
    TStyleMargins Margins;
    std::int32_t FontSize = 0;
    QString FontName; // empty = unset
};

// Every member at its unset value; new styles start as a copy of it.
inline const TDrawTextStyle UnsetTextStyle{};

// Every set member of src replaces dest's; unset members leave dest alone.
void MergeTextStyle(TDrawTextStyle& dest, const TDrawTextStyle& src);
// Every member equal; font names compare as exact strings.
bool SameTextStyle(const TDrawTextStyle& a, const TDrawTextStyle& b);

// Platform text-drawing flags (DT_*) of the style's alignment, vertical alignment and trimming.
unsigned AlignmentFlags(std::uint8_t alignment);
unsigned VertAlignmentFlags(std::uint8_t vertAlignment);
unsigned TrimmingFlags(std::uint8_t trimming);
unsigned StyleTextFlags(const TDrawTextStyle& style);

// Brush colour := BackColor if set.
void ApplyStyleBrush(platform::TBrush& brush, const TDrawTextStyle& style);
// Font colour, bold/italic/underline (tsUnset keeps), size (if not 0), name (if not empty).
void ApplyStyleFont(platform::TFont& font, const TDrawTextStyle& style);

// For each margin of 0 or more: left + m, top + m, right - m, bottom - m.
void ApplyStyleMargins(platform::TRect& rect, const TDrawTextStyle& style);
void ApplyStyleMargins(QRect& rect, const TDrawTextStyle& style);
// left - m.left, top - m.top, right + m.right, bottom + m.bottom (and the reverse).
void InflateByMargins(platform::TRect& rect, const TStyleMargins& m);
void DeflateByMargins(platform::TRect& rect, const TStyleMargins& m);
void InflateByMargins(QRect& rect, const TStyleMargins& m);
void DeflateByMargins(QRect& rect, const TStyleMargins& m);
// Every negative member becomes 0.
void ClampMargins(TStyleMargins& m);

// Charset, colour, height, name, orientation, pitch, size and style set all equal.
bool SameFont(const platform::TFont& a, const platform::TFont& b);

// A pen's colour, width, style and mode, saved and restored around temporary changes.
struct TPenState {
    platform::TColor Color = platform::clBlack;
    int Width = 1;
    platform::TPenStyle Style = platform::psSolid;
    platform::TPenMode Mode = platform::pmCopy;
};
void SavePen(const platform::TPen& pen, TPenState& state);
void RestorePen(platform::TPen& pen, const TPenState& state);

// Per-channel mix: (c2 * (100 - percent) + c1 * percent) / 100, rounded half to even.
// System colours are resolved first, so percent 0 gives c2 and 100 gives c1.
platform::TColor BlendColors(platform::TColor c1, platform::TColor c2, int percent);
// Bytes[0] blue, [1] green, [2] red: the order of a 32-bit device-independent pixel.
void ColorToBGR(platform::TColor colour, std::uint8_t (&bytes)[3]);
