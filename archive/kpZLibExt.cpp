/*
 * Reads ZIP entries, stored or deflated, as streams of their content. TZipSubStream presents the
 * packed bytes, TZDecompressionStream inflates them forwards, and the two ZIP streams on top
 * decide how much to hold. TSimpleZipStream decodes the whole entry at its first Read. TZipStream
 * chooses in its constructor between that, direct reading of large stored entries, and a few
 * cached blocks fed by a pool of inflating cursors. An expected CRC must be set before reading
 * begins. In the last two modes FAvailable marks how far content may still be served, and it drops
 * when damage is met.
 */
#include "archive/kpZLibExt.h"

#include "archive/kpDataTree.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <span>

namespace
{

constexpr std::int64_t WholeReadPiece = 65536;

constexpr const char* InvalidOperationText = "Invalid stream operation";

std::string ZLibMessage(const z_stream& zs, int code)
{
    if (zs.msg)
        return zs.msg;
    const char* text = zError(code);
    return text ? text : "zlib error";
}

// Deflate expands at most 1032 times (258 bytes from a 2-bit code); a declared size beyond
// that cannot be the content of packed bytes.
constexpr std::int64_t MostDeflateExpansion = 1032;

// The raw deflate bytes of a ZIP sub-stream, the ones after its zlib header: in place where
// the archive stream holds them in memory, else read into a buffer of their own.
class TPackedBytes
{
  public:
    explicit TPackedBytes(TZipSubStream& source)
    {
        TStream* parent = source.Parent();
        const std::uint8_t* bytes = parent ? parent->BytesInPlace() : nullptr;
        const std::int64_t offset = source.WindowOffset();
        const std::int64_t length = source.WindowLength();
        // Compared by subtraction, as offset + length could overflow. The window holds no zlib
        // header, so nothing has to be skipped here.
        if (bytes && offset >= 0 && length >= 0 && length <= parent->Size() - offset) {
            FBytes = {bytes + offset, std::size_t(length)};
            return;
        }
        FCopy.resize(std::size_t(std::max<std::int64_t>(source.Size() - source.HeaderLength(), 0)));
        source.SetPosition(source.HeaderLength());
        std::size_t got = 0;
        while (got < FCopy.size()) {
            const auto want = std::int32_t(std::min<std::size_t>(FCopy.size() - got, 1u << 20));
            const std::int32_t n = source.Read(FCopy.data() + got, want);
            if (n <= 0)
                break;
            got += std::size_t(n);
        }
        FCopy.resize(got);
        FBytes = FCopy;
    }

    std::span<const std::uint8_t> Bytes() const { return FBytes; }

  private:
    // Points into the archive stream's memory or into FCopy, so it is valid while this object
    // lives and the archive stream is unchanged.
    std::span<const std::uint8_t> FBytes;
    tUInt8s FCopy;
};

// libdeflate inflates a whole entry about twice as fast as zlib, but only in one call, into
// a buffer of the content's size, and says no more than that it failed. It serves the case
// where the content comes out whole and its CRC-32 holds; every other case is left to zlib,
// which then reports, or serves, exactly what it always has.
bool InflateWholeChecked(std::span<const std::uint8_t> packed, std::uint8_t* out, std::int64_t size,
                         std::uint32_t expectedCrc)
{
    // With 100 packed bytes, 104231 / 1032 is 100 and may be tried, while 104232 / 1032 is 101 and
    // is refused before a decoder is allocated.
    if (size <= 0 || packed.empty() || size / MostDeflateExpansion > std::int64_t(packed.size()))
        return false;
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    if (!decompressor)
        return false;
    // Given no place to report the length, libdeflate succeeds only when the output fills size
    // exactly, so a shorter or longer content fails here.
    const libdeflate_result result = libdeflate_deflate_decompress(decompressor, packed.data(), packed.size(),
                                                                   out, std::size_t(size), nullptr);
    libdeflate_free_decompressor(decompressor);
    return result == LIBDEFLATE_SUCCESS && libdeflate_crc32(0, out, std::size_t(size)) == expectedCrc;
}

} // namespace

// ---- TZDecompressionStream -----------------------------------------------------------

TZDecompressionStream::TZDecompressionStream(TStream& source, TZFormat format)
    : FSource(source), FZStream(std::make_unique<z_stream>()), FBuffer(BufferSize)
{
    // The source must already stand at the first compressed byte: Restart returns to FSourceStart,
    // while FSourcePos follows the reading.
    FSourceStart = FSourcePos = FSource.Position();
    // Negative window bits tell zlib to expect bare deflate data, with neither the zlib header nor
    // its Adler-32 trailer.
    const int code =
        format == TZFormat::Raw ? inflateInit2(FZStream.get(), -MAX_WBITS) : inflateInit(FZStream.get());
    if (code != Z_OK)
        throw EZDecompressionError(ZLibMessage(*FZStream, code));
}

TZDecompressionStream::~TZDecompressionStream()
{
    inflateEnd(FZStream.get());
}

std::int32_t TZDecompressionStream::Read(void* buffer, std::int32_t count)
{
    if (count <= 0 || FEnded)
        return 0;
    z_stream& zs = *FZStream;
    zs.next_out = static_cast<Bytef*>(buffer);
    zs.avail_out = uInt(count);
    while (zs.avail_out > 0) {
        // Input left over from the last call is used up first. The source is positioned before
        // each refill because several streams may read through the same one.
        if (zs.avail_in == 0) {
            FSource.SetPosition(FSourcePos);
            const std::int32_t got = FSource.Read(FBuffer.data(), BufferSize);
            // Input that runs out before the deflate end mark gives a short read, not an
            // exception; callers compare counts.
            if (got <= 0)
                break;
            FSourcePos = FSource.Position();
            zs.next_in = FBuffer.data();
            zs.avail_in = uInt(got);
        }
        const int code = inflate(&zs, Z_NO_FLUSH);
        if (code == Z_STREAM_END) {
            FEnded = true;
            break;
        }
        // Anything but progress is a failure; a positive code such as Z_NEED_DICT would
        // otherwise repeat for ever.
        if (code != Z_OK) {
            // Bytes made before the failure still count, so that Position and the CRC agree with
            // what lies in the buffer and the caller can keep them.
            const std::int32_t produced = count - std::int32_t(zs.avail_out);
            FCrc = std::uint32_t(crc32(FCrc, static_cast<const Bytef*>(buffer), uInt(produced)));
            FProduced += produced;
            throw EZDecompressionError(ZLibMessage(zs, code));
        }
    }
    const std::int32_t produced = count - std::int32_t(zs.avail_out);
    FCrc = std::uint32_t(crc32(FCrc, static_cast<const Bytef*>(buffer), uInt(produced)));
    FProduced += produced;
    return produced;
}

std::int32_t TZDecompressionStream::Write(const void*, std::int32_t)
{
    throw EZDecompressionError(InvalidOperationText);
}

void TZDecompressionStream::Restart()
{
    // inflateReset keeps the format and the allocated memory. The input still buffered belongs to
    // the old place, so avail_in is cleared to force a refill from FSourceStart.
    const int code = inflateReset(FZStream.get());
    if (code != Z_OK)
        throw EZDecompressionError(ZLibMessage(*FZStream, code));
    FZStream->avail_in = 0;
    FSourcePos = FSourceStart;
    FProduced = 0;
    FCrc = 0;
    FEnded = false;
}

std::int64_t TZDecompressionStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    std::int64_t target = 0;
    switch (origin) {
    case soBeginning:
        target = offset;
        break;
    // Asking for the position costs no inflating, and the cursor search of TZipStream does so
    // often.
    case soCurrent:
        if (offset == 0)
            return FProduced;
        target = offset > 0 && FProduced > INT64_MAX - offset ? INT64_MAX : FProduced + offset;
        break;
    default:
        throw EZDecompressionError(InvalidOperationText);
    }
    target = std::max<std::int64_t>(target, 0);
    // Inflating goes forwards only: from 1000 back to 900 means a restart and 900 bytes inflated
    // again.
    if (target < FProduced)
        Restart();
    std::vector<std::uint8_t> sink;
    // Skipped bytes go through Read, so the CRC still covers everything from the start. Data that
    // ends early leaves the position short of the target, and that position is returned.
    while (FProduced < target) {
        if (sink.empty())
            sink.resize(BufferSize);
        const auto want = std::int32_t(std::min<std::int64_t>(target - FProduced, BufferSize));
        if (Read(sink.data(), want) < want)
            break;
    }
    return FProduced;
}

// ---- TZipSubStream -------------------------------------------------------------------

TZipSubStream::TZipSubStream(TStream* stream, std::int64_t offset, std::int64_t packedSize)
    : TSubStream(stream, offset, packedSize)
{
    SetHeaderLength(0);
}

void TZipSubStream::SetMethod(std::uint16_t method)
{
    FMethod = method;
    // Any method but 0 gets two header bytes, which UpdateHeader fills for method 8 alone.
    SetHeaderLength(method == 0 ? 0 : 2);
    UpdateHeader();
}

void TZipSubStream::SetFlags(std::uint16_t flags)
{
    FFlags = flags;
    UpdateHeader();
}

void TZipSubStream::UpdateHeader()
{
    if (FMethod != 8 || FHeader.size() != 2)
        return;
    constexpr int Cmf = 0x78;                            // deflate, 32 KiB window
    static constexpr int LevelOfFlags[4] = {2, 3, 1, 0}; // normal, maximum, fast, super fast
    const int level = LevelOfFlags[(FFlags & 6) >> 1];
    // The two header bytes, read as a big-endian number, must be a multiple of 31. For level 2,
    // 30720 + 128 leaves 3, so flg is 128 + 31 - 3 = 156. A remainder of 0 adds a full 31, which
    // keeps the multiple and still fits the five check bits.
    const int flg = level * 64 + 31 - ((Cmf * 256 + level * 64) % 31);
    FHeader[0] = std::uint8_t(Cmf);
    FHeader[1] = std::uint8_t(flg);
}

// ---- TSimpleZipStream ----------------------------------------------------------------

TSimpleZipStream::TSimpleZipStream(TStream* stream, std::int64_t offset, std::int64_t packedSize,
                                   std::int64_t size, std::uint16_t method)
{
    Init(stream, offset, packedSize, size, method);
}

TSimpleZipStream::~TSimpleZipStream() = default;

void TSimpleZipStream::Init(TStream* stream, std::int64_t offset, std::int64_t packedSize, std::int64_t size,
                            std::uint16_t method)
{
    // An entry that cannot be served is left as an empty stream: with FSize 0, Read decodes
    // nothing and returns 0.
    FData.clear();
    FSize = 0;
    FPosition = 0;
    if ((method != 0 && method != 8) || !stream || offset < 0)
        return;
    std::int64_t packed = std::min(packedSize, stream->Size() - offset);
    if (packed <= 0)
        return;
    // The packed bytes taken are bounded whatever the archive declares, as Read holds all of a
    // stored entry in memory.
    packed = std::min<std::int64_t>(packed, std::max(4 * ZipBlockSize, ZipInMemoryCap));
    FSource = std::make_unique<TZipSubStream>(stream, offset, packed);
    FSource->SetMethod(method);
    FSize = std::max<std::int64_t>(size, 0);
}

void TSimpleZipStream::SetFlags(std::uint16_t flags)
{
    if (FSource)
        FSource->SetFlags(flags);
}

void TSimpleZipStream::SetExpectedCrc(std::uint32_t crc, const std::u16string& entryName)
{
    // The in-memory mode compares the CRC while decoding, at the first Read; set later, it changes
    // nothing there.
    FCheckCrc = true;
    FExpectedCrc = crc;
    FEntryName = entryName;
}

bool TSimpleZipStream::InflateWholeFast(TZipSubStream& source)
{
    // A source that fails to read is left to the normal inflate to report.
    try {
        const TPackedBytes packed(source);
        // After a failure FData has the full size but no usable content, so Read clears it before
        // inflating the normal way.
        FData.resize(std::size_t(FSize));
        return InflateWholeChecked(packed.Bytes(), FData.data(), FSize, FExpectedCrc);
    } catch (const std::exception&) {
        return false;
    }
}

void TSimpleZipStream::RaiseDamaged() const
{
    throw EZipChecksumError(FormatMessage(SZipChecksumMismatch, {StrToUtf8(FEntryName)}));
}

void TSimpleZipStream::CheckCrc(std::uint32_t crc) const
{
    if (FCheckCrc && crc != FExpectedCrc)
        RaiseDamaged();
}

void TSimpleZipStream::CheckEndedShort() const
{
    if (FCheckCrc)
        RaiseDamaged();
}

std::int32_t TSimpleZipStream::Read(void* buffer, std::int32_t count)
{
    // FSource stands for work still to do: once it is moved away, later calls serve from FData.
    if (FSource && FSize > 0) {
        // Decoded once: the source goes whatever happens, and a failure keeps what was
        // obtained before it.
        const std::unique_ptr<TZipSubStream> source = std::move(FSource);
        // Declared after source, so it is destroyed first, and outside the try, so the handler can
        // ask how far it got.
        std::unique_ptr<TZDecompressionStream> inflater;
        std::int64_t obtained = 0;
        bool checked = false;
        try {
            if (source->Method() == 0) {
                FData.resize(std::size_t(source->Size()));
                source->SetPosition(0);
                while (obtained < std::int64_t(FData.size())) {
                    const auto want = std::int32_t(
                        std::min<std::int64_t>(std::int64_t(FData.size()) - obtained, ZipInMemoryLimit));
                    const std::int32_t got = source->Read(FData.data() + obtained, want);
                    if (got <= 0)
                        break;
                    obtained += got;
                }
            } else if (FCheckCrc && FSize <= std::max(4 * ZipBlockSize, ZipInMemoryCap) &&
                       InflateWholeFast(*source)) {
                obtained = FSize;
                checked = true;
            } else {
                // Grown as bytes arrive, so that a declared size the data does not
                // reach costs no memory.
                FData.clear();
                FData.reserve(std::size_t(std::min<std::int64_t>(FSize, 4 * ZipInMemoryLimit)));
                source->SetPosition(source->HeaderLength());
                inflater = std::make_unique<TZDecompressionStream>(*source, TZFormat::Raw);
                while (obtained < FSize) {
                    const auto want =
                        std::int32_t(std::min<std::int64_t>(FSize - obtained, ZipInMemoryLimit));
                    FData.resize(std::size_t(obtained + want));
                    const std::int32_t got = inflater->Read(FData.data() + obtained, want);
                    obtained = inflater->Position();
                    if (got < want)
                        break;
                }
            }
        } catch (...) {
            // The failing call's bytes are in the position but not yet in obtained; the minimum
            // keeps the count inside the buffer.
            if (inflater)
                obtained = std::min<std::int64_t>(inflater->Position(), std::int64_t(FData.size()));
            FData.resize(std::size_t(obtained));
            // Thrown once: the next Read finds no source and serves the bytes kept.
            FSize = obtained;
            throw;
        }
        FData.resize(std::size_t(obtained));
        const std::int64_t declared = FSize;
        FSize = obtained;
        // A checked entry must be whole and match; a short one cannot be what was stored.
        // Unchecked, a short content just ends early.
        if (FCheckCrc && !checked &&
            (obtained < declared || std::uint32_t(crc32(0, FData.data(), uInt(declared))) != FExpectedCrc)) {
            FData.clear();
            FSize = 0;
            RaiseDamaged();
        }
    }
    const std::int64_t n = std::max<std::int64_t>(0, std::min<std::int64_t>(count, FSize - FPosition));
    if (n > 0)
        std::memcpy(buffer, FData.data() + FPosition, std::size_t(n));
    FPosition += n;
    return std::int32_t(n);
}

// ---- TZipStream ----------------------------------------------------------------------

TZipStream::TZipStream(TStream* stream, std::int64_t offset, std::int64_t packedSize, std::int64_t size,
                       std::uint16_t method)
    : TSimpleZipStream(TDeferred{})
{
    // Large deflated entries use blocks; everything else starts as in-memory, also the large
    // stored ones that FDirect takes over below. Read therefore has to test FDirect first.
    FInMemory = !(method == 8 && size > std::max(4 * ZipBlockSize, ZipInMemoryLimit));
    std::int64_t packed = 0;
    if (stream && offset >= 0)
        packed = std::min(packedSize, stream->Size() - offset);
    if (packed <= 0)
        FInMemory = true;
    if (method == 0 && packed > 0 && size > std::max(4 * ZipBlockSize, ZipInMemoryCap)) {
        // Too large to hold, and stored bytes need no inflating: served where they lie.
        FDirect = true;
        FSize = size;
        FAvailable = size;
        FSource = std::make_unique<TZipSubStream>(stream, offset, packed);
        FSource->SetMethod(0);
        return;
    }
    if (FInMemory) {
        Init(stream, offset, packedSize, size, method);
        return;
    }
    FBlockSize = ZipBlockSize;
    FSize = size;
    FAvailable = size;
    FSource = std::make_unique<TZipSubStream>(stream, offset, packed);
    FSource->SetMethod(8);
    // k cursors spread over the content leave k(k-1)/2 gaps worth a cursor of their own.
    const std::int64_t wholeBlocks = size / FBlockSize;
    const auto spread = std::uint64_t(std::max<std::int64_t>(wholeBlocks - 2, 1));
    // For 100 whole blocks spread is 98, whose bit width is 7, so k is 6 and the pool has 15
    // slots; at 6 blocks k is 2 and there is one. Slots stay empty until AcquireCursor fills them.
    const int k = std::max(2, int(std::bit_width(spread)) - 1);
    FCursors.resize(std::size_t(k * (k - 1) / 2));
}

TZipStream::~TZipStream()
{
    // The cursors read through the source: they go first.
    FCursors.clear();
}

int TZipStream::HeldBlockCount() const
{
    return int(!FCurrentBlock.empty()) + int(!FPreviousBlock.empty()) + int(!FFirstBlock.empty()) +
           int(!FLastBlock.empty());
}

int TZipStream::CursorCount() const
{
    return int(std::count_if(FCursors.begin(), FCursors.end(), [](const auto& c) { return bool(c); }));
}

void TZipStream::StartCursor(int slot)
{
    // The old inflater is freed before the new one is made. The source has to be placed first, as
    // the cursor takes its current position as its start.
    FCursors[std::size_t(slot)].reset();
    FSource->SetPosition(FSource->HeaderLength());
    FCursors[std::size_t(slot)] = std::make_unique<TZDecompressionStream>(*FSource, TZFormat::Raw);
    ++FCursorsStarted;
}

int TZipStream::AcquireCursor()
{
    // Picks the nearest cursor at or behind FPosition, since one ahead would have to start over.
    // With cursors at 300, 900 and 2000, position 1200 gets the one at 900.
    int best = -1;
    std::int64_t bestPos = 0;
    for (std::size_t i = 0; i < FCursors.size(); ++i) {
        if (!FCursors[i])
            continue;
        const std::int64_t pos = FCursors[i]->Position();
        if (pos <= FPosition && (best < 0 || pos > bestPos)) {
            best = int(i);
            bestPos = pos;
        }
    }
    if (best >= 0)
        return best;

    for (std::size_t i = 0; i < FCursors.size(); ++i) {
        if (!FCursors[i]) {
            StartCursor(int(i));
            return int(i);
        }
    }

    // Pool full: replace the cursor closest ahead of another one, the most redundant.
    int victim = -1;
    std::int64_t smallestGap = 0;
    // All cursors lie ahead of FPosition here. At 1000, 1200 and 3000 the smallest gap is 200, so
    // the one at 1200 goes: its neighbour at 1000 can reach the same places after a short run.
    for (std::size_t i = 0; i < FCursors.size(); ++i) {
        const std::int64_t posI = FCursors[i]->Position();
        for (std::size_t j = 0; j < FCursors.size(); ++j) {
            if (j == i)
                continue;
            const std::int64_t posJ = FCursors[j]->Position();
            if (posJ > posI)
                continue;
            const std::int64_t gap = posI - posJ;
            if (victim < 0 || gap < smallestGap) {
                victim = int(i);
                smallestGap = gap;
            }
        }
    }
    // A pool of one slot has no pair to compare, so its single cursor is replaced.
    if (victim < 0)
        victim = 0;
    StartCursor(victim);
    return victim;
}

void TZipStream::ReadFromCursor(int slot, std::uint8_t* buffer, std::int64_t count)
{
    TZDecompressionStream& cursor = *FCursors[std::size_t(slot)];
    std::int32_t got = 0;
    try {
        got = cursor.Read(buffer, std::int32_t(count));
    } catch (...) {
        // What came before the failure stays readable; beyond it the stream now ends.
        FAvailable = std::min(FAvailable, cursor.Position());
        throw;
    }
    if (got < count) {
        // Every read asks for bytes up to the declared size at most: the data ended early.
        FAvailable = FCheckCrc ? 0 : std::min(FAvailable, cursor.Position());
        CheckEndedShort();
    }
}

void TZipStream::NextBlock(int slot)
{
    // The cursor may have been released at the tail by an earlier call; the last block then holds
    // the rest.
    if (!FCursors[std::size_t(slot)])
        return;
    TZDecompressionStream& cursor = *FCursors[std::size_t(slot)];
    std::swap(FCurrentBlock, FPreviousBlock);
    FPreviousBlockPos = FCurrentBlockPos;
    FCurrentBlockPos = cursor.Position();
    if (FCurrentBlock.empty())
        FCurrentBlock.assign(std::size_t(FBlockSize), 0);
    ++FBlocksInflated;
    ReadFromCursor(slot, FCurrentBlock.data(),
                   std::clamp<std::int64_t>(FSize - FCurrentBlockPos, 0, FBlockSize));

    // The last block covers the final FBlockSize bytes, whatever their alignment. With blocks of
    // 100 and 450 bytes of content, tailStart is 350: after block 300 its last 50 bytes are copied
    // (r = 50) and the other 50 are read on (t = 50).
    const std::int64_t tailStart = FSize - FBlockSize;
    if (FLastBlock.empty() && FCurrentBlockPos + FBlockSize >= tailStart) {
        FLastBlock.assign(std::size_t(FBlockSize), 0);
        // Whole blocks from the start reach the tail with 0 <= r < BlockSize; the clamps
        // only matter when damaged data left the cursor short of a block boundary.
        const std::int64_t r =
            std::clamp<std::int64_t>(FCurrentBlockPos + FBlockSize - tailStart, 0, FBlockSize);
        std::memcpy(FLastBlock.data(), FCurrentBlock.data() + (FBlockSize - r), std::size_t(r));
        const std::int64_t t =
            std::clamp<std::int64_t>(FSize - (FCurrentBlockPos + FBlockSize), 0, FBlockSize - r);
        if (t > 0)
            ReadFromCursor(slot, FLastBlock.data() + (FBlockSize - t), t);
    }
    // A cursor at the end has inflated the whole entry, from the start.
    if (cursor.Position() == FSize) {
        try {
            CheckCrc(cursor.Crc());
        } catch (...) {
            // After a mismatch nothing more is served, not even from blocks already held.
            FAvailable = 0;
            FCursors[std::size_t(slot)].reset();
            throw;
        }
    }
    // Everything this cursor could still deliver is in the last block now.
    if (cursor.Position() >= tailStart)
        FCursors[std::size_t(slot)].reset();
}

bool TZipStream::CopyFromBlock(const tUInt8s& block, std::int64_t start, std::uint8_t*& out,
                               std::int64_t& remaining)
{
    // A block not yet loaded is empty and fails the size test. FPosition moves with the copy, so a
    // chain of calls can go on from block to block: with blocks of 100, 30 bytes at 90 take 10
    // from the first block and 20 from the one at 100, if it is held.
    if (std::int64_t(block.size()) == FBlockSize && start <= FPosition && FPosition < start + FBlockSize &&
        FPosition < FAvailable) {
        const std::int64_t m = std::min({start + FBlockSize - FPosition, remaining, FAvailable - FPosition});
        std::memcpy(out, block.data() + (FPosition - start), std::size_t(m));
        FPosition += m;
        out += m;
        remaining -= m;
    }
    return remaining == 0;
}

std::int32_t TZipStream::ReadDirect(void* buffer, std::int32_t count)
{
    const std::int64_t n =
        std::max<std::int64_t>(0, std::min<std::int64_t>({count, FSize - FPosition, FAvailable - FPosition}));
    if (n == 0)
        return 0;
    FSource->SetPosition(FPosition);
    const std::int32_t got = std::max(FSource->Read(buffer, std::int32_t(n)), 0);
    // A checked entry found damaged serves nothing more, as in the other modes.
    try {
        if (got < n)
            CheckEndedShort();
        // Summed only when a read starts exactly where the last summed one ended: after 0 to 99, a
        // read at 100 continues the sum and one at 40 leaves it alone. The comparison is made once
        // the sum reaches FSize.
        if (FPosition == FCrcEnd && got > 0) {
            FCrc = std::uint32_t(crc32(FCrc, static_cast<const Bytef*>(buffer), uInt(got)));
            FCrcEnd += got;
            if (FCrcEnd == FSize)
                CheckCrc(FCrc);
        }
    } catch (...) {
        FAvailable = 0;
        throw;
    }
    FPosition += got;
    return got;
}

bool TZipStream::CanReadWhole(std::int64_t count) const
{
    // FFirstBlock is empty until the first block is read, so a stream already in use goes through
    // Read.
    return !FDirect && !FInMemory && FSource && FSource->Method() == 8 && FPosition == 0 && count == FSize &&
           count > 0 && FFirstBlock.empty();
}

bool TZipStream::ReadWhole(void* buffer, std::int64_t count)
{
    // A false return leaves FPosition unchanged and the buffer's content undefined, so the caller
    // can fall back on Read, which meets the cause itself.
    if (!CanReadWhole(count))
        return false;
    auto* out = static_cast<Bytef*>(buffer);
    bool fast = false;
    try {
        fast = FCheckCrc && InflateWholeChecked(TPackedBytes(*FSource).Bytes(), out, count, FExpectedCrc);
    } catch (const std::exception&) {
        // The normal inflate below meets the same failure and answers for it.
    }
    if (fast) {
        FPosition = count;
        return true;
    }
    // Raw inflate of the bytes after the zlib header the sub-stream puts in front: the
    // same decoder gives the same bytes, and no Adler-32 is summed for a trailer that a
    // ZIP entry does not have.
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
        return false;
    std::int64_t produced = 0;
    std::uint32_t crc = 0;
    try {
        std::vector<std::uint8_t> input(static_cast<std::size_t>(TZDecompressionStream::BufferSize));
        std::int64_t sourcePos = FSource->HeaderLength();
        int code = Z_OK;
        // Ends on any code but Z_OK, the normal stream end included; produced then tells whether
        // the content is whole. For 150000 bytes the pieces are at most 65536, 65536 and 18928
        // while the input lasts.
        while (produced < count && code == Z_OK) {
            if (zs.avail_in == 0) {
                FSource->SetPosition(sourcePos);
                const std::int32_t got = FSource->Read(input.data(), std::int32_t(input.size()));
                if (got <= 0)
                    break;
                sourcePos += got;
                zs.next_in = input.data();
                zs.avail_in = uInt(got);
            }
            // A piece at a time, so that each is summed while it is still in the cache.
            const auto piece = uInt(std::min<std::int64_t>(count - produced, WholeReadPiece));
            zs.next_out = out + produced;
            zs.avail_out = piece;
            code = inflate(&zs, Z_NO_FLUSH);
            const uInt made = piece - zs.avail_out;
            crc = std::uint32_t(crc32(crc, out + produced, made));
            produced += made;
        }
    } catch (const std::exception&) {
        // Never equal to count, which is above 0, so the failure passes through inflateEnd to the
        // false return.
        produced = -1;
    }
    inflateEnd(&zs);
    if (produced != count || (FCheckCrc && crc != FExpectedCrc))
        return false;
    FPosition = count;
    return true;
}

std::int32_t TZipStream::Read(void* buffer, std::int32_t count)
{
    if (FDirect)
        return ReadDirect(buffer, count);
    if (FInMemory)
        return TSimpleZipStream::Read(buffer, count);
    const std::int64_t n =
        std::max<std::int64_t>(0, std::min<std::int64_t>({count, FSize - FPosition, FAvailable - FPosition}));
    if (n == 0)
        return 0;
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::int64_t remaining = n;

    if (FFirstBlock.empty()) {
        const int slot = AcquireCursor();
        FFirstBlock.assign(std::size_t(FBlockSize), 0);
        ++FBlocksInflated;
        ReadFromCursor(slot, FFirstBlock.data(), FBlockSize);
        // This zeroed block claims position 0, as the first block does; the first block is asked
        // before it, so its zeros are not served.
        FCurrentBlock.assign(std::size_t(FBlockSize), 0);
        FCurrentBlockPos = 0;
        FPreviousBlockPos = 0;
    }

    // The current block is asked again after the previous one, for a request that runs across
    // both: with blocks of 100 at 300 and 400, reading 100 bytes at 350 takes 50 from each.
    if (CopyFromBlock(FFirstBlock, 0, out, remaining) ||
        CopyFromBlock(FCurrentBlock, FCurrentBlockPos, out, remaining) ||
        CopyFromBlock(FPreviousBlock, FPreviousBlockPos, out, remaining) ||
        CopyFromBlock(FCurrentBlock, FCurrentBlockPos, out, remaining) ||
        CopyFromBlock(FLastBlock, FSize - FBlockSize, out, remaining))
        return std::int32_t(n);

    const int slot = AcquireCursor();
    // With blocks of 100, position 750 and a cursor at 300 give 4 skips, which leaves the cursor
    // at 700. Near the tail NextBlock may release the cursor, hence the test in the loop; the last
    // block then answers.
    const std::int64_t skips = FPosition / FBlockSize - FCursors[std::size_t(slot)]->Position() / FBlockSize;
    for (std::int64_t i = 0; i < skips && FCursors[std::size_t(slot)] && FPosition < FAvailable; ++i)
        NextBlock(slot);

    // Counts the blocks the request touches: 200 bytes at 750 give 9 - 7 + 1 = 3. A request ending
    // on a block boundary counts one too many, and the break stops it.
    const std::int64_t rounds = (FPosition + remaining) / FBlockSize - FPosition / FBlockSize + 1;
    for (std::int64_t i = 0; i < rounds && FPosition < FAvailable; ++i) {
        NextBlock(slot);
        if (CopyFromBlock(FCurrentBlock, FCurrentBlockPos, out, remaining) ||
            CopyFromBlock(FLastBlock, FSize - FBlockSize, out, remaining))
            break;
    }
    return std::int32_t(n - remaining);
}
