#include "controls/kpEdit.h"

#include "controls/kpDrawStyle.h"
#include "controls/kpVCLControlEx.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPalette>

#include <cstdlib>

namespace {

bool HasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// CR LF pairs lying wholly within text[from, from + count).
int CountCrLf(const QString& text, int from, int count)
{
    int pairs = 0;
    for (int i = from; i + 1 < from + count && i + 1 < text.size(); ++i) {
        if (text[i] == QLatin1Char('\r') && text[i + 1] == QLatin1Char('\n')) {
            ++pairs;
            ++i;
        }
    }
    return pairs;
}

// Every line break (CR LF, lone CR, lone LF) becomes one space.
QString LineBreaksToSpaces(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            result += QLatin1Char(' ');
        } else if (c == QLatin1Char('\n')) {
            result += QLatin1Char(' ');
        } else {
            result += c;
        }
    }
    return result;
}

} // namespace

TEdit::TEdit(QWidget* parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] { Change(); });
}

void TEdit::SetWordWrap(bool value)
{
    if (FWordWrap == value)
        return;
    FWordWrap = value;
    RecreateWindow();
}

void TEdit::RecreateWindow()
{
    // Nothing native to rebuild; the text, selection and alignment stay as they are.
    updateGeometry();
    update();
}

void TEdit::KeyPress(QChar& key)
{
    if (OnKeyPress)
        OnKeyPress(this, key);
    if (key == QLatin1Char('\r')) {
        if (OnEnterKeyPress)
            OnEnterKeyPress(this);
        key = QChar(0);
    }
}

void TEdit::Change()
{
    if (OnChange)
        OnChange(this);
    const QString old = text();
    if (!HasLineBreak(old))
        return;

    const bool hasSelection = hasSelectedText();
    const int start = hasSelection ? selectionStart() : cursorPosition();
    const int length = hasSelection ? selectionLength() : 0;
    const bool caretAtStart = hasSelection && cursorPosition() == start;
    const int before = CountCrLf(old, 0, start);
    const int inside = CountCrLf(old, start, length);

    // Runs Change again, which reports the cleaned text and stops above.
    setText(LineBreaksToSpaces(old));

    const int newStart = start - before;
    const int newLength = length - inside;
    if (newLength == 0)
        setCursorPosition(newStart);
    else if (caretAtStart)
        setSelection(newStart + newLength, -newLength);
    else
        setSelection(newStart, newLength);
}

void TEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    if (typed.size() != 1) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QChar original = typed[0];
    QChar key = original;
    KeyPress(key);
    if (key.isNull()) {
        event->accept();
        return;
    }
    if (key != original && key.isPrint()) {
        insert(QString(key));
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TEdit::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    const bool fromUser = reason == Qt::MouseFocusReason || reason == Qt::PopupFocusReason
        || reason == Qt::ActiveWindowFocusReason;
    if (!FAutoSelect) {
        // The line edit itself would select all on tab; hand it a reason it leaves alone.
        QFocusEvent plain(event->type(), Qt::OtherFocusReason);
        QLineEdit::focusInEvent(&plain);
        return;
    }
    QLineEdit::focusInEvent(event);
    if (!fromUser)
        selectAll();
}

// ---------------------------------------------------------------------------------------
// TkpInplaceEdit

TkpInplaceEdit::TkpInplaceEdit(kp::TStringGrid& grid)
    : platform::TInplaceEdit(grid)
    , FKpGrid(grid)
{
}

void TkpInplaceEdit::UpdateContents()
{
    platform::TInplaceEdit::UpdateContents();
    kp::TStringGrid& grid = FKpGrid;
    const int col = grid.Col();

    TDrawTextStyle style = grid.DefaultStyle;
    const auto& columnStyles = grid.ColumnStyles();
    if (col >= 0 && col < static_cast<int>(columnStyles.size()))
        MergeTextStyle(style, columnStyles[static_cast<std::size_t>(col)]);

    Qt::Alignment horizontal = Qt::AlignLeft;
    if (style.Alignment == taRightJustify)
        horizontal = Qt::AlignRight;
    else if (style.Alignment == taCenter)
        horizontal = Qt::AlignHCenter;
    // Vertical placement is done by the top margin below.
    setAlignment(horizontal | Qt::AlignTop);

    platform::TFont font = grid.Font();
    ApplyStyleFont(font, style);
    setFont(font.ToQFont());
    QPalette pal = palette();
    pal.setColor(QPalette::Text, platform::ToQColor(font.Color));
    const platform::TColor back = style.BackColor != platform::clNone ? style.BackColor : grid.Color();
    pal.setColor(QPalette::Base, platform::ToQColor(back));
    setPalette(pal);

    const int w = width();
    const int h = height();
    platform::TRect r{0, 0, w, h};
    ApplyStyleMargins(r, style);

    if (style.Alignment != taCenter) {
        platform::TImageList* images = grid.ColumnImages(col);
        if (images == nullptr)
            images = grid.Images();
        if (images != nullptr) {
            if (style.Alignment == taRightJustify)
                r.Right -= images->Width() + 1;
            else
                r.Left += images->Width() + 1;
        }
    }

    const int fontHeight = std::abs(font.Height());
    if (fontHeight < r.Height()) {
        if (style.VertAlignment == taAlignBottom)
            r.Top = r.Bottom - fontHeight;
        else if (style.VertAlignment == taVerticalCenter)
            r.Top = (r.Top + r.Bottom - fontHeight) / 2;
    }

    FMargins = QMargins(r.Left, r.Top, w - r.Right, h - r.Bottom);
    BoundsChanged();
}

void TkpInplaceEdit::BoundsChanged()
{
    setTextMargins(FMargins);
    // The line edit keeps its caret in view by itself once its text area is set.
    update();
}
