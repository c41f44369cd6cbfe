#pragma once

// Colours, rectangles, fonts, pens, brushes and a canvas over QPainter, shaped after the
// Windows class library the controls were written for.

#include "text/kpGeometry.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QStaticText>
#include <QString>

#include <cstdint>
#include <vector>

class QPainter;

// A rectangle of the text layer as Qt's, and back.
inline QRect ToQRect(const TRect& rect)
{
    return QRect(rect.Left, rect.Top, rect.Width(), rect.Height());
}
inline TRect FromQRect(const QRect& rect)
{
    return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

namespace platform
{

// ---------------------------------------------------------------------------------------
// Colours: 32-bit, red in the low byte, green in the second, blue in the third byte.
// Negative values name system colours (low byte = Windows COLOR_* index), resolved
// through the application palette.

using TColor = std::int32_t;

constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);

constexpr TColor clScrollBar = clSystemColor | 0;
constexpr TColor clBackground = clSystemColor | 1;
constexpr TColor clActiveCaption = clSystemColor | 2;
constexpr TColor clInactiveCaption = clSystemColor | 3;
constexpr TColor clMenu = clSystemColor | 4;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowFrame = clSystemColor | 6;
constexpr TColor clMenuText = clSystemColor | 7;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clCaptionText = clSystemColor | 9;
constexpr TColor clActiveBorder = clSystemColor | 10;
constexpr TColor clInactiveBorder = clSystemColor | 11;
constexpr TColor clAppWorkSpace = clSystemColor | 12;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clInactiveCaptionText = clSystemColor | 19;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor cl3DDkShadow = clSystemColor | 21;
constexpr TColor cl3DLight = clSystemColor | 22;
constexpr TColor clInfoText = clSystemColor | 23;
constexpr TColor clInfoBk = clSystemColor | 24;
constexpr TColor clHotLight = clSystemColor | 26;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;

constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// Builds a plain colour from its channels.
constexpr TColor RGBColor(int red, int green, int blue)
{
    return static_cast<TColor>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
constexpr int RedOf(TColor color)
{
    return color & 0xFF;
}
constexpr int GreenOf(TColor color)
{
    return (color >> 8) & 0xFF;
}
constexpr int BlueOf(TColor color)
{
    return (color >> 16) & 0xFF;
}

// A plain colour for any colour: system colours take the palette's current value;
// plain colours keep their low 24 bits. clNone and clDefault resolve to black.
TColor ColorToRGB(TColor color);
QColor ToQColor(TColor color);
TColor FromQColor(const QColor& color);

// ---------------------------------------------------------------------------------------
// Geometry: the text layer's TPoint and TRect (Right and Bottom exclusive).

using ::TPoint;
using ::TRect;

constexpr TRect Rect(int left, int top, int right, int bottom)
{
    return {left, top, right, bottom};
}
constexpr TRect Bounds(int left, int top, int width, int height)
{
    return {left, top, left + width, top + height};
}

// ---------------------------------------------------------------------------------------
// Fonts, brushes, pens.

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;

enum TFontPitch : std::uint8_t { fpDefault, fpVariable, fpFixed };

constexpr int DEFAULT_CHARSET = 1;
// Pixels per inch the font sizes are converted with.
constexpr int FontPixelsPerInch = 96;

// A font description. Size is in points; a negative Size measures the font's cell height
// (ascent + descent) instead of its character height.
struct TFont {
    QString Name = QStringLiteral("Tahoma");
    int Size = 8;
    TColor Color = clWindowText;
    TFontStyles Style = 0;
    int Charset = DEFAULT_CHARSET;
    TFontPitch Pitch = fpDefault;
    int Orientation = 0;

    // Windows height in pixels: negative = character height, positive = cell height.
    int Height() const;
    void SetHeight(int height);
    QFont ToQFont() const;

    friend bool operator==(const TFont&, const TFont&) = default;
};

// The description of a QFont: its family, its size in points (or the character height of a
// font sized in pixels; base's size when it has neither) and its bold, italic, underline and
// strike-out. Colour, character set, pitch and orientation, which a QFont does not carry as
// a description does, come from base.
TFont FontFromQFont(const QFont& font, const TFont& base);

// The QFont of a font description with its metrics; recent ones are kept, since every
// cell painted or measured asks for the same few fonts.
struct TResolvedFont {
    QFont Font;
    QFontMetrics Metrics;
};
TResolvedFont ResolveFont(const TFont& font);

// A resolved font as the cache keeps it, with the widths of the texts measured in it.
class TCachedFont : public TResolvedFont
{
  public:
    explicit TCachedFont(const QFont& font);
    // Metrics.horizontalAdvance(text). Widths of short texts are remembered: a grid measures
    // the same cell texts on every paint, and each measurement shapes the whole text.
    int TextWidth(const QString& text) const;
    // The text shaped once for drawing left to right, or null for a long text. Shaping costs
    // more than drawing the glyphs, and a grid draws the same cell texts on every paint.
    const QStaticText* PreparedText(const QString& text) const;
    // How far a prepared text's baseline lies below the point it is drawn at.
    qreal PreparedAscent() const { return FPreparedAscent; }

  private:
    void ForgetIfFontsChanged() const;

    mutable QHash<QString, int> FWidths;
    mutable QHash<QString, QStaticText> FPrepared;
    mutable unsigned FGeneration;
    qreal FPreparedAscent;
};
// ResolveFont without a copy; the reference holds until eight other fonts have been resolved.
const TCachedFont& CachedFont(const TFont& font);

enum TBrushStyle : std::uint8_t { bsSolid, bsClear };

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
    friend bool operator==(const TBrush&, const TBrush&) = default;
};

enum TPenStyle : std::uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode : std::uint8_t { pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmXor };

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
    TPenMode Mode = pmCopy;
    friend bool operator==(const TPen&, const TPen&) = default;
};

// ---------------------------------------------------------------------------------------
// Text drawing flags (values of the Windows DrawText call).

constexpr unsigned DT_TOP = 0x0;
constexpr unsigned DT_LEFT = 0x0;
constexpr unsigned DT_CENTER = 0x1;
constexpr unsigned DT_RIGHT = 0x2;
constexpr unsigned DT_VCENTER = 0x4;
constexpr unsigned DT_BOTTOM = 0x8;
constexpr unsigned DT_WORDBREAK = 0x10;
constexpr unsigned DT_SINGLELINE = 0x20;
constexpr unsigned DT_EXPANDTABS = 0x40;
constexpr unsigned DT_NOCLIP = 0x100;
constexpr unsigned DT_CALCRECT = 0x400;
constexpr unsigned DT_NOPREFIX = 0x800;
constexpr unsigned DT_EDITCONTROL = 0x2000;
constexpr unsigned DT_PATH_ELLIPSIS = 0x4000;
constexpr unsigned DT_END_ELLIPSIS = 0x8000;
constexpr unsigned DT_RTLREADING = 0x20000;
constexpr unsigned DT_WORD_ELLIPSIS = 0x40000;
constexpr unsigned DT_NOFULLWIDTHCHARBREAK = 0x80000;
constexpr unsigned DT_HIDEPREFIX = 0x100000;

// Edge kinds and sides for DrawEdge.
constexpr unsigned BDR_RAISEDOUTER = 0x1;
constexpr unsigned BDR_SUNKENOUTER = 0x2;
constexpr unsigned BDR_RAISEDINNER = 0x4;
constexpr unsigned BDR_SUNKENINNER = 0x8;
constexpr unsigned EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr unsigned EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr unsigned BF_LEFT = 0x1;
constexpr unsigned BF_TOP = 0x2;
constexpr unsigned BF_RIGHT = 0x4;
constexpr unsigned BF_BOTTOM = 0x8;
constexpr unsigned BF_TOPLEFT = BF_TOP | BF_LEFT;
constexpr unsigned BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT;
constexpr unsigned BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;

// The ellipsis Windows draws.
inline const QString EllipsisText = QStringLiteral("...");

// Where DrawText puts each line: the text as drawn (prefixes resolved, ellipsis applied),
// its top-left corner and width, and the index of the underlined accelerator (-1: none).
struct TTextLineLayout {
    QString Text;
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Underline = -1;
};

struct TTextLayout {
    std::vector<TTextLineLayout> Lines;
    int LineHeight = 0;
    // Height of all lines; DrawText's result.
    int Height = 0;
    // Left and top of the rectangle, width of the widest line, height of all lines.
    TRect Extent;
};

// The layout DrawText paints for text in rect with flags and font.
TTextLayout LayoutText(const QString& text, const TRect& rect, unsigned flags, const TFont& font);

// ---------------------------------------------------------------------------------------
// A canvas: font, brush and pen state over a QPainter that it borrows. Without a painter
// it still measures text (with its font); drawing calls then do nothing.

class TCanvas
{
  public:
    TCanvas() = default;
    explicit TCanvas(QPainter* painter);
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TFont Font;
    TBrush Brush;
    TPen Pen;

    void SetPainter(QPainter* painter) { FPainter = painter; }
    QPainter* Painter() const { return FPainter; }
    bool HasPainter() const { return FPainter != nullptr; }

    // Measuring.
    int TextWidth(const QString& text) const;
    int TextHeight(const QString& text) const;
    // Height of one line of the current font (ascent + descent).
    int LineHeight() const;

    // Painting with the brush.
    void FillRect(const TRect& rect);

    // Lines with the pen; like Windows, LineTo does not paint its end point.
    void MoveTo(int x, int y);
    void LineTo(int x, int y);

    // Text at (x, y), its top-left corner; with a solid brush the text's box is filled.
    void TextOut(int x, int y, const QString& text);
    // Text at (x, y), clipped to rect; with a solid brush rect is filled first.
    void TextRect(const TRect& rect, int x, int y, const QString& text);

    // Windows-like DrawText with DT_* flags: lines are broken at CR, LF and CR LF unless
    // DT_SINGLELINE; DT_VCENTER and DT_BOTTOM act only with DT_SINGLELINE. Without
    // DT_NOPREFIX "&" underlines the next character and "&&" draws one "&". DT_CALCRECT
    // draws nothing and sets rect's right and bottom to the text's extent. Returns the
    // height of the text.
    int DrawText(const QString& text, TRect& rect, unsigned flags);

    // Three-dimensional edges (BDR_*, EDGE_*) along the sides given by BF_*.
    void DrawEdge(const TRect& rect, unsigned edge, unsigned sides);
    // The dotted focus rectangle, drawn by inverting pixels (a second call erases it).
    void DrawFocusRect(const TRect& rect);
    // An image at (x, y) with its own (per-pixel) transparency.
    void Draw(int x, int y, const QImage& image);

  private:
    void ApplyPen() const;

    QPainter* FPainter = nullptr;
    TPoint FPenPos;
};

} // namespace platform
