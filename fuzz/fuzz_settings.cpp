// Any text as the window's settings: the column list and sort field readers on the text
// itself, and every setting read from the text as a settings file. What is read stays
// in range, and writing it out and reading it back gives the same values.
#include "app/AppSettings.h"
#include "platform/SettingsStore.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace
{

[[noreturn]] void Fail(const char* what, long long a = 0)
{
    std::fprintf(stderr, "fuzz_settings: %s (%lld)\n", what, a);
    std::abort();
}

void CheckFields(const TDataFields& fields)
{
    if (fields.size() < 2 || fields[0] != dfIndex)
        Fail("columns do not start with the index column", static_cast<long long>(fields.size()));
    bool seen[DataFieldCount] = {};
    for (TDataField field : fields) {
        if (!IsValidField(field))
            Fail("column field out of range", field);
        if (seen[field])
            Fail("column field twice", field);
        seen[field] = true;
    }
}

void CheckValues(const TAppSettings& values)
{
    if (values.DataPanelDockedWidth < DockedWidthMin || values.DataPanelDockedWidth > DockedWidthMax)
        Fail("docked width out of range", values.DataPanelDockedWidth);
    if (!IsValidField(values.SortingField) || !IsValidField(values.SearchSortingField))
        Fail("sort field out of range", values.SortingField);
    CheckFields(values.Fields);
}

bool SameValues(const TAppSettings& a, const TAppSettings& b)
{
    // The default column list puts the gene names before the protein names, which a
    // stored list cannot: it comes back with the protein names second.
    const bool fieldsComparable = a.Fields.size() >= 2 && a.Fields[1] == dfProteinNames;
    return a.DataPanelFloatRect == b.DataPanelFloatRect && a.DataPanelDockedWidth == b.DataPanelDockedWidth &&
           a.DataPanelVisible == b.DataPanelVisible && a.DataPanelDocked == b.DataPanelDocked &&
           a.WindowBounds == b.WindowBounds && a.Maximized == b.Maximized && a.FontName == b.FontName &&
           a.FontSize == b.FontSize && a.Descending == b.Descending && a.AlternatingBG == b.AlternatingBG &&
           a.AlternatingBGColor == b.AlternatingBGColor && a.ShowAllNames == b.ShowAllNames &&
           a.DoNotSearchIDs == b.DoNotSearchIDs && a.SortingField == b.SortingField &&
           a.SearchSortingField == b.SearchSortingField && a.FieldWidths == b.FieldWidths &&
           a.FieldURLs == b.FieldURLs && (!fieldsComparable || a.Fields == b.Fields);
}

// A folder of this process's settings files, removed at exit.
struct TScratchFolder {
    std::filesystem::path Path =
        std::filesystem::temp_directory_path() / ("tavro-fuzz-settings-" + std::to_string(::getpid()));
    TScratchFolder() { std::filesystem::create_directories(Path); }
    ~TScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
};

// A fresh file name for every store: the settings class caches files by name.
QString NextFileName()
{
    static const TScratchFolder folder;
    static unsigned long long counter = 0;
    return QString::fromStdString((folder.Path / ("s" + std::to_string(++counter) + ".conf")).string());
}

void Remove(const QString& fileName)
{
    std::error_code ignored;
    std::filesystem::remove(fileName.toStdString(), ignored);
    std::filesystem::remove(fileName.toStdString() + ".lock", ignored);
}

TAppSettings StartValues()
{
    TAppSettings values;
    values.WindowBounds = QRect(24, 32, 1200, 800);
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    // The column list and a sort field straight from the input.
    CheckFields(FieldsFromSetting(QString::fromUtf8(bytes)));
    if (size >= 4) {
        std::int32_t stored = 0;
        std::memcpy(&stored, data, 4);
        if (!IsValidField(SortFieldFromSetting(stored, dfProteinNames)))
            Fail("sort field out of range", stored);
    }

    // The input as a settings file.
    const QString inputFile = NextFileName();
    {
        std::ofstream out(inputFile.toStdString(), std::ios::binary);
        out.write(bytes.constData(), bytes.size());
    }
    TAppSettings values = StartValues();
    {
        const platform::TSettingsStore store(inputFile, QStringLiteral("Main"));
        ReadAppSettings(store, values);
    }
    Remove(inputFile);
    CheckValues(values);

    // Written out and read back.
    const QString writtenFile = NextFileName();
    {
        platform::TSettingsStore store(writtenFile, QStringLiteral("Main"));
        WriteAppSettings(store, values);
        if (!store.Flush())
            Fail("settings not written");
    }
    const QString readFile = NextFileName(); // not the cached one: read the text again
    std::error_code error;
    std::filesystem::rename(writtenFile.toStdString(), readFile.toStdString(), error);
    if (error)
        Fail("settings file not renamed");
    Remove(writtenFile);
    TAppSettings again;
    again.WindowBounds = QRect(1, 2, 3, 4);
    {
        const platform::TSettingsStore store(readFile, QStringLiteral("Main"));
        ReadAppSettings(store, again);
    }
    Remove(readFile);
    if (!SameValues(values, again))
        Fail("values read back differ from the values written");
    return 0;
}
