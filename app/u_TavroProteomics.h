#pragma once

#include "app/AppSettings.h"
#include "app/DataPanel.h"
#include "app/FieldMenus.h"
#include "controls/kpVCLControlEx.h"
#include "data/DataSet.h"

#include <QMainWindow>
#include <QMargins>
#include <QPoint>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class TIdListBox;
class QKeyEvent;
class QLabel;
class QMenu;
class QMenuBar;
class QThread;
class QToolButton;
class TEdit;
class TExportDialog;
class TGroupsPanel;
class TOntologyHolder;
class TListing;
class TListingModel;
class TPlotPanel;
struct TIdListResult;
class TStatusSection;
enum class TSearchMode;

namespace platform
{
class TSettingsStore;
}

// The form's grid class: a data grid with nothing added.
class TSTringGrid : public TDataGrid
{
    Q_OBJECT

  public:
    using TDataGrid::TDataGrid;
};

inline constexpr const char* MainWindowCaption = "Tavro Mouse Fibroblast Proteomics";

// The main window: search row, result grid, status bar, menus and commands. It holds the
// records, the result list and every option for the whole run; searching, sorting and the
// cell texts are the functions of data/, called through thin members. The data panel and
// the column and sort menus are parts of their own that the window owns and wires; they
// do not know the window.
class TForm1 : public QMainWindow
{
    Q_OBJECT

  public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // --- State -----------------------------------------------------------------------
    const TDataSets& DataSets() const { return FDataSets; }
    // What the grid lists: query, list, sort and order.
    const TListing& Listing() const;
    // Says when the listing changed.
    const TListingModel& ListingModel() const { return *FListing; }
    bool ShowAllNames() const { return FShowAllNames; }
    bool AlternatingBG() const { return FAlternatingBG; }
    platform::TColor AlternatingBGColor() const { return FAlternatingBGColor; }
    const TDataFiledInfos& FieldInfos() const { return FFieldInfos; }

    TDataPanel& DataPanel() { return *FDataPanel; }

    // The settings store of this program (organisation "Velmora", the program file's name,
    // group "Main").
    static std::unique_ptr<platform::TSettingsStore> OpenSettingsStore();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QMenu* createPopupMenu() override;

  private:
    // --- Components, by their design names ---------------------------------------------
    TEdit* Edit1 = nullptr;
    TSTringGrid* SG = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QLabel* Label1 = nullptr;
    QToolButton* sbShowAll = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* sbDataPanel = nullptr;
    QToolButton* sbExit = nullptr;
    QCheckBox* cbDoNotSearchIDs = nullptr;
    QCheckBox* cbShowAllNames = nullptr;
    QWidget* PanelGrid = nullptr;
    TStatusSection* StatusBar1 = nullptr;
    // The result count, in a section of its own that hints and clicks leave alone.
    TStatusSection* StatusCount = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    TExportDialog* FExportDialog = nullptr; // made on first use, kept for its choices

    QAction* acShowAll = nullptr;
    QAction* acExport = nullptr;
    QAction* acExit = nullptr;
    QAction* acCopyCell = nullptr;
    QAction* acCopyCol = nullptr;
    QAction* acCopyRow = nullptr;
    QAction* acCopyTable = nullptr;
    QAction* acShowDataPanel = nullptr;
    QAction* acDockDataPanel = nullptr;
    QAction* acAscending = nullptr;
    QAction* acDescending = nullptr;
    QAction* acAlternatingBg = nullptr;
    QAction* acPickColor = nullptr;
    QAction* acSetFont = nullptr;
    QAction* acHelp = nullptr;
    QAction* acHelpFilters = nullptr;
    QAction* acFindList = nullptr;
    QAction* acCopyCommand = nullptr;
    QAction* acAbout = nullptr;
    QAction* acHelpOntology = nullptr;
    // Ctrl+F: to the search box, its text selected (a key of its own, in no menu).
    QAction* acFind = nullptr;

    // The items "&Columns" and "&Sort by".
    QAction* ColumnsMenu = nullptr;
    QAction* SortByMenu = nullptr;

    // --- Set-up and life cycle ---------------------------------------------------------
    void CreateActions();
    void CreateComponents();
    void FormCreate();
    void FormClose();
    void FormDestroy();
    void LayoutSearchRow();
    // The first start's bounds are the frame's; its margins are known only once the
    // window manager has framed the window, so the client size follows them then.
    void FitFirstStartFrame();
    QMargins FrameMargins() const;
    void FitCheckBox(QCheckBox* checkBox);
    void SetStatusText(const QString& text);
    void SetResultText(const QString& text);
    void ShowException(const std::exception& error);

    // --- Plot panel (FormPlot.cpp) ------------------------------------------------------
    void CreatePlotPanel();
    // Selects the record's row if it is listed, and shows the record in the data panel.
    void SelectRecord(int record);
    // --- Gene Ontology: its loading, the Groups panel, the data panel's group (FormGroups.cpp)
    void CreateGroupsPanel();
    // --- Keyboard and screen readers (FormAccess.cpp) -----------------------------------
    void SetupKeyboardAccess();
    void SetupAccessibleNames();
    // Escape and Down in the search box; true when the key was used.
    bool SearchBoxKeyPressed(const QKeyEvent& key);

    // --- Search and result list -------------------------------------------------------
    void Search(const QString& text, TSearchMode mode);
    // The listing's new records: sort field, grid, menus, actions, status.
    void ListingChanged();
    void ShowAll();
    void RefreshList();
    // The listing sorted by the grid's sort field, for the kind of listing in force.
    void SortItems();
    // Builds what the first search reads, so that its keystroke does not pay for it.
    void PrepareSearch();
    void SetDoNotSearchIDs(bool value);
    void SetShowAllNames(bool value);
    void SetupGrid();
    void UpdateColumnWidths(bool remeasure);
    // Measured widths meet the grid's room (ColumnRoom.h); saved and hand-made widths stay.
    void FitColumnsToRoom();
    void ApplyFields(const TDataFields& fields);

    // --- Commands --------------------------------------------------------------------
    void CopyCells(int firstCol, int lastCol, int firstRow, int lastRow);
    void SetAlternatingBg(bool value);
    void SetAlternatingBgColor(platform::TColor value);
    void UpdateDefaultRowHeight();
    static QString AboutText();
    // Writes the listed rows as the export dialog says.
    void ExportListed();

    // --- Settings --------------------------------------------------------------------
    void LoadSettings();
    void SaveSettings();
    // Floating panels restored at start come up above the window, as the user left them:
    // they were shown before the window, and the window manager stacks the window on them.
    void RaiseRestoredPanels();
    // The docked panels at the right keep to the room beyond the grid's first three columns,
    // each at the width the user gave it where that fits.
    void WatchDockRoom();
    void FitDocksToRoom();
    // After a drag of a separator: the plot panel's docked width the user set.
    void TakePlotDockedWidth();
    // The components' values that the settings hold.
    void ApplySettings(const TAppSettings& values);
    TAppSettings CollectSettings();

    // --- Handlers of the components' events, connected in the constructor --------------
    void Edit1Change();
    void Edit1KeyUp(int key, Qt::KeyboardModifiers shift);
    void cbDoNotSearchIDsClick();
    void cbShowAllNamesClick();
    void SGGetFieldText(bool isHeader, std::uint32_t field, int row, QString& text);
    void SGGetCellStyle(int aCol, int aRow, platform::TGridDrawState state, TDrawTextStyle& style);
    void SGSortChange();
    void SGColumnMoved(int fromIndex, int toIndex);
    void SGContextPopup(const QPoint& mousePos, bool& handled);
    void SGClick();
    void AppHint();

    void acShowAllExecute();
    void acExportExecute();
    void acExitExecute();
    void acCopyCellExecute();
    void acCopyColExecute();
    void acCopyRowExecute();
    void acCopyTableExecute();
    void acShowDataPanelExecute();
    void acDockDataPanelExecute();
    void acAscendingExecute();
    void acDescendingExecute();
    void acAlternatingBgExecute();
    void acPickColorExecute();
    void acSetFontExecute();
    void acHelpExecute();
    void acHelpFiltersExecute();
    void acFindListExecute();
    void FindList(const QString& text);
    void FindLongList(const QString& text);
    // Shows what a list found and puts the entries found into the search box.
    void ListFound(const std::vector<std::u16string>& entries, const TIdListResult& result);
    void acCopyCommandExecute();
    // The tavro-query command line that lists the rows as the grid shows them (UTF-8).
    std::string ListingCommandText() const;
    void acAboutExecute();

    // --- State -----------------------------------------------------------------------
    QWidget* FSearchRow = nullptr;

    TDataSets FDataSets;
    // The one listing of the records, which the grid and the parts read.
    std::unique_ptr<TListingModel> FListing;
    tInt32s FPaintedItems; // the listing the grid shows, to repaint only a changed one
    bool FShowAllNames = false;
    bool FAlternatingBG = true;
    platform::TColor FAlternatingBGColor = DefaultAlternatingBGColor;
    TDataFiledInfos FFieldInfos;
    // The columns read from the settings: shown at start, written back by a start that
    // never showed the data.
    TDataFields FInitialFields;
    // The widest first text of each text field, whole; set where a width was measured.
    std::array<int, DataFieldCount> FFullTextWidths{};
    std::array<int, DataFieldCount> FTitleWidths{};
    bool FWidthsMeasured = false;
    // Set once the grid shows the data set; settings of the grid are written only then.
    bool FGridReady = false;
    bool FShownOnce = false;
    // The frame rectangle of a first start (none once the stored bounds rule), and the
    // frame margins its client size was last fitted to.
    QRect FFirstStartFrame;
    QMargins FFittedMargins;
    QSize FFittedSize;
    // Set while a search lists its result: its sort change is no re-sort of the user's.
    bool FListingResult = false;
    // The sort fields since the listing was last listed anew, in turn: each sorted the
    // order the one before left.
    std::vector<int> FSortChain;
    // Set once the first frame has been painted and the search's texts are being prepared.
    bool FSearchPrepared = false;
    bool FPanelsRaised = false;
    int FPlotDockedWidth = DefaultPlotPanelDockedWidth;
    bool FDockRoomQueued = false;

    // The Gene Ontology annotation, loaded after the first frame; the parts read it.
    std::unique_ptr<TOntologyHolder> FOntology;
    // The window's parts of their own. Declared last: they read the records, the
    // result list and the link templates above until they go.
    std::unique_ptr<TDataPanel> FDataPanel;
    std::unique_ptr<TFieldMenus> FFieldMenus;
    std::unique_ptr<TPlotPanel> FPlotPanel;
    std::unique_ptr<TGroupsPanel> FGroupsPanel;
    // The "Find list" box, a child window the form owns through Qt.
    TIdListBox* FIdListBox = nullptr;
    // Reads and matches a long list; waited for at the end.
    QThread* FListWorker = nullptr;
};
