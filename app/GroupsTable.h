#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStyledItemDelegate>

#include <array>
#include <cstdint>
#include <vector>

// What a column of a terms table shows.
enum class TGroupsColumnKind : std::uint8_t {
    GoId,        // "GO:0006099", sorted by number
    Term,        // the term's name
    Count,       // a whole number, grouped
    Decimal,     // two decimals, grouped
    Probability, // three decimals, or a power of ten where small
};

struct TGroupsColumn {
    QString Title;
    QString Hint;
    TGroupsColumnKind Kind = TGroupsColumnKind::Count;
};

// One term: its number, its name and the values of the number columns, in their order.
struct TGroupsRow {
    std::uint32_t Number = 0;
    QString Name;
    std::array<double, 5> Values{};
};

// "0.012", "1.000", "3.40e-12" with the user's decimal mark; "< 5e-324" for 0.
QString ProbabilityText(double p);

// A table of terms with its columns' titles and hints. The rows arrive in the order their
// computation gives; a sort of the user's (a click on a header) holds for later rows too,
// ties keeping the computed order.
class TGroupsTable : public QAbstractTableModel
{
    Q_OBJECT

  public:
    // The rows arrive sorted by computedColumn in computedOrder.
    TGroupsTable(std::vector<TGroupsColumn> columns, int computedColumn, Qt::SortOrder computedOrder,
                 QObject* parent);

    // New rows in the rows already there: the views repaint what they show, in one frame,
    // and lay out nothing again.
    void SetRows(std::vector<TGroupsRow> rows);
    std::uint32_t NumberAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

  private:
    void SortRows();

    std::vector<TGroupsColumn> FColumns;
    std::vector<TGroupsRow> FRows;
    std::vector<int> FRanks; // each row's place in the computed order, parallel to FRows
    int FComputedColumn;
    Qt::SortOrder FComputedOrder;
    int FSortColumn = -1;
    Qt::SortOrder FSortOrder = Qt::AscendingOrder;
};

// Paints a cell as the style does, but its text on one line without a text layout, which
// made a table of terms cost milliseconds a repaint.
class TGroupsDelegate : public QStyledItemDelegate
{
    Q_OBJECT

  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
