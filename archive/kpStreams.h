#pragma once

#include "text/kpBasic.h"

#include <cstdint>
#include <stdexcept>
#include <string>

// The abstract stream the archive classes read through, and the maker's small family
// of seekable streams built on it. Positions and sizes are signed 64-bit; the count of
// one read or write is signed 32-bit.

// A fixed underlying type: any value may arrive, and the ones not named here leave
// the position where it is.
enum TSeekOrigin : int { soBeginning, soCurrent, soEnd };

class EStreamError : public std::runtime_error
{
  public:
    explicit EStreamError(const std::string& message) : std::runtime_error(message) {}
};

// Raised by ReadBuffer when fewer bytes than asked arrive ("Stream read error").
class EReadError : public EStreamError
{
  public:
    using EStreamError::EStreamError;
};

// Raised by WriteBuffer when fewer bytes than asked are taken ("Stream write error").
class EWriteError : public EStreamError
{
  public:
    using EStreamError::EStreamError;
};

class TStream
{
  public:
    virtual ~TStream() = default;

    // Up to count bytes; fewer only at the end of the content. count <= 0 reads nothing.
    virtual std::int32_t Read(void* buffer, std::int32_t count) = 0;
    virtual std::int32_t Write(const void* buffer, std::int32_t count) = 0;
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;

    // Built on Seek, as the platform's stream does: reading either moves through Seek.
    virtual std::int64_t GetSize();
    // Does nothing here; resizable streams override it.
    virtual void SetSize(std::int64_t newSize);

    std::int64_t Size() { return GetSize(); }
    std::int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(std::int64_t position) { Seek(position, soBeginning); }

    // Exactly count bytes, or EReadError / EWriteError.
    void ReadBuffer(void* buffer, std::int64_t count);
    void WriteBuffer(const void* buffer, std::int64_t count);

    // All Size() bytes where they already lie in memory, for a reader that wants them at
    // once without a copy; nullptr for a stream that has to fetch them. Valid until the
    // stream is changed or goes.
    virtual const std::uint8_t* BytesInPlace() { return nullptr; }
};

// Keeps its own position and size and clamps every seek to 0..Size.
class TSeekStream : public TStream
{
  public:
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;

  protected:
    std::int64_t FPosition = 0;
    std::int64_t FSize = 0;
};

// Refuses resizing and writing.
class TReadOnlySeekStream : public TSeekStream
{
  public:
    void SetSize(std::int64_t newSize) override;
    std::int32_t Write(const void* buffer, std::int32_t count) override;
};

// A window of a parent stream, optionally preceded by header bytes and followed by
// trailer bytes held in memory. The parent is borrowed; its position is set before
// every access, so several sub-streams may share one parent.
class TSubStream : public TSeekStream
{
  public:
    TSubStream(TStream* parent, std::int64_t offset, std::int64_t count);

    virtual void SetWindow(std::int64_t offset, std::int64_t count);
    virtual void SetParent(TStream* parent);

    void SetSize(std::int64_t newSize) override;
    std::int32_t Read(void* buffer, std::int32_t count) override;
    std::int32_t Write(const void* buffer, std::int32_t count) override;

    // nullptr while the header is empty.
    std::uint8_t* HeaderBytes() { return FHeader.empty() ? nullptr : FHeader.data(); }
    std::int32_t HeaderLength() const { return std::int32_t(FHeader.size()); }
    void SetHeaderLength(std::int32_t length);
    const tUInt8s& Header() const { return FHeader; }

    const tUInt8s& Trailer() const { return FTrailer; }
    void SetTrailer(tUInt8s trailer);

    TStream* Parent() const { return FParent; }
    std::int64_t WindowOffset() const { return FWindowOffset; }
    std::int64_t WindowLength() const { return FWindowLength; }
    bool ReadOnly() const { return FReadOnly; }

  protected:
    void UpdateSize();

    tUInt8s FHeader;
    tUInt8s FTrailer;
    std::int64_t FWindowLength = 0;
    TStream* FParent = nullptr;
    std::int64_t FWindowOffset = 0;
    bool FReadOnly = false;

  private:
    template <typename Byte, typename MemCopy, typename ParentCopy>
    std::int32_t Transfer(Byte* bytes, std::int32_t count, MemCopy memCopy, ParentCopy parentCopy);
};

// A resource of the program's embedded table (archive/kpResources.h), read in place.
// A resource that is not there gives an empty stream.
class TkpResourceStream : public TReadOnlySeekStream
{
  public:
    TkpResourceStream(const std::string& type, const std::string& name);

    std::int32_t Read(void* buffer, std::int32_t count) override;
    const std::uint8_t* BytesInPlace() override { return FResData; }
    // Tells the system that a large resource linked into the program is read no more for a
    // while: the pages it lies in leave memory, and come back from the program's file when
    // read again.
    void DoneReading() const;

  private:
    const std::uint8_t* FResData = nullptr;
};

// Reads and writes a byte vector it owns; writing past the end grows it.
class TMemoryStream : public TSeekStream
{
  public:
    TMemoryStream() = default;
    explicit TMemoryStream(tUInt8s data);

    std::int32_t Read(void* buffer, std::int32_t count) override;
    std::int32_t Write(const void* buffer, std::int32_t count) override;
    void SetSize(std::int64_t newSize) override;
    const std::uint8_t* BytesInPlace() override { return FData.data(); }

    const tUInt8s& Data() const { return FData; }
    std::uint8_t* Memory() { return FData.data(); }

  private:
    tUInt8s FData;
};
