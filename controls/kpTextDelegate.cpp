/*
 * Measures and paints single-line text items from a cache of shaped texts, keyed first by font and
 * then by text. Both sizeHint and paint fill in the style option and then ask Prepared for the
 * entry, so a text measured for the column width is already shaped when it is painted. Items that
 * Prepared declines, and texts that do not fit or are not left-aligned, go through the widget's
 * style instead.
 */
#include "controls/kpTextDelegate.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace
{

// Long texts are shaped afresh; enough entries for the records the user goes through.
constexpr qsizetype LongestKept = 512;
// The limit holds per font: with four fonts kept, the cache reaches 4 * 4096 = 16384 entries at
// most.
constexpr qsizetype MostKept = 4096;
// The fonts of one view's rows; more means the view's font changed.
constexpr std::size_t MostFonts = 4;

bool IsPlainTextItem(const QStyleOptionViewItem& option)
{
    constexpr auto others = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration |
                            QStyleOptionViewItem::WrapText;
    return (option.features & others) == 0 && option.direction == Qt::LeftToRight &&
           option.text.size() <= LongestKept && !option.text.isRightToLeft() &&
           !option.text.contains(QChar::LineSeparator) && !option.text.contains(u'\n');
}

QStyle* StyleOf(const QStyleOptionViewItem& option)
{
    return option.widget ? option.widget->style() : QApplication::style();
}

} // namespace

// The returned pointer leads into the cache. A later call may clear or grow the tables, so use it
// before asking for another item.
const TTextItemDelegate::TPrepared* TTextItemDelegate::Prepared(const QStyleOptionViewItem& option) const
{
    if (!IsPlainTextItem(option))
        return nullptr;
    auto fontTexts = std::find_if(FPrepared.begin(), FPrepared.end(),
                                  [&](const TFontTexts& kept) { return kept.Font == option.font; });
    if (fontTexts == FPrepared.end()) {
        // A fifth font drops the texts of the other four as well; the insert below then supplies a
        // fresh iterator.
        if (FPrepared.size() >= MostFonts)
            FPrepared.clear();
        fontTexts = FPrepared.insert(FPrepared.end(), TFontTexts{option.font, {}});
    }
    QHash<QString, TPrepared>& texts = fontTexts->Texts;
    if (texts.size() >= MostKept)
        texts.clear();
    auto found = texts.find(option.text);
    if (found != texts.end())
        return &*found;
    TPrepared prepared;
    prepared.Text.setText(option.text);
    prepared.Text.setTextFormat(Qt::PlainText);
    QTextOption textOption;
    textOption.setTextDirection(Qt::LeftToRight);
    textOption.setWrapMode(QTextOption::NoWrap);
    prepared.Text.setTextOption(textOption);
    prepared.Text.prepare(QTransform(), option.font);
    // The size is taken from the first item seen with this text and font, and later ones reuse it.
    prepared.Hint =
        StyleOf(option)->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), option.widget);
    return &*texts.insert(option.text, prepared);
}

QSize TTextItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.data(Qt::SizeHintRole).isValid())
        return QStyledItemDelegate::sizeHint(option, index);
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const TPrepared* prepared = Prepared(opt);
    return prepared ? prepared->Hint
                    : StyleOf(opt)->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), opt.widget);
}

void TTextItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QStyle* style = StyleOf(opt);
    const TPrepared* prepared = opt.text.isEmpty() ? nullptr : Prepared(opt);
    // The style's text box: the item less the focus frame's margin at either side.
    const int textMargin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
    const QRect textRect = opt.rect.adjusted(textMargin, 0, -textMargin, 0);
    // A text wider than its box must be shortened by the style, so it is not painted from the
    // cache. With a focus margin of 2, textMargin is 3 and an item 100 wide leaves 94 for the
    // text.
    if (!prepared || prepared->Text.size().width() > textRect.width() ||
        (opt.displayAlignment & Qt::AlignHorizontal_Mask & ~Qt::AlignLeft) != 0) {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        return;
    }

    // In the style's order: the background, the text where the style puts it, the focus frame
    // (which may tint the text below it).
    painter->save();
    painter->setClipRect(opt.rect, Qt::IntersectClip);
    // Without text and focus state the style paints just the item's background; leaving them in
    // would draw the text twice and put the frame below it.
    QStyleOptionViewItem background = opt;
    background.text.clear();
    background.state &= ~QStyle::State_HasFocus;
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, opt.widget);

    // Disabled wins over inactive: an item that is neither enabled nor active takes the Disabled
    // colours.
    QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const bool selected = (opt.state & QStyle::State_Selected) != 0;
    const QSize box(textRect.width(), int(std::ceil(prepared->Text.size().height())));
    const QRect placed = QStyle::alignedRect(Qt::LeftToRight, opt.displayAlignment, box, textRect);
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawStaticText(placed.topLeft(), prepared->Text);

    if (opt.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Assigns just the base part of the item's option, such as state and palette; the
        // rectangle and background colour are set afterwards.
        focus.QStyleOption::operator=(opt);
        focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &background, opt.widget);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        const QPalette::ColorGroup focusGroup =
            (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        focus.backgroundColor =
            opt.palette.color(focusGroup, selected ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, opt.widget);
    }
    painter->restore();
}
