/*
 * Tests opening archives, finding and reading entries, error messages and the registry of archive
 * classes. The first two tests drive the base class through a subclass that serves one five-byte
 * entry and ignores its source, so an empty memory stream is enough. The file test writes ZIP
 * images to a temporary folder and opens them by name. Within a test the steps share one archive
 * or registry, so their order matters.
 */
#include "archive/kpArchive.h"
#include "archive/kpArchiveZip.h"
#include "archive/tests/MessageOf.h"
#include "archive/tests/ZipFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

// An archive class whose directory is a fixed list, or that refuses or fails.
class TListArchive : public tFileArchive
{
  public:
    // Read at each opening, so a test can change it between two OpenStream calls on the same
    // archive.
    enum TMode { mList, mRefuse, mFail } Mode = mList;
    bool ReadDirectory(TStream*) override
    {
        if (Mode == mFail)
            throw EStreamError("broken");
        if (Mode == mRefuse)
            return false;
        tFileRecord r;
        r.Name = u"e.txt";
        r.Size = 5;
        // Node 0 is the root; the entry goes under the folder node that ForceFolders returns,
        // which makes its path d\e.txt.
        AddRecord(ForceFolders(0, u"d"), r);
        return true;
    }
    std::int64_t ReadEntryData(int, void* buffer, std::int32_t count, std::int64_t position) override
    {
        // Clamps to what is left of the five bytes: count 8 at position 3 gives 2, and at position
        // 5 or beyond nothing is copied.
        std::int64_t n = std::min<std::int64_t>(count, 5 - position);
        if (n <= 0)
            return 0;
        static constexpr char Content[] = "hello";
        std::memcpy(buffer, Content + position, std::size_t(n));
        return n;
    }
};

TEST(FileArchive, OpensThroughReadDirectoryAndReadsEntries)
{
    TMemoryStream source;
    TListArchive a;
    EXPECT_TRUE(a.OpenStream(&source));
    EXPECT_TRUE(a.Opened());
    // Lookup ignores case, while Name() keeps the spelling that was stored.
    auto s = a.CreateEntryStream(u"D\\E.TXT");
    EXPECT_EQ(s->Name(), u"e.txt");
    EXPECT_EQ(s->Size(), 5);
    char buffer[8] = {};
    EXPECT_EQ(s->Read(buffer, 8), 5);
    EXPECT_EQ(std::string(buffer), "hello");
    s->SetPosition(3);
    EXPECT_TRUE(s->SelectNode(s->NodeIndex())) << "selecting again rewinds";
    EXPECT_EQ(s->Position(), 0);

    a.Mode = TListArchive::mRefuse;
    s.reset();
    EXPECT_FALSE(a.OpenStream(&source));
    EXPECT_FALSE(a.Opened());
    // The first opening filled the tree, so a total of 0 shows that a refused opening leaves none
    // of the old nodes counted.
    EXPECT_EQ(a.Node(0).Total, 0);
    a.Mode = TListArchive::mFail;
    EXPECT_EQ(MessageOf<EStreamError>([&] { a.OpenStream(&source); }), "broken");
    EXPECT_FALSE(a.Opened());
}

TEST(FileArchive, ErrorsCarryTheirMessagesAndClasses)
{
    TMemoryStream source;
    TListArchive a;
    // Has to run before OpenStream, since it needs a closed archive.
    EXPECT_EQ(MessageOf<EFileArchiveError>([&] {
                  char b;
                  a.ReadFileData(0, &b, 1, 0);
              }),
              "Archive is not opened.");
    a.OpenStream(&source);
    // A name that is not found is quoted as given, but a folder is reported by its path from the
    // root: "d" becomes "\d", and the root itself is empty.
    struct {
        const char16_t* name;
        const char* message;
    } const streams[] = {
        {u"d\\nothing", "File (d\\nothing) not found in archive."},
        {u"d", "Cannot open a folder (\\d) as a stream."},
        {u"\\", "Cannot open a folder () as a stream."},
    };
    for (const auto& c : streams)
        EXPECT_EQ(MessageOf<EStreamError>([&] { a.CreateEntryStream(c.name); }), c.message);
    EXPECT_EQ(MessageOf<EFileArchiveError>([&] { a.NodeRecord(77); }),
              "Data tree error: node not found (77)");

    // An empty name is no error: it yields an unopened stream of size 0, which raises only when
    // read.
    auto none = a.CreateEntryStream(u"");
    EXPECT_FALSE(none->Opened());
    EXPECT_EQ(none->Size(), 0);
    EXPECT_EQ(MessageOf<EStreamError>([&] {
                  char b;
                  none->Read(&b, 1);
              }),
              "Archive filestream is not opened.");

    tFileArchive plain;
    EXPECT_THROW(plain.OpenStream(&source), EAbstractError);
}

TEST(FileArchive, OpenFileOwnsItsStreamOnlyOnSuccess)
{
    tZipArchive a;
    EXPECT_FALSE(a.OpenFile(u""));
    EXPECT_FALSE(a.Opened());
    EXPECT_EQ(MessageOf<EFileArchiveError>([&] { a.OpenFile(u"no-such-file.zip"); }),
              "File (no-such-file.zip) not found.");

    std::filesystem::path dir = std::filesystem::temp_directory_path() / "tavro_archive_tests";
    std::filesystem::create_directories(dir);
    std::filesystem::path good = dir / "good.zip", spanned = dir / "spanned.zip";
    const TZipFixtureEntry e = ZipEntry("a.txt", "abc");
    // The temporary stream is closed at the end of the statement, so the bytes are on disk before
    // the archive opens the file.
    std::ofstream(good, std::ios::binary) << MakeZip({e});
    std::string span = MakeZip({e});
    // Only the leading signature changes, to the one that marks a split or spanned ZIP, so it
    // alone causes the refusal below.
    span[0] = 0x50, span[1] = 0x4b, span[2] = 0x07, span[3] = 0x08;
    std::ofstream(spanned, std::ios::binary) << span;

    EXPECT_TRUE(a.IsArchiveFile(good.u16string()));
    EXPECT_FALSE(a.IsArchiveFile((dir / "missing.zip").u16string()));
    ASSERT_TRUE(a.OpenFile(good.u16string()));
    EXPECT_EQ(a.FileName(), good.u16string());
    EXPECT_NE(a.Stream(), nullptr);
    EXPECT_EQ(a.FormatName(), u"Zip File");
    // The archive still has the good file open here; the failed opening must also drop that file's
    // name and stream.
    EXPECT_EQ(MessageOf<EFileArchiveError>([&] { a.OpenFile(spanned.u16string()); }),
              "Spanning/Splitting .Zip file (" + spanned.string() + ") is not supported.");
    EXPECT_FALSE(a.Opened());
    EXPECT_EQ(a.FileName(), u"");
    EXPECT_EQ(a.Stream(), nullptr);
    std::filesystem::remove_all(dir);
}

TEST(ArchiveRegistry, KeepsOneRecordPerClass)
{
    TFileClasses classes;
    TFileArchiveClass zip = tZipArchive::StaticClass(), plain = tFileArchive::StaticClass();
    struct {
        TFileArchiveClass cls;
        const char16_t* description;
        const char16_t* extension;
    } const registrations[] = {
        {zip, u"first", u"zip"}, {zip, u"second", u"jar"}, {zip, u"", u"ZIP"},
        {plain, u"", u""},       {zip, u"", u""},
    };
    // Five calls leave two records: "second" does not replace the first description, "ZIP" counts
    // as a duplicate of "zip", and empty strings add nothing. Register still returns true each
    // time.
    for (const auto& r : registrations)
        EXPECT_TRUE(classes.Register(r.cls, r.description, r.extension));
    ASSERT_EQ(classes.Items.size(), 2u);
    EXPECT_EQ(classes.Items[0].Description, u"first");
    EXPECT_EQ(classes.Items[0].Extensions, (tArrayOfUnicodeString{u"zip", u"jar"}));
    EXPECT_TRUE(classes.Items[1].Extensions.empty());
    // With case now significant, "ZIP" differs from "zip" and becomes the third extension.
    classes.CaseSensitive = true;
    classes.Register(zip, u"", u"ZIP");
    EXPECT_EQ(classes.Items[0].Extensions.size(), 3u);

    // The process registry knows the ZIP format from the start; its class reference creates one.
    const TFileClasses& registry = FileClasses();
    int i = registry.IndexOf(zip);
    // Must stop the test on failure, because a negative index cast to size_t would reach far
    // outside Items.
    ASSERT_GE(i, 0);
    EXPECT_EQ(registry.Items[std::size_t(i)].Description, u"Zip compressed file");
    EXPECT_EQ(registry.Items[std::size_t(i)].Extensions, tArrayOfUnicodeString{u"zip"});
    auto made = registry.Items[std::size_t(i)].FileClass->Create();
    EXPECT_STREQ(made->ClassName(), "tZipArchive");
    EXPECT_TRUE(ArchiveManager().Archives.empty());
}

} // namespace
