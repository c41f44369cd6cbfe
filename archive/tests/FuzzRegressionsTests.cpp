// Inputs found by fuzzing the ZIP reader, kept as they were found.
#include "archive/kpArchiveZip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace
{

tUInt8s Bytes(std::initializer_list<int> bytes)
{
    tUInt8s out;
    for (int b : bytes)
        out.push_back(std::uint8_t(b));
    return out;
}

// Reads the entry in small pieces until a read gives nothing; count and position must
// never pass the entry's size.
void ExpectReadStopsAtSize(tZipArchive& archive, const std::u16string& name)
{
    std::unique_ptr<tFileArchiveStream> entry = archive.CreateEntryStream(name);
    const std::int64_t size = entry->Size();
    std::int64_t total = 0;
    std::uint8_t buffer[7];
    for (int reads = 0; reads < 10000; ++reads) {
        const std::int32_t got = entry->Read(buffer, sizeof buffer);
        ASSERT_GE(got, 0);
        if (got == 0)
            break;
        total += got;
        ASSERT_LE(total, size) << "read beyond the entry's size";
    }
    EXPECT_EQ(total, size);
    EXPECT_EQ(entry->Position(), total);
}

// A lone central record (no local header) for an unnamed stored entry of 2 bytes whose
// stored size claims nearly 4 GiB; its local header offset 0 is the record itself.
// The entry delivered all 16 bytes after that "header", beyond its size of 2.
// Without an end record the archive is now refused as incomplete; with one (and the
// CRC-32 of the two bytes it holds) the entry still has to stop at its size.
TEST(ZipFuzzRegressions, StoredEntryStopsAtItsDeclaredSize)
{
    const tUInt8s found =
        Bytes({0x50, 0x4b, 0x01, 0x02, 0x1e, 0x03, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x4b, 0x6a, 0x95, 0x5a,
               0xf1, 0x86, 0x6c, 0x7a, 0x03, 0xf7, 0xff, 0xff, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
               0x64, 0x5c, 0x78, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    {
        TMemoryStream stream(found);
        tZipArchive archive;
        EXPECT_THROW(archive.OpenStream(&stream), EFileArchiveError);
        EXPECT_FALSE(archive.Opened());
    }
    tUInt8s ended = found;
    const tUInt8s crcOfTwoZeros = Bytes({0xff, 0x12, 0xd9, 0x41});
    std::copy(crcOfTwoZeros.begin(), crcOfTwoZeros.end(), ended.begin() + 16);
    const tUInt8s end =
        Bytes({0x50, 0x4b, 0x05, 0x06, 0, 0, 0, 0, 1, 0, 1, 0, 46, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    ended.insert(ended.end(), end.begin(), end.end());
    TMemoryStream stream(ended);
    tZipArchive archive;
    ASSERT_TRUE(archive.OpenStream(&stream));
    ExpectReadStopsAtSize(archive, ZipUnnamedEntry);
}

} // namespace
