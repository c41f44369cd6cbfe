/*
 * Checks colours, fonts, text layout, canvas drawing and image lists by comparing them with Qt's
 * own results or by reading pixels back from a white image. Expected widths and heights are
 * measured at run time with the same font, so the cases do not depend on one font's widths. Layout
 * is tested first as data through LayoutText, then as ink through TCanvas, whose painter works on
 * the image that InkBounds or pixel() reads.
 */
#include "platform/Graphics.h"
#include "platform/ImgList.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

#include <climits>

using namespace platform;

namespace
{

QImage WhiteImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// Bounding box of every pixel that is not white; empty when there is none.
QRect InkBounds(const QImage& image)
{
    // A default QRect is empty, and uniting it with a pixel's rectangle gives just that rectangle.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Advance width of the text through the QFont that TFont yields, so expectations follow the font
// in use.
int Width(const QString& text, const TFont& font = {})
{
    return QFontMetrics(font.ToQFont()).horizontalAdvance(text);
}

int LineHeight(const TFont& font = {})
{
    return QFontMetrics(font.ToQFont()).height();
}

} // namespace

TEST(Colors, SystemColorsFollowThePaletteAndPlainOnesTheirChannels)
{
    const QPalette palette = QGuiApplication::palette();
    const struct {
        TColor Color;
        QColor Expected;
    } cases[] = {
        {clHighlight, palette.color(QPalette::Active, QPalette::Highlight)},
        {clHighlightText, palette.color(QPalette::Active, QPalette::HighlightedText)},
        {clBtnFace, palette.color(QPalette::Active, QPalette::Button)},
        {clWindow, palette.color(QPalette::Active, QPalette::Base)},
        {clWindowText, palette.color(QPalette::Active, QPalette::Text)},
        {clInfoBk, palette.color(QPalette::Active, QPalette::ToolTipBase)},
        {clGrayText, palette.color(QPalette::Disabled, QPalette::Text)},
        {RGBColor(0x12, 0x34, 0x56), QColor(0x12, 0x34, 0x56)},
        {clRed, QColor(255, 0, 0)},
        {clBlue, QColor(0, 0, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Color);
        EXPECT_EQ(ToQColor(c.Color).rgb(), c.Expected.rgb());
        EXPECT_EQ(ColorToRGB(c.Color), FromQColor(c.Expected));
    }
    // clHighlight is a negative number, so it cannot be taken for a plain 24-bit colour.
    EXPECT_LT(clHighlight, 0);
    EXPECT_EQ(ColorToRGB(0x7F00FF00), clLime); // only the low 24 bits of a plain colour count
}

TEST(Fonts, HeightFollowsSizeBothWays)
{
    TFont font;
    // At 4/3 pixel per point, 12 points are 16 pixels; the minus sign marks a character height, as
    // opposed to a cell height.
    font.Size = 12;
    EXPECT_EQ(font.Height(), -16);
    EXPECT_EQ(font.ToQFont().pixelSize(), 16);
    font.SetHeight(-16);
    EXPECT_EQ(font.Size, 12);
    // A negative size measures the cell height: ascent + descent come out at that height.
    font.Size = -12;
    EXPECT_EQ(font.Height(), 16);
    EXPECT_NEAR(QFontMetrics(font.ToQFont()).height(), 16, 1);
}

// A size from a damaged settings file: the height saturates instead of overflowing, and
// the smallest integer is never negated.
TEST(Fonts, HeightOfExtremeSizesSaturates)
{
    struct Case {
        int Size;
        int Height;
    };
    // 1610612736 * 4/3 is 2147483648, one past INT_MAX, while 1610612734 * 4/3 is 2147483645.33
    // and rounds to a height that still fits. A size of 1 gives 1.33, so 1.
    const Case cases[] = {
        {INT_MAX, -INT_MAX},
        {INT_MIN, INT_MAX},
        {INT_MIN + 1, INT_MAX},
        {1610612736, -INT_MAX}, // the first size whose height, 4/3 of it, is past the range
        {1610612734, -2147483645},
        {-1610612734, 2147483645},
        {1, -1},
        {-1, 1},
        {0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Size);
        TFont font;
        font.Size = c.Size;
        EXPECT_EQ(font.Height(), c.Height);
    }
    TFont font;
    // Back from height to size the factor is 3/4, so nothing leaves the range: 2147483648 * 3/4 is
    // 1610612736, and 2147483647 * 3/4 is 1610612735.25, rounded to 1610612735.
    font.SetHeight(INT_MIN);
    EXPECT_EQ(font.Size, 1610612736);
    font.SetHeight(INT_MAX);
    EXPECT_EQ(font.Size, -1610612735);
}

TEST(Fonts, FromQFontTakesNameSizeAndStyleAndKeepsTheRestOfTheBase)
{
    TFont base;
    base.Name = QStringLiteral("Base");
    base.Size = -11; // kept only for a QFont without a size
    base.Color = clNavy;
    base.Charset = 0;
    base.Pitch = fpFixed;
    base.Orientation = 900;
    base.Style = fsUnderline;

    QFont points(QStringLiteral("Verdana"));
    points.setPointSize(14);
    points.setBold(true);
    points.setStrikeOut(true);
    const TFont fromPoints = FontFromQFont(points, base);
    EXPECT_EQ(fromPoints.Name, QStringLiteral("Verdana"));
    EXPECT_EQ(fromPoints.Size, 14);
    EXPECT_EQ(fromPoints.Style, unsigned(fsBold | fsStrikeOut)); // the base's underline goes
    EXPECT_EQ(fromPoints.Color, clNavy);
    EXPECT_EQ(fromPoints.Charset, 0);
    EXPECT_EQ(fromPoints.Pitch, fpFixed);
    EXPECT_EQ(fromPoints.Orientation, 900);

    // A font sized in pixels: that many pixels of character height.
    QFont pixels(QStringLiteral("Verdana"));
    pixels.setPixelSize(16);
    pixels.setItalic(true);
    pixels.setUnderline(true);
    const TFont fromPixels = FontFromQFont(pixels, TFont{});
    EXPECT_EQ(fromPixels.Size, 12);
    EXPECT_EQ(fromPixels.Height(), -16);
    EXPECT_EQ(fromPixels.Style, unsigned(fsItalic | fsUnderline));

    // Back and forth: a description survives the trip through its QFont.
    TFont grid;
    // 10 points are 13.33 pixels, held as 13 in the QFont; 13 * 3/4 is 9.75, which must be rounded
    // and not cut to give 10 again.
    grid.Name = QStringLiteral("Verdana");
    grid.Size = 10;
    grid.Style = fsBold | fsItalic;
    EXPECT_EQ(FontFromQFont(grid.ToQFont(), grid), grid);
}

// --- DrawText ---------------------------------------------------------------------------

struct TLayoutCase {
    const char* Name;
    QString Text;
    int RectWidth; // 0: 200 pixels
    unsigned Flags;
    std::vector<QString> Lines;
    // An index into the shown text, so the ampersand does not count: Fi&le gives 2. It is -1 when
    // nothing is underlined.
    int Underline; // of the first line
};

TEST(DrawText, LinesPrefixesEllipsesAndWrapping)
{
    const TFont font;
    // A rectangle exactly as wide as the expected cut text: one more character before the dots
    // would not fit, so there is one right answer whatever the font.
    const int hello = Width("Hello wo...");
    const int path = Width("C:\\d...\\file.txt");
    // A CR LF pair, a CR or an LF breaks the line, and a single line drops breaks without leaving
    // a space. End ellipsis cuts inside a word, word ellipsis after the last whole word that fits,
    // and path ellipsis keeps the part from the last backslash on, falling back to a cut at the
    // end when there is none. With DT_CALCRECT the text stays whole.
    const TLayoutCase cases[] = {
        {"plain", "abc", 0, DT_LEFT, {"abc"}, -1},
        {"line breaks", "a\r\nb\rc\nd", 0, 0, {"a", "b", "c", "d"}, -1},
        {"single line joins", "a\r\nb", 0, DT_SINGLELINE, {"ab"}, -1},
        {"prefix", "&File", 0, 0, {"File"}, 0},
        {"prefix mid", "Fi&le", 0, 0, {"File"}, 2},
        {"double ampersand", "a&&b", 0, 0, {"a&b"}, -1},
        {"no prefix", "&File", 0, DT_NOPREFIX, {"&File"}, -1},
        {"hide prefix", "&File", 0, DT_HIDEPREFIX, {"File"}, -1},
        {"end ellipsis", "Hello wonderful world", hello, DT_END_ELLIPSIS, {"Hello wo..."}, -1},
        {"word ellipsis", "Hello wonderful world", hello, DT_WORD_ELLIPSIS, {"Hello..."}, -1},
        {"path ellipsis", "C:\\dir\\sub\\file.txt", path, DT_PATH_ELLIPSIS, {"C:\\d...\\file.txt"}, -1},
        {"path without separator", "Hello wonderful world", hello, DT_PATH_ELLIPSIS, {"Hello wo..."}, -1},
        {"fitting text keeps", "Hello", hello, DT_END_ELLIPSIS | DT_WORD_ELLIPSIS, {"Hello"}, -1},
        {"ellipsis per line", "Hello wonderful world\nok", hello, DT_END_ELLIPSIS, {"Hello wo...", "ok"}, -1},
        {"measuring keeps text",
         "Hello wonderful world",
         hello,
         DT_CALCRECT | DT_END_ELLIPSIS,
         {"Hello wonderful world"},
         -1},
        {"word break", "aaa bbb ccc", Width("aaa bbb"), DT_WORDBREAK, {"aaa bbb", "ccc"}, -1},
        {"long word breaks", "abcdefgh", Width("abcd"), DT_WORDBREAK, {"abcd", "efgh"}, -1},
        {"no wrap in single line",
         "aaa bbb ccc",
         Width("aaa bbb"),
         DT_WORDBREAK | DT_SINGLELINE,
         {"aaa bbb ccc"},
         -1},
    };
    for (const TLayoutCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRect rect = Bounds(10, 20, c.RectWidth ? c.RectWidth : 200, 100);
        const TTextLayout layout = LayoutText(c.Text, rect, c.Flags, font);
        ASSERT_EQ(layout.Lines.size(), c.Lines.size());
        for (std::size_t i = 0; i < c.Lines.size(); ++i) {
            EXPECT_EQ(layout.Lines[i].Text, c.Lines[i]);
            // Lines stack from the rectangle's top, 20, one line height apart.
            EXPECT_EQ(layout.Lines[i].Y, 20 + static_cast<int>(i) * LineHeight());
        }
        EXPECT_EQ(layout.Lines[0].Underline, c.Underline);
    }
}

TEST(DrawText, WrappedLinesFitAndKeepEveryWord)
{
    QString text;
    // Stepping by 37 modulo 1000 mixes numbers of one to three digits, so words of different
    // widths meet the line end.
    for (int i = 0; i < 200; ++i)
        text += QString("word%1 ").arg(i * 37 % 1000);
    text += "Supercalifragilisticexpialidocious";
    // Room for about three short words, but too narrow for the long one, which must be cut. The
    // rectangle is only 10 high: the height does not limit the number of lines.
    const int width = Width("word100 word200 word3");
    const TTextLayout layout = LayoutText(text, Bounds(0, 0, width, 10), DT_WORDBREAK, TFont{});
    QStringList words;
    for (const TTextLineLayout& line : layout.Lines) {
        EXPECT_LE(line.Width, width) << line.Text.toStdString();
        // The space at a wrap belongs to neither line; otherwise the split would yield empty
        // words.
        EXPECT_FALSE(line.Text.startsWith(' ') || line.Text.endsWith(' '));
        words += line.Text.split(' ');
    }
    // Only the long last word was cut between characters.
    QStringList expected = text.split(' ');
    const QString last = expected.takeLast();
    // Two or more pieces after the ordinary words show that the last word was really cut.
    ASSERT_GE(words.size(), expected.size() + 2);
    EXPECT_EQ(words.mid(0, expected.size()), expected);
    EXPECT_EQ(words.mid(expected.size()).join(""), last);
}

TEST(DrawText, AlignmentAndTheSingleLineRuleForVerticalPlacement)
{
    const int w = Width("abc");
    const int h = LineHeight();
    // The right edge is 10 + 101 = 111 and the bottom 20 + 61 = 81. Centering uses integer
    // division: a text 20 wide starts at 10 + 81 / 2 = 50.
    const TRect rect = Bounds(10, 20, 101, 61);
    const struct {
        unsigned Flags;
        int X;
        int Y;
    } cases[] = {
        {DT_LEFT | DT_TOP, 10, 20},
        {DT_RIGHT, 111 - w, 20},
        {DT_CENTER, 10 + (101 - w) / 2, 20},
        {DT_SINGLELINE | DT_VCENTER, 10, 20 + (61 - h) / 2},
        {DT_SINGLELINE | DT_BOTTOM, 10, 81 - h},
        {DT_SINGLELINE | DT_BOTTOM | DT_RIGHT, 111 - w, 81 - h},
        // Without the single-line flag vertical placement is ignored.
        {DT_VCENTER, 10, 20},
        {DT_BOTTOM | DT_CENTER, 10 + (101 - w) / 2, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Flags);
        const TTextLayout layout = LayoutText("abc", rect, c.Flags, TFont{});
        ASSERT_EQ(layout.Lines.size(), 1u);
        EXPECT_EQ(layout.Lines[0].X, c.X);
        EXPECT_EQ(layout.Lines[0].Y, c.Y);
    }
}

TEST(DrawText, PaintsWhereTheLayoutSaysAndClipsToTheRectangle)
{
    // The rectangle runs from x 20 to 140, so its middle is 80, the limit used for the right half
    // below.
    const TRect rect = Bounds(20, 10, 120, 40);
    const struct {
        unsigned Flags;
        bool InkRightHalf;
    } cases[] = {{DT_LEFT, false}, {DT_RIGHT, true}};
    for (const auto& c : cases) {
        QImage image = WhiteImage(200, 80);
        QPainter painter(&image);
        TCanvas canvas(&painter);
        canvas.Font.Color = clBlack;
        canvas.Brush.Style = bsClear;
        TRect r = rect;
        EXPECT_EQ(canvas.DrawText("ab", r, c.Flags), LineHeight());
        painter.end();
        const QRect ink = InkBounds(image);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_TRUE(ToQRect(rect).contains(ink));
        EXPECT_EQ(ink.left() >= 80, c.InkRightHalf) << ink.left();
    }

    // Text wider than the rectangle is cut at its edge, unless told not to clip.
    for (const unsigned flags : {0u, unsigned(DT_NOCLIP)}) {
        QImage image = WhiteImage(300, 80);
        QPainter painter(&image);
        TCanvas canvas(&painter);
        canvas.Brush.Style = bsClear;
        // The right edge is 40: pixels 10 to 39 are inside, and ink at 40 or beyond has passed the
        // clip.
        TRect r = Bounds(10, 10, 30, 40);
        canvas.DrawText("WWWWWWWWWW", r, flags);
        painter.end();
        EXPECT_EQ(InkBounds(image).right() >= 40, flags == DT_NOCLIP);
    }
}

TEST(DrawText, CalcRectMeasuresWithoutPainting)
{
    QImage image = WhiteImage(200, 80);
    QPainter painter(&image);
    TCanvas canvas(&painter);
    // The 10 by 10 size is replaced by the measured one: the longest line's width and two line
    // heights. Left and top stay.
    TRect r = Bounds(5, 6, 10, 10);
    const int height = canvas.DrawText("ab\nlonger", r, DT_CALCRECT);
    painter.end();
    EXPECT_EQ(height, 2 * LineHeight());
    EXPECT_EQ(r, Bounds(5, 6, Width("longer"), 2 * LineHeight()));
    EXPECT_TRUE(InkBounds(image).isEmpty());

    // Measuring works without a painter too.
    TCanvas measuring;
    // The ampersand is not counted in the width.
    TRect m = Bounds(0, 0, 0, 0);
    measuring.DrawText("&Open", m, DT_CALCRECT);
    EXPECT_EQ(m.Width(), Width("Open"));
    EXPECT_EQ(measuring.TextWidth("Open"), Width("Open"));
}

TEST(DrawText, AcceleratorIsUnderlinedAndOpaqueBrushFillsTheTextBox)
{
    // Draws the same underscores each time, so two results differ only by the flags or the brush.
    auto render = [](unsigned flags, TBrushStyle brush) {
        QImage image = WhiteImage(100, 40);
        QPainter painter(&image);
        TCanvas canvas(&painter);
        canvas.Brush.Color = clYellow;
        canvas.Brush.Style = brush;
        TRect r = Bounds(0, 0, 100, 40);
        canvas.DrawText("&__", r, flags);
        return image;
    };
    // The underline lies below the baseline, one line under the first glyph.
    const QImage plain = render(DT_HIDEPREFIX, bsClear);
    const QImage marked = render(0, bsClear);
    EXPECT_NE(plain, marked);
    const QImage filled = render(0, bsSolid);
    // Row 0 lies above the underscores and shows the bare background. The fill ends with the
    // text's width, although the rectangle is 100 wide.
    EXPECT_EQ(filled.pixel(Width("__") - 1, 0), qRgb(255, 255, 0));
    EXPECT_EQ(filled.pixel(Width("__") + 2, 0), qRgb(255, 255, 255));
}

// Texts kept shaped between paints draw the very pixels of a fresh drawText, moved,
// scaled for a high-density screen, and again from the cache.
TEST(DrawText, KeptTextsDrawThePixelsOfAFreshDrawing)
{
    // Kerning pairs, possible ligatures, letters outside ASCII and spaces at both ends: texts
    // whose shaping is not a plain row of glyphs.
    const QString texts[] = {"Rab3d",         "AVAV To Wa", "fi ffl",        "1,234,567 kDa",
                             "α-actinin é ß", "  spaced  ", "Q9CQ65;Q8BVI4", "x"};
    for (const qreal scale : {1.0, 2.0}) {
        for (const QPoint origin : {QPoint(0, 0), QPoint(3, 7)}) {
            auto render = [&](bool canvasDraws) {
                // The size is in device pixels: 30 logical rows for each of the 8 texts, so 240
                // high at scale 1 and 480 at scale 2. The pixel ratio lets the painter use the
                // same logical coordinates for both.
                QImage image(int(260 * scale), int(30 * scale * std::size(texts)),
                             QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(scale);
                image.fill(Qt::white);
                QPainter painter(&image);
                painter.translate(origin);
                TCanvas canvas(&painter);
                canvas.Font.Color = clBlack;
                canvas.Brush.Style = bsClear;
                const TCachedFont& font = CachedFont(canvas.Font);
                // The second pass paints over the first, by then with the texts kept. The
                // reference paints twice too, or blended glyph edges would come out lighter there.
                for (int pass = 0; pass < 2; ++pass) {
                    int top = 2;
                    for (const QString& text : texts) {
                        TRect r = Bounds(4, top, 240, 24);
                        if (canvasDraws) {
                            canvas.DrawText(text, r, DT_SINGLELINE | DT_VCENTER);
                        } else {
                            painter.setFont(font.Font);
                            painter.setPen(Qt::black);
                            // This form of drawText takes the baseline, so the centred top of the
                            // line gets the ascent added.
                            painter.drawText(QPoint(4, top + (24 - LineHeight()) / 2 + font.Metrics.ascent()),
                                             text);
                        }
                        top += 30;
                    }
                }
                return image;
            };
            EXPECT_EQ(render(true), render(false)) << "scale " << scale;
        }
    }
}

// --- Other canvas primitives -----------------------------------------------------------

TEST(Canvas, EdgesFocusRectangleAndLines)
{
    QImage image = WhiteImage(40, 40);
    QPainter painter(&image);
    TCanvas canvas(&painter);

    // Raised: highlight on the left and top, shadow on the right and bottom. The rectangle ends
    // before 10, so its last pixel is 9, and the inside stays untouched.
    canvas.DrawEdge(Bounds(0, 0, 10, 10), BDR_RAISEDINNER, BF_RECT);
    EXPECT_EQ(QColor(image.pixel(0, 5)), ToQColor(clBtnHighlight));
    EXPECT_EQ(QColor(image.pixel(5, 0)), ToQColor(clBtnHighlight));
    EXPECT_EQ(QColor(image.pixel(9, 5)), ToQColor(clBtnShadow));
    EXPECT_EQ(QColor(image.pixel(5, 9)), ToQColor(clBtnShadow));
    EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));

    // The focus rectangle inverts every other outline pixel; drawing it again erases it.
    const QImage before = image;
    canvas.DrawFocusRect(Bounds(20, 20, 10, 10));
    EXPECT_EQ(image.pixel(20, 20), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(21, 20), qRgb(255, 255, 255));
    // Inverting changes the colour channels only; an inverted alpha would leave a transparent
    // pixel.
    EXPECT_EQ(qAlpha(image.pixel(20, 20)), 255);
    canvas.DrawFocusRect(Bounds(20, 20, 10, 10));
    EXPECT_EQ(image, before);

    // LineTo leaves its end point unpainted.
    canvas.Pen.Color = clRed;
    canvas.MoveTo(0, 30);
    canvas.LineTo(10, 30);
    painter.end();
    EXPECT_EQ(image.pixel(0, 30), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(9, 30), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(10, 30), qRgb(255, 255, 255));
}

TEST(ImageList, DrawsByIndexAndIgnoresIndexesOutsideTheList)
{
    TImageList list(4, 3);
    QImage red(4, 3, QImage::Format_ARGB32);
    red.fill(Qt::red);
    EXPECT_EQ(list.Add(red), 0);
    EXPECT_EQ(list.Count(), 1);

    QImage image = WhiteImage(10, 10);
    QPainter painter(&image);
    TCanvas canvas(&painter);
    list.Draw(canvas, 2, 2, 0);
    // With one image in the list, 1 is just past the end and -1 before it; either must leave the
    // canvas alone, so the ink stays the 4 by 3 image at (2, 2).
    list.Draw(canvas, 6, 6, 1);
    list.Draw(canvas, 6, 6, -1);
    painter.end();
    EXPECT_EQ(InkBounds(image), QRect(2, 2, 4, 3));
}
