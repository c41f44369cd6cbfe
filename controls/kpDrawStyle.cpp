/*
 * Handles partly filled text styles, in which each field has a value meaning unset. MergeTextStyle
 * lays one style over another, and the Apply functions and StyleTextFlags then carry the result
 * over to a brush, font, rectangle or set of draw flags, leaving alone what is unset. The
 * remaining helpers adjust rectangles by plain margins, save and restore a pen, and compute
 * colours.
 */
#include "controls/kpDrawStyle.h"

#include <algorithm>

namespace
{

// Any negative margin means unset, while 0 is a real margin that overrides a lower layer.
bool IsSetMargin(std::int32_t m)
{
    return m >= 0;
}

// n / 100 rounded to the nearest integer, ties to even (n >= 0).
int DivRoundHalfEven(int n, int d)
{
    // A tie goes to the even neighbour: 250 / 100 leaves 2 remainder 50 and stays 2, while 350 /
    // 100 leaves 3 remainder 50 and becomes 4.
    int q = n / d;
    const int r = n % d;
    if (2 * r > d || (2 * r == d && (q & 1) != 0))
        ++q;
    return q;
}

} // namespace

// Fields set in src win, so layers have to be merged from the most general to the most specific.
// An unset field never clears one already set in dest. Each margin is merged on its own, so src
// may change just the left one.
void MergeTextStyle(TDrawTextStyle& dest, const TDrawTextStyle& src)
{
    if (src.FontColor != platform::clNone)
        dest.FontColor = src.FontColor;
    if (src.BackColor != platform::clNone)
        dest.BackColor = src.BackColor;
    if (src.Bold != tsUnset)
        dest.Bold = src.Bold;
    if (src.Italic != tsUnset)
        dest.Italic = src.Italic;
    if (src.Underline != tsUnset)
        dest.Underline = src.Underline;
    if (src.Alignment != taUnset)
        dest.Alignment = src.Alignment;
    if (src.VertAlignment != tvaUnset)
        dest.VertAlignment = src.VertAlignment;
    if (src.Trimming != tmUnset)
        dest.Trimming = src.Trimming;
    if (IsSetMargin(src.Margins.Left))
        dest.Margins.Left = src.Margins.Left;
    if (IsSetMargin(src.Margins.Top))
        dest.Margins.Top = src.Margins.Top;
    if (IsSetMargin(src.Margins.Right))
        dest.Margins.Right = src.Margins.Right;
    if (IsSetMargin(src.Margins.Bottom))
        dest.Margins.Bottom = src.Margins.Bottom;
    if (src.FontSize != 0)
        dest.FontSize = src.FontSize;
    if (!src.FontName.isEmpty())
        dest.FontName = src.FontName;
}

bool SameTextStyle(const TDrawTextStyle& a, const TDrawTextStyle& b)
{
    return a.FontColor == b.FontColor && a.BackColor == b.BackColor && a.Bold == b.Bold &&
           a.Italic == b.Italic && a.Underline == b.Underline && a.Alignment == b.Alignment &&
           a.VertAlignment == b.VertAlignment && a.Trimming == b.Trimming && a.Margins == b.Margins &&
           a.FontSize == b.FontSize && a.FontName == b.FontName;
}

// Other values, unset included, add no bits; the same holds for the two functions below, so their
// results can simply be combined.
unsigned AlignmentFlags(std::uint8_t alignment)
{
    switch (alignment) {
    case taRightJustify:
        return platform::DT_RIGHT;
    case taCenter:
        return platform::DT_CENTER;
    default:
        return 0;
    }
}

unsigned VertAlignmentFlags(std::uint8_t vertAlignment)
{
    switch (vertAlignment) {
    case taAlignBottom:
        return platform::DT_BOTTOM;
    case taVerticalCenter:
        return platform::DT_VCENTER;
    default:
        return 0;
    }
}

unsigned TrimmingFlags(std::uint8_t trimming)
{
    switch (trimming) {
    case tmEndEllipsis:
        return platform::DT_END_ELLIPSIS;
    case tmWordEllipsis:
        return platform::DT_WORD_ELLIPSIS;
    case tmPathEllipsis:
        return platform::DT_PATH_ELLIPSIS;
    case tmWordWrap:
        // Wrapping is the one trimming mode that needs two flags together.
        return platform::DT_WORDBREAK | platform::DT_NOFULLWIDTHCHARBREAK;
    default:
        return 0;
    }
}

unsigned StyleTextFlags(const TDrawTextStyle& style)
{
    return AlignmentFlags(style.Alignment) | VertAlignmentFlags(style.VertAlignment) |
           TrimmingFlags(style.Trimming);
}

void ApplyStyleBrush(platform::TBrush& brush, const TDrawTextStyle& style)
{
    if (style.BackColor != platform::clNone)
        brush.Color = style.BackColor;
}

void ApplyStyleFont(platform::TFont& font, const TDrawTextStyle& style)
{
    if (style.FontColor != platform::clNone)
        font.Color = style.FontColor;
    // Works on a copy of the style set and writes it back once. Each flag has three states: on
    // adds it, off removes it, and unset keeps what the font had. A bold font with Bold unset and
    // Italic on ends up bold and italic.
    platform::TFontStyles styles = font.Style;
    const auto apply = [&styles](std::uint8_t state, platform::TFontStyles flag) {
        if (state == tsOn)
            styles |= flag;
        else if (state == tsOff)
            styles &= ~flag;
    };
    apply(style.Bold, platform::fsBold);
    apply(style.Italic, platform::fsItalic);
    apply(style.Underline, platform::fsUnderline);
    font.Style = styles;
    if (style.FontSize != 0)
        font.Size = style.FontSize;
    if (!style.FontName.isEmpty())
        font.Name = style.FontName;
}

// Unset margins leave their edge in place: edges 10 and 100 with Left 4 and Right -1 become 14 and
// 100. Nothing here stops large margins from pushing the edges past each other.
void ApplyStyleMargins(platform::TRect& rect, const TDrawTextStyle& style)
{
    const TStyleMargins& m = style.Margins;
    if (IsSetMargin(m.Left))
        rect.Left += m.Left;
    if (IsSetMargin(m.Top))
        rect.Top += m.Top;
    if (IsSetMargin(m.Right))
        rect.Right -= m.Right;
    if (IsSetMargin(m.Bottom))
        rect.Bottom -= m.Bottom;
}

void ApplyStyleMargins(QRect& rect, const TDrawTextStyle& style)
{
    const TStyleMargins& m = style.Margins;
    // adjust adds to all four edges, so the right and bottom margins are negated to move inward.
    rect.adjust(IsSetMargin(m.Left) ? m.Left : 0, IsSetMargin(m.Top) ? m.Top : 0,
                IsSetMargin(m.Right) ? -m.Right : 0, IsSetMargin(m.Bottom) ? -m.Bottom : 0);
}

// Takes the margins as they are, without the unset test: a margin of -1 would pull the edge in by
// 1. Margins that may be unset need ClampMargins first.
void InflateByMargins(platform::TRect& rect, const TStyleMargins& m)
{
    rect.Left -= m.Left;
    rect.Top -= m.Top;
    rect.Right += m.Right;
    rect.Bottom += m.Bottom;
}

// Exactly undoes InflateByMargins when given the same margins.
void DeflateByMargins(platform::TRect& rect, const TStyleMargins& m)
{
    rect.Left += m.Left;
    rect.Top += m.Top;
    rect.Right -= m.Right;
    rect.Bottom -= m.Bottom;
}

void InflateByMargins(QRect& rect, const TStyleMargins& m)
{
    rect.adjust(-m.Left, -m.Top, m.Right, m.Bottom);
}

void DeflateByMargins(QRect& rect, const TStyleMargins& m)
{
    rect.adjust(m.Left, m.Top, -m.Right, -m.Bottom);
}

// Turns unset margins into 0. After that they count as set, so clamping a style that is still to
// be merged would make its zeros override the margins beneath.
void ClampMargins(TStyleMargins& m)
{
    m.Left = std::max(m.Left, 0);
    m.Top = std::max(m.Top, 0);
    m.Right = std::max(m.Right, 0);
    m.Bottom = std::max(m.Bottom, 0);
}

bool SameFont(const platform::TFont& a, const platform::TFont& b)
{
    return a.Charset == b.Charset && a.Color == b.Color && a.Height() == b.Height() && a.Name == b.Name &&
           a.Orientation == b.Orientation && a.Pitch == b.Pitch && a.Size == b.Size && a.Style == b.Style;
}

// Copies the four values that RestorePen puts back, so drawing code can change the pen in between.
// Call it before the first change.
void SavePen(const platform::TPen& pen, TPenState& state)
{
    state.Color = pen.Color;
    state.Width = pen.Width;
    state.Style = pen.Style;
    state.Mode = pen.Mode;
}

void RestorePen(platform::TPen& pen, const TPenState& state)
{
    pen.Color = state.Color;
    pen.Width = state.Width;
    pen.Style = state.Style;
    pen.Mode = state.Mode;
}

// The percentage is the share of c1: 100 gives c1 and 0 gives c2. Each 8-bit channel is mixed
// separately, so 200 and 100 at 25 percent give (7500 + 5000) / 100 = 125.
platform::TColor BlendColors(platform::TColor c1, platform::TColor c2, int percent)
{
    const std::uint32_t rgb1 = static_cast<std::uint32_t>(platform::ColorToRGB(c1));
    const std::uint32_t rgb2 = static_cast<std::uint32_t>(platform::ColorToRGB(c2));
    std::uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int ch1 = static_cast<int>((rgb1 >> shift) & 0xFF);
        const int ch2 = static_cast<int>((rgb2 >> shift) & 0xFF);
        // With 255 and 0 at 120 percent this is 30600, which rounds to 306 and is cut to 255. With
        // the two swapped it is -5100, which becomes 0 before the division, as DivRoundHalfEven
        // takes no negative numbers.
        const int mixed = ch2 * (100 - percent) + ch1 * percent;
        // Outside 0..100 the mix can leave the channel range; keep it a colour.
        const int channel = std::clamp(mixed < 0 ? 0 : DivRoundHalfEven(mixed, 100), 0, 255);
        result |= static_cast<std::uint32_t>(channel) << shift;
    }
    return static_cast<platform::TColor>(result);
}

// Writes the highest of the three colour bytes first, so 0xFF8000 becomes FF, 80, 00. The array
// reference lets the compiler reject a buffer that is not exactly three bytes long.
void ColorToBGR(platform::TColor colour, std::uint8_t (&bytes)[3])
{
    const std::uint32_t rgb = static_cast<std::uint32_t>(platform::ColorToRGB(colour));
    bytes[0] = static_cast<std::uint8_t>((rgb >> 16) & 0xFF);
    bytes[1] = static_cast<std::uint8_t>((rgb >> 8) & 0xFF);
    bytes[2] = static_cast<std::uint8_t>(rgb & 0xFF);
}
