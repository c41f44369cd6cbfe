/*
 * Checks the stream classes by reading and writing small in-memory contents whose bytes tell their
 * own offset. A memory stream serves as parent, a sub-stream shows a window of it between an
 * optional header and trailer, and a resource stream reads bytes registered in the program.
 * Positions are compared after each seek, resize or change of window, because later reads start
 * from them. The parent must outlive the sub-streams that point at it, so it is declared first in
 * each test. Refusals are checked by their exact message or their exception type.
 */
#include "archive/kpResources.h"
#include "archive/kpStreams.h"
#include "archive/tests/MessageOf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace
{

// Each value is its index plus first, so a byte read through a window names the parent offset it
// came from: Counting(10, 30) gives 30 to 39. Values wrap above 255.
tUInt8s Counting(int count, int first = 0)
{
    tUInt8s bytes(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        bytes[std::size_t(i)] = std::uint8_t(first + i);
    return bytes;
}

// Makes a single Read call and cuts the buffer to the count it reports, so a short read shows up
// as a smaller result. A negative count gets an empty buffer but still reaches Read unchanged.
tUInt8s ReadAll(TStream& stream, std::int32_t count)
{
    tUInt8s out(static_cast<std::size_t>(std::max(count, 0)));
    out.resize(std::size_t(stream.Read(out.data(), count)));
    return out;
}

// A sub-stream whose writes go through, to exercise the write path.
class TWritableSubStream : public TSubStream
{
  public:
    using TSubStream::TSubStream;
    void AllowWrites() { FReadOnly = false; }
};

TEST(SeekStream, SeeksClampToContent)
{
    TMemoryStream parent(Counting(100));
    TSubStream stream(&parent, 0, 100);
    constexpr auto Max = std::numeric_limits<std::int64_t>::max();
    constexpr auto Min = std::numeric_limits<std::int64_t>::min();
    // Each case starts at 50 in 100 bytes. From the current position -60 would give -10 and is
    // held at 0. The extreme offsets check that the sum does not wrap: 50 + Max must end at 100,
    // not at a negative position. Origin 7 is outside the enumeration and leaves the position at
    // 50.
    struct Case {
        std::int64_t start;
        std::int64_t offset;
        TSeekOrigin origin;
        std::int64_t expected;
    } cases[] = {
        {50, -5, soBeginning, 0},    {50, 110, soBeginning, 100}, {50, 10, soCurrent, 60},
        {50, -60, soCurrent, 0},     {50, -10, soEnd, 90},        {50, 10, soEnd, 100},
        {50, Max, soCurrent, 100},   {50, Min, soCurrent, 0},     {50, Max, soEnd, 100},
        {50, 3, TSeekOrigin(7), 50},
    };
    for (const Case& c : cases) {
        stream.SetPosition(c.start);
        EXPECT_EQ(stream.Seek(c.offset, c.origin), c.expected) << c.offset << " from " << int(c.origin);
        EXPECT_EQ(stream.Position(), c.expected);
    }
}

TEST(SeekStream, ReadingPositionAppliesClampAfterWindowShrinks)
{
    TMemoryStream parent(Counting(100));
    TSubStream stream(&parent, 10, 80);
    stream.SetPosition(50);
    // The window offset stays at 10, so the position is not reset, yet 50 now lies beyond the new
    // size of 20.
    stream.SetWindow(10, 20);
    EXPECT_EQ(stream.Size(), 20);
    std::uint8_t byte = 0;
    EXPECT_EQ(stream.Read(&byte, 1), 0);
    // An unknown origin moves nothing, so the result shows the position as already clamped to 20.
    EXPECT_EQ(stream.Seek(0, TSeekOrigin(9)), 20);
    EXPECT_EQ(stream.Position(), 20);
}

TEST(SubStream, WindowIsCutToParent)
{
    TMemoryStream parent(Counting(100));
    // The length is what the parent can supply: at offset 40 a request for 1000 leaves 100 - 40 =
    // 60. A negative offset gives an empty window, not the part of the range that would overlap
    // the parent.
    struct Case {
        std::int64_t offset;
        std::int64_t count;
        std::int64_t length;
    } cases[] = {
        {40, 1000, 60}, {10, 20, 20}, {0, 100, 100}, {100, 10, 0}, {150, 10, 0},
        {99, 5, 1},     {10, -3, 0},  {-5, 10, 0},   {10, 0, 0},
    };
    for (const Case& c : cases) {
        TSubStream stream(&parent, c.offset, c.count);
        EXPECT_EQ(stream.WindowLength(), c.length) << c.offset << "," << c.count;
        EXPECT_EQ(stream.Size(), c.length);
        // Asks for more than any window here holds, so the result is the whole window.
        const tUInt8s got = ReadAll(stream, 2000);
        ASSERT_EQ(std::int64_t(got.size()), c.length);
        if (c.length > 0) {
            EXPECT_EQ(got, Counting(int(c.length), int(c.offset)));
        }
    }
}

TEST(SubStream, HeaderWindowAndTrailerReadInOrder)
{
    TMemoryStream parent(Counting(100));
    TSubStream stream(&parent, 30, 10);
    stream.SetHeaderLength(2);
    // The length has to be set first, since that is what provides the bytes written here; with
    // length 0 HeaderBytes returns null.
    stream.HeaderBytes()[0] = 0xA1;
    stream.HeaderBytes()[1] = 0xA2;
    EXPECT_EQ(stream.Size(), 12);
    EXPECT_EQ(stream.Header(), (tUInt8s{0xA1, 0xA2}));

    tUInt8s expected = {0xA1, 0xA2};
    const tUInt8s window = Counting(10, 30);
    expected.insert(expected.end(), window.begin(), window.end());
    EXPECT_EQ(ReadAll(stream, 12), expected);

    stream.SetTrailer({0xF1, 0xF2, 0xF3});
    // 2 header bytes, 10 from the window and 3 from the trailer.
    EXPECT_EQ(stream.Size(), 15);
    expected.insert(expected.end(), {0xF1, 0xF2, 0xF3});
    // Every piece size, starting anywhere, gives the same bytes; the parent is moved away
    // between reads, as other readers sharing it would.
    for (int piece = 1; piece <= 16; ++piece) {
        // The starts fall in all three parts, and a piece of 16 is longer than the whole 15 bytes,
        // so reads cross one or both borders.
        for (int start = 0; start < 15; ++start) {
            stream.SetPosition(start);
            tUInt8s got;
            for (;;) {
                parent.SetPosition(77);
                const tUInt8s part = ReadAll(stream, piece);
                // An empty read is the only end mark; a short one just continues with the next
                // piece.
                if (part.empty())
                    break;
                got.insert(got.end(), part.begin(), part.end());
            }
            ASSERT_EQ(got, tUInt8s(expected.begin() + start, expected.end())) << piece << "/" << start;
        }
    }
    EXPECT_EQ(stream.Position(), 15);
    EXPECT_EQ(ReadAll(stream, 5).size(), 0u);
    EXPECT_EQ(ReadAll(stream, 0).size(), 0u);
}

TEST(SubStream, HeaderLengthChangesMovePosition)
{
    // A position in the window keeps pointing at the same window byte: 5 becomes 7 when the header
    // grows from 0 to 2. The border counts as window, so 2 becomes 4, while position 1 inside the
    // header stays. A new length of -1 acts as 0, taking 4 to 2.
    struct Case {
        int oldLength;
        std::int64_t position;
        int newLength;
        std::int64_t expected;
    } cases[] = {
        {0, 0, 2, 0}, {0, 5, 2, 7}, {2, 5, 0, 3}, {2, 1, 4, 1}, {2, 2, 4, 4}, {2, 4, -1, 2}, {3, 6, 3, 6},
    };
    TMemoryStream parent(Counting(100));
    for (const Case& c : cases) {
        TSubStream stream(&parent, 20, 10);
        stream.SetHeaderLength(c.oldLength);
        stream.SetPosition(c.position);
        stream.SetHeaderLength(c.newLength);
        EXPECT_EQ(stream.Position(), c.expected)
            << c.oldLength << "->" << c.newLength << " at " << c.position;
        EXPECT_EQ(stream.HeaderLength(), std::max(c.newLength, 0));
        EXPECT_EQ(stream.Size(), std::max(c.newLength, 0) + 10);
    }
    TSubStream grown(&parent, 20, 10);
    grown.SetHeaderLength(3);
    EXPECT_EQ(grown.Header(), tUInt8s(3, 0));
    grown.SetHeaderLength(0);
    EXPECT_EQ(grown.HeaderBytes(), nullptr);
}

TEST(SubStream, WindowAndParentChanges)
{
    TMemoryStream parent(Counting(100));
    TMemoryStream shorter(Counting(50));
    TSubStream stream(&parent, 20, 30);
    stream.SetPosition(10);
    stream.SetWindow(20, 40);
    EXPECT_EQ(stream.Position(), 10) << "length only";
    // Position 10 would now mean another parent byte, so a changed offset starts again at 0,
    // unlike the change of length above.
    stream.SetWindow(25, 40);
    EXPECT_EQ(stream.Position(), 0) << "offset moved";
    EXPECT_EQ(ReadAll(stream, 1), tUInt8s{25});

    // A new parent shortens the window but never lengthens it.
    stream.SetPosition(5);
    // The window began at 25 with length 40; a parent of 50 bytes leaves 50 - 25 = 25.
    stream.SetParent(&shorter);
    EXPECT_EQ(stream.WindowLength(), 25);
    EXPECT_EQ(stream.Position(), 0);
    stream.SetParent(&parent);
    EXPECT_EQ(stream.WindowLength(), 25);

    stream.SetParent(nullptr);
    EXPECT_EQ(stream.Size(), 0);
    stream.SetWindow(70, 10);
    EXPECT_EQ(stream.WindowOffset(), 25) << "no parent: offset not recorded";
    EXPECT_EQ(stream.WindowLength(), 0);

    TSubStream orphan(nullptr, 10, 10);
    EXPECT_EQ(orphan.Size(), 0);
    EXPECT_EQ(orphan.WindowOffset(), 0);
    EXPECT_EQ(ReadAll(orphan, 10).size(), 0u);
}

TEST(SubStream, ShortParentRaisesReadError)
{
    TMemoryStream parent(Counting(100));
    TSubStream stream(&parent, 50, 50);
    // The window was cut to the parent when it was made and still claims 50 bytes, but only 10
    // remain behind offset 50. Read must raise instead of returning a short count.
    parent.SetSize(60);
    std::uint8_t buffer[50];
    EXPECT_THROW(stream.Read(buffer, 50), EReadError);
}

TEST(SubStream, WritesAreRefusedUnlessAllowed)
{
    TMemoryStream parent(Counting(20));
    TSubStream readOnly(&parent, 5, 10);
    const std::uint8_t bytes[4] = {9, 9, 9, 9};
    EXPECT_EQ(MessageOf<EStreamError>([&] { readOnly.Write(bytes, 4); }), "Cannot write to readonly stream.");
    EXPECT_EQ(MessageOf<EStreamError>([&] { readOnly.WriteBuffer(bytes, 4); }),
              "Cannot write to readonly stream.");
    EXPECT_EQ(MessageOf<EStreamError>([&] { readOnly.SetSize(3); }), "This stream is not resizable.");
    // The refused calls must not have touched the parent before raising.
    EXPECT_EQ(parent.Data(), Counting(20));

    TWritableSubStream writable(&parent, 5, 10);
    writable.AllowWrites();
    writable.SetHeaderLength(2);
    writable.SetTrailer({0, 0});
    const tUInt8s all(20, 0xEE);
    // Starting at 1 leaves one header byte, 10 window bytes and 2 trailer bytes, which is the 13
    // that Write reports out of 20.
    writable.SetPosition(1);
    EXPECT_EQ(writable.Write(all.data(), 20), 13) << "nothing grows";
    EXPECT_EQ(writable.Header(), (tUInt8s{0, 0xEE}));
    EXPECT_EQ(writable.Trailer(), tUInt8s(2, 0xEE));
    tUInt8s expectedParent = Counting(20);
    std::fill(expectedParent.begin() + 5, expectedParent.begin() + 15, 0xEE);
    EXPECT_EQ(parent.Data(), expectedParent);
    EXPECT_EQ(parent.Size(), 20);
}

TEST(ReadOnlySeekStream, RefusesWritingAndResizing)
{
    // The name is not registered, so the refusals are checked on an empty stream.
    TkpResourceStream stream("Z", "no such resource");
    const std::uint8_t byte = 1;
    EXPECT_EQ(MessageOf<EStreamError>([&] { stream.Write(&byte, 1); }), "Cannot write to readonly stream.");
    EXPECT_EQ(MessageOf<EStreamError>([&] { stream.SetSize(10); }), "This stream is not resizable.");
}

TEST(Stream, ReadBufferAndWriteBufferNeedEveryByte)
{
    TMemoryStream stream(Counting(10));
    std::uint8_t buffer[11] = {};
    stream.ReadBuffer(buffer, 10);
    EXPECT_EQ(tUInt8s(buffer, buffer + 10), Counting(10));
    stream.SetPosition(5);
    // Only 5 bytes remain after position 5, so asking for 6 raises.
    EXPECT_EQ(MessageOf<EStreamError>([&] { stream.ReadBuffer(buffer, 6); }), "Stream read error");
    EXPECT_THROW(stream.ReadBuffer(buffer, -1), EReadError);
    stream.ReadBuffer(buffer, 0);

    TSubStream readOnly(&stream, 0, 10);
    EXPECT_THROW(readOnly.WriteBuffer(buffer, 1), EStreamError);
    stream.SetPosition(8);
    // Bytes 8 and 9 are overwritten and two are appended, giving 12.
    stream.WriteBuffer(buffer, 4);
    EXPECT_EQ(stream.Size(), 12);
}

TEST(ResourceStream, FindsResourceIgnoringCase)
{
    static const unsigned char bytes[] = "PK fixture bytes";
    const TEmbeddedResource* previous = FindEmbeddedResource("Z", "DATASET");
    // The entry is copied before registering, so restoring it does not depend on what the pointer
    // leads to afterwards.
    const TEmbeddedResource saved = previous ? *previous : TEmbeddedResource{};
    // The size leaves out the closing NUL of the literal, so the resource has 16 bytes.
    RegisterEmbeddedResource({"Z", "DATASET", bytes, sizeof bytes - 1});

    TkpResourceStream stream("z", "dataset");
    EXPECT_EQ(stream.Size(), std::int64_t(sizeof bytes - 1));
    const tUInt8s first = ReadAll(stream, 2);
    EXPECT_EQ(std::string(first.begin(), first.end()), "PK");
    stream.Seek(-5, soEnd);
    const tUInt8s last = ReadAll(stream, 100);
    EXPECT_EQ(std::string(last.begin(), last.end()), "bytes");
    EXPECT_EQ(ReadAll(stream, 100).size(), 0u);

    // A window onto the read-only resource reads like any other.
    TSubStream window(&stream, 3, 7);
    const tUInt8s middle = ReadAll(window, 100);
    EXPECT_EQ(std::string(middle.begin(), middle.end()), "fixture");

    TkpResourceStream missing("Z", "DATASET2");
    EXPECT_EQ(missing.Size(), 0);
    EXPECT_EQ(ReadAll(missing, 10).size(), 0u);
    TkpResourceStream otherType("RCDATA", "DATASET");
    EXPECT_EQ(otherType.Size(), 0);

    // The registry is shared by the whole process, so an earlier entry is put back for the tests
    // that follow.
    UnregisterEmbeddedResource("Z", "DATASET");
    if (previous)
        RegisterEmbeddedResource(saved);
}

TEST(MemoryStream, WritesGrowAndResizeClampsPosition)
{
    TMemoryStream stream;
    const tUInt8s bytes = Counting(8);
    EXPECT_EQ(stream.Write(bytes.data(), 8), 8);
    EXPECT_EQ(stream.Size(), 8);
    stream.SetPosition(6);
    // From 6, the first two bytes replace old ones and the other two grow the stream from 8 to 10.
    stream.Write(bytes.data(), 4);
    EXPECT_EQ(stream.Data(), (tUInt8s{0, 1, 2, 3, 4, 5, 0, 1, 2, 3}));
    // The position stood at 10 and is pulled back to the new end.
    stream.SetSize(3);
    EXPECT_EQ(stream.Position(), 3);
    EXPECT_THROW(stream.SetSize(-1), EStreamError);
}

} // namespace
