// The data panel: the current record's names, identifiers and measurements, with links.

#include "app/u_TavroProteomics.h"

#include "app/RecordDetails.h"

#include <QDesktopServices>
#include <QHeaderView>
#include <QStyle>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>

namespace
{

constexpr int LinkCodeRole = Qt::UserRole;

// Builds the nodes' items with their subtrees before any of them joins the tree, so that the
// view takes them in one insertion instead of one per item.
QList<QTreeWidgetItem*> MakeItems(const TDetailNodes& nodes)
{
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(nodes.size()));
    for (const TDetailNode& node : nodes) {
        auto* item = new QTreeWidgetItem;
        item->setText(0, node.Text);
        item->setData(0, LinkCodeRole, QVariant::fromValue<quint32>(node.LinkCode));
        item->addChildren(MakeItems(node.Children));
        items.push_back(item);
    }
    return items;
}

void AddItems(QTreeWidget* tree, const TDetailNodes& nodes)
{
    tree->addTopLevelItems(MakeItems(nodes));
}

// Opens a document or address with the user's default application; the outcome is not
// examined.
void ShellOpen(const QString& file)
{
    QDesktopServices::openUrl(QUrl(file, QUrl::TolerantMode));
}

// The node whose row is at pos.y(), wherever pos.x() lies on that row.
QTreeWidgetItem* NodeAtRow(QTreeWidget* tree, const QPoint& pos)
{
    const QHeaderView* header = tree->header();
    const int left = std::max(0, header->sectionViewportPosition(0));
    const int right = std::max(left, header->sectionViewportPosition(0) + header->sectionSize(0) - 1);
    return tree->itemAt(QPoint(std::clamp(pos.x(), left, right), pos.y()));
}

} // namespace

void TForm1::SGClick()
{
    const int dataRow = SG->SelectedDataRow();
    if (dataRow >= 0) {
        const int field = SG->SelectedField();
        if (IsTextField(field) && dataRow < static_cast<int>(FItemIndexes.size())) {
            const tArrayOfAnsiString& list =
                FDataSets[FItemIndexes[dataRow]].TextList(static_cast<TDataField>(field));
            SetStatusText(QString::fromStdU16String(AnsiToStr(JoinAnsi(list, "; "))));
        } else {
            QString text;
            SG->GetCellText(SG->Col(), SG->Row(), text);
            SetStatusText(text);
        }
    }
    ShowRecordDetails(dataRow);
}

void TForm1::ShowRecordDetails(int dataRow)
{
    if (dataRow < 0 || dataRow >= static_cast<int>(FItemIndexes.size())) {
        TreeView1->clear();
        FTreeViewTag = -1;
        return;
    }
    const int record = FItemIndexes[dataRow];
    if (record == FTreeViewTag)
        return;
    FTreeViewTag = record;
    TreeView1->setUpdatesEnabled(false);
    TreeView1->clear();
    AddItems(TreeView1, BuildRecordDetails(FDataSets[record], record, FFieldInfos, UserNumberSeparators()));
    TreeView1->expandAll();
    TreeView1->setUpdatesEnabled(true);
}

std::uint32_t TForm1::LinkCodeOf(const QTreeWidgetItem* node)
{
    return node ? node->data(0, LinkCodeRole).value<quint32>() : 0;
}

QString TForm1::NodeLinkUrl(const QTreeWidgetItem* node) const
{
    return ::NodeLinkUrl(LinkCodeOf(node), FDataSets, FFieldInfos);
}

void TForm1::TreeView1MouseMove(const QPoint& pos)
{
    QTreeWidgetItem* node = NodeAtRow(TreeView1, pos);
    bool overLink = false;
    if (node && LinkCodeOf(node) != 0) {
        // Only the label (and icon) counts, not the indentation or the empty space after it.
        const QRect cell = TreeView1->visualItemRect(node);
        const int textMargin =
            TreeView1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, TreeView1) + 1;
        const int labelWidth = TreeView1->fontMetrics().horizontalAdvance(node->text(0)) + 2 * textMargin +
                               (node->icon(0).isNull() ? 0 : TreeView1->iconSize().width() + textMargin);
        QRect label = cell;
        label.setWidth(std::min(cell.width(), labelWidth));
        overLink = label.contains(pos);
    }
    if (overLink) {
        TreeView1->viewport()->setCursor(Qt::PointingHandCursor);
        SetStatusText(QStringLiteral("Double click to open webpage: ") + NodeLinkUrl(node));
    } else {
        TreeView1->viewport()->setCursor(Qt::ArrowCursor);
        if (node)
            SetStatusText(node->text(0));
    }
}

void TForm1::TreeView1DblClik(const QPoint& pos)
{
    // The whole row of a node counts here, indentation included.
    QTreeWidgetItem* node = NodeAtRow(TreeView1, pos);
    if (node && LinkCodeOf(node) != 0) {
        const QString url = NodeLinkUrl(node);
        if (!url.isEmpty())
            ShellOpen(url);
    }
}
