// The data panel docked at the right of the window, floating in its own window, or hidden.

#include "app/u_TavroProteomics.h"

#include <QAction>
#include <QDockWidget>
#include <QLayout>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QTreeWidget>

#include <QtGlobal>

namespace
{

constexpr int SplitterWidth = 4;

} // namespace

bool TForm1::DataPanelFloating() const
{
    return PanelDock->isFloating();
}

void TForm1::UpdateDataPanelLayout(bool docked, bool visible)
{
    acDockDataPanel->setChecked(docked);
    acDockDataPanel->setEnabled(FDataPanelVisible);
    {
        // The layout's own resizes are no drag of the separator.
        const QScopedValueRollback changingDock(FChangingDock, true);
        if (docked && visible) {
            PanelDock->setMinimumWidth(DockedWidthMin);
            PanelDock->setMaximumWidth(DockedWidthMax);
            resizeDocks({PanelDock}, {FDataPanelDockedWidth}, Qt::Horizontal);
            // Grid and tree keep 8 pixels between them, the separator in the middle.
            const int treeLeft = (8 - SplitterWidth) / 2;
            PanelFloat->layout()->setContentsMargins(treeLeft, 8, 8, 8);
            PanelGrid->layout()->setContentsMargins(8, 8, treeLeft, 8);
        } else {
            PanelDock->setMinimumWidth(0);
            PanelDock->setMaximumWidth(QWIDGETSIZE_MAX);
            PanelFloat->layout()->setContentsMargins(8, 8, 8, 8);
            PanelGrid->layout()->setContentsMargins(8, 8, 8, 8);
        }
    }
    update();
}

void TForm1::SetDataPanelDocked(bool docked)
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

void TForm1::StoreFloatingRect()
{
    if (DataPanelFloating())
        FDataPanelFloatRect = PanelDock->geometry();
}

void TForm1::PanelFloatVisibleChanged()
{
    // Only the panel's own state counts: the main window being hidden or minimised does
    // not hide the panel.
    if (FClosing)
        return;
    FDataPanelVisible = !PanelDock->isHidden();
    acDockDataPanel->setChecked(FDataPanelDocked);
    acDockDataPanel->setEnabled(FDataPanelVisible);
    acShowDataPanel->setChecked(FDataPanelVisible);
    sbDataPanel->setChecked(FDataPanelVisible);
    UpdateDataPanelLayout(!DataPanelFloating(), FDataPanelVisible);
}

void TForm1::PanelDockDockDrop()
{
    FDataPanelDocked = true;
    UpdateDataPanelLayout(true, !PanelDock->isHidden());
}

void TForm1::PanelDockUnDock()
{
    FDataPanelDocked = false;
    if (!FChangingDock) {
        // Dragged out of the dock: the panel comes back at its earlier floating size, its
        // title bar still under the mouse.
        PanelDock->resize(FDataPanelFloatRect.size());
    }
    UpdateDataPanelLayout(false, !PanelDock->isHidden());
}

void TForm1::Splitter1Moved()
{
    if (FChangingDock || DataPanelFloating() || PanelDock->isHidden())
        return;
    FDataPanelDockedWidth = qBound(DockedWidthMin, PanelDock->width(), DockedWidthMax);
}

void TForm1::acShowDataPanelExecute()
{
    PanelDock->setVisible(PanelDock->isHidden());
    if (!FVisibleChangedAttached)
        return;
    // The floating window's own show and hide come through the dock's signal; keep the
    // controls right in every case.
    PanelFloatVisibleChanged();
}

void TForm1::acDockDataPanelExecute()
{
    SetDataPanelDocked(!FDataPanelDocked);
}
