#include "platform/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{

ino_t FileId(const QString& fileName)
{
    struct stat info {
    };
    return ::stat(QFile::encodeName(fileName).constData(), &info) == 0 ? info.st_ino : 0;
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
        platform::TSettingsStore store(fileName, QStringLiteral("Main"));
        store.WriteInteger(QStringLiteral("Height"), 700);
        ASSERT_TRUE(store.Flush());
    }
    EXPECT_NE(FileId(fileName), before) << "the file was rewritten in place";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("tavro.conf")})
        << "a temporary file was left behind";
    platform::TSettingsStore reread(fileName, QStringLiteral("Main"));
    EXPECT_EQ(reread.ReadInteger(QStringLiteral("Width"), 0), 900);
    EXPECT_EQ(reread.ReadInteger(QStringLiteral("Height"), 0), 700);
    EXPECT_EQ(reread.ReadString(QStringLiteral("Font"), QString()), QStringLiteral("Tahoma"));
}

} // namespace
