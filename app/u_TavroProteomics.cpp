/*
 * Runs the main window: a search row over a grid of listed records, dockable data, plot and groups
 * panels, and a status bar split into hint text and result count. Construction creates actions,
 * then widgets, then loads settings and data and lists everything once. What depends on the real
 * window waits for its events: the first show fits frame, columns and docks, and the first
 * exposure starts the search preparation. Closing stores panel positions, and the destructor
 * writes the settings.
 */
#include "app/u_TavroProteomics.h"

#include "app/AccessibleParts.h"
#include "app/DataPanel.h"
#include "app/Glyphs.h"
#include "app/GroupsPanel.h"
#include "app/IdListBox.h"
#include "app/ListingModel.h"
#include "app/MenuBuilder.h"
#include "app/OntologyHolder.h"
#include "app/PlotPanel.h"
#include "controls/kpEdit.h"
#include "controls/kpHintWindow.h"
#include "data/DataSetLoader.h"
#include "data/Listing.h"
#include "platform/Dialogs.h"
#include "platform/SettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <exception>
#include <limits>

namespace
{

// Holds two lines: the edit box from 9 to 31 and the check boxes from 36, which leaves those 20
// pixels. LayoutSearchRow places its widgets by fixed offsets that rely on this height.
constexpr int SearchRowHeight = 56;
constexpr int HintHidePauseMs = 8000;

// The action belongs to owner through Qt's parent link, so the members that point to it never
// delete it. The object name is what findChild looks it up by.
QAction* NewAction(QObject* owner, const char* name, const char* caption, const char* hint)
{
    auto* action = new QAction(QString::fromUtf8(caption), owner);
    action->setObjectName(QString::fromLatin1(name));
    // The hint is kept as the tool tip only: menu hints never reach the status bar.
    action->setToolTip(QString::fromUtf8(hint));
    return action;
}

QToolButton* NewSpeedButton(QWidget* parent, const char* name, const QIcon& icon, const char* hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    button->setIcon(icon);
    button->setIconSize(QSize(16, 16));
    button->setFixedSize(24, 24);
    // A click must not take the focus away from the search box, so the user can go on typing after
    // it.
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(QString::fromUtf8(hint));
    SetShowHint(button, true);
    return button;
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent), FListing(std::make_unique<TListingModel>(FDataSets, nullptr))
{
    // Before any part exists, so that a screen reader meets each through its own interface.
    InstallWindowAccessibility();
    // The grid follows first; the parts connected later read a grid that already lists.
    connect(FListing.get(), &TListingModel::Listed, this, &TForm1::ListingChanged);
    // Actions come before components because CreateComponents hands acAscending and acDescending
    // to the field menus by reference.
    CreateActions();
    CreateComponents();
    SetupKeyboardAccess();
    SetupAccessibleNames();
    // An error during start-up is shown and construction goes on, so the user still gets a window.
    // FormCreate stops where it threw, and the steps after that point do not run.
    try {
        FormCreate();
    } catch (const std::exception& error) {
        ShowException(error);
    }
    // Typing goes to the search box as soon as the window is active.
    Edit1->setFocus();
}

TForm1::~TForm1()
{
    // Destroying a QThread that still runs aborts the program, so the worker is waited for first.
    // This happens before any member goes away, and it blocks until the worker's current job is
    // done.
    if (FListWorker) {
        FListWorker->wait();
        delete FListWorker;
    }
    // An exception that left a destructor would end the program, so a failure to save is reported
    // here instead. The panels are still alive at this point and can be asked for their state.
    try {
        FormDestroy();
    } catch (const std::exception& error) {
        ShowException(error);
    }
}

void TForm1::CreateActions()
{
    acShowAll = NewAction(this, "acShowAll", "&Show &all proteins", "Clear search and show all data");
    acExport = NewAction(this, "acExport", "&Export...", "Write the listed rows to a file");
    acExit = NewAction(this, "acExit", "E&xit", "Quit this program");
    acExit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    acCopyCell = NewAction(this, "acCopyCell", "Copy &cell", "Copy text of the selected cell");
    acCopyCol = NewAction(this, "acCopyCol", "Copy colum&n", "Copy text of current column");
    acCopyRow = NewAction(this, "acCopyRow", "Copy &row", "Copy text of current row");
    acCopyTable = NewAction(this, "acCopyTable", "Copy &table", "Copy text of the whole table");
    acShowDataPanel = NewAction(this, "acShowDataPanel", "Show data &panel", "Show or hide the data panel");
    acDockDataPanel = NewAction(this, "acDockDataPanel", "&Dock data panel",
                                "Dock the data panel to or undock the panel from the main window");
    acAscending = NewAction(this, "acAscending", "&Ascending", "Sort results in ascending order");
    acDescending = NewAction(this, "acDescending", "&Descending", "Sort results in descending order");
    acAlternatingBg = NewAction(this, "acAlternatingBg", "Alternating &background color",
                                "Use alternating background color in every other row.");
    acPickColor = NewAction(this, "acPickColor", "&Pick second background color...",
                            "Pick the secong row background color");
    acSetFont = NewAction(this, "acSetFont", "Set &font", "Set the font of the table");
    acHelp = NewAction(this, "acHelp", "&Help...", "Show a simple help");
    acAbout = NewAction(this, "acAbout", "&About...", "About this program");
    acHelpFilters = NewAction(this, "acHelpFilters", "&Filters and lists...",
                              "Show the field terms, numeric filters and identifier lists");
    acFindList = NewAction(this, "acFindList", "Find &list...", "Find the proteins of a list of identifiers");
    acCopyCommand = NewAction(this, "acCopyCommand", "Copy &as command",
                              "Copy the tavro-query command line that lists these rows");
    acCopyCommand->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));

    // The check marks mirror state held elsewhere. For the two panel actions the data panel's
    // signals set them, so a mark follows the panel even when it was shown or hidden by other
    // means.
    for (QAction* action : {acShowDataPanel, acDockDataPanel, acAscending, acDescending, acAlternatingBg})
        action->setCheckable(true);
    for (QAction* action : {acShowAll, acExport, acExit, acCopyCell, acCopyCol, acCopyRow, acCopyTable,
                            acShowDataPanel, acDockDataPanel, acAscending, acDescending, acAlternatingBg,
                            acPickColor, acSetFont, acHelp, acAbout, acHelpFilters, acFindList})
        addAction(action); // shortcuts work while the menus are closed
    addAction(acCopyCommand);

    // The actions are bound to triggered, not toggled: setChecked does not emit triggered, so code
    // that updates a check mark does not run the command again.
    connect(acShowAll, &QAction::triggered, this, [this] { acShowAllExecute(); });
    connect(acExport, &QAction::triggered, this, [this] { acExportExecute(); });
    connect(acExit, &QAction::triggered, this, [this] { acExitExecute(); });
    connect(acCopyCell, &QAction::triggered, this, [this] { acCopyCellExecute(); });
    connect(acCopyCol, &QAction::triggered, this, [this] { acCopyColExecute(); });
    connect(acCopyRow, &QAction::triggered, this, [this] { acCopyRowExecute(); });
    connect(acCopyTable, &QAction::triggered, this, [this] { acCopyTableExecute(); });
    connect(acShowDataPanel, &QAction::triggered, this, [this] { acShowDataPanelExecute(); });
    connect(acDockDataPanel, &QAction::triggered, this, [this] { acDockDataPanelExecute(); });
    connect(acAscending, &QAction::triggered, this, [this] { acAscendingExecute(); });
    connect(acDescending, &QAction::triggered, this, [this] { acDescendingExecute(); });
    connect(acAlternatingBg, &QAction::triggered, this, [this] { acAlternatingBgExecute(); });
    connect(acPickColor, &QAction::triggered, this, [this] { acPickColorExecute(); });
    connect(acSetFont, &QAction::triggered, this, [this] { acSetFontExecute(); });
    connect(acHelp, &QAction::triggered, this, [this] { acHelpExecute(); });
    connect(acAbout, &QAction::triggered, this, [this] { acAboutExecute(); });
    connect(acHelpFilters, &QAction::triggered, this, [this] { acHelpFiltersExecute(); });
    connect(acFindList, &QAction::triggered, this, [this] { acFindListExecute(); });
    connect(acCopyCommand, &QAction::triggered, this, [this] { acCopyCommandExecute(); });
}

void TForm1::CreateComponents()
{
    setWindowTitle(QString::fromUtf8(MainWindowCaption));
    setWindowIcon(AppIcon());
    setMinimumSize(640, 480);
    setDockOptions(QMainWindow::AnimatedDocks);

    // The menu bar and the search row sit above the grid and the dock area together.
    auto* top = new QWidget(this);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    MainMenu1 = new QMenuBar(top);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    topLayout->addWidget(MainMenu1);
    FSearchRow = new QWidget(top);
    FSearchRow->setObjectName(QStringLiteral("SearchRow"));
    FSearchRow->setFixedHeight(SearchRowHeight);
    // Qt has no layout on this row; the filter calls LayoutSearchRow when the row's size or font
    // changes.
    FSearchRow->installEventFilter(this);
    topLayout->addWidget(FSearchRow);
    setMenuWidget(top);

    Label1 = new QLabel(QStringLiteral("Search for "), FSearchRow);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new TEdit(FSearchRow);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // An "id:" term of a long list or a plot's rectangle runs past QLineEdit's 32,767.
    Edit1->setMaxLength(std::numeric_limits<int>::max());
    Edit1->setToolTip(QStringLiteral("Enter keywords to search. Use |, /, @, ^, $ for advanced searching. "
                                     "See Help for syntax and examples."));
    Edit1->setPlaceholderText(QStringLiteral("Enter keyword here. Use | to combine and / to exclude."));
    SetShowHint(Edit1, true);
    Edit1->OnChange = [this](QObject*) { Edit1Change(); };
    // The filter sees keys before the edit box does, which lets SearchBoxKeyPressed take a key
    // away from it.
    Edit1->installEventFilter(this);
    Label1->setBuddy(Edit1);

    sbShowAll = NewSpeedButton(FSearchRow, "sbShowAll", ClearSearchGlyph(), "Clear search and show all data");
    SpeedButton1 =
        NewSpeedButton(FSearchRow, "SpeedButton1", HelpGlyph(), "Show search syntax and examples.");
    sbDataPanel = NewSpeedButton(FSearchRow, "sbDataPanel", DataPanelGlyph(), "Show or hide the data panel");
    sbDataPanel->setCheckable(true);
    sbExit = NewSpeedButton(FSearchRow, "sbExit", ExitGlyph(), "Quit this program");
    connect(sbShowAll, &QToolButton::clicked, this, [this] { acShowAllExecute(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { acHelpExecute(); });
    connect(sbDataPanel, &QToolButton::clicked, this, [this] { acShowDataPanelExecute(); });
    connect(sbExit, &QToolButton::clicked, this, [this] { acExitExecute(); });

    cbDoNotSearchIDs = new QCheckBox(QStringLiteral("Don't search IDs"), FSearchRow);
    cbDoNotSearchIDs->setObjectName(QStringLiteral("cbDoNotSearchIDs"));
    cbShowAllNames = new QCheckBox(QStringLiteral("Show all names"), FSearchRow);
    cbShowAllNames->setObjectName(QStringLiteral("cbShowAllNames"));
    // Unlike clicked, toggled also fires when code changes the box, so setChecked runs these
    // handlers too.
    connect(cbDoNotSearchIDs, &QCheckBox::toggled, this, [this] { cbDoNotSearchIDsClick(); });
    connect(cbShowAllNames, &QCheckBox::toggled, this, [this] { cbShowAllNamesClick(); });

    // The grid fills what the data panel leaves, 8 pixels from every edge.
    PanelGrid = new QWidget(this);
    PanelGrid->setObjectName(QStringLiteral("PanelGrid"));
    auto* gridLayout = new QVBoxLayout(PanelGrid);
    gridLayout->setContentsMargins(8, 8, 8, 8);
    SG = new TSTringGrid(PanelGrid);
    SG->setObjectName(QStringLiteral("SG"));
    SG->SetColCount(2);
    SG->SetRowCount(2);
    SG->SetDefaultRowHeight(18);
    // The font is changed in a local value and handed back through SetFont; changing the local
    // alone would leave the grid as it was.
    platform::TFont gridFont = SG->Font();
    gridFont.Name = QStringLiteral("Tahoma");
    gridFont.SetHeight(-16);
    SG->SetFont(gridFont);
    SG->SetOptions(platform::goFixedVertLine | platform::goFixedHorzLine | platform::goVertLine |
                   platform::goHorzLine | platform::goDrawFocusSelected | platform::goColSizing |
                   platform::goColMoving | platform::goThumbTracking);
    SG->OnClick = [this](platform::TStringGrid&) { SGClick(); };
    SG->OnColumnMoved = [this](platform::TStringGrid&, int fromIndex, int toIndex) {
        SGColumnMoved(fromIndex, toIndex);
    };
    SG->OnContextPopup = [this](platform::TStringGrid&, const QPoint& pos, bool& handled) {
        SGContextPopup(pos, handled);
    };
    gridLayout->addWidget(SG);
    setCentralWidget(PanelGrid);

    FDataPanel = std::make_unique<TDataPanel>(*this, FDataSets, Listing(), FFieldInfos);
    // Connected before FormCreate calls ApplyState, so that the restored docking and visibility
    // already reach the actions and the button.
    connect(FDataPanel.get(), &TDataPanel::DockingShown, this, [this](bool docked, bool changeable) {
        acDockDataPanel->setChecked(docked);
        acDockDataPanel->setEnabled(changeable);
    });
    // A click on the checkable button flips its mark at once, before the panel has reacted.
    // Setting both marks from the panel's actual visibility brings them back in line.
    connect(FDataPanel.get(), &TDataPanel::VisibleChanged, this, [this](bool visible) {
        acShowDataPanel->setChecked(visible);
        sbDataPanel->setChecked(visible);
    });
    connect(FDataPanel.get(), &TDataPanel::StatusTextChanged, this, &TForm1::SetStatusText);
    // Only the right margin varies, as told by the data panel; the other three stay at 8.
    connect(FDataPanel.get(), &TDataPanel::GridMarginChanged, this,
            [this](int right) { PanelGrid->layout()->setContentsMargins(8, 8, right, 8); });
    // Both panels must exist before FormCreate, which puts their show actions into the View menu.
    CreatePlotPanel();
    CreateGroupsPanel();

    StatusBar1 = new TStatusSection(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setTextInteractionFlags(Qt::NoTextInteraction);
    // The stretch of 1 gives the hint text all the room the count leaves. The count is added as a
    // permanent widget, which keeps it at the right end and out of reach of temporary status
    // messages.
    statusBar()->addWidget(StatusBar1, 1);
    StatusCount = new TStatusSection(this);
    StatusCount->setObjectName(QStringLiteral("StatusCount"));
    statusBar()->addPermanentWidget(StatusCount);
    statusBar()->setSizeGripEnabled(true);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));

    FFieldMenus = std::make_unique<TFieldMenus>(*SG, *acAscending, *acDescending);

    FIdListBox = new TIdListBox(this);
    connect(FIdListBox, &TIdListBox::ListSubmitted, this, &TForm1::FindList);
}

// The order matters: menus are built before they are filled, settings are read before the panels
// apply them, and data is loaded before the grid is set up and listed. The hint signal is
// connected last, so hints cannot write to the status bar during start-up.
void TForm1::FormCreate()
{
    if (THintApplication* hints = HintApplication())
        hints->SetHintHidePause(HintHidePauseMs);

    if (QScreen* monitor = screen()) {
        // The work area less the margins holds the whole window, title bar included.
        FFirstStartFrame = monitor->availableGeometry().adjusted(30, 10, -30, -10);
        // The frame's thickness is not known before the window is shown, so the client area takes
        // the whole rectangle for now and FitFirstStartFrame shrinks it later. The size is read
        // back, since the minimum size may have enlarged it.
        setGeometry(FFirstStartFrame);
        FFittedSize = size();
    }

    // In this list "<" and ">" enclose the entries of the caption before them and "-" is a
    // separator. "&Columns" and "&Sort by" have no entries here; they get their menus below.
    BuildMenu(MainMenu1, {"&File",
                          "<",
                          acShowAll,
                          acExport,
                          "-",
                          acExit,
                          ">",
                          "&Edit",
                          "<",
                          acCopyCell,
                          acCopyCol,
                          acCopyRow,
                          acCopyTable,
                          acCopyCommand,
                          "-",
                          acFindList,
                          ">",
                          "&Columns",
                          "&View",
                          "<",
                          acShowDataPanel,
                          acDockDataPanel,
                          FPlotPanel->ShowAction(),
                          FGroupsPanel->ShowAction(),
                          "-",
                          "&Sort by",
                          acAscending,
                          acDescending,
                          "-",
                          acAlternatingBg,
                          acPickColor,
                          acSetFont,
                          ">",
                          "&Help",
                          "<",
                          acHelp,
                          acHelpFilters,
                          acHelpOntology,
                          "-",
                          acAbout,
                          ">"});
    BuildMenu(PopupMenu2, {acCopyCell, acCopyCol, acCopyRow, acCopyTable});

    // Items are found by caption, so a caption changed in the list above must be changed here as
    // well. A lookup that finds nothing leaves a null pointer, which the steps below check for.
    ColumnsMenu = FindMenuItem(MainMenu1, QStringLiteral("&Columns"));
    if (QAction* view = FindMenuItem(MainMenu1, QStringLiteral("&View")); view && view->menu())
        SortByMenu = FindMenuItem(view->menu(), QStringLiteral("&Sort by"));
    if (ColumnsMenu)
        ColumnsMenu->setObjectName(QStringLiteral("ColumnsMenu"));
    if (SortByMenu)
        SortByMenu->setObjectName(QStringLiteral("SortByMenu"));
    // An item built without entries has no menu yet. It gets an empty one, which must be in place
    // before SetMenus passes it on and the Fill calls run.
    for (QAction* item : {ColumnsMenu, SortByMenu}) {
        if (item && !item->menu())
            item->setMenu(new QMenu(item->text(), this));
    }
    NameSubmenus(MainMenu1);
    FFieldMenus->SetMenus(PopupMenu1, ColumnsMenu ? ColumnsMenu->menu() : nullptr,
                          SortByMenu ? SortByMenu->menu() : nullptr);

    // The boxes need their final size first, because LayoutSearchRow places the second one by the
    // right edge of the first.
    FitCheckBox(cbDoNotSearchIDs);
    FitCheckBox(cbShowAllNames);
    LayoutSearchRow();

    // The default goes in before LoadSettings, so a stored colour can replace it; after it, the
    // default would overwrite the user's choice.
    FAlternatingBGColor = DefaultAlternatingBGColor;
    LoadSettings();

    LoadDataSets(FDataSets);
    SetupGrid();
    SG->SetSortedField(static_cast<std::uint32_t>(Listing().ListAllSortField()));
    FFieldMenus->FillColumnMenus();
    FFieldMenus->FillSortMenu();
    // The first query always lists, whatever its text.
    ShowAll();
    // Set only once the first listing is in the grid. If a step above throws, this line is not
    // reached.
    FGridReady = true;

    FDataPanel->ApplyState();
    FDataPanel->AttachVisibleChanged();
    FPlotPanel->ApplyState();
    FGroupsPanel->ApplyState();
    WatchDockRoom();

    if (THintApplication* hints = HintApplication())
        connect(hints, &THintApplication::HintChanged, this, [this] { AppHint(); });
    ShowFullHints = true;
}

void TForm1::FormDestroy()
{
    // Undoes AttachVisibleChanged from FormCreate before the state is saved. The panel exists even
    // if FormCreate failed half-way, since CreateComponents made it earlier.
    FDataPanel->DetachVisibleChanged();
    SaveSettings();
}

// Takes the floating positions while the panels are still on the screen. Nothing is written here;
// SaveSettings runs later, from the destructor.
void TForm1::FormClose()
{
    FDataPanel->HostClosing();
    FPlotPanel->StoreFloatingRect();
    FGroupsPanel->StoreFloatingRect();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    FormClose();
    QMainWindow::closeEvent(event);
}

void TForm1::showEvent(QShowEvent* event)
{
    // A window is shown again after being hidden, so the rest is guarded to run once. The native
    // window handle is not there until the window is created, which is why the expose filter is
    // installed here and not in the constructor.
    QMainWindow::showEvent(event);
    if (FShownOnce)
        return;
    FShownOnce = true;
    // Its first exposure says when the window is on the screen and painted.
    if (QWindow* window = windowHandle())
        window->installEventFilter(this);
    FDataPanel->HostFirstShown();
    FPlotPanel->HostFirstShown();
    FGroupsPanel->HostFirstShown();
    FitColumnsToRoom();
    FitDocksToRoom();
}

// Both rectangles use Qt's inclusive right() and bottom(), so the off-by-one cancels out. A frame
// from x 30 with its client area from x 38 gives a left margin of 8; without a frame all four are
// 0.
QMargins TForm1::FrameMargins() const
{
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

// Runs on each move, resize and show until the frame has been fitted once. Given a wanted frame of
// 1860 by 1020 at (30, 10) and margins of 8 left, right and below and 31 on top, the client area
// becomes 1844 by 981 and the window moves to (30, 10). An invalid FFirstStartFrame means that the
// work is done or given up.
void TForm1::FitFirstStartFrame()
{
    if (!FFirstStartFrame.isValid())
        return;
    if (size() != FFittedSize || pos() != FFirstStartFrame.topLeft()) {
        // Placed by someone else since (the stored bounds, a caller): theirs rule.
        FFirstStartFrame = QRect();
        return;
    }
    const QMargins margins = FrameMargins();
    // With unchanged margins there is nothing new to fit. Before the first show it goes on
    // regardless, so the window is placed even if no frame ever appears.
    if (margins == FFittedMargins && FShownOnce)
        return;
    FFittedMargins = margins;
    // A copy, because resize can send a Resize event that enters this method again. That inner
    // call finds a size other than FFittedSize and clears the member before move has used it.
    const QRect frame = FFirstStartFrame;
    resize(frame.size().shrunkBy(margins));
    move(frame.topLeft()); // a window's position is its frame's
    FFittedSize = size();
    // Margins of zero may only mean that the frame has not been added yet, so the fit stays
    // pending until real margins have been seen.
    if (!margins.isNull())
        FFirstStartFrame = QRect();
}

bool TForm1::event(QEvent* event)
{
    // Comes before the base class handles the event, so on the first show the frame is fitted
    // while FShownOnce is still false and before showEvent fits columns and docks.
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show)
        FitFirstStartFrame();
    // Hints of menu items stay out of the status bar.
    if (event->type() == QEvent::StatusTip)
        return true;
    const bool result = QMainWindow::event(event);
    // Waits for the first repaint request or activation after the show, then lets that event
    // finish before raising the panels. The flag is set at once, so further events do not queue a
    // second call.
    if (!FPanelsRaised && FShownOnce &&
        (event->type() == QEvent::UpdateRequest || event->type() == QEvent::WindowActivate)) {
        FPanelsRaised = true;
        QTimer::singleShot(0, this, [this] { RaiseRestoredPanels(); });
    }
    // A release on the window itself ends a drag of the separator beside the data panel.
    if (event->type() == QEvent::MouseButtonRelease) {
        FDataPanel->HostMouseReleased();
        TakePlotDockedWidth();
    }
    // Until the first show this is left to showEvent, which fits the docks once the window has its
    // real size.
    if (event->type() == QEvent::Resize && FShownOnce)
        FitDocksToRoom();
    return result;
}

void TForm1::PrepareSearch()
{
    // The annotation loads on its own thread meanwhile.
    FOntology->StartLoading();
    // Runs on the calling thread, so it comes second: the other way round, loading the annotation
    // would begin only after this work was over.
    FListing->Prepare();
}

const TListing& TForm1::Listing() const
{
    return FListing->Listing();
}

// Returning null turns off the context menu that QMainWindow offers for its docks, so panels are
// shown and hidden through the program's own actions.
QMenu* TForm1::createPopupMenu()
{
    return nullptr;
}

// Watches three objects: the native window for its first exposure, the search row for layout and
// the edit box for keys. Returning true keeps a key press from the edit box; key releases are only
// observed and pass through. Comparing watched with windowHandle() also rules out a null handle
// before isExposed is called.
bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // Once the first frame is on the screen, the first search's texts and sort keys are
    // built while the user reaches for the keyboard, not in the frame of the first key. An
    // update before then may paint nothing: the window is exposed when it is mapped, and
    // exposing it paints it before the queued preparation runs.
    if (event->type() == QEvent::Expose && !FSearchPrepared && watched == windowHandle() &&
        windowHandle()->isExposed()) {
        // Set before the timer fires, so that another exposure in the meantime does not queue the
        // preparation twice.
        FSearchPrepared = true;
        QTimer::singleShot(0, this, [this] { PrepareSearch(); });
    }
    if (watched == FSearchRow && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)) {
        LayoutSearchRow();
    } else if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        if (SearchBoxKeyPressed(*static_cast<QKeyEvent*>(event)))
            return true;
    } else if (watched == Edit1 && event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        Edit1KeyUp(key->key(), key->modifiers());
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::LayoutSearchRow()
{
    // The design places: label at 16, edit box from 80 to the buttons, four 24-pixel
    // buttons at the right edge, the check boxes below the edit box. A label wider than
    // the design's pushes the edit box and the check boxes to the right.
    const int width = FSearchRow->width();
    // For a row 1000 wide this is 1000 - 8 - 96 = 896. The buttons then stand at 896, 920, 944 and
    // 968 and end 8 pixels before the edge.
    const int buttonsLeft = width - 8 - 4 * 24;
    Label1->adjustSize();
    Label1->move(16, 9 + (22 - Label1->height()) / 2);
    // right() is the label's last pixel, so 1 is added to get its edge and 4 for the gap. A label
    // 100 wide at 16 ends at pixel 115 and puts the edit box at 120; one of up to 60 leaves it at
    // 80.
    const int editLeft = std::max(80, Label1->geometry().right() + 1 + 4);
    Edit1->setGeometry(editLeft, 9, std::max(0, buttonsLeft - editLeft), 22);
    int x = buttonsLeft;
    for (QToolButton* button : {sbShowAll, SpeedButton1, sbDataPanel, sbExit}) {
        button->move(x, 8);
        x += 24;
    }
    cbDoNotSearchIDs->move(editLeft, 36);
    // The second box stands 120 right of the first unless the first is too wide. With the first at
    // 80 and 130 wide, its last pixel is 209, so the second goes to 225 instead of 200.
    cbShowAllNames->move(std::max(editLeft + 120, cbDoNotSearchIDs->geometry().right() + 16), 36);
}

void TForm1::FitCheckBox(QCheckBox* checkBox)
{
    const QFontMetrics metrics(checkBox->font());
    QStyle* style = checkBox->style();
    const int checkWidth = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, checkBox) +
                           style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, checkBox);
    const int checkHeight = style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, checkBox);
    // The width is text, indicator and the style's spacing plus 2 spare pixels: a text of 90 with
    // an indicator of 13 and a spacing of 6 gives 111. The height follows the taller of text and
    // indicator, so neither is cut off with a small or large font.
    checkBox->resize(metrics.horizontalAdvance(checkBox->text()) + checkWidth + 2,
                     std::max(metrics.height(), checkHeight));
}

void TForm1::AppHint()
{
    SetStatusText(HintUnderMouse());
}

void TForm1::SetStatusText(const QString& text)
{
    // False where SetResultText passes true: this text changes with the mouse and the selected
    // cell, and announcing it would talk over the count.
    StatusBar1->ShowText(text, false);
}

void TForm1::SetResultText(const QString& text)
{
    // The count is what a screen reader announces while the user types.
    StatusCount->ShowText(text, true);
}

// Called from the constructor and the destructor too. The window's base class is complete in both,
// so it can serve as the parent of the message.
void TForm1::ShowException(const std::exception& error)
{
    platform::Dialogs().ShowError(this, QString::fromUtf8(MainWindowCaption),
                                  QString::fromUtf8(error.what()));
}

// Makes a new store that the caller owns. The program's name is taken from the path of the running
// executable, so a renamed executable can end up with settings of its own.
std::unique_ptr<platform::TSettingsStore> TForm1::OpenSettingsStore()
{
    return std::make_unique<platform::TSettingsStore>(
        QStringLiteral("Velmora"),
        platform::TSettingsStore::ProgramName(QCoreApplication::applicationFilePath()),
        QStringLiteral("Main"));
}
