/*
 * Checks the style helpers by value, without a widget: merging and comparing styles, applying them
 * to fonts, brushes and rectangles, and blending or splitting colours. Most of the rules concern
 * unset members, which must leave the target as it was. A fully set style serves as the reference
 * for the merge and comparison tests.
 */
#include "controls/kpDrawStyle.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform;

namespace
{

// Gives each member a definite value, so a member that a merge or comparison forgets shows up as a
// difference.
TDrawTextStyle FullStyle()
{
    TDrawTextStyle s;
    s.FontColor = clRed;
    s.BackColor = clBlue;
    s.Bold = tsOn;
    s.Italic = tsOff;
    s.Underline = tsOn;
    s.Alignment = taRightJustify;
    s.VertAlignment = taVerticalCenter;
    s.Trimming = tmEndEllipsis;
    s.Margins = {5, 6, 7, 8};
    s.FontSize = 12;
    s.FontName = QStringLiteral("Arial");
    return s;
}

} // namespace

TEST(DrawStyle, UnsetStyleMergedChangesNothing)
{
    TDrawTextStyle dest = FullStyle();
    // An unset source keeps everything in the target; the second half reverses the roles, so every
    // member has to be copied.
    MergeTextStyle(dest, UnsetTextStyle);
    EXPECT_TRUE(SameTextStyle(dest, FullStyle()));

    TDrawTextStyle fresh = UnsetTextStyle;
    MergeTextStyle(fresh, FullStyle());
    EXPECT_TRUE(SameTextStyle(fresh, FullStyle()));
}

TEST(DrawStyle, MarginsMergeEachOnItsOwn)
{
    TDrawTextStyle dest;
    dest.Margins = {4, 4, 4, 4};
    TDrawTextStyle src;
    // Zero is a real margin and replaces the 4, while a negative value, be it -1 or -7, means
    // unset and keeps it.
    src.Margins = {0, -1, -7, 9};
    MergeTextStyle(dest, src);
    EXPECT_EQ(dest.Margins, (TStyleMargins{0, 4, 4, 9}));
}

TEST(DrawStyle, SameTextStyleSeesEveryMember)
{
    const TDrawTextStyle base = FullStyle();
    // Each change alters one member of a fresh copy, so a failure names the member that was
    // ignored. A member added to the style needs its own entry here.
    const std::function<void(TDrawTextStyle&)> changes[] = {
        [](TDrawTextStyle& s) { s.FontColor = clLime; },
        [](TDrawTextStyle& s) { s.BackColor = clNone; },
        [](TDrawTextStyle& s) { s.Bold = tsUnset; },
        [](TDrawTextStyle& s) { s.Italic = tsOn; },
        [](TDrawTextStyle& s) { s.Underline = tsOff; },
        [](TDrawTextStyle& s) { s.Alignment = taCenter; },
        [](TDrawTextStyle& s) { s.VertAlignment = taAlignTop; },
        [](TDrawTextStyle& s) { s.Trimming = tmWordWrap; },
        [](TDrawTextStyle& s) { s.Margins.Bottom = 0; },
        [](TDrawTextStyle& s) { s.FontSize = 0; },
        [](TDrawTextStyle& s) { s.FontName = QStringLiteral("arial"); }, // letter case counts
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        TDrawTextStyle other = base;
        changes[i](other);
        EXPECT_FALSE(SameTextStyle(base, other)) << "change " << i;
    }
    EXPECT_TRUE(SameTextStyle(base, FullStyle()));
}

TEST(DrawStyle, ApplyFontAndBrush)
{
    TFont font;
    font.Name = QStringLiteral("Tahoma");
    font.Size = 9;
    font.Color = clBlack;
    // The three font switches cover the three settings below: bold on adds its bit, italic off
    // removes one already set, and underline, left unset, keeps its bit.
    font.Style = fsItalic | fsUnderline;

    TFont unchanged = font;
    ApplyStyleFont(unchanged, UnsetTextStyle); // size 0, empty name, clNone: nothing changes
    EXPECT_EQ(unchanged, font);

    TDrawTextStyle style;
    style.Bold = tsOn;
    style.Italic = tsOff;
    style.FontColor = clRed;
    style.FontSize = 14;
    style.FontName = QStringLiteral("Courier");
    ApplyStyleFont(font, style);
    EXPECT_EQ(font.Style, unsigned(fsBold | fsUnderline));
    EXPECT_EQ(font.Color, clRed);
    EXPECT_EQ(font.Size, 14);
    EXPECT_EQ(font.Name, QStringLiteral("Courier"));

    TBrush brush;
    brush.Color = clWhite;
    // An unset back colour leaves the brush as it was.
    ApplyStyleBrush(brush, UnsetTextStyle);
    EXPECT_EQ(brush.Color, clWhite);
    style.BackColor = clYellow;
    ApplyStyleBrush(brush, style);
    EXPECT_EQ(brush.Color, clYellow);
}

TEST(DrawStyle, TextFlagsOfEachSetting)
{
    struct Case {
        std::uint8_t Alignment, VertAlignment, Trimming;
        unsigned Flags;
    };
    // Left, top and no trimming give no flag, the same as unset. Word wrap is the one setting that
    // yields two flags.
    const Case cases[] = {
        {taUnset, tvaUnset, tmUnset, 0},
        {taLeftJustify, taAlignTop, tmNone, 0},
        {taRightJustify, taAlignBottom, tmEndEllipsis, DT_RIGHT | DT_BOTTOM | DT_END_ELLIPSIS},
        {taCenter, taVerticalCenter, tmWordEllipsis, DT_CENTER | DT_VCENTER | DT_WORD_ELLIPSIS},
        {taUnset, tvaUnset, tmPathEllipsis, DT_PATH_ELLIPSIS},
        {taUnset, tvaUnset, tmWordWrap, DT_WORDBREAK | DT_NOFULLWIDTHCHARBREAK},
        {taUnset, tvaUnset, tmReserved, 0},
    };
    for (const Case& c : cases) {
        TDrawTextStyle style;
        style.Alignment = c.Alignment;
        style.VertAlignment = c.VertAlignment;
        style.Trimming = c.Trimming;
        EXPECT_EQ(StyleTextFlags(style), c.Flags)
            << int(c.Alignment) << "/" << int(c.VertAlignment) << "/" << int(c.Trimming);
    }
}

TEST(DrawStyle, MarginRoutines)
{
    TDrawTextStyle style;
    // Left 2 and right 4 move the sides to 12 and 96; the unset top and the zero bottom leave 10
    // and 50 alone.
    style.Margins = {2, -1, 4, 0};
    TRect r{10, 10, 100, 50};
    ApplyStyleMargins(r, style);
    EXPECT_EQ(r, (TRect{12, 10, 96, 50}));

    const TStyleMargins m{1, 2, 3, 4};
    // Inflating moves each side outwards by its own margin, 12 - 1, 10 - 2, 96 + 3 and 50 + 4, and
    // deflating with the same margins must restore the rectangle.
    InflateByMargins(r, m);
    EXPECT_EQ(r, (TRect{11, 8, 99, 54}));
    DeflateByMargins(r, m);
    EXPECT_EQ(r, (TRect{12, 10, 96, 50}));

    // QRect is given a width instead of a right side, so both horizontal margins come off it: 90 -
    // 2 - 4 = 84.
    QRect q(10, 10, 90, 40);
    ApplyStyleMargins(q, style);
    EXPECT_EQ(q, QRect(12, 10, 84, 40));

    // Negative margins become 0, for use where unset has no meaning.
    TStyleMargins clamp{-1, 3, -5, 0};
    ClampMargins(clamp);
    EXPECT_EQ(clamp, (TStyleMargins{0, 3, 0, 0}));
}

TEST(DrawStyle, BlendColors)
{
    struct Case {
        TColor C1, C2;
        int Percent;
        TColor Expected;
    };
    // Percent is the share of the first colour. In the first case blue is 192 * 0.2 + 255 * 0.8 =
    // 242.4, rounded to 242.
    const Case cases[] = {
        {0xC0FFFF, clWhite, 20, RGBColor(255, 255, 242)},
        {0x123456, 0x123456, 37, 0x123456},
        {clRed, clBlue, 0, clBlue},
        {clRed, clBlue, 100, clRed},
        {RGBColor(1, 3, 5), clBlack, 50, RGBColor(0, 2, 2)}, // 0.5, 1.5, 2.5: ties go to even
        {RGBColor(200, 0, 0), RGBColor(0, 0, 0), 33, RGBColor(66, 0, 0)},
        {0x7F123456, 0x00123456, 50, 0x123456}, // only the low 24 bits of a plain colour count
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlendColors(c.C1, c.C2, c.Percent), c.Expected)
            << std::hex << c.C1 << " " << c.C2 << " " << std::dec << c.Percent;

    // System colours are resolved first.
    EXPECT_EQ(BlendColors(clHighlight, clWhite, 100), ColorToRGB(clHighlight));
    EXPECT_EQ(BlendColors(clWhite, clBtnFace, 0), ColorToRGB(clBtnFace));
}

TEST(DrawStyle, ColorToBGR)
{
    std::uint8_t bytes[3];
    // A colour value holds red in its lowest byte, so 0x123456 has blue 0x12, and the bytes come
    // out blue, green, red.
    ColorToBGR(0x00123456, bytes);
    EXPECT_EQ(bytes[0], 0x12);
    EXPECT_EQ(bytes[1], 0x34);
    EXPECT_EQ(bytes[2], 0x56);

    ColorToBGR(clHighlight, bytes);
    // A system colour is an index, not a colour, and has to be resolved before its bytes are
    // taken.
    const TColor rgb = ColorToRGB(clHighlight);
    EXPECT_EQ(bytes[0], BlueOf(rgb));
    EXPECT_EQ(bytes[1], GreenOf(rgb));
    EXPECT_EQ(bytes[2], RedOf(rgb));
}

TEST(DrawStyle, SameFontAndPenState)
{
    TFont a;
    TFont b = a;
    EXPECT_TRUE(SameFont(a, b));
    // Pitch takes part in the comparison although no style sets it.
    b.Pitch = fpFixed;
    EXPECT_FALSE(SameFont(a, b));
    b = a;
    b.Style = fsBold;
    EXPECT_FALSE(SameFont(a, b));

    TPen pen;
    pen.Color = clRed;
    pen.Width = 3;
    pen.Style = psDot;
    pen.Mode = pmXor;
    TPenState state;
    SavePen(pen, state);
    const TPen saved = pen;
    // Resetting the pen first means the values compared below have to come from the saved state.
    pen = TPen{};
    RestorePen(pen, state);
    EXPECT_EQ(pen, saved);
}
