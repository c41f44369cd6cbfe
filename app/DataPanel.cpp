// The data panel: the current record in a tree with links, docked at the right of the
// window, floating in its own window, or hidden.

#include "app/DataPanel.h"

#include "app/DetailTree.h"
#include "app/RecordDetails.h"
#include "app/ScreenFit.h"
#include "controls/kpTextDelegate.h"
#include "data/Listing.h"
#include "platform/Dialogs.h"

#include <QBrush>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QtGlobal>

#include <algorithm>

namespace
{

constexpr int SplitterWidth = 4;
constexpr int LinkCodeRole = Qt::UserRole;

// Builds the nodes' items with their subtrees before any of them joins the tree, so that the
// view takes them in one insertion instead of one per item.
// A linked row looks like a link: the palette's link colour, underlined.
struct TLinkLook {
    QFont Font;
    QBrush Color;
};

QList<QTreeWidgetItem*> MakeItems(const TDetailNodes& nodes, const TLinkLook& link)
{
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(nodes.size()));
    for (const TDetailNode& node : nodes) {
        auto* item = new QTreeWidgetItem;
        item->setText(0, node.Text);
        item->setData(0, LinkCodeRole, QVariant::fromValue<quint32>(node.LinkCode));
        if (node.LinkCode != 0) {
            item->setFont(0, link.Font);
            item->setForeground(0, link.Color);
        }
        if (!node.Hint.isEmpty())
            item->setToolTip(0, node.Hint);
        item->addChildren(MakeItems(node.Children, link));
        items.push_back(item);
    }
    return items;
}

void AddItems(QTreeWidget* tree, const TDetailNodes& nodes)
{
    TLinkLook link{tree->font(), tree->palette().brush(QPalette::Link)};
    link.Font.setUnderline(true);
    tree->addTopLevelItems(MakeItems(nodes, link));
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

TDataPanel::TDataPanel(QMainWindow& host, const TDataSets& dataSets, const TListing& listing,
                       const TDataFiledInfos& fieldInfos)
    : FHost(host), FDataSets(dataSets), FListing(listing), FFieldInfos(fieldInfos), FRanks(dataSets)
{
    // The widgets belong to the host window, as its other parts do.
    PanelDock = new QDockWidget(QStringLiteral("Data panel"), &FHost);
    PanelDock->setObjectName(QStringLiteral("PanelDock"));
    PanelDock->setAllowedAreas(Qt::RightDockWidgetArea);
    PanelDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                           QDockWidget::DockWidgetFloatable);
    PanelFloat = new QWidget(PanelDock);
    PanelFloat->setObjectName(QStringLiteral("PanelFloat"));
    auto* floatLayout = new QVBoxLayout(PanelFloat);
    floatLayout->setContentsMargins(8, 8, 8, 8);
    auto* tree = new TDetailTree(PanelFloat);
    tree->DescribeItem = [this](const QTreeWidgetItem* node) {
        return LinkCodeOf(node) != 0 ? QStringLiteral("Link to ") + NodeLinkUrl(node) : QString();
    };
    tree->OpenItem = [this](QTreeWidgetItem* node) { return OpenNodeLink(node); };
    TreeView1 = tree;
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setHeaderLabel(QStringLiteral("Details"));
    TreeView1->setColumnCount(1);
    TreeView1->setIndentation(19);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setMouseTracking(true);
    TreeView1->setExpandsOnDoubleClick(false);
    // Every row is one line of the same font: the view need not ask each item its height
    // when a search shows another record.
    TreeView1->setUniformRowHeights(true);
    // Each new record's rows are measured for the column's width, then painted.
    TreeView1->setItemDelegate(new TTextItemDelegate(TreeView1));
    // Long names scroll sideways instead of being cut.
    TreeView1->header()->setStretchLastSection(false);
    TreeView1->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    TreeView1->viewport()->installEventFilter(this);
    TreeView1->installEventFilter(this);
    FHost.installEventFilter(this);
    TreeView1->viewport()->setCursor(Qt::ArrowCursor);
    PanelDock->setAccessibleName(QStringLiteral("Data panel"));
    PanelDock->setAccessibleDescription(QStringLiteral("The details of the selected protein"));
    TreeView1->setAccessibleName(QStringLiteral("Protein details"));
    TreeView1->setAccessibleDescription(QStringLiteral("Fields and values of the selected protein"));
    floatLayout->addWidget(TreeView1);
    PanelDock->setWidget(PanelFloat);
    FHost.addDockWidget(Qt::RightDockWidgetArea, PanelDock);
    PanelDock->installEventFilter(this);
    connect(PanelDock, &QDockWidget::topLevelChanged, this, [this](bool floating) {
        if (floating)
            PanelDockUnDock();
        else
            PanelDockDockDrop();
    });
}

bool TDataPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &FHost && event->type() == QEvent::Resize) {
        if (!DataPanelFloating() && !PanelDock->isHidden())
            PanelDock->setMaximumWidth(DockedLimit());
        return QObject::eventFilter(watched, event);
    }
    if (watched == PanelDock) {
        // Wherever the user puts the floating panel is where it floats again, however it
        // stops floating later (dragged in, docked by menu, the program's end).
        if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && !FChangingDock &&
            DataPanelFloating() && PanelDock->isVisible())
            FDataPanelFloatRect = PanelDock->geometry();
    } else if (watched == TreeView1 && event->type() == QEvent::KeyPress) {
        // Enter opens the current row's link, as a double click does.
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
            OpenNodeLink(TreeView1->currentItem()))
            return true;
    } else if (watched == TreeView1->viewport()) {
        if (event->type() == QEvent::ContextMenu) {
            ShowNodeMenu(*static_cast<QContextMenuEvent*>(event));
            return true;
        }
        if (event->type() == QEvent::MouseMove) {
            TreeView1MouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            TreeView1DblClik(static_cast<QMouseEvent*>(event)->position().toPoint());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// --- Record details ---------------------------------------------------------------------

void TDataPanel::ShowRecordDetails(int dataRow)
{
    const bool listed = dataRow >= 0 && dataRow < static_cast<int>(FListing.Count());
    ShowRecord(listed ? FListing.Sorted()[dataRow] : -1);
}

void TDataPanel::ShowRecord(int record)
{
    if (record < 0 || record >= static_cast<int>(FDataSets.size())) {
        FMenuNode = nullptr;
        TreeView1->clear();
        if (FTreeViewTag != -1) {
            FTreeViewTag = -1;
            emit RecordShown(-1);
        }
        return;
    }
    if (record == FTreeViewTag)
        return;
    FTreeViewTag = record;
    FMenuNode = nullptr;
    // Nothing is painted before the event loop runs again, so the tree is refilled as it is:
    // turning its updates off and on would repaint its frame and scroll bars as well.
    TreeView1->clear();
    TDetailNodes nodes = BuildRecordDetails(FDataSets[record], record, FFieldInfos, UserNumberSeparators());
    if (FMoreDetails)
        FMoreDetails(nodes, record);
    AddRankNodes(nodes, FDataSets[record], FRanks, UserNumberSeparators());
    AddItems(TreeView1, nodes);
    {
        // The layout fits the column to the new rows and repaints them all; told of that fit,
        // the view would repaint the column a second time in a later pass.
        const QSignalBlocker quiet(TreeView1->header());
        TreeView1->expandAll();
    }
    emit RecordShown(record);
}

void TDataPanel::SetMoreDetails(std::function<void(TDetailNodes&, int)> addNodes)
{
    FMoreDetails = std::move(addNodes);
}

void TDataPanel::RefreshRecord()
{
    const int record = FTreeViewTag;
    if (record < 0)
        return;
    FTreeViewTag = -1;
    ShowRecord(record);
}

std::uint32_t TDataPanel::LinkCodeOf(const QTreeWidgetItem* node)
{
    return node ? node->data(0, LinkCodeRole).value<quint32>() : 0;
}

QString TDataPanel::NodeLinkUrl(const QTreeWidgetItem* node) const
{
    return ::NodeLinkUrl(LinkCodeOf(node), FDataSets, FFieldInfos);
}

void TDataPanel::TreeView1MouseMove(const QPoint& pos)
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
        emit StatusTextChanged(QStringLiteral("Double click to open webpage: ") + NodeLinkUrl(node));
    } else {
        TreeView1->viewport()->setCursor(Qt::ArrowCursor);
        if (node)
            emit StatusTextChanged(node->text(0));
    }
}

void TDataPanel::TreeView1DblClik(const QPoint& pos)
{
    // The whole row of a node counts here, indentation included.
    OpenNodeLink(NodeAtRow(TreeView1, pos));
}

bool TDataPanel::OpenNodeLink(QTreeWidgetItem* node)
{
    if (!node || LinkCodeOf(node) == 0)
        return false;
    const QString url = NodeLinkUrl(node);
    // Without a browser the desktop only tells standard error, which nobody reads.
    if (!url.isEmpty() && !platform::Dialogs().OpenUrl(QUrl(url, QUrl::TolerantMode)))
        emit StatusTextChanged(QStringLiteral("No web browser could be started for ") + url);
    return true;
}

void TDataPanel::ShowNodeMenu(const QContextMenuEvent& event)
{
    // From the keyboard (the menu key, Shift+F10) the menu is the current row's.
    const bool fromKeyboard = event.reason() == QContextMenuEvent::Keyboard;
    QTreeWidgetItem* node = fromKeyboard ? TreeView1->currentItem() : NodeAtRow(TreeView1, event.pos());
    if (!node)
        return;
    if (!NodeMenu) {
        NodeMenu = new QMenu(TreeView1);
        NodeMenu->setObjectName(QStringLiteral("NodeMenu"));
        NodeMenu->setAccessibleName(QStringLiteral("Data panel row"));
        acOpenLink = NodeMenu->addAction(QStringLiteral("&Open link"));
        acOpenLink->setObjectName(QStringLiteral("acOpenLink"));
        connect(acOpenLink, &QAction::triggered, this, [this] { OpenNodeLink(FMenuNode); });
    }
    FMenuNode = node;
    acOpenLink->setEnabled(LinkCodeOf(node) != 0);
    const QRect row = TreeView1->visualItemRect(node);
    const QPoint at = fromKeyboard ? QPoint(row.left() + row.height(), row.bottom()) : event.pos();
    NodeMenu->popup(TreeView1->viewport()->mapToGlobal(at));
}

// --- Docking ----------------------------------------------------------------------------

bool TDataPanel::DataPanelFloating() const
{
    return PanelDock->isFloating();
}

void TDataPanel::LoadState(const TAppSettings& values)
{
    FDataPanelFloatRect = FitOntoScreen(values.DataPanelFloatRect);
    FDataPanelDockedWidth = values.DataPanelDockedWidth;
    FDataPanelVisible = values.DataPanelVisible;
    FDataPanelDocked = values.DataPanelDocked;
}

void TDataPanel::SaveState(TAppSettings& values) const
{
    values.DataPanelFloatRect = FDataPanelFloatRect;
    values.DataPanelDockedWidth = FDataPanelDockedWidth;
    values.DataPanelVisible = FDataPanelVisible;
    values.DataPanelDocked = FDataPanelDocked;
}

void TDataPanel::ApplyState()
{
    PanelDock->setVisible(FDataPanelVisible);
    SetDataPanelDocked(FDataPanelDocked);
    // Floating may have shown it.
    PanelDock->setVisible(FDataPanelVisible);
}

void TDataPanel::AttachVisibleChanged()
{
    FVisibleChanged =
        connect(PanelDock, &QDockWidget::visibilityChanged, this, [this] { PanelFloatVisibleChanged(); });
}

void TDataPanel::DetachVisibleChanged()
{
    // Only the panel's own state counts: the closing window hides it with itself.
    disconnect(FVisibleChanged);
    FVisibleChanged = {};
}

void TDataPanel::HostFirstShown()
{
    // A floating panel is its own window; it appears with the main window.
    if (DataPanelFloating() && FDataPanelVisible) {
        PanelDock->show();
        SetDataPanelDocked(false);
        // Now that it has a frame, the whole frame is to fit the work area.
        FitFrameOntoScreen(*PanelDock);
    }
    if (FDataPanelDocked && FDataPanelVisible)
        UpdateDataPanelLayout(true, true);
}

void TDataPanel::HostClosing()
{
    StoreFloatingRect();
    DetachVisibleChanged();
}

void TDataPanel::HostMouseReleased()
{
    if (!DataPanelFloating() && PanelDock->isVisible())
        Splitter1Moved();
}

void TDataPanel::UpdateDataPanelLayout(bool docked, bool visible)
{
    emit DockingShown(docked, FDataPanelVisible);
    {
        // The layout's own resizes are no drag of the separator.
        const QScopedValueRollback changingDock(FChangingDock, true);
        if (docked && visible) {
            PanelDock->setMinimumWidth(DockedWidthMin);
            PanelDock->setMaximumWidth(DockedLimit());
            FHost.resizeDocks({PanelDock}, {FDataPanelDockedWidth}, Qt::Horizontal);
            // Grid and tree keep 8 pixels between them, the separator in the middle.
            const int treeLeft = (8 - SplitterWidth) / 2;
            PanelFloat->layout()->setContentsMargins(treeLeft, 8, 8, 8);
            emit GridMarginChanged(treeLeft);
        } else {
            PanelDock->setMinimumWidth(0);
            PanelDock->setMaximumWidth(QWIDGETSIZE_MAX);
            PanelFloat->layout()->setContentsMargins(8, 8, 8, 8);
            emit GridMarginChanged(8);
        }
    }
    FHost.update();
}

void TDataPanel::SetDataPanelDocked(bool docked)
{
    {
        // Moves made here are no drag of the user's: the panel keeps the rectangle given.
        const QScopedValueRollback changingDock(FChangingDock, true);
        if (docked) {
            if (DataPanelFloating())
                PanelDock->setFloating(false);
        } else {
            if (!DataPanelFloating())
                PanelDock->setFloating(true);
            // The rectangle is the panel's client area on the screen.
            PanelDock->setGeometry(FDataPanelFloatRect);
        }
    }
    UpdateDataPanelLayout(docked, !PanelDock->isHidden());
}

void TDataPanel::StoreFloatingRect()
{
    if (DataPanelFloating())
        FDataPanelFloatRect = PanelDock->geometry();
}

void TDataPanel::PanelFloatVisibleChanged()
{
    FDataPanelVisible = !PanelDock->isHidden();
    emit DockingShown(FDataPanelDocked, FDataPanelVisible);
    emit VisibleChanged(FDataPanelVisible);
    UpdateDataPanelLayout(!DataPanelFloating(), FDataPanelVisible);
}

void TDataPanel::PanelDockDockDrop()
{
    FDataPanelDocked = true;
    UpdateDataPanelLayout(true, !PanelDock->isHidden());
}

void TDataPanel::PanelDockUnDock()
{
    FDataPanelDocked = false;
    if (!FChangingDock) {
        // Dragged out of the dock: the panel comes back at its earlier floating size, its
        // title bar still under the mouse.
        PanelDock->resize(FDataPanelFloatRect.size());
    }
    UpdateDataPanelLayout(false, !PanelDock->isHidden());
}

void TDataPanel::Splitter1Moved()
{
    if (FChangingDock || DataPanelFloating() || PanelDock->isHidden())
        return;
    // Held at the window's share, the panel was not made narrower by hand: the width asked
    // for comes back when the window grows.
    const int limit = DockedLimit();
    if (PanelDock->width() >= limit && FDataPanelDockedWidth >= limit)
        return;
    FDataPanelDockedWidth = qBound(DockedWidthMin, PanelDock->width(), DockedWidthMax);
}

int TDataPanel::DockedLimit() const
{
    const int own = DockedWidthLimit(FHost.width());
    return FDockedRoom > 0 ? std::clamp(FDockedRoom, DockedWidthMin, own) : own;
}

void TDataPanel::SetDockedRoom(int width)
{
    FDockedRoom = width;
    if (!DataPanelFloating() && !PanelDock->isHidden()) {
        const QScopedValueRollback changingDock(FChangingDock, true);
        PanelDock->setMaximumWidth(DockedLimit());
        FHost.resizeDocks({PanelDock}, {std::min(FDataPanelDockedWidth, DockedLimit())}, Qt::Horizontal);
    }
}

void TDataPanel::ToggleVisible()
{
    PanelDock->setVisible(PanelDock->isHidden());
    if (!FVisibleChanged)
        return;
    // The floating window's own show and hide come through the dock's signal; keep the
    // controls right in every case.
    PanelFloatVisibleChanged();
}
