// TCanvas::DrawText: the Windows text call with its DT_* flags, on QPainter.

#include "platform/Graphics.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

struct TTextLine {
    QString Text;
    int Underline = -1;  // index of the accelerator character, -1 for none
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

// Greedy word wrap: breaks after spaces, a word wider than the line breaks between
// characters; the spaces at a break are dropped.
void WrapLine(const TTextLine& line, const QFontMetrics& metrics, int width, std::vector<TTextLine>& out)
{
    const QString& text = line.Text;
    if (text.isEmpty() || metrics.horizontalAdvance(text) <= width) {
        out.push_back(line);
        return;
    }
    qsizetype start = 0;
    while (start < text.size()) {
        // Longest prefix from start that fits.
        qsizetype end = start;
        qsizetype lastBreak = -1;
        while (end < text.size()) {
            if (metrics.horizontalAdvance(text.mid(start, end - start + 1)) > width)
                break;
            ++end;
            if (end < text.size() && text[end] == u' ')
                lastBreak = end;
        }
        qsizetype cut;
        if (end >= text.size())
            cut = text.size();
        else if (text[end] == u' ')
            cut = end;
        else if (lastBreak > start)
            cut = lastBreak;
        else
            cut = std::max(end, start + 1);  // at least one character per line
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

// Longest n for which prefix(n) + "..." fits; widths grow with n.
qsizetype FitPrefix(const QString& text, const QFontMetrics& metrics, int width)
{
    qsizetype lo = 0;
    qsizetype hi = text.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (metrics.horizontalAdvance(text.left(mid) + EllipsisText) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

void EndEllipsis(TTextLine& line, const QFontMetrics& metrics, int width)
{
    const qsizetype n = FitPrefix(line.Text, metrics, width);
    line.Text = line.Text.left(n) + EllipsisText;
    if (line.Underline >= n)
        line.Underline = -1;
}

// Keeps whole words before the ellipsis; when not even the first word fits, cuts it.
void WordEllipsis(TTextLine& line, const QFontMetrics& metrics, int width)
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
void PathEllipsis(TTextLine& line, const QFontMetrics& metrics, int width)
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

}  // namespace

void TCanvas::DrawTextLine(const QString& line, int x, int y, int underlineIndex) const
{
    const QFontMetrics metrics = FPainter->fontMetrics();
    FPainter->drawText(QPoint(x, y + metrics.ascent()), line);
    if (underlineIndex >= 0 && underlineIndex < line.size()) {
        const int left = x + metrics.horizontalAdvance(line.left(underlineIndex));
        const int w = metrics.horizontalAdvance(line[underlineIndex]);
        FPainter->fillRect(QRect(left, y + metrics.ascent() + 1, std::max(w, 1), 1), FPainter->pen().color());
    }
}

int TCanvas::DrawText(const QString& text, TRect& rect, unsigned flags)
{
    const QFont font = Font.ToQFont();
    const QFontMetrics metrics(font);
    const int lineHeight = metrics.height();
    const bool singleLine = (flags & DT_SINGLELINE) != 0;
    const bool calcRect = (flags & DT_CALCRECT) != 0;
    const int width = rect.Width();

    std::vector<QString> raw;
    if (singleLine) {
        QString one = text;
        one.remove(u'\r');
        one.remove(u'\n');
        raw.push_back(one);
    } else {
        raw = SplitLines(text);
    }

    std::vector<TTextLine> lines;
    lines.reserve(raw.size());
    for (const QString& r : raw) {
        TTextLine line = (flags & DT_NOPREFIX) ? TTextLine{r, -1} : StripPrefix(r);
        if (flags & DT_HIDEPREFIX)
            line.Underline = -1;
        if ((flags & DT_WORDBREAK) && !singleLine)
            WrapLine(line, metrics, width, lines);
        else
            lines.push_back(line);
    }

    if (calcRect) {
        int widest = 0;
        for (const TTextLine& line : lines)
            widest = std::max(widest, metrics.horizontalAdvance(line.Text));
        const int height = lineHeight * static_cast<int>(lines.size());
        rect.Right = rect.Left + widest;
        rect.Bottom = rect.Top + height;
        return height;
    }

    const unsigned ellipsis = flags & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS);
    if (ellipsis) {
        for (TTextLine& line : lines) {
            if (metrics.horizontalAdvance(line.Text) <= width)
                continue;
            if (ellipsis & DT_PATH_ELLIPSIS)
                PathEllipsis(line, metrics, width);
            else if (ellipsis & DT_WORD_ELLIPSIS)
                WordEllipsis(line, metrics, width);
            else
                EndEllipsis(line, metrics, width);
        }
    }

    const int height = lineHeight * static_cast<int>(lines.size());
    int y = rect.Top;
    if (singleLine) {
        if (flags & DT_BOTTOM)
            y = rect.Bottom - lineHeight;
        else if (flags & DT_VCENTER)
            y = rect.Top + (rect.Height() - lineHeight) / 2;
    }
    if (!FPainter)
        return (flags & (DT_VCENTER | DT_BOTTOM)) && singleLine ? y - rect.Top + height : height;

    FPainter->save();
    if (!(flags & DT_NOCLIP))
        FPainter->setClipRect(rect.ToQRect(), Qt::IntersectClip);
    if (flags & DT_RTLREADING)
        FPainter->setLayoutDirection(Qt::RightToLeft);
    FPainter->setFont(font);
    FPainter->setPen(ToQColor(Font.Color));
    const QColor background = ToQColor(Brush.Color);
    for (const TTextLine& line : lines) {
        const int w = metrics.horizontalAdvance(line.Text);
        int x = rect.Left;
        if (flags & DT_RIGHT)
            x = rect.Right - w;
        else if (flags & DT_CENTER)
            x = rect.Left + (width - w) / 2;
        if (Brush.Style != bsClear && w > 0)
            FPainter->fillRect(QRect(x, y, w, lineHeight), background);
        DrawTextLine(line.Text, x, y, line.Underline);
        y += lineHeight;
    }
    FPainter->restore();
    return (flags & (DT_VCENTER | DT_BOTTOM)) && singleLine ? y - rect.Top : height;
}

}  // namespace platform
