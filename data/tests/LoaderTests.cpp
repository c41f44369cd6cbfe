/*
 * Runs LoadDataSets on the embedded data set and on archives built here that take its place while
 * a test runs. The embedded resources are shared by the whole process, so each replacement is tied
 * to a scope that puts the real one back. The text file in TAVRO_DATA_DIR is the reference:
 * archives are made from it or from altered copies, and the loaded records and error messages are
 * compared with what ParseDataSetText makes of the same text. On Linux that comparison also runs
 * with the thread held to one CPU.
 */
#include "data/DataSetLoader.h"

#include "archive/kpArchiveZip.h"
#include "archive/kpResources.h"
#include "archive/tests/ZipFixtures.h"
#include "data/DataSetParser.h"
#include "data/UsableCpus.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#if defined(__linux__)
#include <sched.h>
#endif

namespace
{

std::string ShippedText()
{
    // Binary mode keeps the "\r\n" line ends on every platform; the tests below find lines by '\r'
    // and step 2 characters past it.
    std::ifstream file(TAVRO_DATA_DIR "/TavroDataSet.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Puts another resource in place of the embedded data set for one test, and the real
// one back afterwards.
class TResourceSwap
{
  public:
    // Without bytes no resource is left registered, which is how the "no resource" case is made.
    explicit TResourceSwap(const std::optional<std::string>& bytes)
    {
        // The entry is copied out before it is unregistered, so the destructor has something to
        // register again.
        if (const TEmbeddedResource* r = FindEmbeddedResource(DataSetResourceType, DataSetResourceName))
            FSaved = *r;
        UnregisterEmbeddedResource(DataSetResourceType, DataSetResourceName);
        if (bytes) {
            // A registered entry holds only a pointer and a size, and callers pass temporaries
            // such as MakeZip's result, so the bytes need a copy that lives as long as this
            // object.
            FBytes = *bytes;
            RegisterEmbeddedResource(
                {"Z", "DATASET", reinterpret_cast<const unsigned char*>(FBytes.data()), FBytes.size()});
        }
    }
    ~TResourceSwap()
    {
        // Runs before FBytes is destroyed, so no registered entry is left pointing at freed
        // memory.
        UnregisterEmbeddedResource(DataSetResourceType, DataSetResourceName);
        if (FSaved)
            RegisterEmbeddedResource(*FSaved);
    }

  private:
    std::optional<TEmbeddedResource> FSaved;
    std::string FBytes;
};

std::string DataSetZip(std::string content, bool zip64 = false)
{
    TZipFixtureEntry e = ZipEntry("TavroDataSet.txt", std::move(content));
    e.Zip64 = zip64;
    return MakeZip({e});
}

// The data text in stored deflate blocks with 64 bytes changed in the middle of a record:
// zlib still decodes it, only the checksum tells.
std::string DamagedDataSetZip()
{
    TZipFixtureEntry e = ZipEntry("TavroDataSet.txt", ShippedText());
    // Level 0 stores the text uncompressed, so a changed byte decodes to another character instead
    // of breaking the deflate stream.
    std::string stored = DeflateRaw(e.Content, 0);
    for (std::size_t i = 0; i < 64; ++i)
        stored[stored.size() / 2 + i] ^= 0x01;
    e.Stored = stored;
    return MakeZip({e});
}

// Copies of the data text as other tools write them load as the shipped archive does.
TEST(DataSetLoader, LoadsTheDataTextAsOtherToolsZipIt)
{
    using enum TZipLocalSizes;
    struct {
        const char* what;
        TZipLocalSizes sizes;
    } const cases[] = {
        {"zip -fd", InDescriptorWithSize},
        {"zipfile with force_zip64", InZip64Block},
        {"zipfile into a pipe", InDescriptor},
    };
    for (const auto& c : cases) {
        TZipFixtureEntry e = ZipEntry("TavroDataSet.txt", ShippedText());
        e.LocalSizes = c.sizes;
        TResourceSwap swap(MakeZip({e}));
        TDataSets dataSets;
        LoadDataSets(dataSets);
        // Has to stop the test on a wrong count, because the next line reads record 0.
        ASSERT_EQ(dataSets.size(), 5028u) << c.what;
        EXPECT_EQ(dataSets[0].ProteinLength, 130) << c.what;
    }
}

TEST(DataSetLoader, LoadsTheEmbeddedDataSet)
{
    ASSERT_NE(FindEmbeddedResource("Z", "dataset"), nullptr) << "names ignore case";
    TDataSets dataSets;
    LoadDataSets(dataSets);
    ASSERT_EQ(dataSets.size(), 5028u);
    EXPECT_EQ(dataSets[0].ProteinLength, 130);
    EXPECT_DOUBLE_EQ(dataSets[0].Value(dfMolecularWeight), 14.16);
}

TEST(DataSetLoader, EmbeddedArchiveHasTheKnownLayout)
{
    const TEmbeddedResource* r = FindEmbeddedResource(DataSetResourceType, DataSetResourceName);
    ASSERT_NE(r, nullptr);
    std::string bytes(reinterpret_cast<const char*>(r->Data), r->Size);
    // Reads two bytes, low one first: 0A 00 gives 0x000A. The cast to an unsigned byte matters
    // where char is signed, as 0x9C would otherwise turn negative and spoil the upper bits.
    auto le16 = [&](std::size_t at) {
        return unsigned(std::uint8_t(bytes[at])) | unsigned(std::uint8_t(bytes[at + 1])) << 8;
    };
    ASSERT_EQ(bytes.substr(0, 4), "PK\x03\x04");
    EXPECT_EQ(le16(6), 0u) << "flags";
    EXPECT_EQ(le16(8), 8u) << "method";
    EXPECT_EQ(le16(28), 0u) << "no local extra field";
    std::size_t central = bytes.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    EXPECT_EQ(bytes.find("PK\x03\x04", 1), std::string::npos) << "one local header";
    EXPECT_EQ(le16(central + 30), 36u) << "central extra length";
    // The central header has 46 fixed bytes, then the name, whose length stands at offset 28, then
    // the extra field. For the 16 letters of TavroDataSet.txt the extra field starts at central +
    // 62.
    EXPECT_EQ(le16(central + 46 + le16(central + 28)), 0x000Au) << "an NTFS block";

    TkpResourceStream resource(DataSetResourceType, DataSetResourceName);
    tZipArchive archive;
    ASSERT_TRUE(archive.OpenStream(&resource));
    EXPECT_EQ(archive.Node(0).Total, 1) << "the root and one file";
    int node = archive.FindFile(u"TAVRODATASET.TXT");
    ASSERT_GE(node, 0);
    EXPECT_EQ(archive.Record(node).Offset, 0);
    auto entry = archive.CreateEntryStream(DataSetEntryName);
    TZipStream* content = dynamic_cast<tZipFileArchiveStream*>(entry.get())->Content();
    ASSERT_NE(content, nullptr);
    EXPECT_FALSE(content->InMemory());
    EXPECT_EQ(content->Size() / content->BlockSize(), 8) << "whole blocks";
    EXPECT_EQ(content->CursorSlotCount(), 1);
    // A ZIP entry holds raw deflate data without a zlib header, so the source supplies these two
    // bytes in front of it.
    ASSERT_EQ(content->Source()->Header().size(), 2u);
    EXPECT_EQ(content->Source()->Header()[0], 0x78);
    EXPECT_EQ(content->Source()->Header()[1], 0x9C);

    ASSERT_EQ(entry->Size(), 2198207);
    std::string text(std::size_t(entry->Size()), '\0');
    entry->ReadBuffer(text.data(), entry->Size());
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both texts of about 2 MB on a
    // mismatch.
    EXPECT_TRUE(text == ShippedText());
    EXPECT_EQ(content->CursorCount(), 0) << "the cursor reached the tail";
}

// The shipped archive's size takes the loader's other way: inflated and parsed at once.
// What it leaves, error or not, is what a parse of the same text leaves; a failing inflate
// leaves the caller's records alone.
void ExpectLargeEntriesLoadAsTheirTextParses()
{
    const std::string shipped = ShippedText();
    // The start of the first line after the halfway point: the '\r' found there plus 2 for "\r\n".
    const std::size_t middle = shipped.find('\r', shipped.size() / 2) + 2;
    // The search starts 3 characters before the end to pass over the final "\r\n". For
    // "A\r\nB\r\n", 6 characters long, it finds the '\r' at 1 and gives 3, the start of B.
    const std::size_t nearEnd = shipped.rfind('\r', shipped.size() - 3) + 2;
    std::string badNumber = shipped;
    // Finds the end of the middle line, goes back to its last tab and overwrites the first
    // character of the last cell, so a cell "14" becomes "x4".
    badNumber.replace(badNumber.rfind('\t', badNumber.find('\r', middle)) + 1, 1, "x");
    std::string shortLine = shipped;
    shortLine.insert(nearEnd, "short\tline\r\n");
    TDataSet kept;
    kept.ProteinLength = 77;
    const struct {
        const char* what;
        std::string resource;
        std::optional<std::string> text; // the text it parses as; none: the inflate fails
    } cases[] = {
        {"shipped", DataSetZip(shipped), shipped},
        {"a bad number", DataSetZip(badNumber), badNumber},
        {"a short line", DataSetZip(shortLine), shortLine},
        {"damaged content", DamagedDataSetZip(), std::nullopt},
    };
    for (const auto& c : cases) {
        TResourceSwap swap(c.resource);
        // Both sides start with the same two marked records. When the inflate fails nothing is
        // parsed, so the comparison at the end shows whether the loader left them alone.
        TDataSets loaded(2, kept);
        std::string loadError;
        try {
            LoadDataSets(loaded);
        } catch (const std::exception& e) {
            loadError = e.what();
        }
        TDataSets parsed(2, kept);
        std::string parseError;
        try {
            if (c.text)
                ParseDataSetText(*c.text, parsed);
        } catch (const std::exception& e) {
            parseError = e.what();
        }
        if (!c.text) {
            EXPECT_EQ(loadError,
                      "File (TavroDataSet.txt) in the archive is damaged: its CRC-32 does not match.");
        } else {
            EXPECT_EQ(loadError, parseError) << c.what;
            // Only the shipped text may parse without an error. Otherwise an altered text that
            // happened to parse would give two empty messages, and the comparison above would
            // pass.
            EXPECT_EQ(parseError.empty(), c.text == shipped) << c.what;
        }
        ASSERT_EQ(loaded.size(), parsed.size()) << c.what;
        for (std::size_t i = 0; i < loaded.size(); ++i)
            ASSERT_TRUE(loaded[i].TextLists == parsed[i].TextLists &&
                        loaded[i].ProteinLength == parsed[i].ProteinLength &&
                        loaded[i].Values == parsed[i].Values)
                << c.what << ", record " << i;
    }
}

TEST(DataSetLoader, LargeEntriesLoadAsTheirTextParses)
{
    ExpectLargeEntriesLoadAsTheirTextParses();
}

#if defined(__linux__)
// Runs the calling thread on the first CPU of its mask, as "taskset -c 0" runs a process,
// while it lives.
class TOneCpuPin
{
  public:
    TOneCpuPin()
    {
        CPU_ZERO(&FSaved);
        sched_getaffinity(0, sizeof FSaved, &FSaved);
        int first = 0;
        // Stops at the last possible CPU number even if no bit is set, so the index stays inside
        // the set. A mask of CPUs 2, 3 and 5 gives 2.
        while (first < CPU_SETSIZE - 1 && !CPU_ISSET(first, &FSaved))
            ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        // Process id 0 means the calling thread; threads it starts while pinned inherit the mask.
        sched_setaffinity(0, sizeof one, &one);
    }
    ~TOneCpuPin() { sched_setaffinity(0, sizeof FSaved, &FSaved); }
    // A copy would set the saved mask a second time when it is destroyed.
    TOneCpuPin(const TOneCpuPin&) = delete;
    TOneCpuPin& operator=(const TOneCpuPin&) = delete;

  private:
    cpu_set_t FSaved;
};

// On a machine of many cores a process allowed one of them inflates, then parses, on its
// own thread, and leaves the same records and errors.
TEST(DataSetLoader, PinnedToOneCpuLoadsAsOnMany)
{
    EXPECT_GE(UsableCpuCount(), 1u);
    const TOneCpuPin pin;
    // If the pin had no effect, the rest would only repeat the test above. The destructor restores
    // the mask on this early return too.
    ASSERT_EQ(UsableCpuCount(), 1u);
    ExpectLargeEntriesLoadAsTheirTextParses();
}
#endif

TEST(DataSetLoader, FailuresCarryTheirMessages)
{
    // "P1" and 27 cells of "1" make 28.
    std::string cells28 = "P1";
    for (int i = 1; i < 28; ++i)
        cells28 += "\t1";
    std::string zip64 = DataSetZip("x", true);
    // Claim 2^40 bytes of content in the central ZIP64 block.
    std::size_t block = zip64.find("PK\x01\x02") + 46 + 16 + 4;
    // The block offset passes the 46 fixed bytes, the 16 letters of the name and 4 bytes of block
    // id and length. The archive really holds one byte, so the "too large" message with
    // 1099511627776, which is 2^40, can come only from this claimed size.
    SetLe64(zip64, block, std::uint64_t(1) << 40);
    const TZipFixtureEntry other = ZipEntry("other.txt", "x");
    const std::string damagedEntry =
        "File (TavroDataSet.txt) in the archive is damaged: its CRC-32 does not match.";
    // The "damaged" archive is cut at 40 bytes, inside its first header of 30 bytes plus a name of
    // 16, so no end record is left. The line of 2 MB is quoted in its message by its first 200
    // characters and an ellipsis.
    struct {
        const char* what;
        std::optional<std::string> resource;
        std::string message;
    } const cases[] = {
        {"no resource", std::nullopt, "File (TavroDataSet.txt) not found in archive."},
        {"no entry", MakeZip({other}), "File (TavroDataSet.txt) not found in archive."},
        {"28 cells", DataSetZip(ShippedText().substr(0, ShippedText().find('\r') + 2) + cells28 + "\r\n"),
         cells28 + " is not a valid entry."},
        {"damaged", DataSetZip("").substr(0, 40),
         ".Zip file (the embedded data set) is damaged or incomplete: no end of central directory record."},
        {"damaged content", DamagedDataSetZip(), damagedEntry},
        {"cut short", MakeZip({WithPackedSizeHalved(ZipEntry("TavroDataSet.txt", ShippedText()))}),
         damagedEntry},
        {"cut short, in memory",
         MakeZip({WithPackedSizeHalved(ZipEntry("TavroDataSet.txt", ShippedText().substr(0, 300000)))}),
         damagedEntry},
        {"empty", DataSetZip(""), "The data set holds no records."},
        {"blank lines", DataSetZip(" \r\n\t\r\n\r\n"), "The data set holds no records."},
        {"megabytes of blanks", DataSetZip(std::string(3 << 20, ' ') + "\r\n"),
         "The data set holds no records."},
        {"a line of 2 MB", DataSetZip(std::string(2 << 20, 'x')),
         std::string(200, 'x') + "\xE2\x80\xA6 is not a valid entry."},
        {"too large", zip64, "File (TavroDataSet.txt) is too large (1099511627776 bytes)."},
    };
    for (const auto& c : cases) {
        TResourceSwap swap(c.resource);
        TDataSets dataSets;
        // Differs from every expected message, so a load that throws nothing fails the comparison.
        std::string message = "(no error)";
        try {
            LoadDataSets(dataSets);
        } catch (const std::exception& e) {
            message = e.what();
        }
        EXPECT_EQ(message, c.message) << c.what;
    }
    TDataSets dataSets;
    LoadDataSets(dataSets);
    EXPECT_EQ(dataSets.size(), 5028u) << "the real resource is back";
}

} // namespace
