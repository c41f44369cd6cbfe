/*
 * Moves the window's persisted values between a settings store and a TAppSettings, and works out
 * how wide the docked panels may be. Reading and writing share one set of key names.
 * ReadAppSettings hands the current members to the store as fallbacks, then bounds or repairs the
 * geometry, font size, sort fields and column list. WriteAppSettings stores the members without
 * checking them, so stored numbers are made usable on the way in, not on the way out. The column
 * list travels as text, which FieldsToSetting builds and FieldsFromSetting parses.
 */
#include "app/AppSettings.h"

#include "text/kpBasic.h"

#include <algorithm>

namespace
{

namespace Key
{
// These strings are the stored format: after a key is renamed, values saved under its old name are
// no longer found.
const QString DataPanelLeft = QStringLiteral("DataPanel-Left");
const QString DataPanelTop = QStringLiteral("DataPanel-Top");
const QString DataPanelWidth = QStringLiteral("DataPanel-Width");
const QString DataPanelHeight = QStringLiteral("DataPanel-Height");
const QString DataPanelDockedWidth = QStringLiteral("DataPanel-DockedWidth");
const QString DataPanelVisible = QStringLiteral("DataPanel-Visible");
const QString DataPanelDocked = QStringLiteral("DataPanel-Docked");
const QString PlotPanelDockedWidth = QStringLiteral("PlotPanel-DockedWidth");
// The keys without a prefix, from here to Maximized, hold the main window's own geometry.
const QString Width = QStringLiteral("Width");
const QString Height = QStringLiteral("Height");
const QString Top = QStringLiteral("Top");
const QString Left = QStringLiteral("Left");
const QString Maximized = QStringLiteral("Maximized");
const QString Font = QStringLiteral("Font");
const QString FontSize = QStringLiteral("Font-Size");
const QString Descending = QStringLiteral("Descending");
const QString AlternatingBG = QStringLiteral("AlternatingBG");
const QString AlternatingBGColor = QStringLiteral("AlternatingBGColor");
const QString ShowAllNames = QStringLiteral("ShowAllNames");
const QString DoNotSearchIDs = QStringLiteral("DoNotSearchIDs");
const QString SortingField = QStringLiteral("SortingField");
const QString SearchSortingField = QStringLiteral("SearchSortingField");
const QString Fields = QStringLiteral("Fields");
// The field's number is part of the key, as in "FieldWidth-3", so renumbering the fields would
// hand stored widths and links to other columns.
QString FieldWidth(int field)
{
    return QStringLiteral("FieldWidth-") + QString::number(field);
}
QString FieldURL(int field)
{
    return QStringLiteral("FieldURL-") + QString::number(field);
}
} // namespace Key

std::u16string ToU16(const QString& text)
{
    // The length is passed along, so the copy does not stop at an embedded null character.
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

} // namespace

std::array<int, DataFieldCount> TAppSettings::DefaultFieldWidths()
{
    std::array<int, DataFieldCount> widths{};
    // The braces above give zeros, so the -1 has to be filled in.
    widths.fill(-1);
    return widths;
}

std::array<QString, DataFieldCount> TAppSettings::BuiltInFieldURLs()
{
    std::array<QString, DataFieldCount> urls;
    for (int field = 0; field < DataFieldCount; ++field)
        urls[field] = QString::fromLatin1(DataFieldURLs[field]);
    return urls;
}

TDataFields TAppSettings::DefaultColumnFields()
{
    return TDataFields(DefaultFields.begin(), DefaultFields.end());
}

std::uint8_t SortFieldFromSetting(int stored, std::uint8_t fallback)
{
    // Only the low byte counts: 258 gives field 2, while -1 gives 255, which is out of range and
    // yields the fallback.
    const auto field = static_cast<std::uint8_t>(stored & 0xff);
    return field < DataFieldCount ? field : fallback;
}

TDataFields FieldsFromSetting(const QString& text)
{
    tArrayOfUnicodeString parts;
    SplitStrByStr(ToU16(text), u",", parts, false);
    TrimItems(parts);
    RemoveEmpty(parts);
    if (parts.empty())
        return TAppSettings::DefaultColumnFields();

    // Marks an entry that is not to be shown. It lies outside the field numbers, so it can't be
    // mistaken for one.
    constexpr int Hole = -1;
    std::vector<int> entries;
    for (const std::u16string& part : parts) {
        bool ok = false;
        const int value = QString::fromStdU16String(part).toInt(&ok, 10);
        // Masked as a stored sort field is: 268 gives field 12, while 300 gives 44, which is too
        // high and becomes a hole. The ok test is needed too, because toInt returns 0 on failure
        // and 0 would pass the range test. The index column becomes a hole because it is put first
        // in any case.
        const int field = value & 0xff;
        entries.push_back(ok && field < DataFieldCount && field != dfIndex ? field : Hole);
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        // The first mention of a field keeps its place and later ones become holes: 3, 5, 3 ends
        // as 3, 5, hole. Once an entry is a hole the inner loop stops.
        for (size_t earlier = 0; earlier < i && entries[i] != Hole; ++earlier) {
            if (entries[earlier] == entries[i])
                entries[i] = Hole;
        }
    }
    // Protein Names is always shown: where it was stored, or second when the text lacks it.
    TDataFields fields{dfIndex};
    // This must run before the listed fields are added, so that a missing name column lands right
    // behind the index column.
    if (std::find(entries.begin(), entries.end(), int{dfProteinNames}) == entries.end())
        fields.push_back(dfProteinNames);
    for (int entry : entries) {
        if (entry != Hole)
            fields.push_back(static_cast<TDataField>(entry));
    }
    return fields;
}

QString FieldsToSetting(const TDataFields& columnFields)
{
    tInt32s numbers(columnFields.begin(), columnFields.end());
    // Starts at 1 to leave out the index column, which FieldsFromSetting puts back in front. A
    // list that began with another column would lose that one.
    return QString::fromStdU16String(JoinInts(numbers, u", ", 1, static_cast<int>(numbers.size()) - 1));
}

// With a window of 1200, a grid need of 500, both panels docked, a plot minimum of 250 and
// separators of 5, 690 is left, or 440 once the plot minimum is set aside. The data panel gets its
// limit of 400, and the plot panel its 250 plus the remaining 40, so 290.
TDockRoom DockRoomFor(int windowWidth, int gridNeed, bool dataDocked, bool plotDocked, int plotMin,
                      int separator)
{
    TDockRoom room;
    int left = windowWidth - gridNeed - separator * ((dataDocked ? 1 : 0) + (plotDocked ? 1 : 0));
    // The plot panel's minimum is reserved first, so the data panel can't use it up.
    if (plotDocked)
        left -= plotMin;
    if (dataDocked) {
        // When too little is left, even a negative amount, the panel still gets DockedWidthMin and
        // the grid gets less than its need. DockedWidthLimit never falls below that minimum, which
        // std::clamp requires of its bounds.
        room.DataPanel = std::clamp(std::min(left, DockedWidthLimit(windowWidth)), DockedWidthMin,
                                    DockedWidthLimit(windowWidth));
        left -= room.DataPanel;
    }
    if (plotDocked)
        room.PlotPanel = std::max(plotMin, left + plotMin);
    return room;
}

int ClampToConstraints(int value, int minValue, int maxValue)
{
    // The minimum is applied last and so wins when the bounds conflict: 300 with a minimum of 200
    // and a maximum of 150 becomes 150, then 200.
    if (maxValue > 0 && maxValue < value)
        value = maxValue;
    if (minValue > 0 && minValue > value)
        value = minValue;
    return value;
}

namespace
{

// Stored geometry far beyond any screen is kept as far away as the rectangle's own
// integers allow, so that its edges and its size never overflow.
constexpr int GeometryLimit = 1 << 24;

QRect StoredRect(int left, int top, int width, int height)
{
    // QRect keeps its right edge as left + width - 1. With both held to 16777216 at most, the sum
    // stays far inside an int.
    const auto bound = [](int v) { return std::clamp(v, -GeometryLimit, GeometryLimit); };
    return QRect(bound(left), bound(top), bound(width), bound(height));
}

} // namespace

void ReadAppSettings(const platform::TSettingsStore& store, TAppSettings& values, int dockedMinWidth,
                     int dockedMaxWidth)
{
    QRect& floatRect = values.DataPanelFloatRect;
    // All four numbers are read before the rectangle is replaced, since each one falls back to the
    // old rectangle's value.
    const int left = store.ReadInteger(Key::DataPanelLeft, floatRect.left());
    const int top = store.ReadInteger(Key::DataPanelTop, floatRect.top());
    const int width = store.ReadInteger(Key::DataPanelWidth, floatRect.width());
    const int height = store.ReadInteger(Key::DataPanelHeight, floatRect.height());
    floatRect = StoredRect(left, top, width, height);
    values.DataPanelDockedWidth =
        ClampToConstraints(store.ReadInteger(Key::DataPanelDockedWidth, values.DataPanelDockedWidth),
                           dockedMinWidth, dockedMaxWidth);
    values.DataPanelVisible = store.ReadBool(Key::DataPanelVisible, values.DataPanelVisible);
    values.DataPanelDocked = store.ReadBool(Key::DataPanelDocked, values.DataPanelDocked);
    ReadPlotSettings(store, values.Plot);
    ReadGroupsSettings(store, values.Groups);
    values.PlotPanelDockedWidth =
        std::clamp(store.ReadInteger(Key::PlotPanelDockedWidth, values.PlotPanelDockedWidth), DockedWidthMin,
                   PlotDockedWidthMax);

    QRect& bounds = values.WindowBounds;
    const int windowWidth = store.ReadInteger(Key::Width, bounds.width());
    const int windowHeight = store.ReadInteger(Key::Height, bounds.height());
    const int windowTop = store.ReadInteger(Key::Top, bounds.top());
    const int windowLeft = store.ReadInteger(Key::Left, bounds.left());
    bounds = StoredRect(windowLeft, windowTop, windowWidth, windowHeight);
    values.Maximized = store.ReadBool(Key::Maximized, values.Maximized);

    values.FontName = store.ReadString(Key::Font, values.FontName);
    // The lower bound is negated because negative sizes are pixel heights: -200 becomes -96, and
    // 100 becomes 72.
    values.FontSize = std::clamp(store.ReadInteger(Key::FontSize, values.FontSize), -MaxStoredFontHeight,
                                 MaxStoredFontPoints);
    values.Descending = store.ReadBool(Key::Descending, values.Descending);

    values.AlternatingBG = store.ReadBool(Key::AlternatingBG, values.AlternatingBG);
    values.AlternatingBGColor = store.ReadInteger(Key::AlternatingBGColor, values.AlternatingBGColor);
    values.ShowAllNames = store.ReadBool(Key::ShowAllNames, values.ShowAllNames);
    values.DoNotSearchIDs = store.ReadBool(Key::DoNotSearchIDs, values.DoNotSearchIDs);
    // Two fallbacks apply here: a missing key keeps the current field, while a stored number out
    // of range gives the default one.
    values.SortingField =
        SortFieldFromSetting(store.ReadInteger(Key::SortingField, values.SortingField), DefaultSortingField);
    values.SearchSortingField = SortFieldFromSetting(
        store.ReadInteger(Key::SearchSortingField, values.SearchSortingField), DefaultSearchSortingField);

    for (int field = 0; field < DataFieldCount; ++field) {
        // Not clamped, so the default of -1 comes through unchanged.
        values.FieldWidths[field] = store.ReadInteger(Key::FieldWidth(field), values.FieldWidths[field]);
        values.FieldURLs[field] = store.ReadString(Key::FieldURL(field), values.FieldURLs[field]);
    }
    // The current list is not the fallback here: a missing key is parsed as an empty text and
    // gives the default columns.
    values.Fields = FieldsFromSetting(store.ReadString(Key::Fields, QString()));
}

void WriteAppSettings(platform::TSettingsStore& store, const TAppSettings& values)
{
    // Position and size are stored, not the right and bottom edges, to match what StoredRect takes
    // when reading.
    const QRect& floatRect = values.DataPanelFloatRect;
    store.WriteInteger(Key::DataPanelLeft, floatRect.left());
    store.WriteInteger(Key::DataPanelTop, floatRect.top());
    store.WriteInteger(Key::DataPanelWidth, floatRect.width());
    store.WriteInteger(Key::DataPanelHeight, floatRect.height());
    store.WriteInteger(Key::DataPanelDockedWidth, values.DataPanelDockedWidth);
    store.WriteBool(Key::DataPanelVisible, values.DataPanelVisible);
    store.WriteBool(Key::DataPanelDocked, values.DataPanelDocked);
    WritePlotSettings(store, values.Plot);
    WriteGroupsSettings(store, values.Groups);
    store.WriteInteger(Key::PlotPanelDockedWidth, values.PlotPanelDockedWidth);
    store.WriteBool(Key::Maximized, values.Maximized);

    store.WriteInteger(Key::Left, values.WindowBounds.left());
    store.WriteInteger(Key::Top, values.WindowBounds.top());
    store.WriteInteger(Key::Width, values.WindowBounds.width());
    store.WriteInteger(Key::Height, values.WindowBounds.height());

    store.WriteString(Key::Font, values.FontName);
    store.WriteInteger(Key::FontSize, values.FontSize);
    store.WriteBool(Key::Descending, values.Descending);
    store.WriteBool(Key::AlternatingBG, values.AlternatingBG);
    store.WriteInteger(Key::AlternatingBGColor, values.AlternatingBGColor);
    store.WriteBool(Key::ShowAllNames, values.ShowAllNames);
    store.WriteBool(Key::DoNotSearchIDs, values.DoNotSearchIDs);
    store.WriteInteger(Key::SortingField, values.SortingField);
    store.WriteInteger(Key::SearchSortingField, values.SearchSortingField);

    // Fetched once before the loop, as each call builds the whole array anew.
    const std::array<QString, DataFieldCount> builtIn = TAppSettings::BuiltInFieldURLs();
    for (int field = 0; field < DataFieldCount; ++field) {
        store.WriteInteger(Key::FieldWidth(field), values.FieldWidths[field]);
        if (values.FieldURLs[field] != builtIn[field])
            store.WriteString(Key::FieldURL(field), values.FieldURLs[field]);
    }
    store.WriteString(Key::Fields, FieldsToSetting(values.Fields));
}
