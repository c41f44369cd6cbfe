/*
 * Implements the stream base class and its seekable streams: exact-length transfers built on
 * partial ones, a window onto a parent stream, a reader of embedded resources and a growable
 * memory stream. The seekable ones share FPosition and FSize; Seek clamps the position into
 * 0..FSize, while Read and Write advance it. A sub-stream keeps FSize as the sum of header, window
 * and trailer, so each change of a part's length ends in UpdateSize. It moves its parent's
 * position on access, so code that also uses the parent must set its own position again.
 */
#include "archive/kpStreams.h"

#include "archive/kpResources.h"

#if defined(__linux__)
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{

constexpr const char* ReadErrorText = "Stream read error";
constexpr const char* WriteErrorText = "Stream write error";
constexpr const char* NotResizableText = "This stream is not resizable.";
constexpr const char* ReadOnlyText = "Cannot write to readonly stream.";

constexpr std::int64_t MaxChunk = std::numeric_limits<std::int32_t>::max();

// base + offset without overflow: an out-of-range result saturates, and the clamp that
// follows turns it into 0 or the end.
std::int64_t SaturatedAdd(std::int64_t base, std::int64_t offset)
{
    // Overflow needs both operands of the same sign, so the sign of offset alone tells which end
    // was passed.
    std::int64_t result = 0;
    if (__builtin_add_overflow(base, offset, &result))
        return offset > 0 ? std::numeric_limits<std::int64_t>::max()
                          : std::numeric_limits<std::int64_t>::min();
    return result;
}

} // namespace

// ---- TStream -------------------------------------------------------------------------

std::int64_t TStream::GetSize()
{
    // The size is found by moving to the end, so the old position must be read first and restored
    // last.
    const std::int64_t position = Seek(0, soCurrent);
    const std::int64_t size = Seek(0, soEnd);
    Seek(position, soBeginning);
    return size;
}

void TStream::SetSize(std::int64_t) {}

void TStream::ReadBuffer(void* buffer, std::int64_t count)
{
    if (count < 0)
        throw EReadError(ReadErrorText);
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (count > 0) {
        const auto chunk = std::int32_t(std::min(count, MaxChunk));
        const std::int32_t got = Read(out, chunk);
        // A count of zero or less means nothing more arrives, and one above chunk would push out
        // past the part of the buffer that was asked for.
        if (got <= 0 || got > chunk)
            throw EReadError(ReadErrorText);
        out += got;
        count -= got;
    }
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count)
{
    if (count < 0)
        throw EWriteError(WriteErrorText);
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    while (count > 0) {
        const auto chunk = std::int32_t(std::min(count, MaxChunk));
        const std::int32_t put = Write(in, chunk);
        if (put <= 0 || put > chunk)
            throw EWriteError(WriteErrorText);
        in += put;
        count -= put;
    }
}

// ---- TSeekStream ---------------------------------------------------------------------

std::int64_t TSeekStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    switch (origin) {
    case soBeginning:
        FPosition = offset;
        break;
    case soCurrent:
        FPosition = SaturatedAdd(FPosition, offset);
        break;
    case soEnd:
        FPosition = SaturatedAdd(FSize, offset);
        break;
    }
    // The clamp runs even for an origin not listed above, which pulls a position left beyond a
    // shrunken end back to FSize.
    if (FPosition < 0)
        FPosition = 0;
    else if (FPosition > FSize)
        FPosition = FSize;
    return FPosition;
}

// ---- TReadOnlySeekStream -------------------------------------------------------------

void TReadOnlySeekStream::SetSize(std::int64_t)
{
    throw EStreamError(NotResizableText);
}

std::int32_t TReadOnlySeekStream::Write(const void*, std::int32_t)
{
    throw EStreamError(ReadOnlyText);
}

// ---- TSubStream ----------------------------------------------------------------------

TSubStream::TSubStream(TStream* parent, std::int64_t offset, std::int64_t count)
{
    FReadOnly = true;
    // The parent goes first: SetWindow without one records no offset and leaves the window empty.
    TSubStream::SetParent(parent);
    TSubStream::SetWindow(offset, count);
}

void TSubStream::UpdateSize()
{
    FSize = std::int64_t(FHeader.size()) + FWindowLength + std::int64_t(FTrailer.size());
}

void TSubStream::SetWindow(std::int64_t offset, std::int64_t count)
{
    // FWindowLength holds the clipped length. With a 100-byte parent, offset 90 and count 50 give
    // 10, so asking for 50 again measures the parent anew, while asking for 10 returns here.
    if (offset == FWindowOffset && count == FWindowLength)
        return;
    if (!FParent) {
        FWindowLength = 0;
    } else {
        // Only a new offset rewinds. After a mere change of length the position may lie past the
        // end, where Transfer finds no part to copy and returns 0.
        if (offset != FWindowOffset)
            FPosition = 0;
        FWindowOffset = offset;
        const std::int64_t parentSize = FParent->Size();
        // A negative offset or count would address bytes outside the parent: no window.
        if (offset >= 0 && count > 0 && parentSize > offset)
            FWindowLength = std::min(count, parentSize - offset);
        else
            FWindowLength = 0;
    }
    UpdateSize();
}

void TSubStream::SetParent(TStream* parent)
{
    if (parent == FParent)
        return;
    FParent = parent;
    if (FParent) {
        const std::int64_t parentSize = FParent->Size();
        // The old window is only trimmed to the new parent, never widened; SetWindow has to be
        // called to get a longer one.
        FWindowLength = parentSize > FWindowOffset ? std::min(FWindowLength, parentSize - FWindowOffset) : 0;
    } else {
        FWindowLength = 0;
    }
    UpdateSize();
    FPosition = 0;
}

void TSubStream::SetHeaderLength(std::int32_t length)
{
    const auto newLength = std::int64_t(std::max(length, 0));
    const auto oldLength = std::int64_t(FHeader.size());
    if (newLength == oldLength)
        return;
    // Added header bytes are zero. Growing from 0 to 2 bytes moves position 10 to 12, which is the
    // same window byte as before.
    FHeader.resize(std::size_t(newLength), 0);
    // Keep pointing at the same window or trailer byte; a stream at its start stays there.
    if (oldLength <= FPosition && FPosition > 0)
        FPosition += newLength - oldLength;
    UpdateSize();
}

void TSubStream::SetTrailer(tUInt8s trailer)
{
    FTrailer = std::move(trailer);
    UpdateSize();
}

void TSubStream::SetSize(std::int64_t)
{
    throw EStreamError(NotResizableText);
}

// Reads and writes walk the same three parts (header, parent window, trailer); only the
// direction of each copy differs.
template <typename Byte, typename MemCopy, typename ParentCopy>
std::int32_t TSubStream::Transfer(Byte* bytes, std::int32_t count, MemCopy memCopy, ParentCopy parentCopy)
{
    // Copies from whichever part FPosition lies in and goes on into the next ones until count is
    // met or the trailer ends. memCopy gets the held bytes first and the caller's second, and the
    // lambda passed in picks the direction. A write therefore never lengthens the stream; it
    // returns the shorter count.
    if (count <= 0)
        return 0;
    std::int64_t left = count;
    std::int64_t total = 0;
    const auto headerLength = std::int64_t(FHeader.size());
    // Moves the four counters together, so each part starts where the last one stopped; true means
    // the request is filled.
    const auto advance = [&](std::int64_t n) {
        FPosition += n;
        bytes += n;
        total += n;
        left -= n;
        return left == 0;
    };

    std::int64_t n = headerLength - FPosition;
    if (n > 0) {
        n = std::min(n, left);
        memCopy(FHeader.data() + FPosition, bytes, std::size_t(n));
        if (advance(n))
            return std::int32_t(total);
    }

    if (FParent && FWindowLength > 0) {
        // With a 2-byte header and a 10-byte window, position 5 gives r = 3 and n = 7: up to 7
        // bytes from FWindowOffset + 3 in the parent. If the parent copy throws, FPosition has not
        // yet moved for this part.
        const std::int64_t r = FPosition - headerLength;
        n = FWindowLength - r;
        if (r >= 0 && n > 0) {
            n = std::min(n, left);
            FParent->SetPosition(FWindowOffset + r);
            parentCopy(bytes, n);
            if (advance(n))
                return std::int32_t(total);
        }
    }

    // Here r is the offset in the trailer: header 2, window 10, trailer 4 and position 13 leave r
    // = 1 and n = 3.
    const std::int64_t r = FPosition - headerLength - FWindowLength;
    n = std::int64_t(FTrailer.size()) - r;
    if (r >= 0 && n > 0) {
        n = std::min(n, left);
        memCopy(FTrailer.data() + r, bytes, std::size_t(n));
        advance(n);
    }
    return std::int32_t(total);
}

std::int32_t TSubStream::Read(void* buffer, std::int32_t count)
{
    return Transfer(
        static_cast<std::uint8_t*>(buffer), count,
        [](const std::uint8_t* held, std::uint8_t* out, std::size_t n) { std::memcpy(out, held, n); },
        [this](std::uint8_t* out, std::int64_t n) { FParent->ReadBuffer(out, n); });
}

std::int32_t TSubStream::Write(const void* buffer, std::int32_t count)
{
    if (FReadOnly)
        throw EStreamError(ReadOnlyText);
    return Transfer(
        static_cast<const std::uint8_t*>(buffer), count,
        [](std::uint8_t* held, const std::uint8_t* in, std::size_t n) { std::memcpy(held, in, n); },
        [this](const std::uint8_t* in, std::int64_t n) { FParent->WriteBuffer(in, n); });
}

// ---- TkpResourceStream ---------------------------------------------------------------

TkpResourceStream::TkpResourceStream(const std::string& type, const std::string& name)
{
    // The table's entries may move when others register; the bytes themselves do not.
    if (const TEmbeddedResource* resource = FindEmbeddedResource(type, name); resource && resource->Data) {
        FResData = resource->Data;
        FSize = std::int64_t(resource->Size);
    }
}

std::int32_t TkpResourceStream::Read(void* buffer, std::int32_t count)
{
    if (!FResData)
        return 0;
    const std::int64_t n = std::max<std::int64_t>(0, std::min<std::int64_t>(count, FSize - FPosition));
    if (n > 0)
        std::memcpy(buffer, FResData + FPosition, std::size_t(n));
    FPosition += n;
    return std::int32_t(n);
}

#if defined(__linux__)
namespace
{

// Whether bytes lie in a loaded segment of the program or of a library: pages mapped from
// its file, which come back unchanged from it when dropped.
bool InLoadedImage(const void* bytes)
{
    // dl_iterate_phdr takes a plain function, so the lambda cannot capture; the address and the
    // answer travel through its data pointer.
    struct TFind {
        std::uintptr_t Address;
        bool Found;
    } find{reinterpret_cast<std::uintptr_t>(bytes), false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& f = *static_cast<TFind*>(data);
            for (int i = 0; i < info->dlpi_phnum && !f.Found; ++i) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
                // p_filesz leaves out the zero-filled rest of a segment, which has no bytes in the
                // file to come back from. A nonzero return below ends the walk.
                f.Found =
                    segment.p_type == PT_LOAD && f.Address >= start && f.Address < start + segment.p_filesz;
            }
            return f.Found ? 1 : 0;
        },
        &find);
    return find.Found;
}

} // namespace
#endif

void TkpResourceStream::DoneReading() const
{
#if defined(__linux__)
    // A resource registered from the heap keeps its pages: dropped, they would read as zeros.
    constexpr std::int64_t WorthDropping = 256 << 10;
    if (!FResData || FSize < WorthDropping || !InLoadedImage(FResData))
        return;
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    // Rounds inwards to whole pages, since the partial ones at either end may be shared with
    // neighbouring data. With 4096-byte pages, 300000 bytes at address 5000 give 8192 to 303104.
    const auto begin = (reinterpret_cast<std::uintptr_t>(FResData) + page - 1) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(FResData) + std::uintptr_t(FSize)) / page * page;
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
#endif
}

// ---- TMemoryStream -------------------------------------------------------------------

TMemoryStream::TMemoryStream(tUInt8s data) : FData(std::move(data))
{
    FSize = std::int64_t(FData.size());
}

std::int32_t TMemoryStream::Read(void* buffer, std::int32_t count)
{
    const std::int64_t n = std::max<std::int64_t>(0, std::min<std::int64_t>(count, FSize - FPosition));
    if (n > 0)
        std::memcpy(buffer, FData.data() + FPosition, std::size_t(n));
    FPosition += n;
    return std::int32_t(n);
}

std::int32_t TMemoryStream::Write(const void* buffer, std::int32_t count)
{
    if (count <= 0)
        return 0;
    // The position is never beyond FSize, so growing leaves no gap: at position 8 of 10 bytes,
    // writing 5 gives 13. The resize may move the buffer, and pointers from Memory or BytesInPlace
    // are then stale.
    if (FPosition + count > FSize) {
        FData.resize(std::size_t(FPosition + count));
        FSize = std::int64_t(FData.size());
    }
    std::memcpy(FData.data() + FPosition, buffer, std::size_t(count));
    FPosition += count;
    return count;
}

void TMemoryStream::SetSize(std::int64_t newSize)
{
    if (newSize < 0)
        throw EStreamError("Invalid stream size.");
    FData.resize(std::size_t(newSize));
    FSize = newSize;
    if (FPosition > FSize)
        FPosition = FSize;
}
