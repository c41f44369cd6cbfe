#pragma once

#include <QFont>
#include <QHash>
#include <QSize>
#include <QStaticText>
#include <QStyledItemDelegate>

#include <vector>

// Paints items of plain text as the styled delegate does, with each text shaped once: a view
// that sizes its column to the contents measures every item, then paints the visible ones,
// and the style shapes a text again for each of its steps. Items with icons, check boxes,
// wrapping, right-to-left text or a text that does not fit are left to the styled delegate.
class TTextItemDelegate : public QStyledItemDelegate
{
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  private:
    struct TPrepared {
        QStaticText Text;
        QSize Hint;
    };
    // The entry of a plain-text item, made on first use; null for other items.
    const TPrepared* Prepared(const QStyleOptionViewItem& option) const;

    // The texts shaped in one font. Rows may differ in font (a link's is underlined), so
    // each font keeps its own; a change of the view's font starts them anew.
    struct TFontTexts {
        QFont Font;
        QHash<QString, TPrepared> Texts;
    };
    mutable std::vector<TFontTexts> FPrepared;
};
