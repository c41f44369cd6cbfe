/*
 * Checks how a settings store reads its file and saves it, using real files in temporary folders.
 * Each test prepares a file or folder, changes a value through TSettingsStore, calls Flush and
 * then examines the disk. A changed inode number shows that the file was replaced and not
 * overwritten in place, and a listing of the folder shows that no temporary file remained.
 */
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Returns the inode number, which stays the same when a file is overwritten and differs when
// another file takes over its name. 0 means that the file could not be examined.
ino_t FileId(const QString& fileName)
{
    struct stat info {
    };
    return ::stat(QFile::encodeName(fileName).constData(), &info) == 0 ? info.st_ino : 0;
}

void WriteFile(const QString& fileName, const QByteArray& content)
{
    QFile file(fileName);
    // A failed ASSERT ends just this helper; the calling test is marked as failed but goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

QByteArray ReadFile(const QString& fileName)
{
    QFile file(fileName);
    // An unreadable file gives the same empty result as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A save replaces the whole file through a temporary one: an interrupted save leaves the
// old file as it was, never a half-written one.
TEST(SettingsStoreTest, SaveReplacesTheFileAsAWhole)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("tavro.conf"));
    {
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Main]\nWidth=900\nFont=Tahoma\n");
    }
    const ino_t before = FileId(fileName);
    ASSERT_NE(before, 0u);
    {
        // The block destroys the store before the file is examined, so what is read back comes
        // from the disk.
        platform::TSettingsStore store(fileName, QStringLiteral("Main"));
        store.WriteInteger(QStringLiteral("Height"), 700);
        ASSERT_TRUE(store.Flush());
    }
    EXPECT_NE(FileId(fileName), before) << "the file was rewritten in place";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("tavro.conf")})
        << "a temporary file was left behind";
    platform::TSettingsStore reread(fileName, QStringLiteral("Main"));
    // Width and Font were never written through the store, so they must have been carried over
    // from the old file.
    EXPECT_EQ(reread.ReadInteger(QStringLiteral("Width"), 0), 900);
    EXPECT_EQ(reread.ReadInteger(QStringLiteral("Height"), 0), 700);
    EXPECT_EQ(reread.ReadString(QStringLiteral("Font"), QString()), QStringLiteral("Tahoma"));
}

// A file of unknown keys beyond the bound is not read (reading and rewriting it took
// seconds and gigabytes): it gives the defaults and is replaced by what is written.
TEST(SettingsStoreTest, OversizedFileIsNotReadAndIsReplacedAsAWhole)
{
    QTemporaryDir dir;
    const QByteArray head = "[Main]\nWidth=900\n";
    struct Case {
        const char* Name;
        qint64 Size;
        int Width;
    };
    // The bound itself is still allowed: one byte more and the file counts as damaged, so Width
    // reads as the default 0.
    const Case cases[] = {
        {"at the bound: read", platform::TSettingsStore::MaxFileSize, 900},
        {"one byte more: damaged", platform::TSettingsStore::MaxFileSize + 1, 0},
        {"a few megabytes: damaged", 4 * platform::TSettingsStore::MaxFileSize, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString fileName = dir.filePath(QStringLiteral("tavro%1.conf").arg(++n));
        QByteArray content = head;
        for (int key = 0; content.size() < c.Size; ++key)
            content += "Unknown-" + QByteArray::number(key) + "=" + QByteArray(40, 'x') + "\n";
        // Cuts to one byte less than wanted and adds a newline, so the file has exactly Size bytes
        // and its last line is complete.
        content.truncate(c.Size - 1);
        content += "\n";
        WriteFile(fileName, content);
        const ino_t before = FileId(fileName);
        {
            platform::TSettingsStore store(fileName, QStringLiteral("Main"));
            EXPECT_EQ(store.FileName(), fileName);
            EXPECT_EQ(store.ReadInteger(QStringLiteral("Width"), 0), c.Width);
            store.WriteInteger(QStringLiteral("Height"), 700);
            ASSERT_TRUE(store.Flush());
        }
        EXPECT_NE(FileId(fileName), before) << "the file was rewritten in place";
        const QByteArray written = ReadFile(fileName);
        EXPECT_TRUE(written.contains("Height=700\n"));
        // Unknown keys survive the save when the file was read, and vanish when it was too large.
        EXPECT_EQ(written.contains("Unknown-"), c.Width != 0) << "unknown keys of a damaged file came back";
    }
    // Each case used its own file name, so there must be n files and nothing more.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), n) << "a temporary file was left behind";
}

// Whether the store can be saved is known before the save, and the save agrees.
TEST(SettingsStoreTest, CanReplaceTellsWhetherFlushWill)
{
    // Permissions do not hold back the superuser.
    const bool permissionsCount = ::geteuid() != 0;
    struct Case {
        const char* Name;
        std::function<void(const QString& folder, const QString& file)> Make;
        bool Replaceable;
        // Set for cases that rest on file permissions; they are skipped for the superuser.
        bool NeedsPermissions = false;
    };
    const auto writeSettings = [](const QString& folder, const QString& file) {
        QDir().mkpath(folder);
        WriteFile(file, "[Main]\nWidth=900\n");
    };
    const Case cases[] = {
        {"a writable file", writeSettings, true},
        {"no file yet", [](const QString& folder, const QString&) { QDir().mkpath(folder); }, true},
        {"no folder yet", [](const QString&, const QString&) {}, true},
        {"a file in the folder's place",
         [](const QString& folder, const QString&) { WriteFile(folder, "x"); }, false},
        {"a folder in the file's place", [](const QString&, const QString& file) { QDir().mkpath(file); },
         false},
        {"a read-only file",
         [&](const QString& folder, const QString& file) {
             writeSettings(folder, file);
             // The folder stays writable, so the file system itself would allow a rename over this
             // file. The store must refuse it all the same.
             QFile::setPermissions(file, QFile::ReadOwner);
         },
         false, true},
        {"a read-only folder",
         [&](const QString& folder, const QString& file) {
             writeSettings(folder, file);
             // Without write permission no temporary file can be created in the folder. The
             // execute permission stays, so the file inside can still be reached.
             QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
         },
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.NeedsPermissions && !permissionsCount)
            continue;
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Velmora"));
        const QString file = folder + QStringLiteral("/tavro.conf");
        c.Make(folder, file);
        {
            platform::TSettingsStore store(file, QStringLiteral("Main"));
            // Asked before anything is written, then compared with what Flush really does: both
            // must give the same answer.
            EXPECT_EQ(store.CanReplace(), c.Replaceable);
            store.WriteInteger(QStringLiteral("Height"), 700);
            EXPECT_EQ(store.Flush(), c.Replaceable);
        }
        // Gives the write permission back, so that QTemporaryDir can delete the contents when it
        // goes out of scope.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

} // namespace
