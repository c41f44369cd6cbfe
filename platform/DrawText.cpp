// TCanvas::DrawText: the Windows text call with its DT_* flags, on QPainter.

#include "platform/Graphics.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace platform
{

namespace
{

// Measures through the font cache: whole texts by their remembered widths, single characters
// as QFontMetrics does (a character's advance is not that of a one-character string).
class TMetrics
{
  public:
    explicit TMetrics(const TCachedFont& font) : FFont(font) {}
    int horizontalAdvance(const QString& text) const { return FFont.TextWidth(text); }
    int horizontalAdvance(QChar c) const { return FFont.Metrics.horizontalAdvance(c); }
    int height() const { return FFont.Metrics.height(); }
    int ascent() const { return FFont.Metrics.ascent(); }

  private:
    const TCachedFont& FFont;
};

struct TTextLine {
    QString Text;
    int Underline = -1; // index of the accelerator character, -1 for none
};

// Splits at CR LF, CR and LF; one line for an empty text.
std::vector<QString> SplitLines(const QString& text)
{
    std::vector<QString> lines;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines.push_back(current);
            current.clear();
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            current += c;
        }
    }
    lines.push_back(current);
    return lines;
}

// "&x" marks x as the accelerator, "&&" is one "&"; a last lone "&" is dropped.
TTextLine StripPrefix(const QString& text)
{
    TTextLine line;
    line.Text.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 >= text.size())
                break;
            ++i;
            if (text[i] != u'&')
                line.Underline = static_cast<int>(line.Text.size());
        }
        line.Text += text[i];
    }
    return line;
}

// Longest n for which fits(n) holds, where fits grows false with n. A first guess from
// the (cached) character advances is corrected by measuring whole strings, which is slow.
template <typename Fits>
qsizetype LongestFit(const QString& text, qsizetype start, int room, const TMetrics& metrics, Fits fits)
{
    qsizetype n = 0;
    for (int sum = 0; start + n < text.size(); ++n) {
        sum += metrics.horizontalAdvance(text[start + n]);
        if (sum > room)
            break;
    }
    if (fits(n)) {
        while (start + n < text.size() && fits(n + 1))
            ++n;
    } else {
        while (n > 0 && !fits(n))
            --n;
    }
    return n;
}

// Greedy word wrap: breaks at spaces, a word wider than the line breaks between
// characters; the spaces at a break are dropped.
void WrapLine(const TTextLine& line, const TMetrics& metrics, int width, std::vector<TTextLine>& out)
{
    const QString& text = line.Text;
    if (text.isEmpty() || metrics.horizontalAdvance(text) <= width) {
        out.push_back(line);
        return;
    }
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype end = start + LongestFit(text, start, width, metrics, [&](qsizetype n) {
                                  return metrics.horizontalAdvance(text.mid(start, n)) <= width;
                              });
        qsizetype cut;
        if (end >= text.size()) {
            cut = text.size();
        } else if (text[end] == u' ') {
            cut = end;
        } else {
            const qsizetype space = end > start ? text.lastIndexOf(u' ', end - 1) : -1;
            cut = space > start ? space : std::max(end, start + 1); // at least one character per line
        }
        TTextLine piece{text.mid(start, cut - start), -1};
        if (line.Underline >= start && line.Underline < cut)
            piece.Underline = static_cast<int>(line.Underline - start);
        while (piece.Text.endsWith(u' '))
            piece.Text.chop(1);
        out.push_back(piece);
        start = cut;
        while (start < text.size() && text[start] == u' ')
            ++start;
    }
}

// Longest n for which prefix(n) + "..." fits.
qsizetype FitPrefix(const QString& text, const TMetrics& metrics, int width)
{
    return LongestFit(text, 0, width - metrics.horizontalAdvance(EllipsisText), metrics, [&](qsizetype n) {
        return metrics.horizontalAdvance(text.left(n) + EllipsisText) <= width;
    });
}

void EndEllipsis(TTextLine& line, const TMetrics& metrics, int width)
{
    const qsizetype n = FitPrefix(line.Text, metrics, width);
    line.Text = line.Text.left(n) + EllipsisText;
    if (line.Underline >= n)
        line.Underline = -1;
}

// Keeps whole words before the ellipsis; when not even the first word fits, cuts it.
void WordEllipsis(TTextLine& line, const TMetrics& metrics, int width)
{
    const QString& text = line.Text;
    for (qsizetype end = text.lastIndexOf(u' '); end > 0; end = text.lastIndexOf(u' ', end - 1)) {
        qsizetype wordEnd = end;
        while (wordEnd > 0 && text[wordEnd - 1] == u' ')
            --wordEnd;
        if (wordEnd == 0)
            break;
        if (metrics.horizontalAdvance(text.left(wordEnd) + EllipsisText) <= width) {
            if (line.Underline >= wordEnd)
                line.Underline = -1;
            line.Text = text.left(wordEnd) + EllipsisText;
            return;
        }
        end = wordEnd;
    }
    EndEllipsis(line, metrics, width);
}

// Keeps the last path component and shortens what comes before it.
void PathEllipsis(TTextLine& line, const TMetrics& metrics, int width)
{
    const qsizetype separator = std::max(line.Text.lastIndexOf(u'\\'), line.Text.lastIndexOf(u'/'));
    if (separator < 0) {
        EndEllipsis(line, metrics, width);
        return;
    }
    const QString head = line.Text.left(separator);
    const QString tail = line.Text.mid(separator);
    const int room = width - metrics.horizontalAdvance(tail);
    const qsizetype n = room > 0 ? FitPrefix(head, metrics, room) : 0;
    if (line.Underline >= n && line.Underline < separator)
        line.Underline = -1;
    else if (line.Underline >= separator)
        line.Underline = static_cast<int>(line.Underline - separator + n + EllipsisText.size());
    line.Text = head.left(n) + EllipsisText + tail;
}

bool HasLineBreak(const QString& text)
{
    for (const QChar c : text)
        if (c == u'\r' || c == u'\n')
            return true;
    return false;
}

void AddLine(const QString& text, unsigned flags, std::vector<TTextLine>& out)
{
    // A text without "&" is its own line; the string is shared, not copied.
    TTextLine line = (flags & DT_NOPREFIX) || !text.contains(u'&') ? TTextLine{text, -1} : StripPrefix(text);
    if (flags & DT_HIDEPREFIX)
        line.Underline = -1;
    out.push_back(std::move(line));
}

// Fills layout for text in rect. Line widths are measured where the placement, an ellipsis
// or a filled background needs them, and for every line when measureAll is set; a width
// that was not needed stays 0.
void BuildLayout(const QString& text, const TRect& rect, unsigned flags, const TMetrics& metrics,
                 bool measureAll, TTextLayout& layout)
{
    const bool singleLine = (flags & DT_SINGLELINE) != 0;
    const int width = rect.Width();

    static thread_local std::vector<TTextLine> lines;
    lines.clear();
    if (!HasLineBreak(text)) {
        AddLine(text, flags, lines);
    } else if (singleLine) {
        QString one = text;
        one.remove(u'\r');
        one.remove(u'\n');
        AddLine(one, flags, lines);
    } else {
        for (const QString& raw : SplitLines(text))
            AddLine(raw, flags, lines);
    }
    if ((flags & DT_WORDBREAK) && !singleLine) {
        std::vector<TTextLine> wrapped;
        wrapped.reserve(lines.size());
        for (const TTextLine& line : lines)
            WrapLine(line, metrics, width, wrapped);
        lines.swap(wrapped);
    }

    // -1: not measured yet.
    static thread_local std::vector<int> widths;
    widths.assign(lines.size(), -1);

    // Measuring sizes the rectangle to the whole text; only drawing shortens it.
    const unsigned ellipsis = flags & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS);
    if (ellipsis && !(flags & DT_CALCRECT)) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            TTextLine& line = lines[i];
            widths[i] = metrics.horizontalAdvance(line.Text);
            if (widths[i] <= width)
                continue;
            if (ellipsis & DT_PATH_ELLIPSIS)
                PathEllipsis(line, metrics, width);
            else if (ellipsis & DT_WORD_ELLIPSIS)
                WordEllipsis(line, metrics, width);
            else
                EndEllipsis(line, metrics, width);
            widths[i] = -1;
        }
    }

    const bool measure = measureAll || (flags & (DT_RIGHT | DT_CENTER)) != 0;
    layout.Lines.clear();
    layout.LineHeight = metrics.height();
    layout.Height = layout.LineHeight * static_cast<int>(lines.size());
    int y = rect.Top;
    // Vertical placement is a single-line feature; several lines always start at the top.
    if (singleLine) {
        if (flags & DT_BOTTOM)
            y = rect.Bottom - layout.LineHeight;
        else if (flags & DT_VCENTER)
            y = rect.Top + (rect.Height() - layout.LineHeight) / 2;
    }
    int widest = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        TTextLine& line = lines[i];
        TTextLineLayout placed;
        placed.Text = std::move(line.Text);
        if (widths[i] < 0 && measure)
            widths[i] = metrics.horizontalAdvance(placed.Text);
        placed.Width = std::max(widths[i], 0);
        placed.Underline = line.Underline;
        placed.Y = y;
        placed.X = rect.Left;
        if (flags & DT_RIGHT)
            placed.X = rect.Right - placed.Width;
        else if (flags & DT_CENTER)
            placed.X = rect.Left + (width - placed.Width) / 2;
        widest = std::max(widest, placed.Width);
        layout.Lines.push_back(std::move(placed));
        y += layout.LineHeight;
    }
    lines.clear();
    layout.Extent = {rect.Left, rect.Top, rect.Left + widest, rect.Top + layout.Height};
}

} // namespace

TTextLayout LayoutText(const QString& text, const TRect& rect, unsigned flags, const TFont& font)
{
    TTextLayout layout;
    BuildLayout(text, rect, flags, TMetrics(CachedFont(font)), true, layout);
    return layout;
}

int TCanvas::DrawText(const QString& text, TRect& rect, unsigned flags)
{
    const TCachedFont& resolved = CachedFont(Font);
    const TMetrics metrics(resolved);
    // Drawing is not re-entered: one layout serves every call.
    static thread_local TTextLayout layout;
    const bool fill = FPainter && Brush.Style != bsClear;
    BuildLayout(text, rect, flags, metrics, (flags & DT_CALCRECT) || fill, layout);
    if (flags & DT_CALCRECT) {
        rect.Right = layout.Extent.Right;
        rect.Bottom = layout.Extent.Bottom;
        return layout.Height;
    }
    const int result = (flags & DT_SINGLELINE) && (flags & (DT_VCENTER | DT_BOTTOM)) && !layout.Lines.empty()
                           ? layout.Lines.back().Y + layout.LineHeight - rect.Top
                           : layout.Height;
    if (!FPainter)
        return result;

    // Set outside the saved state, so that the next call with the same font finds it in
    // place (as after TextOut): setting a font makes the painter look it up afresh.
    if (FPainter->font() != resolved.Font)
        FPainter->setFont(resolved.Font);
    FPainter->save();
    if (!(flags & DT_NOCLIP))
        FPainter->setClipRect(ToQRect(rect), Qt::IntersectClip);
    if (flags & DT_RTLREADING)
        FPainter->setLayoutDirection(Qt::RightToLeft);
    const QColor textColor = ToQColor(Font.Color);
    FPainter->setPen(textColor);
    const QColor background = fill ? ToQColor(Brush.Color) : QColor();
    const int ascent = metrics.ascent();
    // Prepared texts are laid out left to right; other directions are shaped afresh.
    const Qt::LayoutDirection direction = FPainter->layoutDirection();
    for (const TTextLineLayout& line : layout.Lines) {
        if (fill && line.Width > 0)
            FPainter->fillRect(QRect(line.X, line.Y, line.Width, layout.LineHeight), background);
        const bool leftToRight = direction == Qt::LeftToRight ||
                                 (direction == Qt::LayoutDirectionAuto && !line.Text.isRightToLeft());
        if (const QStaticText* prepared = leftToRight ? resolved.PreparedText(line.Text) : nullptr)
            FPainter->drawStaticText(QPointF(line.X, line.Y + ascent - resolved.PreparedAscent()), *prepared);
        else
            FPainter->drawText(QPoint(line.X, line.Y + ascent), line.Text);
        if (line.Underline >= 0 && line.Underline < line.Text.size()) {
            const int left = line.X + metrics.horizontalAdvance(line.Text.left(line.Underline));
            const int w = std::max(1, metrics.horizontalAdvance(line.Text[line.Underline]));
            FPainter->fillRect(QRect(left, line.Y + ascent + 1, w, 1), textColor);
        }
    }
    FPainter->restore();
    return result;
}

} // namespace platform
