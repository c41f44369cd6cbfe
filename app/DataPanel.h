#pragma once

#include "app/AppSettings.h"
#include "app/RecordDetails.h"
#include "data/DataSet.h"
#include "data/Statistics.h"

#include <QObject>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>

class TListing;
class QAction;
class QContextMenuEvent;
class QDockWidget;
class QMenu;
class QEvent;
class QMainWindow;
class QPoint;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// The data panel: the tree of one record's names, identifiers and measurements with links
// to public databases, in a dock widget at the right of its host window, floating in a
// window of its own, or hidden. It reads the owner's records, result list and link
// templates, which outlive it; it tells the owner through its signals what the owner's
// commands, status bar and grid margin should show.
class TDataPanel : public QObject
{
    Q_OBJECT

  public:
    TDataPanel(QMainWindow& host, const TDataSets& dataSets, const TListing& listing,
               const TDataFiledInfos& fieldInfos);

    // --- Record details -------------------------------------------------------------
    // The record of that data row (a position in the ascending listing); none for a row outside it.
    void ShowRecordDetails(int dataRow);
    // The record of that number, listed or not; none for a number outside the records.
    void ShowRecord(int record);
    QString NodeLinkUrl(const QTreeWidgetItem* node) const;
    static std::uint32_t LinkCodeOf(const QTreeWidgetItem* node);
    // The record the tree shows, -1 for none.
    int TreeViewTag() const { return FTreeViewTag; }
    // Groups the owner adds after the record's own (before the ranks), for the record of that number.
    void SetMoreDetails(std::function<void(TDetailNodes&, int)> addNodes);
    // Builds the shown record's tree again, as what the owner adds has changed.
    void RefreshRecord();

    // --- Docking state --------------------------------------------------------------
    bool DataPanelVisible() const { return FDataPanelVisible; }
    bool DataPanelDocked() const { return FDataPanelDocked; }
    int DataPanelDockedWidth() const { return FDataPanelDockedWidth; }
    QRect DataPanelFloatRect() const { return FDataPanelFloatRect; }
    bool DataPanelFloating() const;

    // The four stored values: read before the panel is placed, written at the end.
    void LoadState(const TAppSettings& values);
    void SaveState(TAppSettings& values) const;
    // Shows or hides, docks or floats the panel as the stored state says.
    void ApplyState();
    // From now on (until the detach) the panel's own showing and hiding is followed.
    void AttachVisibleChanged();
    void DetachVisibleChanged();

    void UpdateDataPanelLayout(bool docked, bool visible);
    void SetDataPanelDocked(bool docked);
    void StoreFloatingRect();
    // Takes the docked width after a drag of the separator beside the panel.
    void Splitter1Moved();
    // The owner's bound on the docked width (the room the grid leaves), 0 for none; the
    // panel's own bounds hold within it.
    void SetDockedRoom(int width);
    // Shows a hidden panel, hides a shown one.
    void ToggleVisible();

    // What the host passes on: its first showing, and a mouse release on it (which ends a
    // drag of the separator).
    void HostFirstShown();
    void HostMouseReleased();
    // The host closes: the floating rectangle is kept, and the panel's hiding from now on
    // (the quit closes the floating window as well) is no choice of the user's.
    void HostClosing();

  signals:
    // The docking the layout shows, and whether it can be changed now (the panel is shown).
    void DockingShown(bool docked, bool changeable);
    void VisibleChanged(bool visible);
    // The text for the status bar about what the mouse is over.
    void StatusTextChanged(const QString& text);
    // The margin the grid keeps at its right, beside the panel.
    void GridMarginChanged(int right);
    // The tree now shows this record (-1: none).
    void RecordShown(int record);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void PanelFloatVisibleChanged();
    void PanelDockDockDrop();
    void PanelDockUnDock();
    void TreeView1MouseMove(const QPoint& pos);
    void TreeView1DblClik(const QPoint& pos);
    // Opens the node's link; false for a node without one.
    bool OpenNodeLink(QTreeWidgetItem* node);
    // The row's menu, for the menu key or a right click.
    void ShowNodeMenu(const QContextMenuEvent& event);

    QMainWindow& FHost;
    const TDataSets& FDataSets;
    const TListing& FListing;
    const TDataFiledInfos& FFieldInfos;

    // Components, by their design names.
    QDockWidget* PanelDock = nullptr;
    QWidget* PanelFloat = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    QMenu* NodeMenu = nullptr; // made on first use
    QAction* acOpenLink = nullptr;
    // The row the open menu is about; none once the tree is refilled.
    QTreeWidgetItem* FMenuNode = nullptr;

    int FTreeViewTag = -1;
    bool FDataPanelVisible = true;
    bool FDataPanelDocked = true;
    int FDataPanelDockedWidth = DefaultDataPanelDockedWidth;
    int FDockedRoom = 0;
    int DockedLimit() const;
    QRect FDataPanelFloatRect = DefaultDataPanelFloatRect;
    // Where each measure of a record ranks; a field's values are gathered when first asked for.
    TFieldRanks FRanks;
    std::function<void(TDetailNodes&, int)> FMoreDetails;
    QMetaObject::Connection FVisibleChanged;
    // Set while the panel itself docks, floats or lays out: no drag of the user's.
    bool FChangingDock = false;
};
