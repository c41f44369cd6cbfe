#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

class QSettings;
class QTemporaryFile;

namespace platform
{

// The program's persisted values: one group of named integers, flags and texts in the
// user's settings store. A value that is missing or cannot be read as the asked kind
// gives the caller's default; a damaged store never stops the program.
class TSettingsStore
{
  public:
    // A file larger than this is damaged (the program's own hold some 12 KB): it reads as
    // empty, unread, and the next Flush replaces it with what was written. A file of this
    // size, whatever it holds, is read and rewritten in a fraction of a second.
    static constexpr qint64 MaxFileSize = qint64(256) << 10;

    // The store of organisation/application in the native format of the user scope
    // (an INI file under the user's XDG config folder on Linux).
    TSettingsStore(const QString& organisation, const QString& application, const QString& group);
    // A store kept in one file of the native format.
    TSettingsStore(const QString& fileName, const QString& group);
    ~TSettingsStore();

    TSettingsStore(const TSettingsStore&) = delete;
    TSettingsStore& operator=(const TSettingsStore&) = delete;

    // Integers: a stored number is taken unchanged, a text as a decimal integer;
    // anything else gives the default.
    int ReadInteger(const QString& name, int defaultValue) const;
    // Flags follow the integer rule; any non-zero integer is true.
    bool ReadBool(const QString& name, bool defaultValue) const;
    QString ReadString(const QString& name, const QString& defaultValue) const;

    void WriteInteger(const QString& name, int value);
    // Flags are stored as the texts "0" and "1".
    void WriteBool(const QString& name, bool value);
    void WriteString(const QString& name, const QString& value);

    // Writes pending changes; the file is replaced as a whole, never left half-written.
    // False when the store could not be written.
    bool Flush();
    // Whether a Flush could replace the file: the file, where there is one, is writable and
    // its folder takes a new file (or, not there yet, could be made). Writes nothing.
    bool CanReplace() const;

    // The file read and replaced, an oversized one too.
    QString FileName() const;

    // The program file's name without folder and extension, used as the application name.
    static QString ProgramName(const QString& programPath);

  private:
    std::optional<int> TryReadInteger(const QString& name) const;
    // For a file over MaxFileSize: the values go to an empty file of our own instead.
    void OpenInPlaceOf(const QString& fileName);

    std::unique_ptr<QTemporaryFile> FStandIn;
    // The oversized file that Flush replaces; empty when the store reads its file itself.
    QString FReplaced;
    std::unique_ptr<QSettings> FSettings;
};

} // namespace platform
