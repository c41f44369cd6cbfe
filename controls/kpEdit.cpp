#include "controls/kpEdit.h"

#include "controls/kpDrawStyle.h"
#include "controls/kpVCLControlEx.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPalette>

#include <cstdlib>

namespace
{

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

TEdit::TEdit(QWidget* parent) : QLineEdit(parent)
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
    const bool fromUser = reason == Qt::MouseFocusReason || reason == Qt::PopupFocusReason ||
                          reason == Qt::ActiveWindowFocusReason;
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

TkpInplaceEdit::TkpInplaceEdit(kp::TStringGrid& grid) : platform::TInplaceEdit(grid), FKpGrid(grid) {}

void TkpInplaceEdit::UpdateContents()
{
    platform::TInplaceEdit::UpdateContents();
    kp::TStringGrid& grid = FKpGrid;
    const int col = grid.Col();

    FStyle = grid.DefaultStyle;
    const auto& columnStyles = grid.ColumnStyles();
    if (col >= 0 && col < static_cast<int>(columnStyles.size()))
        MergeTextStyle(FStyle, columnStyles[static_cast<std::size_t>(col)]);

    Qt::Alignment horizontal = Qt::AlignLeft;
    if (FStyle.Alignment == taRightJustify)
        horizontal = Qt::AlignRight;
    else if (FStyle.Alignment == taCenter)
        horizontal = Qt::AlignHCenter;
    // Vertical placement is done by the top margin.
    setAlignment(horizontal | Qt::AlignTop);

    platform::TFont font = grid.Font();
    ApplyStyleFont(font, FStyle);
    setFont(font.ToQFont());
    FFontHeight = std::abs(font.Height());
    QPalette pal = palette();
    pal.setColor(QPalette::Text, platform::ToQColor(font.Color));
    const platform::TColor back = FStyle.BackColor != platform::clNone ? FStyle.BackColor : grid.Color();
    pal.setColor(QPalette::Base, platform::ToQColor(back));
    setPalette(pal);

    platform::TImageList* images = grid.ColumnImages(col);
    if (images == nullptr)
        images = grid.Images();
    FImageWidth = images != nullptr ? images->Width() : -1;

    ComputeMargins();
    setTextMargins(FMargins);
}

void TkpInplaceEdit::ComputeMargins()
{
    const int w = width();
    const int h = height();
    platform::TRect r{0, 0, w, h};
    ApplyStyleMargins(r, FStyle);

    if (FStyle.Alignment != taCenter && FImageWidth >= 0) {
        if (FStyle.Alignment == taRightJustify)
            r.Right -= FImageWidth + 1;
        else
            r.Left += FImageWidth + 1;
    }

    if (FFontHeight < r.Height()) {
        if (FStyle.VertAlignment == taAlignBottom)
            r.Top = r.Bottom - FFontHeight;
        else if (FStyle.VertAlignment == taVerticalCenter)
            r.Top = (r.Top + r.Bottom - FFontHeight) / 2;
    }

    FMargins = QMargins(r.Left, r.Top, w - r.Right, h - r.Bottom);
}

void TkpInplaceEdit::BoundsChanged()
{
    // The grid sets the editor up before it moves it over the cell, so the margins follow
    // the new size (a vertically centred text would sit off-centre otherwise).
    ComputeMargins();
    setTextMargins(FMargins);
    // The line edit keeps its caret in view by itself once its text area is set.
    update();
}
