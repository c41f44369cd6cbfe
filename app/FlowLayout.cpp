// A layout that folds a row of controls into as many rows as its width needs.

#include "app/FlowLayout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

TFlowLayout::TFlowLayout(QWidget* parent) : QLayout(parent) {}

TFlowLayout::~TFlowLayout()
{
    // The layout owns its items. takeAt returns null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void TFlowLayout::AddLayout(QLayout* layout)
{
    // Makes this layout the parent of the nested one; addItem alone would only put it in the list.
    addChildLayout(layout);
    addItem(layout);
}

void TFlowLayout::addItem(QLayoutItem* item)
{
    FItems.append(item);
    invalidate();
}

int TFlowLayout::count() const
{
    return static_cast<int>(FItems.size());
}

QLayoutItem* TFlowLayout::itemAt(int index) const
{
    return index >= 0 && index < FItems.size() ? FItems.at(index) : nullptr;
}

// The caller owns the returned item from here on; a bad index gives null and changes nothing.
QLayoutItem* TFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= FItems.size())
        return nullptr;
    QLayoutItem* item = FItems.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations TFlowLayout::expandingDirections() const
{
    return Qt::Horizontal;
}

bool TFlowLayout::hasHeightForWidth() const
{
    return true;
}

// Qt may ask for the same width many times, so the last answer is kept until invalidate() drops
// it. The trial run moves nothing, and the rectangle's height can be 0 because the rows depend on
// the width alone.
int TFlowLayout::heightForWidth(int width) const
{
    if (width != FCachedWidth) {
        FCachedWidth = width;
        FCachedHeight = Arrange(QRect(0, 0, width, 0), false);
    }
    return FCachedHeight;
}

// The narrowest is the widest item's minimum; the height is one row's, as more rows come
// only from heightForWidth.
QSize TFlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : FItems) {
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

// All in one row.
QSize TFlowLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    bool first = true;
    for (const QLayoutItem* item : FItems) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // Spacing goes only between items that are not empty: widths of 80 and 100 with a spacing
        // of 6 give 186.
        width += hint.width() + (first ? 0 : Spacing(Qt::Horizontal));
        height = std::max(height, hint.height());
        first = false;
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void TFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    Arrange(rect, true);
}

void TFlowLayout::invalidate()
{
    // No real width is -1, so the next heightForWidth calculates afresh. Changes to the items have
    // to come through here, or a stale height would be returned.
    FCachedWidth = -1;
    QLayout::invalidate();
}

int TFlowLayout::Spacing(Qt::Orientation orientation) const
{
    // A spacing of zero or more holds for both directions; a negative one means none is defined,
    // and the parent decides.
    if (spacing() >= 0)
        return spacing();
    // As a box layout in the same place would space its items.
    if (const auto* layout = qobject_cast<const QLayout*>(parent()))
        return std::max(0, layout->spacing());
    if (const auto* widget = qobject_cast<const QWidget*>(parent()))
        return widget->style()->pixelMetric(orientation == Qt::Horizontal ? QStyle::PM_LayoutHorizontalSpacing
                                                                          : QStyle::PM_LayoutVerticalSpacing,
                                            nullptr, widget);
    return 0;
}

// Measuring and placing share this code, so the height promised by heightForWidth matches the rows
// setGeometry makes. Rows break by size hints and width only; rect's height is not looked at.
int TFlowLayout::Arrange(const QRect& rect, bool place) const
{
    const QMargins margins = contentsMargins();
    const QRect area = rect.marginsRemoved(margins);
    const int across = Spacing(Qt::Horizontal);
    const int down = Spacing(Qt::Vertical);
    // Empty items, such as those of hidden widgets, are left out beforehand, so they take neither
    // room nor spacing.
    QList<QLayoutItem*> shown;
    for (QLayoutItem* item : FItems) {
        if (!item->isEmpty())
            shown.append(item);
    }
    int y = area.y();
    for (qsizetype first = 0; first < shown.size();) {
        // The row takes what fits at the items' preferred widths, at least one item.
        qsizetype end = first;
        int used = 0;
        int height = 0;
        int expanding = 0;
        for (; end < shown.size(); ++end) {
            const QSize hint = shown[end]->sizeHint();
            const int next = used + (end > first ? across : 0) + hint.width();
            // With a width of 200 and a spacing of 10, two items of 90 use 190 and a third would
            // need 290, so it starts the next row. The first item is taken whatever its width;
            // otherwise the outer loop would never advance.
            if (end > first && next > area.width())
                break;
            used = next;
            height = std::max(height, hint.height());
            if (shown[end]->expandingDirections() & Qt::Horizontal)
                ++expanding;
        }
        if (place) {
            // A single item wider than the area makes used exceed the width, hence the floor of 0.
            int spare = std::max(0, area.width() - used);
            int x = area.x();
            for (qsizetype i = first; i < end; ++i) {
                QLayoutItem* item = shown[i];
                const QSize hint = item->sizeHint();
                // With a hint of 300 and a minimum of 120, an area of 200 gives 200, and an area
                // of 100 gives 120, which sticks out.
                int width = std::max(item->minimumSize().width(), std::min(hint.width(), area.width()));
                if (expanding > 0 && (item->expandingDirections() & Qt::Horizontal)) {
                    // Dividing what is left by the items still to come loses no pixel to rounding:
                    // 10 spare among three become 3, 3 and 4.
                    const int share = spare / expanding;
                    width += share;
                    spare -= share;
                    --expanding;
                }
                const int itemHeight = std::min(hint.height(), height);
                item->setGeometry(QRect(x, y + (height - itemHeight) / 2, width, itemHeight));
                x += width + across;
            }
        }
        y += height + down;
        first = end;
    }
    // Each row added the gap below it, and the last one has none: two rows of 24 with a gap of 6
    // reach 60 and count as 54. Without items y has not moved and only the margins remain.
    if (y > area.y())
        y -= down;
    return y - area.y() + margins.top() + margins.bottom();
}
