// Any byte string as a ZIP archive: its directory read from a memory stream, then every
// entry it lists read to the end and at a few positions taken from the input. A clean
// error is fine; a crash, a sanitizer report, a hang or bytes that could not have come
// from the input are not.
#include "archive/kpArchiveZip.h"
#include "archive/kpStreams.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace
{

// Entries beyond this many are left alone: the directory itself is still read whole.
constexpr int MaxEntries = 64;

[[noreturn]] void Fail(const char* what, long long a, long long b)
{
    std::fprintf(stderr, "fuzz_zip: %s (%lld, %lld)\n", what, a, b);
    std::abort();
}

// Deterministic positions and lengths drawn from the input itself.
class TDraw
{
  public:
    TDraw(const std::uint8_t* data, std::size_t size)
    {
        for (std::size_t i = 0; i < size; ++i)
            FState = (FState ^ data[i]) * 0x100000001b3ULL;
    }
    std::uint64_t Next()
    {
        FState ^= FState >> 33;
        FState *= 0xff51afd7ed558ccdULL;
        FState ^= FState >> 33;
        return FState;
    }

  private:
    std::uint64_t FState = 0xcbf29ce484222325ULL;
};

// What an entry can hold at most: deflate expands at most 1032 times, stored bytes not at all.
std::int64_t ContentBound(std::size_t inputSize)
{
    return std::int64_t(inputSize) * 1040 + 65536;
}

void ReadEntry(tZipArchive& archive, int index, TDraw& draw, std::size_t inputSize)
{
    std::unique_ptr<tFileArchiveStream> stream = archive.CreateEntryStream(archive.PathOf(index));
    if (stream->NodeIndex() != index)
        stream->SelectNode(index); // a second entry of the same path
    const std::int64_t size = stream->Size();
    if (size < 0)
        Fail("negative entry size", size, 0);

    // Sequentially, in pieces of a drawn length, never beyond the entry's size.
    std::vector<std::uint8_t> content;
    bool complete = false;
    try {
        const auto piece = std::int32_t(1 + draw.Next() % 70000);
        std::vector<std::uint8_t> buffer(std::size_t(piece) + 16, 0xA5);
        for (;;) {
            const std::int32_t got = stream->Read(buffer.data(), piece);
            if (got < 0 || got > piece)
                Fail("read count out of range", got, piece);
            if (buffer[std::size_t(piece)] != 0xA5)
                Fail("read past the count", piece, 0);
            if (got == 0)
                break;
            content.insert(content.end(), buffer.begin(), buffer.begin() + got);
            if (std::int64_t(content.size()) > size)
                Fail("entry delivers more than its size", std::int64_t(content.size()), size);
            if (std::int64_t(content.size()) > ContentBound(inputSize))
                Fail("more content than the input can hold", std::int64_t(content.size()),
                     std::int64_t(inputSize));
        }
        if (stream->Position() != std::int64_t(content.size()))
            Fail("position is not the count read", stream->Position(), std::int64_t(content.size()));
        complete = true;
    } catch (const std::exception&) {
    }

    // At drawn positions, inside, at and beyond the end; the bytes must be the same as
    // those read in order.
    const std::int64_t span = std::max<std::int64_t>(std::int64_t(content.size()), stream->Size()) + 2;
    for (int i = 0; i < 6; ++i) {
        const std::uint64_t r = draw.Next();
        std::int64_t position = std::int64_t(r % std::uint64_t(span));
        if (i == 4)
            position = std::int64_t(r >> 1); // anywhere, far beyond the end
        if (i == 5)
            position = -std::int64_t(r % 1000); // before the start: clamped
        const auto count = std::int32_t(draw.Next() % 300000);
        std::vector<std::uint8_t> buffer(std::size_t(count) + 1);
        try {
            stream->SetPosition(position);
            const std::int64_t at = stream->Position();
            if (at < 0 || at > stream->Size())
                Fail("seek outside 0..Size", at, stream->Size());
            const std::int32_t got = stream->Read(buffer.data(), count);
            if (got < 0 || got > count)
                Fail("read count out of range", got, count);
            if (complete && got > 0) {
                if (at + got > std::int64_t(content.size()))
                    Fail("random read beyond the sequential content", at + got, std::int64_t(content.size()));
                if (!std::equal(buffer.begin(), buffer.begin() + got, content.begin() + at))
                    Fail("random read differs from the sequential read", at, got);
            }
        } catch (const std::exception&) {
        }
    }

    // Through the archive's own entry reader.
    for (int i = 0; i < 2; ++i) {
        const auto count = std::int32_t(draw.Next() % 100000);
        const std::int64_t position = std::int64_t(draw.Next() % std::uint64_t(span));
        std::vector<std::uint8_t> buffer(std::size_t(count) + 1);
        try {
            const std::int64_t got = archive.ReadFileData(index, buffer.data(), count, position);
            if (got < 0 || got > count)
                Fail("ReadFileData count out of range", got, count);
            if (complete && got > 0 &&
                (position + got > std::int64_t(content.size()) ||
                 !std::equal(buffer.begin(), buffer.begin() + got, content.begin() + position)))
                Fail("ReadFileData differs from the sequential read", position, got);
        } catch (const std::exception&) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TMemoryStream stream(tUInt8s(data, data + size));
    tZipArchive archive;
    stream.SetPosition(std::int64_t(size / 2));
    (void)archive.IsArchiveStream(&stream);
    if (stream.Position() != std::int64_t(size / 2))
        Fail("IsArchiveStream moved the stream", stream.Position(), std::int64_t(size / 2));
    bool opened = false;
    try {
        opened = archive.OpenStream(&stream);
    } catch (const std::exception&) {
        // The tree keeps what was read before the error; its entries must fail cleanly.
    }
    TDraw draw(data, size);
    int entries = 0;
    for (int index = 1; index <= archive.HighIndex() && entries < MaxEntries; ++index) {
        if (!archive.IsValidNode(index))
            continue;
        ++entries;
        try {
            ReadEntry(archive, index, draw, size);
        } catch (const std::exception&) {
        }
    }

    // Opened again on the same stream, the archive lists the same entries.
    if (opened) {
        std::vector<std::u16string> before;
        for (int index = 1; index <= archive.HighIndex(); ++index)
            if (archive.IsValidNode(index))
                before.push_back(archive.PathOf(index));
        bool again = false;
        try {
            again = archive.OpenStream(&stream);
        } catch (const std::exception&) {
            Fail("second open failed", 0, 0);
        }
        std::vector<std::u16string> after;
        for (int index = 1; index <= archive.HighIndex(); ++index)
            if (archive.IsValidNode(index))
                after.push_back(archive.PathOf(index));
        if (!again || before != after)
            Fail("second open lists other entries", std::int64_t(before.size()), std::int64_t(after.size()));
    }
    return 0;
}
