/*
 * Checks the ZIP reader on archives built in memory: a test writes an archive with the fixtures,
 * opens it on a memory stream, finds entries by path in the node tree and reads them through an
 * entry stream or ReadFileData. Errors come at three stages, and the tests expect them there: a
 * damaged directory fails in OpenStream, an encrypted or undecodable entry when it is selected,
 * damaged content while it is read. The archive is given a bare pointer to its stream, so a test
 * that reads entries keeps the stream alive until the last read. The ZipHostile group adds bounds
 * on memory and time for directories that claim far more than they hold.
 */
#include "archive/kpArchiveZip.h"
#include "archive/tests/MessageOf.h"
#include "archive/tests/ZipFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <time.h>

namespace
{

// A ZIP archive opened on its own memory stream.
struct TOpenedZip {
    // Declared before Archive, so it is built first and destroyed last; the archive is handed a
    // bare pointer to it and must not outlive it.
    std::unique_ptr<TMemoryStream> Stream;
    tZipArchive Archive;
    bool Result = false;

    // An error thrown by OpenStream leaves this constructor, so tests that expect opening to fail
    // with an exception use a tZipArchive of their own.
    explicit TOpenedZip(std::string_view bytes) : Stream(MemoryStreamOf(bytes))
    {
        Result = Archive.OpenStream(Stream.get());
    }

    // Allocates the size the entry claims, then cuts the string to the count a single Read
    // returns. It suits entries whose claimed size is honest and fits 32 bits; folders in the name
    // are separated by backslashes.
    std::string ReadAll(const std::u16string& name)
    {
        auto s = Archive.CreateEntryStream(name);
        std::string out(std::size_t(s->Size()), '\0');
        out.resize(std::size_t(s->Read(out.data(), std::int32_t(out.size()))));
        return out;
    }
};

// Makes repeatable text from a linear congruential generator: the same n and seed give the same
// bytes. Seed 1 first steps to 1103527590; shifted right by 8 that is 4310654, so the text starts
// with "protein 10654". Bit 8 is clear there, so CR LF follows rather than a tab.
std::string Text(std::size_t n, unsigned seed = 1)
{
    std::string s;
    s.reserve(n);
    while (s.size() < n) {
        seed = seed * 1103515245u + 12345u;
        s += "protein " + std::to_string((seed >> 8) % 100000) + (seed & 0x100 ? "\t" : "\r\n");
    }
    // The last piece usually overshoots n, so the text may end in the middle of a word or line.
    s.resize(n);
    return s;
}

TEST(ZipArchive, ReadsStoredAndDeflatedEntriesWithEveryLevelHeader)
{
    // Flag bits 1 and 2 tell the deflate level, and the reader turns them into the second byte of
    // a zlib header, whose top two bits hold the level. The two header bytes must form a multiple
    // of 31: 0x789C is 30876, or 31 * 996. A stored entry is not inflated and gets no header.
    struct {
        std::uint16_t method;
        std::uint16_t flags;
        std::uint8_t header1; // second zlib header byte, 0: no header
    } const cases[] = {{0, 0, 0}, {8, 0, 0x9C}, {8, 2, 0xDA}, {8, 4, 0x5E}, {8, 6, 0x01}};
    const std::string content = Text(5000);
    for (const auto& c : cases) {
        TZipFixtureEntry e = ZipEntry("dir/entry.txt", content, c.method);
        e.Flags = c.flags;
        TOpenedZip zip(MakeZip({e}));
        ASSERT_TRUE(zip.Result);
        // The entry was written as "dir/entry.txt": the lookup ignores case, and the tree
        // separates folders with backslashes.
        auto s = zip.Archive.CreateEntryStream(u"DIR\\ENTRY.TXT");
        auto* entry = dynamic_cast<tZipFileArchiveStream*>(s.get());
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(entry->Content(), nullptr);
        const TZipSubStream* source = entry->Content()->Source();
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->Flags(), c.flags);
        if (c.header1) {
            ASSERT_EQ(source->Header().size(), 2u);
            EXPECT_EQ(source->Header()[0], 0x78);
            EXPECT_EQ(source->Header()[1], c.header1);
        } else {
            EXPECT_TRUE(source->Header().empty());
        }
        // Asks for 10 bytes more than there are: the result has to be the count delivered, not the
        // count requested.
        std::string read(content.size() + 10, '\0');
        EXPECT_EQ(s->Read(read.data(), std::int32_t(read.size())), std::int32_t(content.size()));
        read.resize(content.size());
        EXPECT_EQ(read, content) << "method " << c.method << " flags " << c.flags;
    }
}

TEST(ZipArchive, LargeDeflatedEntryReadsInBlocksForwardsAndBackwards)
{
    const std::string content = Text(2198207, 7);
    TOpenedZip zip(MakeZip({ZipEntry("big.txt", content), ZipEntry("small.txt", "tail")}));
    ASSERT_TRUE(zip.Result);
    auto s = zip.Archive.CreateEntryStream(u"big.txt");
    auto* content64 = dynamic_cast<tZipFileArchiveStream*>(s.get())->Content();
    EXPECT_FALSE(content64->InMemory());
    // The count right after opening, before any data has been read.
    EXPECT_EQ(content64->CursorSlotCount(), 1);
    std::string all(content.size(), '\0');
    s->ReadBuffer(all.data(), std::int64_t(all.size()));
    // Comparing inside EXPECT_TRUE keeps a failure from printing two strings of over 2 MB each.
    EXPECT_TRUE(all == content);
    // Reading the whole entry from front to back must not keep all of it decoded in memory.
    EXPECT_LE(content64->HeldBlockCount(), 4);

    std::string piece(1000, '\0');
    // Walks backwards from 2197207 in steps of 150001, which gives 15 reads, the last at 97193.
    // The odd step makes the pieces start at varying offsets within the blocks, and each seek goes
    // to data before the place last decoded.
    for (std::int64_t pos = std::int64_t(content.size()) - 1000; pos > 0; pos -= 150001) {
        s->SetPosition(pos);
        s->ReadBuffer(piece.data(), 1000);
        ASSERT_EQ(piece, content.substr(std::size_t(pos), 1000)) << pos;
    }
    char b;
    // A read that starts exactly at the end returns 0 and is no error.
    EXPECT_EQ(zip.Archive.ReadFileData(s->NodeIndex(), &b, 1, std::int64_t(content.size())), 0);
    // Another entry of the same archive must still read correctly after all the seeking in the
    // first.
    EXPECT_EQ(zip.ReadAll(u"small.txt"), "tail");
}

TEST(ZipArchive, BuildsTheTreeFromTheCentralDirectory)
{
    TZipFixtureEntry folder = ZipEntry("a/d/", "", 0);
    folder.Date = 0x0021; // 1980-01-01
    folder.Time = 0x0001; // 00:00:02
    folder.Attributes = 0x10;
    // This entry and the next have the same name bytes and differ only in flag bit 11. With it, C3
    // A9 is one UTF-8 letter; without it, two Windows-1252 characters. They therefore become two
    // separate paths.
    TZipFixtureEntry utf8 = ZipEntry("\xC3\xA9t\xC3\xA9.txt", "u");
    utf8.Flags = 0x0800;
    TZipFixtureEntry ansi = ZipEntry("\xC3\xA9t\xC3\xA9.txt", "a");
    TZipFixtureEntry locked = ZipEntry("locked.bin", "x", 0);
    locked.Flags = 1;
    TZipFixtureEntry big = ZipEntry("z64.txt", Text(3000));
    big.Zip64 = true;
    TZipFixtureEntry ntfs = ZipEntry("ntfs.txt", "n");
    // An extra block that holds no ZIP64 sizes must not disturb the reading of the record around
    // it.
    ntfs.CentralExtra = ExtraBlock(0x000A, std::string(32, '\1'));
    TOpenedZip zip(
        MakeZip({ZipEntry("a/b/c.txt", "c"), folder, ZipEntry("e.txt", "e"), ZipEntry("", "unnamed"), utf8,
                 ansi, big, locked, ntfs, ZipEntry("e.txt", "second")}));
    ASSERT_TRUE(zip.Result);
    tZipArchive& a = zip.Archive;
    EXPECT_EQ(a.FormatName(), u"Zip File");

    // Folders are looked up with a trailing backslash. Only "a/d/" has a record of its own; "a"
    // and "a\b" exist because entry names pass through them.
    int fa = a.FindFile(u"a\\"), fb = a.FindFile(u"a\\b\\"), fd = a.FindFile(u"a\\d\\");
    ASSERT_GE(fa, 0);
    ASSERT_GE(fb, 0);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(a.IsFolder(fa) && a.IsFolder(fb) && a.IsFolder(fd));
    // Counts direct children only: b and d. The file c.txt belongs to b.
    EXPECT_EQ(a.Node(fa).ChildCount, 2);
    // Date 0x0021 is year 0 from 1980, month 1, day 1. The time field counts seconds in twos, so
    // 0x0001 means 2 seconds.
    EXPECT_EQ(a.Record(fd).LastWriteTime, EncodeDate(1980, 1, 1) + EncodeTime(0, 0, 2, 0));
    EXPECT_EQ(a.Record(fd).Attributes, 0x10);
    EXPECT_EQ(a.PathOf(a.FindFile(u"a\\b\\c.txt")), u"a\\b\\c.txt");
    int e = a.FindFile(u"E.TXT");
    EXPECT_EQ(a.Node(e).Parent, 0);
    // The fixture's defaults decoded: 0x5A95 is 45 << 9 | 4 << 5 | 21, so 1980 + 45, April, day
    // 21; 0x6A4B is 13 << 11 | 18 << 5 | 11, and 11 doubled gives 22 seconds.
    EXPECT_EQ(a.Record(e).CreationTime, EncodeDate(2025, 4, 21) + EncodeTime(13, 18, 22, 0));
    EXPECT_EQ(a.Record(e).LastAccessTime, a.Record(e).CreationTime);
    EXPECT_EQ(zip.ReadAll(u"e.txt"), "e") << "the first of two equal paths is found";
    // An entry with an empty name is listed under this substitute, so it can still be found and
    // opened.
    EXPECT_EQ(zip.ReadAll(u"#input#"), "unnamed");
    EXPECT_EQ(zip.ReadAll(u"\u00E9t\u00E9.txt"), "u");
    EXPECT_EQ(zip.ReadAll(u"\u00C3\u00A9t\u00C3\u00A9.txt"), "a") << "unflagged names are Windows-1252";
    EXPECT_EQ(zip.ReadAll(u"z64.txt"), big.Content);
    EXPECT_EQ(a.Record(a.FindFile(u"z64.txt")).Size, 3000);
    EXPECT_EQ(a.Record(a.FindFile(u"locked.bin")).Flags, frfEncrypted);
    EXPECT_EQ(zip.ReadAll(u"ntfs.txt"), "n");
    // The nine are folder a, two nodes named e.txt, the unnamed entry, the two accented names,
    // z64.txt, locked.bin and ntfs.txt. The duplicate keeps a node of its own although a lookup by
    // path finds the first.
    EXPECT_EQ(a.Node(0).ChildCount, 9);
}

// Both archives have their only entry at node 1, so content kept from the first archive would show
// up as "fir" in the second read.
TEST(ZipArchive, ReopeningForgetsTheEntryReadBefore)
{
    tZipArchive a;
    char b[4] = {};
    {
        auto first = MemoryStreamOf(MakeZip({ZipEntry("one.txt", "first")}));
        ASSERT_TRUE(a.OpenStream(first.get()));
        EXPECT_EQ(a.ReadFileData(1, b, 3, 0), 3);
        EXPECT_EQ(std::string(b, 3), "fir");
        // Closing comes before the end of the block, which destroys the stream the archive was
        // reading from.
        a.Close();
    } // the first archive stream is gone
    auto second = MemoryStreamOf(MakeZip({ZipEntry("two.txt", "other", 0)}));
    ASSERT_TRUE(a.OpenStream(second.get()));
    EXPECT_EQ(a.ReadFileData(1, b, 3, 0), 3);
    EXPECT_EQ(std::string(b, 3), "oth");
}

TEST(ZipArchive, EmptyAndTooShortArchives)
{
    const std::string end = MakeZipEndRecordOnly();
    TOpenedZip empty(end);
    EXPECT_TRUE(empty.Result);
    EXPECT_EQ(empty.Archive.Node(0).Total, 0);
    // OpenStream accepts an archive with no entries, but IsArchiveStream does not recognise one,
    // as it has no local header at its start.
    EXPECT_FALSE(empty.Archive.IsArchiveStream(empty.Stream.get()));

    // An end record without a comment takes 22 bytes. One byte less makes OpenStream return false,
    // while longer damaged input makes it throw.
    TOpenedZip shortOne(end.substr(0, 21));
    EXPECT_FALSE(shortOne.Result);
    EXPECT_FALSE(shortOne.Archive.Opened());
    EXPECT_EQ(shortOne.Archive.FormatName(), u"");

    auto good = MemoryStreamOf(MakeZip({ZipEntry("x", "y")}));
    // Position 7 is neither the start nor the end: the check has to recognise the archive
    // regardless of the position and put the position back afterwards.
    good->SetPosition(7);
    EXPECT_TRUE(empty.Archive.IsArchiveStream(good.get()));
    EXPECT_EQ(good->Position(), 7);
}

TEST(ZipArchive, DamagedArchivesRaiseTheirErrors)
{
    const std::string good = MakeZip({ZipEntry("a.txt", Text(2000)), ZipEntry("b.txt", "b")});
    std::string spanned = good;
    spanned.replace(0, 4, "\x50\x4b\x07\x08");
    TZipFixtureEntry badDate = ZipEntry("late.txt", "x");
    // Year 2025, month 13, day 1. The month field has four bits, so 13 can be stored and only the
    // date check turns it down.
    badDate.Date = (45 << 9) | (13 << 5) | 1;
    TZipFixtureEntry badTime = ZipEntry("late.txt", "x");
    // Hour 25 fits the five bits of the hour field but is no time of day.
    badTime.Time = 25 << 11;
    // The parentheses are empty because these streams are opened without a name.
    const std::string noEnd = ".Zip file () is damaged or incomplete: no end of central directory record.";
    std::string masked = good;
    // The flags take bytes 6 and 7 of the local header, low byte first, so bit 13 of the flags is
    // bit 5 of byte 7.
    masked[7] = char(0x20); // flag bit 13: the local headers are masked, the directory encrypted
    masked.replace(masked.find("PK\x01\x02"), 4, "PK\x09\x09");
    struct {
        const char* what;
        std::string bytes;
        std::string message;
    } const cases[] = {
        {"spanned", spanned, "Spanning/Splitting .Zip file () is not supported."},
        {"cut in stored bytes", good.substr(0, 300), noEnd},
        {"cut in the directory", good.substr(0, good.size() - 40), noEnd},
        {"cut in a local header", good.substr(0, 20) + std::string(10, 'x'), noEnd},
        {"encrypted directory", masked, "Encrypted central directory in .Zip () is not supported."},
        {"not an archive", Text(300), noEnd},
        {"impossible date", MakeZip({ZipEntry("ok.txt", "1"), badDate}), "Invalid argument to date encode"},
        {"impossible time", MakeZip({badTime}), "Invalid argument to time encode"},
        {"file as folder", MakeZip({ZipEntry("a", "1"), ZipEntry("a/b", "2")}), "a is not a folder"},
    };
    for (const auto& c : cases) {
        auto stream = MemoryStreamOf(c.bytes);
        tZipArchive a;
        // Stays in place when nothing is thrown, so a missing error shows up as a wrong message
        // instead of passing unnoticed.
        std::string message = "(no error)";
        try {
            a.OpenStream(stream.get());
        } catch (const std::exception& e) {
            message = e.what();
        }
        EXPECT_EQ(message, c.message) << c.what;
        EXPECT_FALSE(a.Opened()) << c.what;
    }
    // Entries read before the failure stay until the archive is closed.
    auto stream = MemoryStreamOf(MakeZip({ZipEntry("ok.txt", "1"), badDate}));
    // The same object is used for both opens with no Close in between, so the second OpenStream
    // itself has to drop the nodes the failed one left.
    tZipArchive a;
    EXPECT_THROW(a.OpenStream(stream.get()), EDosDateTimeError);
    EXPECT_GE(a.FindFile(u"ok.txt"), 0);
    EXPECT_TRUE(a.OpenStream(MemoryStreamOf(MakeZip({})).get()));
    EXPECT_EQ(a.Node(0).Total, 0) << "the next open starts empty";
}

// Layouts other readers read in full, each written as the named tool writes it; the
// walk over the local headers cannot step over their entries (or never finds one), so
// the end record places the directory.
TEST(ZipArchive, ReadsEveryLayoutTheToolsWrite)
{
    using enum TZipLocalSizes;
    const std::vector<TZipFixtureEntry> plain = {
        ZipEntry("a.txt", Text(2000)), ZipEntry("b/c.txt", "stored", 0), ZipEntry("d.txt", Text(1500, 3))};
    auto withSizes = [&](TZipLocalSizes sizes) {
        std::vector<TZipFixtureEntry> entries = plain;
        for (TZipFixtureEntry& e : entries)
            e.LocalSizes = sizes;
        return entries;
    };
    std::vector<TZipFixtureEntry> zip64 = plain;
    for (TZipFixtureEntry& e : zip64)
        e.Zip64 = true;
    // Overwrites bytes in place, so the length of the archive and the offsets in its directory
    // stay as they were.
    auto patched = [&](std::size_t at, std::string_view bytes) {
        std::string archive = MakeZip(zip64);
        archive.replace(at, bytes.size(), bytes);
        return archive;
    };
    // Two packed sizes that break the step to the next header: 2^63 - 1 passes the largest signed
    // position as soon as an offset is added, and 2^64 - 61 wraps around, which amounts to a step
    // of 61 bytes back. The reader must neither run past the end nor loop.
    std::string huge, back;
    PutLe64(huge, ~std::uint64_t(0) >> 1);
    PutLe64(back, ~std::uint64_t(0) - 60);
    // 30 bytes of fixed header, 5 of "a.txt", 4 of block id and length and 8 of uncompressed size
    // put the packed size at byte 47.
    const std::size_t localPacked = 30 + 5 + 4 + 8; // the first entry's packed size in its ZIP64 block
    const std::string stub = "MZ\x90\0 a self-extractor's code " + std::string(300, '\xCC');
    struct {
        const char* what;
        std::string bytes;
    } const cases[] = {
        {"descriptors, zeros in the headers (zipfile into a pipe)", MakeZip(withSizes(InDescriptor))},
        {"descriptors, sizes kept (zip -fd)", MakeZip(withSizes(InDescriptorWithSize))},
        {"ZIP64 local headers without descriptors (force_zip64)", MakeZip(withSizes(InZip64Block))},
        {"the same with a ZIP64 end record (zip from standard input)",
         MakeZip(withSizes(InZip64Block), {.Stub = {}, .OffsetsCountStub = false, .Zip64End = true})},
        {"a self-extractor's stub, offsets without it",
         MakeZip(plain, {.Stub = stub, .OffsetsCountStub = false, .Zip64End = false})},
        {"a self-extractor's stub, offsets fixed (zip -A)",
         MakeZip(plain, {.Stub = stub, .OffsetsCountStub = true, .Zip64End = false})},
        {"a stub and a ZIP64 end record",
         MakeZip(zip64, {.Stub = stub, .OffsetsCountStub = false, .Zip64End = true})},
        {"a local ZIP64 size beyond the end", patched(localPacked, huge)},
        {"a local ZIP64 size that would step back", patched(localPacked, back)},
    };
    for (const auto& c : cases) {
        TOpenedZip zip(c.bytes);
        ASSERT_TRUE(zip.Result) << c.what;
        // Three files and the folder b; the total leaves out the root.
        EXPECT_EQ(zip.Archive.Node(0).Total, 4) << c.what;
        EXPECT_EQ(zip.ReadAll(u"a.txt"), plain[0].Content) << c.what;
        EXPECT_EQ(zip.ReadAll(u"b\\c.txt"), "stored") << c.what;
        EXPECT_EQ(zip.ReadAll(u"d.txt"), plain[2].Content) << c.what;
    }
}

// The end record says how many entries there are; a directory with fewer is cut.
TEST(ZipArchive, TruncatedArchivesAreRefused)
{
    const std::vector<TZipFixtureEntry> four = {ZipEntry("1.txt", "one"), ZipEntry("2.txt", "two"),
                                                ZipEntry("3.txt", "three"), ZipEntry("4.txt", "four")};
    const std::string whole = MakeZip(four);
    const std::size_t lastCentral = whole.rfind("PK\x01\x02");
    std::string dropped = whole;
    // Cuts out the last central record and keeps the 22 bytes of the end record, which goes on
    // claiming 4 entries.
    dropped.erase(lastCentral, whole.size() - 22 - lastCentral);
    std::string droppedZip64 = MakeZip(four, {.Stub = {}, .OffsetsCountStub = false, .Zip64End = true});
    const std::size_t lastCentral64 = droppedZip64.rfind("PK\x01\x02");
    // Here the cut stops at the ZIP64 end record, so that record, its locator and the plain end
    // record all survive with their old counts.
    droppedZip64.erase(lastCentral64, droppedZip64.find("PK\x06\x06") - lastCentral64);
    const std::string damaged = ".Zip file () is damaged or incomplete: ";
    // Behind a stub the walk finds nothing, and a wrong directory size hides the directory.
    std::string lost = "stub" + whole;
    // The directory size is at byte 12 of the end record and its offset at byte 16. With "stub" in
    // front, the directory lies 4 bytes behind the recorded offset, and the false size of 5 gives
    // no help in finding it.
    SetLe32(lost, lost.size() - 22 + 12, 5);
    // The message names the offset as the archive records it, without the 4 bytes of the stub.
    const std::string recordedOffset = std::to_string(GetLe32(whole, whole.size() - 22 + 16));
    struct {
        const char* what;
        std::string bytes;
        std::string message;
    } const cases[] = {
        {"cut before its last central record", whole.substr(0, lastCentral),
         damaged + "no end of central directory record."},
        {"cut before its end record", whole.substr(0, whole.size() - 22),
         damaged + "no end of central directory record."},
        {"last central record missing", dropped, damaged + "its directory holds 3 of 4 entries."},
        {"last central record missing, ZIP64 end record", droppedZip64,
         damaged + "its directory holds 3 of 4 entries."},
        {"end record pointing elsewhere", lost,
         damaged + "no central directory at offset " + recordedOffset + "."},
    };
    for (const auto& c : cases) {
        auto stream = MemoryStreamOf(c.bytes);
        tZipArchive a;
        EXPECT_EQ(MessageOf<EFileArchiveError>([&] { a.OpenStream(stream.get()); }), c.message) << c.what;
        EXPECT_FALSE(a.Opened()) << c.what;
    }
}

// A stream has no file name of its own: the name it is opened under stands for it.
TEST(ZipArchive, AStreamIsNamedAsItIsOpened)
{
    const std::string whole = MakeZip({ZipEntry("a.txt", "a")});
    tZipArchive a;
    EXPECT_EQ(
        MessageOf<EFileArchiveError>([&] { a.OpenStream(MemoryStreamOf(whole.substr(0, 40)).get(), u"x"); }),
        ".Zip file (x) is damaged or incomplete: no end of central directory record.");
    // A failed open must not leave its name behind.
    EXPECT_EQ(a.FileName(), u"");
    auto stream = MemoryStreamOf(whole);
    ASSERT_TRUE(a.OpenStream(stream.get(), u"x"));
    EXPECT_EQ(a.FileName(), u"x");
    // Opening again without a name clears the earlier one, even though the stream is the same.
    ASSERT_TRUE(a.OpenStream(stream.get()));
    EXPECT_EQ(a.FileName(), u"");
}

// Every entry read to its end is checked against its CRC-32, whichever way it is read.
TEST(ZipArchive, DamagedContentIsCaughtByItsChecksum)
{
    const std::string small = Text(3000), large = Text(2200000, 5);
    // The larger of the two bounds plus 1000 bytes, so the entry is too big to be held in memory
    // whichever of the constants changes.
    const std::string hugeStored = Text(std::size_t(std::max(4 * ZipBlockSize, ZipInMemoryCap)) + 1000, 6);
    // Changes 64 bytes in the middle of data deflated at level 0. The length stays the same and
    // the recorded CRC-32 is still that of the undamaged content, so the checksum is what reveals
    // the change.
    auto damaged = [](TZipFixtureEntry e) {
        // Stored deflate blocks still decode when bytes inside them change.
        std::string stored = DeflateRaw(e.Content, 0);
        for (std::size_t i = 0; i < 64; ++i)
            stored[stored.size() / 2 + i] ^= 0x20;
        e.Stored = stored;
        return e;
    };
    // The reverse case: the stored bytes are intact and the recorded checksum is wrong. It works
    // for stored entries, where there is no decoder to trip.
    auto wrongCrc = [](TZipFixtureEntry e) {
        e.Crc = 0x12345678;
        return e;
    };
    enum TRead { Whole, TailFirst };
    struct {
        const char* what;
        TZipFixtureEntry entry;
        TRead read;
    } const cases[] = {
        {"deflated, in memory", damaged(ZipEntry("dir/x.txt", small)), Whole},
        {"deflated, in blocks", damaged(ZipEntry("dir/x.txt", large)), Whole},
        {"deflated, in blocks, tail first", damaged(ZipEntry("dir/x.txt", large)), TailFirst},
        {"stored, in memory", wrongCrc(ZipEntry("dir/x.txt", small, 0)), Whole},
        {"stored beyond the in-memory cap", wrongCrc(ZipEntry("dir/x.txt", hugeStored, 0)), Whole},
    };
    for (const auto& c : cases) {
        TOpenedZip zip(MakeZip({c.entry}));
        ASSERT_TRUE(zip.Result) << c.what;
        auto s = zip.Archive.CreateEntryStream(u"dir\\x.txt");
        std::string out(std::size_t(s->Size()), '\0');
        // Covers both steps of a tail-first read. The error may come at the tail or at the full
        // read after it, but it must come by the time the entry has been read to its end.
        const std::string message = MessageOf<EZipChecksumError>([&] {
            if (c.read == TailFirst) {
                s->SetPosition(s->Size() - 10);
                s->ReadBuffer(out.data(), 10);
            }
            s->SetPosition(0);
            s->ReadBuffer(out.data(), s->Size());
        });
        EXPECT_EQ(message, "File (dir\\x.txt) in the archive is damaged: its CRC-32 does not match.")
            << c.what;
    }
}

// An entry whose data ends before its recorded size is damaged, whichever way it is read:
// what it holds is never handed out as all of it, and nothing of it is served afterwards.
TEST(ZipArchive, ContentEndingBeforeItsSizeIsDamaged)
{
    const std::string medium = Text(300000, 9), large = Text(2200000, 5);
    const std::string hugeStored = Text(std::size_t(std::max(4 * ZipBlockSize, ZipInMemoryCap)) + 1000, 6);
    // Only the central record claims the extra 1000 bytes. The data decodes to its true end
    // without an error, so it is the missing remainder that has to be noticed.
    auto sizeOverstated = [](TZipFixtureEntry e) {
        e.CentralSize = std::uint32_t(e.Content.size() + 1000);
        return e;
    };
    enum TRead { OneRead, Pieces, ReadBuffer, ThroughTheArchive };
    struct {
        const char* what;
        TZipFixtureEntry entry;
        TRead read;
    } const cases[] = {
        {"deflated, in memory, packed size understated", WithPackedSizeHalved(ZipEntry("dir/x.txt", medium)),
         OneRead},
        {"the same read in pieces", WithPackedSizeHalved(ZipEntry("dir/x.txt", medium)), Pieces},
        {"the same through the archive", WithPackedSizeHalved(ZipEntry("dir/x.txt", medium)),
         ThroughTheArchive},
        {"deflated, in blocks, packed size understated", WithPackedSizeHalved(ZipEntry("dir/x.txt", large)),
         ReadBuffer},
        {"stored, in memory, packed size understated", WithPackedSizeHalved(ZipEntry("dir/x.txt", medium, 0)),
         OneRead},
        {"stored beyond the in-memory cap, packed size understated",
         WithPackedSizeHalved(ZipEntry("dir/x.txt", hugeStored, 0)), Pieces},
        {"deflated, in memory, size overstated", sizeOverstated(ZipEntry("dir/x.txt", medium)), OneRead},
        {"deflated, in blocks, size overstated", sizeOverstated(ZipEntry("dir/x.txt", large)), ReadBuffer},
    };
    const std::string damaged = "File (dir\\x.txt) in the archive is damaged: its CRC-32 does not match.";
    for (const auto& c : cases) {
        // The intact second entry shows that the damage stays confined to its own entry.
        TOpenedZip zip(MakeZip({c.entry, ZipEntry("next.txt", "next")}));
        ASSERT_TRUE(zip.Result) << c.what;
        auto s = zip.Archive.CreateEntryStream(u"dir\\x.txt");
        const int node = s->NodeIndex();
        // Sized by what the entry claims. The loop that reads in pieces writes each piece over the
        // last at the front, which needs at least 65536 bytes here.
        std::string out(std::size_t(s->Size()), '\0');
        EXPECT_EQ(MessageOf<EZipChecksumError>([&] {
                      if (c.read == OneRead)
                          s->Read(out.data(), std::int32_t(out.size()));
                      else if (c.read == ReadBuffer)
                          s->ReadBuffer(out.data(), s->Size());
                      else if (c.read == ThroughTheArchive)
                          zip.Archive.ReadFileData(node, out.data(), std::int32_t(out.size()), 0);
                      else
                          while (s->Read(out.data(), 65536) > 0) {
                          }
                  }),
                  damaged)
            << c.what;
        // The first ten bytes lie well before the damage and would decode correctly; they are
        // refused all the same, because the entry has already proved damaged.
        s->SetPosition(0);
        EXPECT_EQ(MessageOf<EZipChecksumError>([&] { s->Read(out.data(), 10); }), damaged)
            << "nothing is served afterwards: " << c.what;
        EXPECT_EQ(zip.ReadAll(u"next.txt"), "next") << c.what;
    }
}

TEST(ZipArchive, StoredEntriesBeyondTheInMemoryCapAreReadWhole)
{
    const std::string content = Text(std::size_t(std::max(4 * ZipBlockSize, ZipInMemoryCap)) + 1000, 8);
    TOpenedZip zip(MakeZip({ZipEntry("big.bin", content, 0), ZipEntry("after.txt", "after")}));
    ASSERT_TRUE(zip.Result);
    auto s = zip.Archive.CreateEntryStream(u"big.bin");
    EXPECT_FALSE(dynamic_cast<tZipFileArchiveStream*>(s.get())->Content()->InMemory());
    std::string tail(2000, '\0');
    // Starts with the tail, so the full read further down has to begin again at the front after a
    // seek to the end.
    s->SetPosition(s->Size() - 2000);
    s->ReadBuffer(tail.data(), 2000);
    EXPECT_EQ(tail, content.substr(content.size() - 2000));
    EXPECT_TRUE(zip.ReadAll(u"big.bin") == content);
    EXPECT_EQ(zip.ReadAll(u"after.txt"), "after");
}

// Names split into folders at "/" and "\" only; the path the listing shows opens the entry.
TEST(ZipArchive, EveryListedEntryOpensByItsPath)
{
    // A colon is an ordinary character in a name, even where it looks like a drive: "C:" is a
    // file, and "f:/g.txt" is g.txt in a folder named "f:". Slashes and backslashes both separate
    // folders, and the tree shows backslashes.
    struct {
        std::string name;
        std::u16string path;
    } const cases[] = {
        {"a:b.txt", u"a:b.txt"},           {"C:", u"C:"},
        {"x/y:z/w.txt", u"x\\y:z\\w.txt"}, {"d\\e.txt", u"d\\e.txt"},
        {"f:/g.txt", u"f:\\g.txt"},
    };
    std::vector<TZipFixtureEntry> entries;
    for (const auto& c : cases)
        entries.push_back(ZipEntry(c.name, "content of " + c.name));
    TOpenedZip zip(MakeZip(entries));
    ASSERT_TRUE(zip.Result);
    for (const auto& c : cases) {
        const int node = zip.Archive.FindFile(c.path);
        ASSERT_GE(node, 0) << c.name;
        EXPECT_FALSE(zip.Archive.IsFolder(node)) << c.name;
        // PathOf and FindFile must undo each other, so a path taken from the listing leads back to
        // the same node.
        EXPECT_EQ(zip.Archive.FindFile(zip.Archive.PathOf(node)), node) << c.name;
        EXPECT_EQ(zip.ReadAll(zip.Archive.PathOf(node)), "content of " + c.name);
    }
}

TEST(ZipArchive, RefusesEntriesItCannotDecode)
{
    TZipFixtureEntry damaged = ZipEntry("damaged.txt", Text(4000));
    // The first three bits of 0xFF announce a final block of type 3, which deflate reserves, so
    // the decoder fails at once and no checksum is reached.
    damaged.Stored = std::string(200, '\xFF');
    TZipFixtureEntry method = ZipEntry("shrunk.txt", "xyz", 1);
    // Opening the archive succeeds: an entry that cannot be decoded is refused only when it is
    // opened or read, and the others stay usable.
    TOpenedZip zip(MakeZip({ZipEntry("ok.txt", "fine"), damaged, method}));
    ASSERT_TRUE(zip.Result);
    EXPECT_THROW(zip.ReadAll(u"damaged.txt"), EZDecompressionError);
    EXPECT_EQ(MessageOf<std::runtime_error>([&] { zip.Archive.CreateEntryStream(u"shrunk.txt"); }),
              "Compression method (1) is not supported.");

    auto s = zip.Archive.CreateEntryStream(u"ok.txt");
    int shrunk = zip.Archive.FindFile(u"shrunk.txt");
    // A failed SelectNode still moves the stream to the new node but leaves it without content.
    // Reads then report that it is not opened, until a node that can be decoded is selected.
    EXPECT_THROW(s->SelectNode(shrunk), std::runtime_error);
    EXPECT_EQ(s->NodeIndex(), shrunk) << "stays selected";
    char b;
    EXPECT_EQ(MessageOf<EStreamError>([&] { s->Read(&b, 1); }), "Archive filestream is not opened.");
    EXPECT_TRUE(s->SelectNode(zip.Archive.FindFile(u"ok.txt")));
    EXPECT_EQ(s->Read(&b, 1), 1);

    // A plain tFileArchive is no ZIP archive, so the entry stream refuses it, naming its class,
    // before it looks for any entry.
    tFileArchive other;
    EXPECT_EQ(MessageOf<EStreamError>([&] { tZipFileArchiveStream::Create(&other, u""); }),
              "Archive class (tFileArchive) incompatible.");
}

// An encrypted entry is listed as such, but its stored bytes are ciphertext: opening it
// is refused, whichever header flags it.
TEST(ZipArchive, EncryptedEntriesAreListedButNotOpened)
{
    // The stored bytes are not deflate data. If the flag were ignored, the method 8 entry would
    // fail with a decoder error and the method 0 entry would hand out ciphertext as content.
    auto encrypted = [](std::string name, std::uint16_t flags, std::uint16_t method) {
        TZipFixtureEntry e = ZipEntry(std::move(name), "plain text", method);
        e.Flags = flags;
        e.Stored = std::string("\x9c\x01\xfe\x33 ciphertext, 12 bytes of header first");
        return e;
    };
    // 0x0001 sets bit 0, the encryption flag; 0x0041 sets bit 6 as well. The third entry is
    // written unflagged and gets bit 0 further down in its local header only, so its central
    // record does not give it away.
    std::string bytes = MakeZip({encrypted("locked.txt", 0x0001, 8), encrypted("strong.txt", 0x0041, 0),
                                 ZipEntry("dir/local.txt", "only its local header says so", 0),
                                 ZipEntry("plain.txt", "plain")});
    // The name's first copy is in the local header, 30 bytes after its start; flags at 6.
    bytes[bytes.find("dir/local.txt") - 30 + 6] |= 0x01;
    TOpenedZip zip(bytes);
    ASSERT_TRUE(zip.Result);
    EXPECT_EQ(zip.Archive.Record(zip.Archive.FindFile(u"locked.txt")).Flags, frfEncrypted);
    EXPECT_EQ(zip.Archive.Record(zip.Archive.FindFile(u"strong.txt")).Flags, frfEncrypted);
    for (const std::u16string name : {u"locked.txt", u"strong.txt", u"dir\\local.txt"}) {
        const std::string expected = "File (" + StrToUtf8(name) +
                                     ") in the archive is encrypted; encrypted entries are not supported.";
        // Refused on both ways in: creating a stream for the entry, and reading its node directly
        // through the archive.
        EXPECT_EQ(MessageOf<EFileArchiveError>([&] { zip.Archive.CreateEntryStream(name); }), expected);
        char b[4];
        EXPECT_EQ(MessageOf<EFileArchiveError>(
                      [&] { zip.Archive.ReadFileData(zip.Archive.FindFile(name), b, 4, 0); }),
                  expected);
    }
    EXPECT_EQ(zip.ReadAll(u"plain.txt"), "plain");
}

TEST(ZipArchive, DosDatesFollowTheCalendar)
{
    // Dates are day counts from 1899-12-30, with the time of day as the fraction.
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(2000, 1, 1), 36526.0);
    EXPECT_EQ(EncodeDate(2024, 2, 29) - EncodeDate(2024, 2, 28), 1.0);
    EXPECT_THROW(EncodeDate(2023, 2, 29), EDosDateTimeError);
    // Hour 12 gives half a day, and a seconds field of 29 stands for 58 seconds. One step more,
    // 30, would mean 60 seconds and is rejected below.
    EXPECT_DOUBLE_EQ(DosDateTimeToDateTime(0x0021, (12 << 11) | 29),
                     EncodeDate(1980, 1, 1) + 0.5 + 58.0 / 86400);
    EXPECT_THROW(DosDateTimeToDateTime(0x0021, 30), EDosDateTimeError) << "60 seconds";
    EXPECT_THROW(DosDateTimeToDateTime(0x0020, 0), EDosDateTimeError) << "day 0";
}

// Hostile directories: memory stays bounded by what the archive really holds.

TEST(ZipHostile, HugeClaimedSizesGiveATruncatedResult)
{
    TZipFixtureEntry e = ZipEntry("huge.txt", Text(3000));
    e.Zip64 = true;
    std::string bytes = MakeZip({e});
    // Patch the central ZIP64 block: content 2^62 bytes, stored 2^40 bytes.
    std::size_t central = bytes.find("\x50\x4b\x01\x02");
    // The ZIP64 block follows the name: 46 bytes of fixed record, 8 of "huge.txt" and 4 of block
    // id and length. The uncompressed size comes first and the packed size 8 bytes later.
    std::size_t block = central + 46 + e.Name.size() + 4;
    SetLe64(bytes, block, std::uint64_t(1) << 62);
    SetLe64(bytes, block + 8, std::uint64_t(1) << 40);
    TOpenedZip zip(bytes);
    ASSERT_TRUE(zip.Result);
    auto s = zip.Archive.CreateEntryStream(u"huge.txt");
    // The claimed size is reported as it stands, so a caller must not allocate by it; the reads
    // below use a buffer of 1 MiB.
    EXPECT_EQ(s->Size(), std::int64_t(1) << 62);
    auto* content = dynamic_cast<tZipFileArchiveStream*>(s.get())->Content();
    std::string buffer(1 << 20, '\0');
    // The inflater runs out where the real data ends, far short of the size: damaged.
    const std::string damaged = "File (huge.txt) in the archive is damaged: its CRC-32 does not match.";
    EXPECT_EQ(MessageOf<EZipChecksumError>([&] { s->Read(buffer.data(), std::int32_t(buffer.size())); }),
              damaged);
    // A seek close to 2^62 must fail like the read from the front, without decoding or reserving
    // memory towards that position.
    s->SetPosition(s->Size() - 10);
    EXPECT_EQ(MessageOf<EZipChecksumError>([&] { s->Read(buffer.data(), 10); }), damaged);
    EXPECT_LE(content->HeldBlockCount(), 4);
    // At most 2016 slots, however large the claimed size is.
    EXPECT_LE(content->CursorSlotCount(), 64 * 63 / 2);

    // A claimed size beyond 2^63 stays a size, never a negative one.
    SetLe64(bytes, block, ~std::uint64_t(0));
    // All 64 bits set would be -1 as a signed number. The entry is given size 0 instead, and
    // reading it returns 0 without an error.
    TOpenedZip negative(bytes);
    auto t = negative.Archive.CreateEntryStream(u"huge.txt");
    EXPECT_EQ(t->Size(), 0);
    EXPECT_EQ(t->Read(buffer.data(), 10), 0);
}

// The processor time this thread has used: unlike the time on the clock, the machine's
// other work (parallel tests, other programs) does not add to it.
double ThreadSeconds()
{
    // The absolute value has no meaning for the tests; they use the difference between two calls
    // on the same thread.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Reading a directory stays linear in its entries, all in one folder or each in its own:
// sixteen times the entries take about sixteen times as long (caches can make it twice
// that, or more; a scan of the folder for every entry makes it over two hundred), and the
// tree holds little room beyond its nodes.
TEST(ZipHostile, ManyEntriesStayLinearAndBounded)
{
    struct {
        const char* what;
        std::function<std::string(int)> name;
        // "f0" adds one node, while "d0/x" adds a folder and the file in it.
        int nodesPerEntry;
    } const cases[] = {
        {"files", [](int i) { return "f" + std::to_string(i); }, 1},
        {"folders", [](int i) { return "d" + std::to_string(i) + "/x"; }, 2},
    };
    constexpr int Small = 2000, Large = 16 * Small;
    for (const auto& c : cases) {
        // The quickest of a few reads.
        auto fastestRead = [&](int count) {
            // Each record claims nearly 4 GiB, packed and unpacked, yet stays below 0xFFFFFFFF,
            // the value that would refer to a ZIP64 block. Opening must not reserve room by these
            // claims.
            const std::string bytes = MakeZipDirectoryOnly(count, c.name, 0xFFFFFFF0u, 0xFFFFFFF0u);
            double fastest = 1e9;
            for (int run = 0; run < 3; ++run) {
                const double start = ThreadSeconds();
                TOpenedZip zip(bytes);
                // Taken before the checks below, so their cost, the path lookup included, is not
                // measured.
                fastest = std::min(fastest, ThreadSeconds() - start);
                EXPECT_TRUE(zip.Result) << c.what;
                // The total does not count the root, so the 1 stands for the empty entry the
                // fixture writes first: 2000 files give 2001 nodes, 2000 folders with a file each
                // give 4001.
                const int nodes = 1 + count * c.nodesPerEntry;
                EXPECT_EQ(zip.Archive.Node(0).Total, nodes) << c.what;
                // Allows a quarter of spare room: 2001 nodes may take up to 2517 places. Growth by
                // doubling could exceed this.
                EXPECT_LE(zip.Archive.Capacity(), nodes + nodes / 4 + 16) << c.what;
                std::u16string last = BytesToStr(c.name(count - 1), cpUtf8);
                ReplaceChar(last, u'/', u'\\');
                EXPECT_GE(zip.Archive.FindFile(last), 0) << c.what;
            }
            return fastest;
        };
        const double small = fastestRead(Small), large = fastestRead(Large);
        // Linear reading gives a ratio near 16 and a scan per entry one near 16 * 16 = 256; 80
        // lies between them, with room for cache effects.
        EXPECT_LT(large, 80 * small) << c.what << ": " << small << " s for " << Small << " entries, " << large
                                     << " s for " << Large;
    }
}

TEST(ZipHostile, DeeplyNestedNamesNeedNoRecursion)
{
    // 32767 times "a/" and one "f" make 65535 bytes, the longest name the 16-bit length field can
    // hold.
    std::string deep;
    for (int i = 0; i < 32767; ++i)
        deep += "a/";
    deep += "f";
    TOpenedZip zip(MakeZip({ZipEntry(deep, "deep", 0), ZipEntry(deep, "again", 0)}));
    ASSERT_TRUE(zip.Result);
    // Both entries share the 32767 folders and add one file node each.
    EXPECT_EQ(zip.Archive.Node(0).Total, 32767 + 2);
    // Node numbers run from the root at 0 up to the total, so this is the last node, the second
    // file. Its path equals that of the first, which is why reading by path returns "deep" and not
    // "again".
    std::u16string path = zip.Archive.PathOf(zip.Archive.Node(0).Total);
    EXPECT_EQ(path.size(), deep.size());
    EXPECT_EQ(zip.ReadAll(path), "deep");
    zip.Archive.Close();
    // Close must give back the memory of the nodes, not just empty the tree.
    EXPECT_EQ(zip.Archive.Capacity(), 0);
}

} // namespace
