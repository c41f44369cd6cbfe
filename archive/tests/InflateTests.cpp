/*
 * Checks how compressed and stored archive entries are read back, from the plain zlib inflate
 * stream up to entry streams that work in memory or block by block. Most tests follow one path:
 * MakeText produces repeatable content, RawDeflate or ZLibWrapped packs it, TEntryFixture buries
 * it in junk bytes, and what ReadRange gets from a stream is compared with Slice of the original.
 * Entry streams take a pointer to the archive stream, so the fixture has to outlive them. Counters
 * for inflated blocks, started cursors and held blocks show how much work a read caused, not just
 * whether its bytes were right.
 */
#include "archive/kpResources.h"
#include "archive/kpStreams.h"
#include "archive/kpZLibExt.h"
#include "archive/tests/MessageOf.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// Being 64-bit, it makes products such as 1000000 * Block + 17 come out in 64 bits.
constexpr std::int64_t Block = ZipBlockSize;

// Compressible but not trivial: words from a small vocabulary with numbers between.
tUInt8s MakeText(std::size_t size, unsigned seed)
{
    static const char* const words[] = {"protein", "mRNA", "half-life", "copy", "NA", "fibroblast",
                                        "\t",      "\r\n", "kinase",    "0.42", ";"};
    // The standard fixes this generator's sequence, so a seed gives the same text on every run and
    // a failure can be repeated.
    std::mt19937 random(seed);
    tUInt8s text;
    // The last round starts below size and adds at most 15 bytes, "fibroblast" plus five digits,
    // so 16 spare bytes prevent a reallocation.
    text.reserve(size + 16);
    while (text.size() < size) {
        const char* word = words[random() % std::size(words)];
        text.insert(text.end(), word, word + std::char_traits<char>::length(word));
        const std::string number = std::to_string(random() % 100000);
        text.insert(text.end(), number.begin(), number.end());
    }
    // Cuts off the overshoot of the last word and number, so the length is exactly what was asked
    // for.
    text.resize(size);
    return text;
}

// Raw deflate data as a ZIP entry stores it. With flushAt, the data up to there is
// flushed to a byte boundary and the returned vector ends right after it.
tUInt8s RawDeflate(const tUInt8s& data, int level = 6, std::size_t flushAt = 0)
{
    // Value-initialised because zlib reads the allocator fields during init; null there selects
    // its own allocation functions.
    z_stream zs{};
    // Negative window bits make zlib write raw deflate with a 32 KiB window and neither header nor
    // checksum, which is the form ZIP entries use.
    if (deflateInit2(&zs, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // The bound is for one finishing call; the extra 64 bytes leave room for the marker that a
    // full flush appends.
    tUInt8s out(deflateBound(&zs, uLong(data.size())) + 64);
    // zlib declares the input pointer non-const by default but does not write through it when
    // deflating.
    zs.next_in = const_cast<Bytef*>(data.data());
    // A flushAt of 0 means all of the data; any other value must not exceed data.size(), since
    // zlib reads that many bytes.
    zs.avail_in = uInt(flushAt ? flushAt : data.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    // A full flush leaves the last block non-final and ends on a whole byte, so a byte appended by
    // a test is read as the start of the next block.
    const int code = deflate(&zs, flushAt ? Z_FULL_FLUSH : Z_FINISH);
    // Called before the result is checked, so the state is freed on the throwing path too;
    // total_out stays readable afterwards.
    deflateEnd(&zs);
    // The two modes succeed with different codes: a finished stream reports its end, while a
    // flushed one is still open and reports Z_OK.
    if (code != (flushAt ? Z_OK : Z_STREAM_END))
        throw std::runtime_error("deflate");
    out.resize(zs.total_out);
    return out;
}

// An archive-like stream: junk, the entry's stored bytes, junk.
struct TEntryFixture {
    TEntryFixture(const tUInt8s& stored, std::int64_t prefix = 123)
        : Offset(prefix), PackedSize(std::int64_t(stored.size()))
    {
        // Different filler before and after the entry makes a wrong offset or a read past the
        // packed size show up as wrong bytes or a decoding error.
        tUInt8s bytes(static_cast<std::size_t>(prefix), 0x5A);
        bytes.insert(bytes.end(), stored.begin(), stored.end());
        bytes.insert(bytes.end(), 77, 0xA5);
        Archive = TMemoryStream(std::move(bytes));
    }
    TMemoryStream Archive;
    std::int64_t Offset;
    std::int64_t PackedSize;
};

// Leaves the stream positioned after the bytes read, which some tests rely on for their next step.
tUInt8s ReadRange(TStream& stream, std::int64_t position, std::int32_t count)
{
    tUInt8s out(static_cast<std::size_t>(count));
    stream.SetPosition(position);
    // Shrinks to the count really delivered, so comparing with Slice checks the length of a short
    // read as well as its bytes.
    out.resize(std::size_t(stream.Read(out.data(), count)));
    return out;
}

// The expected result of ReadRange: both ends are clamped to the data, so a range crossing the end
// is shortened and one starting past it is empty. For 100 bytes of data, position 95 and count 10
// give 5 bytes. The position must not be negative.
tUInt8s Slice(const tUInt8s& data, std::int64_t position, std::int64_t count)
{
    const auto begin = std::min<std::int64_t>(position, std::int64_t(data.size()));
    const auto end = std::min<std::int64_t>(position + count, std::int64_t(data.size()));
    return tUInt8s(data.begin() + begin, data.begin() + end);
}

// A file that cannot be opened gives an empty vector rather than an error; the size assertions in
// DataSetEntry::SetUp catch that.
tUInt8s ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return tUInt8s(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Records the count of every read asked of it.
class TCountingStream : public TMemoryStream
{
  public:
    using TMemoryStream::TMemoryStream;
    std::int32_t Read(void* buffer, std::int32_t count) override
    {
        // Stores the count requested, not the count returned, so a short read at the end of the
        // source is logged at its full size.
        Counts.push_back(count);
        return TMemoryStream::Read(buffer, count);
    }
    std::vector<std::int32_t> Counts;
};

// Complete zlib data with header and Adler-32 trailer, as the inflate stream expects it, in
// contrast to the bare output of RawDeflate.
tUInt8s ZLibWrapped(const tUInt8s& data)
{
    // Goes in as the capacity of the output and comes back as the length used, which the final
    // resize applies.
    uLongf size = compressBound(uLong(data.size()));
    tUInt8s out(size);
    if (compress2(out.data(), &size, data.data(), uLong(data.size()), 9) != Z_OK)
        throw std::runtime_error("compress2");
    out.resize(size);
    return out;
}

// ---- the inflate stream --------------------------------------------------------------

TEST(ZDecompressionStream, InflatesFromSourcePositionInWholeBufferReads)
{
    const tUInt8s content = MakeText(300000, 1);
    // Ten bytes that are not a zlib header: inflating has to begin where the source stands when
    // the inflater is made, not at 0.
    tUInt8s bytes(10, 0xFF);
    const tUInt8s packed = ZLibWrapped(content);
    bytes.insert(bytes.end(), packed.begin(), packed.end());
    TCountingStream source(bytes);
    source.SetPosition(10);
    TZDecompressionStream inflater(source);

    tUInt8s got(content.size() + 100);
    EXPECT_EQ(inflater.Read(got.data(), 1000), 1000);
    EXPECT_EQ(inflater.Position(), 1000);
    // Asks for 299100 bytes when 299000 are left, so the count returned must be the remainder and
    // nothing more.
    const std::int32_t rest = inflater.Read(got.data() + 1000, std::int32_t(got.size() - 1000));
    EXPECT_EQ(rest, std::int32_t(content.size() - 1000)) << "fewer only at the end";
    got.resize(content.size());
    EXPECT_EQ(got, content);
    EXPECT_EQ(inflater.Position(), std::int64_t(content.size()));
    EXPECT_EQ(inflater.Read(got.data(), 10), 0);
    ASSERT_FALSE(source.Counts.empty());
    // Even the last source read asks for a full 65536 bytes; the source itself cuts it short.
    for (std::int32_t count : source.Counts)
        EXPECT_EQ(count, 65536);
}

TEST(ZDecompressionStream, SharesOneSourceWithOthers)
{
    const tUInt8s content = MakeText(500000, 2);
    TMemoryStream source(ZLibWrapped(content));
    TZDecompressionStream first(source);
    TZDecompressionStream second(source);
    tUInt8s a(content.size()), b(content.size());
    std::int64_t doneA = 0, doneB = 0;
    while (doneA < std::int64_t(content.size()) || doneB < std::int64_t(content.size())) {
        // Moves the shared source before each round, so an inflater that trusted the current
        // position instead of remembering its own would decode wrong bytes.
        source.SetPosition(3);
        // The unequal piece sizes keep the two inflaters at different places: the first finishes
        // in 8 rounds, the second in 17, and from then on the first is asked for 0 bytes.
        doneA += first.Read(a.data() + doneA,
                            std::int32_t(std::min<std::int64_t>(70001, std::int64_t(a.size()) - doneA)));
        doneB += second.Read(b.data() + doneB,
                             std::int32_t(std::min<std::int64_t>(30011, std::int64_t(b.size()) - doneB)));
    }
    EXPECT_EQ(a, content);
    EXPECT_EQ(b, content);
}

TEST(ZDecompressionStream, SeeksForwardAndBackToStart)
{
    const tUInt8s content = MakeText(200000, 3);
    TMemoryStream source(ZLibWrapped(content));
    TZDecompressionStream inflater(source);
    EXPECT_EQ(inflater.Seek(150000, soBeginning), 150000);
    EXPECT_EQ(ReadRange(inflater, 150000, 10), Slice(content, 150000, 10));
    // The range read above ended at 150010, so going back 100010 lands on 50000, before data that
    // was already decoded.
    EXPECT_EQ(inflater.Seek(-100010, soCurrent), 50000);
    tUInt8s got(10);
    inflater.Read(got.data(), 10);
    EXPECT_EQ(got, Slice(content, 50000, 10));
    EXPECT_EQ(inflater.Seek(900000, soBeginning), std::int64_t(content.size())) << "stops at the end";
    // zlib data does not record its decoded length, so there is no known end to seek from.
    EXPECT_THROW(inflater.Seek(0, soEnd), EZDecompressionError);
    EXPECT_THROW(inflater.Write(got.data(), 1), EZDecompressionError);
}

TEST(ZDecompressionStream, DamagedDataRaisesZLibMessage)
{
    const tUInt8s good = ZLibWrapped(MakeText(1000, 4));
    // Each input gets past the checks before the one it is meant to fail. A zlib header read as a
    // big-endian number must divide by 31: 0x789C does and 0x789D does not. 0x881C does, but asks
    // for a 64 KiB window; 0x78BB does, but has the dictionary bit set. In 0x07 the low three bits
    // mean a final block of reserved type 3. The stored block repeats its length 5 where the
    // complement 0xFFFA belongs.
    struct Case {
        const char* name;
        tUInt8s bytes;
        const char* message;
    } cases[] = {
        {"header check", {0x78, 0x9D, 0x01, 0x02}, "incorrect header check"},
        {"window", {0x88, 0x1C, 0x01}, "invalid window size"},
        {"dictionary", {0x78, 0xBB, 0, 0, 0, 1, 0x03, 0x00}, "need dictionary"},
        {"block type", {0x78, 0x9C, 0x07, 0x00}, "invalid block type"},
        {"stored lengths", {0x78, 0x9C, 0x01, 0x05, 0x00, 0x05, 0x00, 'a'}, "invalid stored block lengths"},
    };
    for (const Case& c : cases) {
        TMemoryStream source(c.bytes);
        TZDecompressionStream inflater(source);
        tUInt8s out(100);
        // Construction has to succeed with bad data; the error appears at the first read and
        // carries zlib's own wording.
        EXPECT_EQ(MessageOf<EZDecompressionError>([&] { inflater.Read(out.data(), 100); }), c.message)
            << c.name;
    }
    // Truncated data is not an error: the read just comes up short.
    TMemoryStream truncated(tUInt8s(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2)));
    TZDecompressionStream inflater(truncated);
    tUInt8s out(1000);
    const std::int32_t got = inflater.Read(out.data(), 1000);
    EXPECT_GT(got, 0);
    EXPECT_LT(got, 1000);
}

// ---- the entry sub-stream ------------------------------------------------------------

TEST(ZipSubStream, HeaderFollowsMethodAndFlags)
{
    const tUInt8s content = MakeText(5000, 5);
    TEntryFixture entry(RawDeflate(content));
    // Bits 1 and 2 of the flags pick the second header byte, the other bits must not matter:
    // 0x0809 has neither set and gives the same header as 0, while 0xFFFF has both and matches 6.
    struct Case {
        std::uint16_t flags;
        tUInt8s header;
    } cases[] = {
        {0, {0x78, 0x9C}}, {2, {0x78, 0xDA}},      {4, {0x78, 0x5E}},
        {6, {0x78, 0x01}}, {0x0809, {0x78, 0x9C}}, {0xFFFF, {0x78, 0x01}},
    };
    for (const Case& c : cases) {
        TZipSubStream sub(&entry.Archive, entry.Offset, entry.PackedSize);
        // Before a method is set there is no header, so the sub-stream is just the packed bytes.
        EXPECT_EQ(sub.HeaderLength(), 0);
        sub.SetMethod(8);
        sub.SetFlags(c.flags);
        EXPECT_EQ(sub.Header(), c.header) << c.flags;
        // The two header bytes are put in front of the stored data and count towards the size,
        // which lets an inflater that expects zlib data read a raw entry.
        EXPECT_EQ(sub.Size(), entry.PackedSize + 2);
        EXPECT_TRUE(sub.ReadOnly());

        TSimpleZipStream stream(&entry.Archive, entry.Offset, entry.PackedSize, std::int64_t(content.size()),
                                8);
        // The flags go in before the first read, because that read decodes the whole entry and
        // releases the source.
        stream.SetFlags(c.flags);
        EXPECT_EQ(stream.Source()->Header(), c.header);
        EXPECT_EQ(ReadRange(stream, 0, 6000), content) << c.flags;
    }
    TZipSubStream stored(&entry.Archive, entry.Offset, entry.PackedSize);
    stored.SetMethod(8);
    // Going back to method 0 has to withdraw the header that method 8 added, or stored content
    // would begin with two foreign bytes.
    stored.SetMethod(0);
    EXPECT_EQ(stored.HeaderLength(), 0);
}

// ---- in-memory entry streams ---------------------------------------------------------

TEST(SimpleZipStream, DecodesWholeContentOnFirstRead)
{
    const tUInt8s content = MakeText(70000, 6);
    const tUInt8s deflated = RawDeflate(content);
    struct Case {
        const char* name;
        tUInt8s stored;
        std::uint16_t method;
        std::int64_t packedSize; // -1: the stored length
        // The content size the archive claims. It limits deflated output, so 1000 gives the first
        // 1000 bytes, but not stored data, where a claim of 10 still gives all 70000.
        std::int64_t declared;
        // Added to the entry's offset; 1000000 places the entry beyond the end of the archive
        // stream.
        std::int64_t offsetShift;
        tUInt8s expected;
    } cases[] = {
        {"stored", content, 0, -1, std::int64_t(content.size()), 0, content},
        {"stored, size ignored", content, 0, -1, 10, 0, content},
        {"stored, packed cut", content, 0, 500, std::int64_t(content.size()), 0, Slice(content, 0, 500)},
        {"deflated", deflated, 8, -1, std::int64_t(content.size()), 0, content},
        {"deflated, declared less", deflated, 8, -1, 1000, 0, Slice(content, 0, 1000)},
        {"deflated, declared more", deflated, 8, -1, 1000000, 0, content},
        {"packed 0", deflated, 8, 0, 1000, 0, {}},
        {"offset at end", deflated, 8, -1, 1000, 1000000, {}},
        {"method 12", content, 12, -1, std::int64_t(content.size()), 0, {}},
    };
    for (const Case& c : cases) {
        TEntryFixture entry(c.stored);
        // Only a negative value stands for the real length; 0 is passed on, as an entry with no
        // packed bytes is a case of its own.
        const std::int64_t packed = c.packedSize < 0 ? entry.PackedSize : c.packedSize;
        // Both classes have to behave alike here, since each of these entries is small enough for
        // TZipStream to stay in memory.
        for (int kind = 0; kind < 2; ++kind) {
            std::unique_ptr<TSimpleZipStream> stream =
                kind == 0 ? std::make_unique<TSimpleZipStream>(&entry.Archive, entry.Offset + c.offsetShift,
                                                               packed, c.declared, c.method)
                          : std::make_unique<TZipStream>(&entry.Archive, entry.Offset + c.offsetShift, packed,
                                                         c.declared, c.method);
            if (kind == 1) {
                EXPECT_TRUE(static_cast<TZipStream&>(*stream).InMemory()) << c.name;
            }
            const bool empty = c.expected.empty();
            // Until something is read the size is the declared one, except that an entry that
            // cannot yield content reports 0 at once.
            EXPECT_EQ(stream->Size(), empty ? 0 : std::max<std::int64_t>(c.declared, 0)) << c.name;
            tUInt8s got(6000000);
            got.resize(std::size_t(stream->Read(got.data(), std::int32_t(got.size()))));
            EXPECT_EQ(got, c.expected) << c.name;
            // The first read replaces the claim with the real length: "declared more" goes from
            // 1000000 to 70000, and "packed cut" from 70000 to 500.
            EXPECT_EQ(stream->Size(), std::int64_t(c.expected.size())) << c.name;
            EXPECT_EQ(stream->Source(), nullptr);
            EXPECT_EQ(stream->Read(got.data(), 10), 0) << "at the end: " << c.name;
            if (!empty) {
                // The source is gone by now, so going back to position 3 is served from the
                // decoded bytes.
                EXPECT_EQ(ReadRange(*stream, 3, 5), Slice(c.expected, 3, 5)) << c.name;
            }
        }
    }
}

// Stored bytes beyond the in-memory cap used to be dropped while the size still claimed
// them; they are read from the archive stream instead.
TEST(SimpleZipStream, StoredBytesBeyondCapAreReadWhereTheyLie)
{
    // The switch away from memory lies at the larger of the two values, so the test stays right if
    // either constant changes.
    const std::int64_t cap = std::max(4 * ZipBlockSize, ZipInMemoryCap);
    const tUInt8s content = MakeText(std::size_t(cap + 1000), 7);
    TEntryFixture entry(content, 30);
    TZipStream stream(&entry.Archive, entry.Offset, entry.PackedSize, std::int64_t(content.size()), 0);
    EXPECT_FALSE(stream.InMemory());
    EXPECT_EQ(stream.Size(), std::int64_t(content.size()));
    // Crosses the cap with 4 bytes below it and 6 above, where a truncated copy would end.
    EXPECT_EQ(ReadRange(stream, cap - 4, 10), Slice(content, cap - 4, 10));
    // Only 10 bytes are left at cap + 990, so a request for 20 comes back with 10.
    EXPECT_EQ(ReadRange(stream, cap + 990, 20), Slice(content, cap + 990, 10));
    EXPECT_EQ(stream.Size(), std::int64_t(content.size()));
}

// Checked or not: a checked entry is first inflated in one call, which gives up on damaged
// data and leaves it to the streaming inflate and its message.
TEST(SimpleZipStream, DamagedDataRaisesOnceThenServesWhatWasDecoded)
{
    const tUInt8s content = MakeText(600000, 8);
    // The first 300000 bytes decode cleanly and the flush ends on a byte boundary, so the byte
    // added next is exactly where decoding fails.
    tUInt8s stored = RawDeflate(content, 6, 300000);
    stored.push_back(0x07); // a final block of the reserved type
    TEntryFixture entry(stored);
    for (const bool checked : {false, true}) {
        TZipStream stream(&entry.Archive, entry.Offset, entry.PackedSize, std::int64_t(content.size()), 8);
        if (checked)
            stream.SetExpectedCrc(std::uint32_t(crc32(0, content.data(), uInt(content.size()))), u"t.txt");
        ASSERT_TRUE(stream.InMemory());
        tUInt8s out(10);
        // Ten bytes are enough to reach damage 300000 bytes in, because the first read decodes the
        // whole entry.
        EXPECT_EQ(MessageOf<EZDecompressionError>([&] { stream.Read(out.data(), 10); }), "invalid block type")
            << checked;
        // After the error the size falls to what was decoded, and later reads no longer raise: the
        // start is served and position 400000 is simply past the end.
        EXPECT_LE(stream.Size(), 300000) << checked;
        EXPECT_EQ(ReadRange(stream, 0, 10), Slice(content, 0, 10)) << checked;
        EXPECT_EQ(ReadRange(stream, 400000, 10).size(), 0u) << checked;
    }
}

TEST(ZipStream, InMemoryUpToLimitBlockModeAbove)
{
    const std::int64_t limit = std::max(4 * ZipBlockSize, ZipInMemoryLimit);
    const tUInt8s content = MakeText(std::size_t(limit + 1), 9);
    TEntryFixture entry(RawDeflate(content));
    TZipStream atLimit(&entry.Archive, entry.Offset, entry.PackedSize, limit, 8);
    EXPECT_TRUE(atLimit.InMemory());
    // The packed data holds limit + 1 bytes, but the declared size ends the content, so 3 bytes
    // come back and not 4.
    EXPECT_EQ(ReadRange(atLimit, limit - 3, 10), Slice(content, limit - 3, 3));

    // One byte more in the declared size is enough to change to block mode; the same range now
    // gives 4 bytes.
    TZipStream above(&entry.Archive, entry.Offset, entry.PackedSize, limit + 1, 8);
    EXPECT_FALSE(above.InMemory());
    EXPECT_EQ(above.BlockSize(), ZipBlockSize);
    EXPECT_EQ(ReadRange(above, limit - 3, 10), Slice(content, limit - 3, 4));
    EXPECT_EQ(above.Size(), limit + 1);

    // The same declared size with method 0 stays in memory, so the choice depends on the method as
    // well as the size.
    TZipStream stored(&entry.Archive, entry.Offset, entry.PackedSize, limit + 1, 0);
    EXPECT_TRUE(stored.InMemory());
}

TEST(ZipStream, CursorPoolGrowsWithBlockCount)
{
    const tUInt8s packed = RawDeflate(MakeText(1000, 10));
    TEntryFixture entry(packed);
    // The pool grows far more slowly than the entry: 40 blocks get 10 slots, 400 get 28 and a
    // million get 171.
    struct Case {
        std::int64_t blocks;
        int slots;
    } cases[] = {{5, 1}, {8, 1}, {10, 3}, {40, 10}, {400, 28}, {1000000, 171}};
    for (const Case& c : cases) {
        // The entry really holds 1000 bytes; the slots follow from the declared size alone, and
        // construction must neither start a cursor nor hold a block.
        TZipStream stream(&entry.Archive, entry.Offset, entry.PackedSize, c.blocks * Block + 17, 8);
        EXPECT_EQ(stream.CursorSlotCount(), c.slots) << c.blocks;
        EXPECT_EQ(stream.CursorCount(), 0);
        EXPECT_EQ(stream.HeldBlockCount(), 0);
    }
}

// ---- block mode over the real data set ---------------------------------------------

class DataSetEntry : public ::testing::Test
{
  protected:
    // Loads both files once for all tests of the fixture; the tests share these buffers and must
    // not change them.
    static void SetUpTestSuite()
    {
        Zip = new tUInt8s(ReadFile(TAVRO_DATA_DIR "/TavroDataSet.zip"));
        Text = new tUInt8s(ReadFile(TAVRO_DATA_DIR "/TavroDataSet.txt"));
    }
    static void TearDownTestSuite()
    {
        delete Zip;
        delete Text;
    }

    void SetUp() override
    {
        // Keeps the header reads below within the buffer, as the last field read ends at byte 29.
        ASSERT_GT(Zip->size(), 30u);
        ASSERT_EQ(Text->size(), 2198207u);
        // ZIP numbers are little-endian; putting them together byte by byte works at any alignment
        // and on any host.
        const auto u16 = [](std::size_t at) { return std::uint16_t((*Zip)[at] | (*Zip)[at + 1] << 8); };
        const auto u32 = [&](std::size_t at) {
            return std::uint32_t(u16(at) | std::uint32_t(u16(at + 2)) << 16);
        };
        ASSERT_EQ(u32(0), 0x04034b50u);
        Flags = u16(6);
        Method = u16(8);
        PackedSize = u32(18);
        ContentSize = u32(22);
        // The data follows the 30 fixed header bytes, the name and the extra field; here the last
        // two add up to 16, giving 46.
        Offset = 30 + u16(26) + u16(28);
        ASSERT_EQ(Method, 8);
        ASSERT_EQ(Offset, 46);
        ASSERT_EQ(ContentSize, 2198207);
        RegisterEmbeddedResource({"Z", "TESTZIP", Zip->data(), Zip->size()});
        // Opened in lower case though registered in upper case, so the lookup has to ignore case.
        Resource = std::make_unique<TkpResourceStream>("Z", "testzip");
        Stream = std::make_unique<TZipStream>(Resource.get(), Offset, PackedSize, ContentSize, Method);
        Stream->SetFlags(Flags);
    }
    void TearDown() override
    {
        // Runs opposite to SetUp: the entry stream points at the resource stream, and that one
        // reads the registered resource, so each goes before what it depends on.
        Stream.reset();
        Resource.reset();
        UnregisterEmbeddedResource("Z", "TESTZIP");
    }

    // Memory limits that must hold after any access pattern: at most four decoded blocks, and no
    // more cursors than slots.
    void ExpectBounded() const
    {
        EXPECT_LE(Stream->HeldBlockCount(), 4);
        EXPECT_LE(Stream->CursorCount(), Stream->CursorSlotCount());
    }

    static inline tUInt8s* Zip = nullptr;
    static inline tUInt8s* Text = nullptr;
    std::uint16_t Flags = 0, Method = 0;
    std::int64_t PackedSize = 0, ContentSize = 0, Offset = 0;
    std::unique_ptr<TkpResourceStream> Resource;
    std::unique_ptr<TZipStream> Stream;
};

TEST_F(DataSetEntry, WholeReadInflatesEveryBlockOnce)
{
    ASSERT_FALSE(Stream->InMemory());
    EXPECT_EQ(Stream->Size(), 2198207);
    EXPECT_EQ(Stream->CursorSlotCount(), 1);
    tUInt8s got(Text->size());
    Stream->ReadBuffer(got.data(), std::int64_t(got.size()));
    EXPECT_TRUE(got == *Text);
    // One pass through the entry decodes nothing twice and needs a single cursor; afterwards the
    // four block places stay filled.
    EXPECT_EQ(Stream->BlocksInflated(), 8);
    EXPECT_EQ(Stream->CursorsStarted(), 1);
    EXPECT_EQ(Stream->HeldBlockCount(), 4);
    EXPECT_EQ(Stream->CursorCount(), 0) << "the tail is held; the cursor is gone";
    EXPECT_EQ(Stream->Read(got.data(), 10), 0);
}

TEST_F(DataSetEntry, WholeContentInflatesInOnePassWithoutBlocks)
{
    // Given before the one-pass read, which compares its result with this checksum and refuses a
    // mismatch.
    Stream->SetExpectedCrc(std::uint32_t(crc32(0, Text->data(), uInt(Text->size()))), u"TavroDataSet.txt");
    tUInt8s got(Text->size());
    ASSERT_TRUE(Stream->ReadWhole(got.data(), std::int64_t(got.size())));
    EXPECT_TRUE(got == *Text);
    EXPECT_EQ(Stream->Position(), ContentSize);
    // Zero counters show that the content went straight into the caller's buffer, without the
    // block machinery.
    EXPECT_EQ(Stream->BlocksInflated(), 0);
    EXPECT_EQ(Stream->CursorsStarted(), 0);
    EXPECT_EQ(Stream->HeldBlockCount(), 0);
    // The stream still serves any range afterwards, through its blocks.
    EXPECT_EQ(ReadRange(*Stream, 3 * Block - 10, 100), Slice(*Text, 3 * Block - 10, 100));
    // The range read left the position at 3 * Block + 90, and a one-pass read is accepted only
    // from position 0.
    EXPECT_FALSE(Stream->ReadWhole(got.data(), std::int64_t(got.size()))) << "not at the start";
}

TEST_F(DataSetEntry, BackwardReadsInThousandBytePieces)
{
    const std::int64_t size = ContentSize;
    tUInt8s got(static_cast<std::size_t>(size));
    std::int64_t inflatedAtTail = -1;
    for (std::int64_t end = size; end > 0; end -= 1000) {
        // The size is no multiple of 1000, so the final piece is shorter: end is 207 and start is
        // held at 0.
        const std::int64_t start = std::max<std::int64_t>(0, end - 1000);
        Stream->SetPosition(start);
        Stream->ReadBuffer(got.data() + start, end - start);
        ExpectBounded();
        // Once both end blocks are held, reads inside them touch no cursor.
        if (start >= size - Block) {
            // The first read in the tail sets the reference count; later reads inside the last
            // Block bytes must not raise it.
            if (inflatedAtTail < 0)
                inflatedAtTail = Stream->BlocksInflated();
            EXPECT_EQ(Stream->BlocksInflated(), inflatedAtTail);
        }
    }
    EXPECT_TRUE(got == *Text);
    const std::int64_t inflated = Stream->BlocksInflated();
    const std::int64_t started = Stream->CursorsStarted();
    // Covers both edges of the first block and of the last Block bytes; both have to be still held
    // after the whole backward pass, so neither counter may move.
    for (std::int64_t start : {std::int64_t(0), Block - 1000, size - Block, size - 1000}) {
        EXPECT_EQ(ReadRange(*Stream, start, 1000), Slice(*Text, start, 1000));
    }
    EXPECT_EQ(Stream->BlocksInflated(), inflated);
    EXPECT_EQ(Stream->CursorsStarted(), started);
}

TEST_F(DataSetEntry, RandomReadsMatchText)
{
    std::mt19937 random(42);
    for (int i = 0; i < 300; ++i) {
        // Can reach 9 bytes past the end, where stream and Slice both have to give an empty
        // result.
        const std::int64_t start = std::int64_t(random() % (ContentSize + 10));
        // Half of the reads stay below 3000 bytes and the rest go up to 599999, mixing reads
        // inside a block with reads over several.
        const auto count = std::int32_t(random() % 2 == 0 ? random() % 3000 : random() % 600000);
        ASSERT_EQ(ReadRange(*Stream, start, count), Slice(*Text, start, count)) << start << "+" << count;
        ExpectBounded();
    }
}

TEST_F(DataSetEntry, ReadsThroughAnotherReaderOfTheSameArchive)
{
    TZipStream other(Resource.get(), Offset, PackedSize, ContentSize, Method);
    // One stream moves forward while the other moves back, each shifting the position of the
    // shared resource stream. The last start is 2100014, which puts the other reader at 28193, so
    // its position never turns negative.
    for (std::int64_t start = 0; start < ContentSize; start += 150001) {
        EXPECT_EQ(ReadRange(*Stream, start, 70000), Slice(*Text, start, 70000));
        EXPECT_EQ(ReadRange(other, ContentSize - start - 70000, 70000),
                  Slice(*Text, ContentSize - start - 70000, 70000));
    }
}

// ---- block mode over larger and damaged entries --------------------------------------

TEST(ZipStream, ManyBlocksStayWithinBlocksAndCursors)
{
    const tUInt8s content = MakeText(std::size_t(40 * Block + 12345), 11);
    TEntryFixture entry(RawDeflate(content, 1));
    TZipStream stream(&entry.Archive, entry.Offset, entry.PackedSize, std::int64_t(content.size()), 8);
    ASSERT_EQ(stream.CursorSlotCount(), 10);

    tUInt8s sequential;
    tUInt8s piece(65536);
    // A read of 0 marks the end and stops the loop.
    while (const std::int32_t got = stream.Read(piece.data(), std::int32_t(piece.size())))
        sequential.insert(sequential.end(), piece.begin(), piece.begin() + got);
    EXPECT_TRUE(sequential == content);
    // Reading in 64 KiB pieces must cost no more than one large read: one cursor and no block
    // decoded again.
    EXPECT_EQ(stream.BlocksInflated(), 40) << "each block once";
    EXPECT_EQ(stream.CursorsStarted(), 1);

    std::mt19937 random(7);
    for (int i = 0; i < 60; ++i) {
        const std::int64_t start = std::int64_t(random() % content.size());
        // Lengths run from 0 to just under two blocks, so a read can touch up to three of them.
        const auto count = std::int32_t(random() % (2 * Block));
        ASSERT_EQ(ReadRange(stream, start, count), Slice(content, start, count)) << start << "+" << count;
        EXPECT_LE(stream.HeldBlockCount(), 4);
        EXPECT_LE(stream.CursorCount(), 10);
    }
}

TEST(ZipStream, ExpansionIsBoundedByDeclaredSize)
{
    // 64 MiB of zeros shrink to under 200000 bytes, so a tiny entry could expand far beyond what
    // it declares.
    const tUInt8s zeros(64u << 20, 0);
    TEntryFixture entry(RawDeflate(zeros, 9));
    ASSERT_LT(entry.PackedSize, 200000);
    const std::int64_t declared = 5 * Block + 5;
    TZipStream stream(&entry.Archive, entry.Offset, entry.PackedSize, declared, 8);
    ASSERT_FALSE(stream.InMemory());
    // Filled with ones so that any byte the read leaves untouched differs from the expected zeros.
    tUInt8s got(static_cast<std::size_t>(declared + 1000), 1);
    EXPECT_EQ(stream.Read(got.data(), std::int32_t(got.size())), declared);
    got.resize(std::size_t(declared));
    EXPECT_TRUE(got == tUInt8s(std::size_t(declared), 0));
    EXPECT_EQ(stream.Size(), declared);
    EXPECT_LE(stream.HeldBlockCount(), 4);
}

TEST(ZipStream, ContentShorterThanDeclaredEndsReads)
{
    const tUInt8s content = MakeText(std::size_t(3 * Block + 100), 12);
    TEntryFixture entry(RawDeflate(content));
    const std::int64_t declared = 7 * Block;
    TZipStream stream(&entry.Archive, entry.Offset, entry.PackedSize, declared, 8);
    ASSERT_FALSE(stream.InMemory());
    tUInt8s got(static_cast<std::size_t>(declared));
    // ReadBuffer must deliver the full count or raise, whereas the plain Read below returns the
    // shorter real content.
    EXPECT_THROW(stream.ReadBuffer(got.data(), declared), EReadError);
    EXPECT_EQ(ReadRange(stream, 0, std::int32_t(declared)), content);
    // Lies inside the declared size but past the real content, and has to read as the end rather
    // than as an error.
    EXPECT_EQ(ReadRange(stream, 5 * Block, 100).size(), 0u);
    EXPECT_EQ(ReadRange(stream, 3 * Block, 200), Slice(content, 3 * Block, 200));

    // A far larger declared size costs only the real content, not a walk to the position.
    TZipStream huge(&entry.Archive, entry.Offset, entry.PackedSize, std::int64_t(1) << 40, 8);
    EXPECT_EQ(ReadRange(huge, std::int64_t(1) << 39, 100).size(), 0u);
    EXPECT_LE(huge.BlocksInflated(), 6);
    // Having found the real end early must not spoil valid ranges; this one takes 50 bytes from
    // each side of a block boundary.
    EXPECT_EQ(ReadRange(huge, Block - 50, 100), Slice(content, Block - 50, 100));
}

// Whatever keeps the one-pass inflate from the whole content leaves the stream to the normal
// read, which then fails as it always did.
TEST(ZipStream, WholeReadFallsBackToTheNormalReadOnAnyFault)
{
    const tUInt8s content = MakeText(std::size_t(5 * Block + 321), 14);
    const auto crc = std::uint32_t(crc32(0, content.data(), uInt(content.size())));
    // Two blocks' worth of good data, then a reserved block type; the filler behind it keeps the
    // input from merely running out there.
    tUInt8s damaged = RawDeflate(content, 6, std::size_t(2 * Block));
    damaged.push_back(0x07);
    damaged.resize(damaged.size() + 5000, 0x33);
    enum class TFault { None, ShortContent, DamagedBlock, WrongChecksum, SizeAsked };
    struct Case {
        TFault fault;
        const char* message; // what the normal whole read raises; nullptr: it succeeds
    } cases[] = {
        {TFault::None, nullptr},
        {TFault::ShortContent, "File (t.txt) in the archive is damaged: its CRC-32 does not match."},
        {TFault::DamagedBlock, "invalid block type"},
        {TFault::WrongChecksum, "File (t.txt) in the archive is damaged: its CRC-32 does not match."},
        {TFault::SizeAsked, nullptr},
    };
    for (const Case& c : cases) {
        TEntryFixture entry(c.fault == TFault::DamagedBlock ? damaged : RawDeflate(content));
        // ShortContent claims one block more than the data holds, so decoding ends cleanly but too
        // early.
        const std::int64_t declared =
            std::int64_t(content.size()) + (c.fault == TFault::ShortContent ? Block : 0);
        TZipStream stream(&entry.Archive, entry.Offset, entry.PackedSize, declared, 8);
        stream.SetExpectedCrc(c.fault == TFault::WrongChecksum ? crc ^ 1 : crc, u"t.txt");
        ASSERT_FALSE(stream.InMemory());
        tUInt8s got(static_cast<std::size_t>(declared));
        // One byte less than the declared size is not the whole content, so the one-pass read has
        // to decline although the data is sound.
        const std::int64_t asked = c.fault == TFault::SizeAsked ? declared - 1 : declared;
        EXPECT_EQ(stream.ReadWhole(got.data(), asked), c.fault == TFault::None) << int(c.fault);
        // A refusal must leave the position at 0 and start no cursor, so the normal read begins as
        // if nothing had been tried.
        EXPECT_EQ(stream.Position(), c.fault == TFault::None ? declared : 0) << int(c.fault);
        EXPECT_EQ(stream.CursorsStarted(), 0) << int(c.fault);
        if (c.fault == TFault::None) {
            EXPECT_TRUE(got == content);
            continue;
        }
        stream.SetPosition(0);
        if (c.message)
            EXPECT_EQ(MessageOf<std::exception>([&] { stream.ReadBuffer(got.data(), declared); }), c.message)
                << int(c.fault);
        else
            EXPECT_NO_THROW(stream.ReadBuffer(got.data(), declared));
    }
}

TEST(ZipStream, DamagedBlockRaisesAndIsNotServedLater)
{
    const tUInt8s content = MakeText(std::size_t(6 * Block), 13);
    // Puts the damage 5000 bytes into the third block, leaving two whole blocks and part of a
    // third that can be decoded.
    const std::size_t damageAt = std::size_t(2 * Block + 5000);
    tUInt8s stored = RawDeflate(content, 6, damageAt);
    stored.push_back(0x07);
    stored.resize(stored.size() + 5000, 0x33);
    TEntryFixture entry(stored);
    TZipStream stream(&entry.Archive, entry.Offset, entry.PackedSize, std::int64_t(content.size()), 8);
    ASSERT_FALSE(stream.InMemory());

    EXPECT_EQ(ReadRange(stream, 10, 100), Slice(content, 10, 100));
    tUInt8s got(static_cast<std::size_t>(Block));
    stream.SetPosition(2 * Block);
    // Asks for the whole third block, so the read runs into the damage and raises instead of
    // returning the good part.
    EXPECT_EQ(MessageOf<EZDecompressionError>([&] { stream.Read(got.data(), std::int32_t(Block)); }),
              "invalid block type");
    // Once the error was raised, the good bytes before the damage are served: the range starts 50
    // bytes ahead of it and gets 50 of 100.
    EXPECT_EQ(ReadRange(stream, std::int64_t(damageAt) - 50, 100),
              Slice(content, std::int64_t(damageAt) - 50, 50));
    // Past the damage, in the same block or a later one, reads come back empty; bytes that were
    // never decoded must not be passed off as content.
    EXPECT_EQ(ReadRange(stream, 2 * Block + 6000, 10).size(), 0u);
    EXPECT_EQ(ReadRange(stream, 5 * Block, 10).size(), 0u);
    // A block before the damaged one has to stay readable after the failure.
    EXPECT_EQ(ReadRange(stream, Block + 7, 10), Slice(content, Block + 7, 10));
}

} // namespace
