#pragma once

#include "archive/kpStreams.h"
#include "text/kpBasic.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct z_stream_s;

class EZLibError : public std::runtime_error
{
  public:
    explicit EZLibError(const std::string& message) : std::runtime_error(message) {}
};

// Carries zlib's own message for the failure.
class EZDecompressionError : public EZLibError
{
  public:
    using EZLibError::EZLibError;
};

// An entry whose content is not the one that was stored: read to its end, its CRC-32
// differs from the one its archive records, or its data ends before its recorded size.
class EZipChecksumError : public EZDecompressionError
{
  public:
    using EZDecompressionError::EZDecompressionError;
};

inline constexpr const char* SZipChecksumMismatch =
    "File (%s) in the archive is damaged: its CRC-32 does not match.";

// How the compressed data is framed: zlib's header and Adler-32 trailer around it, or raw
// deflate data alone (a ZIP entry's).
enum class TZFormat { ZLib, Raw };

// Inflates zlib-wrapped (or raw) deflate data read from a borrowed source, starting at the
// source's position when created. Moves the source back to its own place before every
// source read, so several inflaters can share one source. Position is the count of bytes
// produced so far; it can be moved forwards (by inflating) or back to 0.
class TZDecompressionStream : public TStream
{
  public:
    static constexpr std::int32_t BufferSize = 65536;

    explicit TZDecompressionStream(TStream& source, TZFormat format = TZFormat::ZLib);
    ~TZDecompressionStream() override;
    TZDecompressionStream(const TZDecompressionStream&) = delete;
    TZDecompressionStream& operator=(const TZDecompressionStream&) = delete;

    // Up to count bytes; fewer only when the source or the compressed data ends.
    std::int32_t Read(void* buffer, std::int32_t count) override;
    std::int32_t Write(const void* buffer, std::int32_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    // The CRC-32 of the bytes produced so far.
    std::uint32_t Crc() const { return FCrc; }

  private:
    void Restart();

    TStream& FSource;
    std::int64_t FSourceStart = 0;
    std::int64_t FSourcePos = 0;
    std::int64_t FProduced = 0;
    std::uint32_t FCrc = 0;
    bool FEnded = false;
    std::unique_ptr<z_stream_s> FZStream;
    std::vector<std::uint8_t> FBuffer;
};

// Block size of a block-mode TZipStream.
inline constexpr std::int32_t ZipBlockSize = 262144;
// Deflated entries up to max(4 blocks, this) bytes of content are inflated into memory.
inline constexpr std::int32_t ZipInMemoryLimit = 1048576;
// At most max(4 blocks, this) stored bytes are taken into an in-memory stream; a larger
// stored entry is read straight from the archive stream.
inline constexpr std::int32_t ZipInMemoryCap = 10485760;

// The stored bytes of one ZIP entry inside the archive stream; for a deflated entry
// preceded by a two-byte zlib header. The entry streams inflate what follows the header as
// raw data: a ZIP entry has no Adler-32 trailer, and whatever bytes follow its data must
// not be taken for one.
class TZipSubStream : public TSubStream
{
  public:
    TZipSubStream(TStream* stream, std::int64_t offset, std::int64_t packedSize);

    void SetMethod(std::uint16_t method);
    void SetFlags(std::uint16_t flags);
    std::uint16_t Method() const { return FMethod; }
    std::uint16_t Flags() const { return FFlags; }

  private:
    void UpdateHeader();

    std::uint16_t FFlags = 0;
    std::uint16_t FMethod = 0;
};

// A stored (0) or deflated (8) entry's content, decoded whole into memory on the first
// read. Other methods give an empty stream. The archive stream is borrowed.
class TSimpleZipStream : public TReadOnlySeekStream
{
  public:
    TSimpleZipStream(TStream* stream, std::int64_t offset, std::int64_t packedSize, std::int64_t size,
                     std::uint16_t method);
    ~TSimpleZipStream() override;

    // The entry's general-purpose flags (bits 1-2 choose the zlib header).
    void SetFlags(std::uint16_t flags);
    // Checks the content against crc once all of it has been decoded; a mismatch, or data
    // that ends before the declared size, raises EZipChecksumError naming the entry, and
    // nothing of the content is served from then on. Without this call nothing is checked
    // and a short content just ends early.
    void SetExpectedCrc(std::uint32_t crc, const std::u16string& entryName);
    std::int32_t Read(void* buffer, std::int32_t count) override;

    const TZipSubStream* Source() const { return FSource.get(); }

  protected:
    struct TDeferred {
    };
    explicit TSimpleZipStream(TDeferred) {}
    void Init(TStream* stream, std::int64_t offset, std::int64_t packedSize, std::int64_t size,
              std::uint16_t method);

    // Raises EZipChecksumError naming the entry.
    [[noreturn]] void RaiseDamaged() const;
    // Raises EZipChecksumError when checking was asked for and crc is not the entry's.
    void CheckCrc(std::uint32_t crc) const;
    // Raises EZipChecksumError when checking was asked for: the data ended before the
    // declared size, so the content cannot be the one stored.
    void CheckEndedShort() const;
    // A checked deflated content inflated whole in one call into FData; false, FData
    // holding anything, when it does not come out whole with its CRC-32.
    bool InflateWholeFast(TZipSubStream& source);

    tUInt8s FData;
    std::unique_ptr<TZipSubStream> FSource;
    bool FCheckCrc = false;
    std::uint32_t FExpectedCrc = 0;
    std::u16string FEntryName;
};

// A deflated entry larger than the in-memory limit, read without holding its content:
// the first and last blocks, the current and previous block, and a small pool of
// inflate cursors that only move forwards. A stored entry beyond the in-memory cap is
// read straight from the archive stream. Smaller entries behave exactly as a
// TSimpleZipStream.
class TZipStream : public TSimpleZipStream
{
  public:
    TZipStream(TStream* stream, std::int64_t offset, std::int64_t packedSize, std::int64_t size,
               std::uint16_t method);
    ~TZipStream() override;

    std::int32_t Read(void* buffer, std::int32_t count) override;

    // Whether ReadWhole can try: a deflated entry in block mode, not read yet, count its size.
    bool CanReadWhole(std::int64_t count) const;
    // All count (= Size()) bytes of a deflated entry not read yet, inflated in one pass
    // straight into buffer: no blocks, no cursors, no second copy. True when the whole
    // content decoded and its checksum (where one is expected) holds, and the position is
    // then at the end. False for anything else, with the stream as it was, so that a
    // normal read reports what went wrong; buffer may then hold some of the bytes.
    bool ReadWhole(void* buffer, std::int64_t count);

    bool InMemory() const { return FInMemory && !FDirect; }
    std::int32_t BlockSize() const { return FBlockSize; }
    // Block buffers allocated now (at most four).
    int HeldBlockCount() const;
    // Inflate cursors alive now, and the pool's slot count.
    int CursorCount() const;
    int CursorSlotCount() const { return int(FCursors.size()); }
    // Blocks inflated and cursors started since creation.
    std::int64_t BlocksInflated() const { return FBlocksInflated; }
    std::int64_t CursorsStarted() const { return FCursorsStarted; }

  private:
    int AcquireCursor();
    void StartCursor(int slot);
    void NextBlock(int slot);
    void ReadFromCursor(int slot, std::uint8_t* buffer, std::int64_t count);
    bool CopyFromBlock(const tUInt8s& block, std::int64_t start, std::uint8_t*& out, std::int64_t& remaining);
    std::int32_t ReadDirect(void* buffer, std::int32_t count);

    std::int32_t FBlockSize = 0;
    tUInt8s FCurrentBlock;
    tUInt8s FPreviousBlock;
    tUInt8s FFirstBlock;
    tUInt8s FLastBlock;
    bool FInMemory = true;
    bool FDirect = false; // a stored entry read from the archive stream as asked
    // Direct reads extend the CRC while they follow on from the last one.
    std::int64_t FCrcEnd = 0;
    std::uint32_t FCrc = 0;
    std::int64_t FCurrentBlockPos = 0;
    std::int64_t FPreviousBlockPos = 0;
    std::vector<std::unique_ptr<TZDecompressionStream>> FCursors;
    // Where the content really ends once the inflater has delivered less than the
    // declared size (damaged or truncated data); no byte from there on is served. 0 once a
    // checked entry is found damaged, in every mode but the in-memory one.
    std::int64_t FAvailable = 0;
    std::int64_t FBlocksInflated = 0;
    std::int64_t FCursorsStarted = 0;
};
