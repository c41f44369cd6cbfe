/*
 * Keeps rows of terms for table views, turns their values into text, sorts them and paints their
 * cells. SetRows takes a new set in computed order and ranks it by arrival; a sort that differs
 * from that order is then applied again. Both SetRows and sort go through SortRows, which
 * rearranges FRows and FRanks by the same permutation, so that ties can fall back on the computed
 * order. Row numbers passed to data and NumberAt therefore mean the order shown, not the order of
 * arrival.
 */
#include "app/GroupsTable.h"

#include "data/GeneOntology.h"
#include "text/kpBasic.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace
{

// A column's index less this is its place in Values: column 2 reads Values[0], and the five places
// reach as far as column 6.
constexpr int FirstValueColumn = 2;

} // namespace

QString ProbabilityText(double p)
{
    const TNumberSeparators& separators = UserNumberSeparators();
    // NaN has to leave here: it would fail the test for p <= 0 as well and end in a cast to int,
    // which is undefined for it.
    if (p >= 0.001 || std::isnan(p))
        return QString::fromStdU16String(FloatToStrGrouped(p, 3, separators));
    if (p <= 0)
        return QStringLiteral("< 5e-324");
    // The floor makes the mantissa at least 1 and below 10: 0.00034 has a logarithm of about
    // -3.47, so the exponent is -4, the mantissa 3.4 and the text 3.40e-4 with a decimal point.
    int exponent = static_cast<int>(std::floor(std::log10(p)));
    double mantissa = p / std::pow(10.0, exponent);
    // Rounded to two decimals, 9.996 is 10.00: one decade up.
    if (std::round(mantissa * 100) >= 1000) {
        // With p = 0.00009996 the exponent is -5 and the mantissa 9.996; it becomes 0.9996 with
        // exponent -4, which prints as 1.00e-4 instead of 10.00e-5.
        mantissa /= 10;
        ++exponent;
    }
    return QString::fromStdU16String(FloatToStrGrouped(mantissa, 2, separators)) + QLatin1Char('e') +
           QString::number(exponent);
}

TGroupsTable::TGroupsTable(std::vector<TGroupsColumn> columns, int computedColumn,
                           Qt::SortOrder computedOrder, QObject* parent)
    : QAbstractTableModel(parent), FColumns(std::move(columns)), FComputedColumn(computedColumn),
      FComputedOrder(computedOrder)
{
}

void TGroupsTable::SetRows(std::vector<TGroupsRow> rows)
{
    // A reset would lay the views and their headers out again a frame later, and repaint
    // them twice; rows taken away or added at the end and the rest changed in place cost
    // one repaint of what is shown.
    const int before = static_cast<int>(FRows.size());
    const int after = static_cast<int>(rows.size());
    // The begin calls must come before FRows is replaced, since rowCount reads its size. Going
    // from 10 rows to 7 announces the removal of rows 7 to 9, and from 7 to 10 the insertion of
    // the same rows.
    if (after < before)
        beginRemoveRows({}, after, before - 1);
    else if (after > before)
        beginInsertRows({}, before, after - 1);
    FRows = std::move(rows);
    FRanks.resize(FRows.size());
    // Arrival order is the computed order, so each rank is simply the row's index. The ranks must
    // be set before SortRows, which breaks ties by them.
    std::iota(FRanks.begin(), FRanks.end(), 0);
    // In the order shown already, as a keystroke's new rows mostly are.
    if (FSortColumn != FComputedColumn || FSortOrder != FComputedOrder)
        SortRows();
    if (after < before)
        endRemoveRows();
    else if (after > before)
        endInsertRows();
    // The rows that exist before and after have new contents that the insertion or removal did not
    // announce: when 10 rows become 7, rows 0 to 6 are reported as changed. With no such row there
    // is no valid index to report.
    if (const int kept = std::min(before, after); kept > 0)
        emit dataChanged(index(0, 0), index(kept - 1, columnCount() - 1));
}

std::uint32_t TGroupsTable::NumberAt(int row) const
{
    // The row is counted in the order shown. Outside the table the answer is 0, which covers the
    // -1 an invalid index gives as its row.
    return row >= 0 && row < static_cast<int>(FRows.size()) ? FRows[static_cast<std::size_t>(row)].Number : 0;
}

int TGroupsTable::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TGroupsTable::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(FColumns.size());
}

QVariant TGroupsTable::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(FRows.size()) ||
        index.column() >= static_cast<int>(FColumns.size()))
        return {};
    const TGroupsRow& row = FRows[static_cast<std::size_t>(index.row())];
    const TGroupsColumnKind kind = FColumns[static_cast<std::size_t>(index.column())].Kind;
    // The first two columns have no place in Values; without the test their negative difference
    // would turn into a huge index.
    const double value = index.column() >= FirstValueColumn
                             ? row.Values[static_cast<std::size_t>(index.column() - FirstValueColumn)]
                             : 0.0;
    switch (role) {
    case Qt::DisplayRole:
        switch (kind) {
        case TGroupsColumnKind::GoId:
            return QString::fromStdString(GoIdText(row.Number));
        case TGroupsColumnKind::Term:
            return row.Name;
        // Counts are held as doubles beside the other values; a double holds whole numbers exactly
        // up to 2^53, so the cast loses nothing below that.
        case TGroupsColumnKind::Count:
            return QString::fromStdU16String(
                IntToStrGrouped(static_cast<std::int64_t>(value), UserNumberSeparators()));
        case TGroupsColumnKind::Decimal:
            return QString::fromStdU16String(FloatToStrGrouped(value, 2, UserNumberSeparators()));
        case TGroupsColumnKind::Probability:
            return ProbabilityText(value);
        }
        return {};
    case Qt::ToolTipRole:
        // A long name is cut by its column; its hint holds it whole.
        return kind == TGroupsColumnKind::Term ? QVariant(row.Name) : QVariant();
    case Qt::TextAlignmentRole:
        return kind == TGroupsColumnKind::GoId || kind == TGroupsColumnKind::Term
                   ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                   : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TGroupsTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(FColumns.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    const TGroupsColumn& column = FColumns[static_cast<std::size_t>(section)];
    if (role == Qt::DisplayRole)
        return column.Title;
    if (role == Qt::ToolTipRole)
        return column.Hint;
    return {};
}

void TGroupsTable::sort(int column, Qt::SortOrder order)
{
    if (column == FSortColumn && order == FSortOrder)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Remembered beyond this call, because SetRows sorts later rows by the same column and order.
    FSortColumn = column;
    FSortOrder = order;
    SortRows();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TGroupsTable::SortRows()
{
    // A sort column of -1, as it is from construction until the first sort, leaves the rows as
    // they stand.
    if (FSortColumn < 0 || FSortColumn >= static_cast<int>(FColumns.size()) || FRows.empty())
        return;
    const TGroupsColumnKind kind = FColumns[static_cast<std::size_t>(FSortColumn)].Kind;
    // For the first two columns the difference is negative and is raised to 0; an identifier or
    // name column never reads it, as compare uses Number or Name there.
    const auto column = static_cast<std::size_t>(std::max(0, FSortColumn - FirstValueColumn));
    const bool descending = FSortOrder == Qt::DescendingOrder;
    // Indices are sorted instead of the rows, so that one permutation can then be applied to both
    // FRows and FRanks.
    std::vector<std::size_t> order(FRows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // -1, 0, 1 as a before b in ascending order.
    const auto compare = [&](const TGroupsRow& a, const TGroupsRow& b) {
        switch (kind) {
        case TGroupsColumnKind::GoId:
            return a.Number < b.Number ? -1 : a.Number > b.Number ? 1 : 0;
        case TGroupsColumnKind::Term:
            return a.Name.compare(b.Name, Qt::CaseInsensitive);
        default:
            return a.Values[column] < b.Values[column] ? -1 : a.Values[column] > b.Values[column] ? 1 : 0;
        }
    };
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int result = compare(FRows[a], FRows[b]);
        if (result != 0)
            return descending ? result > 0 : result < 0;
        // std::sort does not keep equal elements in place, so the rank decides. It ascends in
        // either direction: tied rows of ranks 3 and 8 stay in that order in a descending sort
        // too.
        return FRanks[a] < FRanks[b];
    });
    std::vector<TGroupsRow> rows;
    std::vector<int> ranks;
    rows.reserve(FRows.size());
    ranks.reserve(FRows.size());
    // Each index occurs once in the permutation, so no row is moved from twice.
    for (const std::size_t at : order) {
        rows.push_back(std::move(FRows[at]));
        ranks.push_back(FRanks[at]);
    }
    FRows = std::move(rows);
    FRanks = std::move(ranks);
}

void TGroupsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // Taken out of the option so that the style draws everything except the text, which is drawn
    // further down.
    const QString text = std::exchange(item.text, QString());
    // The background, selection and focus frame as the style draws them.
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    if (text.isEmpty())
        return;
    // The style's own text margin.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect rect = item.rect.adjusted(margin, 0, -margin, 0);
    // The text's colour follows the state of the widget and its window, so that a selected row in
    // an inactive window gets the inactive palette's highlighted text.
    QPalette::ColorGroup group = item.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(item.state & QStyle::State_Active))
        group = QPalette::Inactive;
    // The view goes on to paint other cells with the same painter, so the font and pen set here
    // must not outlast this one.
    painter->save();
    painter->setFont(item.font);
    painter->setPen(item.palette.color(group, item.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                  : QPalette::Text));
    painter->drawText(rect, static_cast<int>(item.displayAlignment) | Qt::TextSingleLine,
                      item.fontMetrics.elidedText(text, item.textElideMode, rect.width()));
    painter->restore();
}
