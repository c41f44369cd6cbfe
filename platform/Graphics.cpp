/*
 * Turns colour, font and pen descriptions into their Qt counterparts and paints with them on a
 * borrowed QPainter. Colours pass through ColorToRGB, which looks system colours up in the
 * application palette. Fonts pass through CachedFont, which builds a QFont on a miss and keeps the
 * eight most recently used in a list shared by the whole process. The canvas looks its font up
 * again for each text call, so a change to Font takes effect at once. LineTo starts where the
 * previous MoveTo or LineTo ended, so the order of those calls matters.
 */
#include "platform/Graphics.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

namespace platform
{

namespace
{

struct TSystemColorRole {
    QPalette::ColorGroup Group;
    QPalette::ColorRole Role;
};

// Windows COLOR_* index -> the palette entry that plays its part in Qt.
TSystemColorRole SystemColorRole(int index)
{
    using P = QPalette;
    switch (index) {
    case 0:
        return {P::Active, P::Button}; // scroll bar
    case 1:
        return {P::Active, P::Dark}; // desktop
    case 2:
        return {P::Active, P::Highlight}; // active caption
    case 3:
        return {P::Inactive, P::Mid}; // inactive caption
    case 4:
        return {P::Active, P::Window}; // menu
    case 5:
        return {P::Active, P::Base}; // window
    case 6:
        return {P::Active, P::Shadow}; // window frame
    case 7:
        return {P::Active, P::WindowText}; // menu text
    case 8:
        return {P::Active, P::Text}; // window text
    case 9:
        return {P::Active, P::HighlightedText}; // caption text
    case 10:
    case 11:
        return {P::Active, P::Button}; // borders
    case 12:
        return {P::Active, P::Dark}; // application work space
    case 13:
        return {P::Active, P::Highlight};
    case 14:
        return {P::Active, P::HighlightedText};
    case 15:
        return {P::Active, P::Button}; // button face
    case 16:
        return {P::Active, P::Dark}; // button shadow
    case 17:
        return {P::Disabled, P::Text}; // grey text
    case 18:
        return {P::Active, P::ButtonText};
    case 19:
        return {P::Inactive, P::WindowText}; // inactive caption text
    case 20:
        return {P::Active, P::Light}; // button highlight
    case 21:
        return {P::Active, P::Shadow}; // 3D dark shadow
    case 22:
        return {P::Active, P::Midlight}; // 3D light
    case 23:
        return {P::Active, P::ToolTipText}; // info text
    case 24:
        return {P::Active, P::ToolTipBase}; // info background
    case 26:
        return {P::Active, P::Link}; // hot light
    case 27:
        return {P::Active, P::Highlight}; // gradient active caption
    case 28:
        return {P::Inactive, P::Mid}; // gradient inactive caption
    case 29:
        return {P::Active, P::Highlight}; // menu highlight
    case 30:
        return {P::Active, P::Window}; // menu bar
    // Indices without a case, 25 among them, get the same entry as the window background, so any
    // low byte yields a usable colour.
    default:
        return {P::Active, P::Base};
    }
}

// Rounded half away from zero, and held within -INT_MAX..INT_MAX, so that a result can
// always be negated.
int MulDiv(int number, int numerator, int denominator)
{
    constexpr double Limit = std::numeric_limits<int>::max();
    // The product is formed in double because it could overflow an int. The denominator must not
    // be zero; the callers here pass 72 or 96.
    const double result = static_cast<double>(number) * numerator / denominator;
    return static_cast<int>(std::lround(std::clamp(result, -Limit, Limit)));
}

} // namespace

TColor ColorToRGB(TColor color)
{
    // Both markers are positive, so they would miss the system colour branch. Masked to 24 bits,
    // clNone (0x1FFFFFFF) would come out white instead of black.
    if (color == clNone || color == clDefault)
        return clBlack;
    if (color < 0) {
        // The low byte alone carries the index: clBtnFace is 0xFF00000F, which gives 15 and so the
        // Button entry.
        const TSystemColorRole role = SystemColorRole(color & 0xFF);
        const QColor c = QGuiApplication::palette().color(role.Group, role.Role);
        return RGBColor(c.red(), c.green(), c.blue());
    }
    return color & 0xFFFFFF;
}

QColor ToQColor(TColor color)
{
    const TColor rgb = ColorToRGB(color);
    return QColor(RedOf(rgb), GreenOf(rgb), BlueOf(rgb));
}

TColor FromQColor(const QColor& color)
{
    return RGBColor(color.red(), color.green(), color.blue());
}

// ---------------------------------------------------------------------------------------

int TFont::Height() const
{
    // Points become pixels at 96 per inch with the sign turned round. Size 8 gives 8 * 96 / 72 =
    // 10.67, rounded to 11, hence -11; a negative Size gives a positive cell height.
    return -MulDiv(Size, FontPixelsPerInch, 72);
}

// Inverse of Height up to rounding: -11 gives -11 * 72 / 96 = -8.25, rounded to -8, so Size
// becomes 8 again.
void TFont::SetHeight(int height)
{
    Size = -MulDiv(height, 72, FontPixelsPerInch);
}

QFont TFont::ToQFont() const
{
    QFont font(Name);
    // Size 0 has no height of its own and borrows that of a default TFont, 8 points or -11 pixels.
    const int height = Size == 0 ? TFont{}.Height() : Height();
    if (height < 0) {
        font.setPixelSize(std::max(1, -height));
    } else {
        // A cell height: choose the character height whose ascent + descent comes closest.
        font.setPixelSize(std::max(1, height));
        // The wanted cell height is first tried as a character height, then scaled by the cell it
        // really produced. For Size -12 the height is 16; if a 16 pixel font has a cell of 19, 16
        // * 16 / 19 = 13.47 selects 13 pixels. The lower bound of 1 is there because Qt rejects
        // pixel sizes of zero or less.
        const int cell = QFontMetrics(font).height();
        if (cell > 0)
            font.setPixelSize(std::max(1, static_cast<int>(std::lround(double(height) * height / cell))));
    }
    font.setBold((Style & fsBold) != 0);
    font.setItalic((Style & fsItalic) != 0);
    font.setUnderline((Style & fsUnderline) != 0);
    font.setStrikeOut((Style & fsStrikeOut) != 0);
    if (Pitch == fpFixed)
        font.setFixedPitch(true);
    return font;
}

TFont FontFromQFont(const QFont& font, const TFont& base)
{
    TFont result = base;
    result.Name = font.family();
    // A QFont sized in pixels reports a point size of -1, so the pixel size is consulted next. It
    // is passed negated to mean a character height: 16 pixels become Size 12.
    if (font.pointSize() > 0)
        result.Size = font.pointSize();
    else if (font.pixelSize() > 0)
        result.SetHeight(-font.pixelSize());
    result.Style = (font.bold() ? fsBold : 0u) | (font.italic() ? fsItalic : 0u) |
                   (font.underline() ? fsUnderline : 0u) | (font.strikeOut() ? fsStrikeOut : 0u);
    return result;
}

namespace
{

// Counts the changes of the application's fonts; remembered widths of an older count are
// dropped, since the same font description may now resolve to another font.
unsigned FontGeneration = 0;

// Connects at most once. Without an application object it returns with the flag still unset, so a
// later cache miss tries again.
void WatchFontChanges()
{
    static bool watching = false;
    if (watching || qGuiApp == nullptr)
        return;
    QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, [] { ++FontGeneration; });
    watching = true;
}

} // namespace

// The entry is stamped with the current generation, so its empty maps count as up to date until
// the next font change.
TCachedFont::TCachedFont(const QFont& font)
    : TResolvedFont{font, QFontMetrics(font)}, FGeneration(FontGeneration),
      FPreparedAscent(QFontMetricsF(font).ascent())
{
}

namespace
{

// Long texts (hints, wrapped paragraphs) are rarely measured or drawn twice.
constexpr qsizetype LongestKept = 128;
// A full map is emptied outright rather than trimmed, which bounds memory without tracking the age
// of entries.
constexpr qsizetype MostKept = 4096;

} // namespace

// Must run before either map is read. The check is made lazily on use, so the signal handler needs
// only to bump the counter and never has to reach the cached fonts.
void TCachedFont::ForgetIfFontsChanged() const
{
    if (FGeneration != FontGeneration) {
        FWidths.clear();
        FPrepared.clear();
        FGeneration = FontGeneration;
    }
}

int TCachedFont::TextWidth(const QString& text) const
{
    if (text.size() > LongestKept)
        return Metrics.horizontalAdvance(text);
    ForgetIfFontsChanged();
    const auto found = FWidths.constFind(text);
    if (found != FWidths.constEnd())
        return *found;
    if (FWidths.size() >= MostKept)
        FWidths.clear();
    const int width = Metrics.horizontalAdvance(text);
    FWidths.insert(text, width);
    return width;
}

// The result points into FPrepared. A later call may insert into or clear that map, so use the
// pointer before asking for another text, and do not keep it past the life of this cached font.
const QStaticText* TCachedFont::PreparedText(const QString& text) const
{
    if (text.size() > LongestKept)
        return nullptr;
    ForgetIfFontsChanged();
    auto found = FPrepared.find(text);
    if (found != FPrepared.end())
        return &*found;
    if (FPrepared.size() >= MostKept)
        FPrepared.clear();
    QStaticText prepared(text);
    // The default format guesses whether a text is markup; plain text makes a cell holding "<b>"
    // show those characters.
    prepared.setTextFormat(Qt::PlainText);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    prepared.setTextOption(option);
    // The layout is done now for this font and an untransformed painter. Drawing with a different
    // font or transformation can make Qt lay the text out again.
    prepared.prepare(QTransform(), Font);
    return &*FPrepared.insert(text, prepared);
}

// A list ordered by last use. A hit moves to the front and a miss is built there, so the entry
// dropped from the back is the one unused for longest.
const TCachedFont& CachedFont(const TFont& font)
{
    struct TEntry {
        TFont Key;
        TCachedFont Value;
    };
    // Fonts are used on the user-interface thread only. Entries live on the heap, so a
    // reference stays good while the list is reordered.
    static std::vector<std::unique_ptr<TEntry>> cache;
    for (std::size_t i = 0; i < cache.size(); ++i) {
        // The comparison covers every field of TFont, including Color, so the same face in two
        // colours takes two entries.
        if (cache[i]->Key == font) {
            // Rotating the range up to and including i brings that entry to the front and keeps
            // the order of the rest: A, B, C with i = 2 becomes C, A, B.
            if (i != 0)
                std::rotate(cache.begin(), cache.begin() + std::ptrdiff_t(i),
                            cache.begin() + std::ptrdiff_t(i) + 1);
            return cache[0]->Value;
        }
    }
    WatchFontChanges();
    cache.insert(cache.begin(), std::make_unique<TEntry>(TEntry{font, TCachedFont(font.ToQFont())}));
    // The new entry is already at the front, so the one removed here is never the one returned.
    // References to the removed entry end with it.
    if (cache.size() > 8)
        cache.pop_back();
    return cache[0]->Value;
}

// Copies just the font and its metrics out of the cache entry, so the result stays valid after
// that entry is dropped.
TResolvedFont ResolveFont(const TFont& font)
{
    return CachedFont(font);
}

// ---------------------------------------------------------------------------------------

TCanvas::TCanvas(QPainter* painter) : FPainter(painter) {}

int TCanvas::TextWidth(const QString& text) const
{
    return CachedFont(Font).TextWidth(text);
}

// The text plays no part: an empty string has the height of a full line too.
int TCanvas::TextHeight(const QString& text) const
{
    (void)text;
    return LineHeight();
}

int TCanvas::LineHeight() const
{
    return CachedFont(Font).Metrics.height();
}

void TCanvas::FillRect(const TRect& rect)
{
    if (!FPainter || Brush.Style == bsClear || rect.IsEmpty())
        return;
    FPainter->fillRect(ToQRect(rect), ToQColor(Brush.Color));
}

// Loads the pen's colour, style and raster mode into the painter. It needs a painter, which LineTo
// checks beforehand, and it leaves the composition mode changed for the caller to put back.
void TCanvas::ApplyPen() const
{
    QColor color = ToQColor(Pen.Color);
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    switch (Pen.Mode) {
    case pmBlack:
        color = Qt::black;
        break;
    case pmWhite:
        color = Qt::white;
        break;
    case pmNot:
        mode = QPainter::RasterOp_NotDestination;
        break;
    case pmNotCopy:
        mode = QPainter::RasterOp_NotSource;
        break;
    case pmXor:
        mode = QPainter::RasterOp_SourceXorDestination;
        break;
    // pmCopy paints normally. pmNop would end up here as well, but LineTo returns before calling
    // for it.
    default:
        break;
    }
    Qt::PenStyle style = Qt::SolidLine;
    switch (Pen.Style) {
    case psDash:
        style = Qt::DashLine;
        break;
    case psDot:
        style = Qt::DotLine;
        break;
    case psDashDot:
        style = Qt::DashDotLine;
        break;
    case psDashDotDot:
        style = Qt::DashDotDotLine;
        break;
    case psClear:
        style = Qt::NoPen;
        break;
    // psSolid and psInsideFrame both draw as a solid line.
    default:
        break;
    }
    // Never cosmetic: a pen of width 1 covers one logical pixel, which is two device rows at
    // ratio 2; a cosmetic pen would leave every second one unpainted.
    QPen pen(color, std::max(Pen.Width, 1), style, Qt::FlatCap, Qt::MiterJoin);
    pen.setCosmetic(false);
    FPainter->setPen(pen);
    FPainter->setCompositionMode(mode);
}

void TCanvas::MoveTo(int x, int y)
{
    FPenPos = {x, y};
}

void TCanvas::LineTo(int x, int y)
{
    const TPoint from = FPenPos;
    // The position moves before the early returns, so a chain of lines continues from the right
    // point even when a segment paints nothing.
    FPenPos = {x, y};
    if (!FPainter || Pen.Style == psClear || Pen.Mode == pmNop || (from.X == x && from.Y == y))
        return;
    ApplyPen();
    // A flat cap leaves the end point unpainted, as Windows does. A solid one-pixel line
    // along an axis fills whole logical pixels, both device rows of each at ratio 2.
    if (Pen.Style == psSolid && std::max(Pen.Width, 1) == 1 && (from.X == x || from.Y == y)) {
        // The + 1 shifts the span when drawing backwards, so the end point is the one left out.
        // From x = 2 to 6 this fills 2 to 5; from 6 to 2 it fills min(6, 3) = 3 up to 6.
        const QRect pixels = from.Y == y ? QRect(std::min(from.X, x + 1), y, std::abs(x - from.X), 1)
                                         : QRect(x, std::min(from.Y, y + 1), 1, std::abs(y - from.Y));
        // The colour is read back from the painter because ApplyPen may have replaced it with
        // black or white.
        FPainter->fillRect(pixels, FPainter->pen().color());
    } else {
        FPainter->drawLine(QPoint(from.X, from.Y), QPoint(x, y));
    }
    // Without this reset, an inverting or XOR mode would carry over into later fills and text.
    FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TCanvas::TextOut(int x, int y, const QString& text)
{
    if (!FPainter)
        return;
    const TCachedFont& resolved = CachedFont(Font);
    const QFont& font = resolved.Font;
    const QFontMetrics& metrics = resolved.Metrics;
    // The background has to be painted before the glyphs, or it would cover them.
    if (Brush.Style != bsClear)
        FPainter->fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()),
                           ToQColor(Brush.Color));
    FPainter->setFont(font);
    FPainter->setPen(ToQColor(Font.Color));
    // drawText expects the baseline, so the ascent is added to turn y into the top of the line: y
    // = 10 with an ascent of 11 puts the baseline at 21.
    FPainter->drawText(QPoint(x, y + metrics.ascent()), text);
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const QString& text)
{
    if (!FPainter)
        return;
    // Saving and restoring keeps the narrowed clip, the font and the pen from reaching later
    // drawing. The clip is intersected, so a clip already set on the painter still holds.
    FPainter->save();
    FPainter->setClipRect(ToQRect(rect), Qt::IntersectClip);
    if (Brush.Style != bsClear)
        FPainter->fillRect(ToQRect(rect), ToQColor(Brush.Color));
    const TCachedFont& resolved = CachedFont(Font);
    const QFont& font = resolved.Font;
    const QFontMetrics& metrics = resolved.Metrics;
    FPainter->setFont(font);
    FPainter->setPen(ToQColor(Font.Color));
    FPainter->drawText(QPoint(x, y + metrics.ascent()), text);
    FPainter->restore();
}

void TCanvas::DrawEdge(const TRect& rect, unsigned edge, unsigned sides)
{
    if (!FPainter)
        return;
    struct TLayer {
        TColor TopLeft;
        TColor BottomRight;
    };
    // At most one outer and one inner ring, stored outermost first. When both raised and sunken
    // bits are given for the same ring, raised wins.
    TLayer layers[2];
    int count = 0;
    if (edge & BDR_RAISEDOUTER)
        layers[count++] = {cl3DLight, cl3DDkShadow};
    else if (edge & BDR_SUNKENOUTER)
        layers[count++] = {clBtnShadow, clBtnHighlight};
    if (edge & BDR_RAISEDINNER)
        layers[count++] = {clBtnHighlight, clBtnShadow};
    else if (edge & BDR_SUNKENINNER)
        layers[count++] = {cl3DDkShadow, cl3DLight};

    TRect r = rect;
    for (int i = 0; i < count && !r.IsEmpty(); ++i) {
        const QColor topLeft = ToQColor(layers[i].TopLeft);
        const QColor bottomRight = ToQColor(layers[i].BottomRight);
        // Top and left come first, so where they meet the bottom or right side the latter's colour
        // ends up in the shared corner.
        if (sides & BF_TOP)
            FPainter->fillRect(QRect(r.Left, r.Top, r.Width(), 1), topLeft);
        if (sides & BF_LEFT)
            FPainter->fillRect(QRect(r.Left, r.Top, 1, r.Height()), topLeft);
        if (sides & BF_BOTTOM)
            FPainter->fillRect(QRect(r.Left, r.Bottom - 1, r.Width(), 1), bottomRight);
        if (sides & BF_RIGHT)
            FPainter->fillRect(QRect(r.Right - 1, r.Top, 1, r.Height()), bottomRight);
        // Only painted sides move inwards, so the inner ring still reaches the border on an open
        // side. With BF_RECT, a box from 0 to 10 gets its first ring on pixels 0 and 9 and its
        // second on 1 and 8.
        if (sides & BF_TOP)
            ++r.Top;
        if (sides & BF_LEFT)
            ++r.Left;
        if (sides & BF_BOTTOM)
            --r.Bottom;
        if (sides & BF_RIGHT)
            --r.Right;
    }
}

void TCanvas::DrawFocusRect(const TRect& rect)
{
    if (!FPainter || rect.IsEmpty())
        return;
    FPainter->save();
    // XOR with white flips every colour bit, so the same rectangle drawn again restores the
    // pixels. This also means no pixel may be hit twice in one call.
    FPainter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QColor white(Qt::white);
    // Every other pixel of the outline, in a checker pattern anchored at the top-left corner.
    auto dot = [&](int x, int y) {
        // Counting from the corner makes the pattern independent of the position on screen: a 3 by
        // 3 rectangle gets just its four corners.
        if (((x - rect.Left) + (y - rect.Top)) % 2 == 0)
            FPainter->fillRect(QRect(x, y, 1, 1), white);
    };
    for (int x = rect.Left; x < rect.Right; ++x) {
        dot(x, rect.Top);
        // With a height of 1 the top and bottom rows are the same, and a second pass would undo
        // the first. The width check below does this for the columns.
        if (rect.Height() > 1)
            dot(x, rect.Bottom - 1);
    }
    // The first and last rows are skipped because the loop above has already done the corners.
    for (int y = rect.Top + 1; y < rect.Bottom - 1; ++y) {
        dot(rect.Left, y);
        if (rect.Width() > 1)
            dot(rect.Right - 1, y);
    }
    FPainter->restore();
}

void TCanvas::Draw(int x, int y, const QImage& image)
{
    if (!FPainter || image.isNull())
        return;
    FPainter->drawImage(QPoint(x, y), image);
}

} // namespace platform
