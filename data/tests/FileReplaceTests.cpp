/*
 * Tests WriteFileReplacing, which returns an empty text on success and the reason on failure. The
 * fixture gives each test a fresh folder with one old file, so counting the entries shows whether
 * a temporary file was left behind. The failure test tries unusable targets, then a write cut
 * short, and checks last that the old file outlived them all.
 */
#include "data/FileReplace.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>

namespace
{

namespace fs = std::filesystem;

class WriteFileReplacingTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // mkdtemp needs the six X at the end and overwrites them in place, hence the writable
        // string.
        std::string pattern = (fs::temp_directory_path() / "tavro-replace-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Folder = pattern;
        Existing = (Folder / "old.tsv").string();
        std::ofstream(Existing) << "old content\n";
    }
    void TearDown() override { fs::remove_all(Folder); }

    static std::string Read(const std::string& fileName)
    {
        std::ifstream file(fileName, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    int FileCount() const { return static_cast<int>(std::distance(fs::directory_iterator(Folder), {})); }

    fs::path Folder;
    std::string Existing;
};

TEST_F(WriteFileReplacingTest, ReplacesOrCreatesAWholeFile)
{
    EXPECT_EQ(WriteFileReplacing(Existing, "new\n"), "");
    EXPECT_EQ(Read(Existing), "new\n");
    const std::string created = (Folder / "new.csv").string();
    EXPECT_EQ(WriteFileReplacing(created, std::string(100000, 'x')), "");
    EXPECT_EQ(Read(created).size(), 100000u);
    EXPECT_EQ(FileCount(), 2); // no temporary file left behind
}

TEST_F(WriteFileReplacingTest, AFailureSaysWhyAndKeepsTheOldFile)
{
    EXPECT_EQ(WriteFileReplacing((Folder / "missing" / "x.tsv").string(), "x"), "No such file or directory");
    EXPECT_EQ(WriteFileReplacing(Existing + "/x.tsv", "x"), "Not a directory");
    EXPECT_EQ(WriteFileReplacing(Folder.string() + "/", "x"), "Is a directory");
    EXPECT_EQ(WriteFileReplacing(Folder.string(), "x"), "Is a directory");
    // A FIFO or a device is refused unopened: opening a FIFO would wait for a reader.
    const std::string fifo = (Folder / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(WriteFileReplacing(fifo, "x"), "Not a regular file");
    EXPECT_TRUE(fs::is_fifo(fifo));
    // Removed so that the final count of one entry holds.
    fs::remove(fifo);
    EXPECT_EQ(WriteFileReplacing("/dev/null", "x"), "Not a regular file");

    // A full disk: the write stops short, which a file size limit shows as well.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered, so it can be raised again without privileges.
    small.rlim_cur = 16;
    // By default SIGXFSZ would end the process; ignored, it lets the write fail with an error
    // instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string reason = WriteFileReplacing(Existing, std::string(1000, 'x'));
    // The limit applies to the whole process, so it is restored before anything is checked or
    // reported.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(reason, "File too large");

    EXPECT_EQ(Read(Existing), "old content\n");
    EXPECT_EQ(FileCount(), 1);
}

} // namespace
