#pragma once

#include "app/GroupsSettings.h"
#include "app/PlotSettings.h"
#include "data/DataSet.h"
#include "platform/SettingsStore.h"

#include <QRect>
#include <QString>

#include <array>
#include <cstdint>

// The second row colour until the user picks another: red 239, green 239, blue 255.
inline constexpr int DefaultAlternatingBGColor = 16773103;
// Where the data panel floats until it has been placed: its client rectangle on the screen.
inline constexpr QRect DefaultDataPanelFloatRect{640, 180, 360, 480};
inline constexpr int DefaultDataPanelDockedWidth = 360;
// The plot panel's width while docked at the right, until the user sets another.
inline constexpr int DefaultPlotPanelDockedWidth = 420;

// Every persisted value of the window, with its default. The members that default to
// the window's own state (bounds, font) are filled by the window before reading.
struct TAppSettings {
    // The floating data panel's client rectangle on the screen.
    QRect DataPanelFloatRect = DefaultDataPanelFloatRect;
    int DataPanelDockedWidth = DefaultDataPanelDockedWidth;
    bool DataPanelVisible = true;
    bool DataPanelDocked = true;
    // The plot panel, under keys of its own.
    TPlotSettings Plot;
    // The Groups panel, under keys of its own.
    TGroupsSettings Groups;
    int PlotPanelDockedWidth = DefaultPlotPanelDockedWidth;

    QRect WindowBounds;
    bool Maximized = false;

    QString FontName = QStringLiteral("Tahoma");
    // Points; a negative size gives the font's height in pixels instead.
    int FontSize = 12;
    bool Descending = false;

    bool AlternatingBG = true;
    // Red in the low byte, then green, then blue.
    int AlternatingBGColor = DefaultAlternatingBGColor;
    bool ShowAllNames = false;
    bool DoNotSearchIDs = true;
    std::uint8_t SortingField = DefaultSortingField;
    std::uint8_t SearchSortingField = DefaultSearchSortingField;

    std::array<int, DataFieldCount> FieldWidths = DefaultFieldWidths();
    std::array<QString, DataFieldCount> FieldURLs = BuiltInFieldURLs();

    // Read: the columns to show at start. Written: the grid's columns in their order.
    TDataFields Fields = DefaultColumnFields();

    static std::array<int, DataFieldCount> DefaultFieldWidths();
    static std::array<QString, DataFieldCount> BuiltInFieldURLs();
    static TDataFields DefaultColumnFields();
};

// A stored font size is held within these: points up to 72, and for a negative size (a
// cell height in pixels) as many pixels as 72 points take. The font dialog offers 8 to 20.
inline constexpr int MaxStoredFontPoints = 72;
inline constexpr int MaxStoredFontHeight = 96;

inline constexpr int DockedWidthMin = 200;
inline constexpr int DockedWidthMax = 480;
inline constexpr int PlotDockedWidthMax = 1600;
// The docked panel's widest: a third of the window, within the two bounds above, so that a
// small window keeps most of its width for the grid.
constexpr int DockedWidthLimit(int windowWidth)
{
    return windowWidth / 3 < DockedWidthMin
               ? DockedWidthMin
               : (windowWidth / 3 > DockedWidthMax ? DockedWidthMax : windowWidth / 3);
}

// The docked panels at the right keep to what the window has beyond the grid's first three
// columns: the data panel first, within its own bounds, then the plot panel, never below its
// minimum. Each result is the panel's widest, 0 for a panel not docked at the right; the
// separators between the docks take separator pixels each.
struct TDockRoom {
    int DataPanel = 0;
    int PlotPanel = 0;
};
TDockRoom DockRoomFor(int windowWidth, int gridNeed, bool dataDocked, bool plotDocked, int plotMin,
                      int separator);

// Reads every value; a value that is missing or unreadable keeps what `values` holds.
// The docked width is clamped into minWidth..maxWidth (a bound of 0 is no bound).
void ReadAppSettings(const platform::TSettingsStore& store, TAppSettings& values,
                     int dockedMinWidth = DockedWidthMin, int dockedMaxWidth = DockedWidthMax);
// Writes every value; a link template only when it differs from the built-in one.
void WriteAppSettings(platform::TSettingsStore& store, const TAppSettings& values);

// The low eight bits of a stored sort field; a field above 34 gives the fallback.
std::uint8_t SortFieldFromSetting(int stored, std::uint8_t fallback);
// The stored column list: the index column, then the listed fields in their order, each
// once; the protein-name column where it is listed, second when it is not; no usable
// entry gives the default columns.
TDataFields FieldsFromSetting(const QString& text);
// The columns after the first (always the index column), joined by ", ".
QString FieldsToSetting(const TDataFields& columnFields);
// A non-zero maximum below the value replaces it, then a non-zero minimum above it.
int ClampToConstraints(int value, int minValue, int maxValue);
