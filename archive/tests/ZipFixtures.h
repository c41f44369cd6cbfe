#pragma once

// A small ZIP writer for test fixtures: stored or deflated entries, ZIP64 sizes with a
// data descriptor, any flags, dates, extra fields or raw stored bytes. The archive tests,
// the loader tests and the fuzz seed writer all build their archives with it.

#include "archive/kpStreams.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where a local header leaves an entry's CRC-32 and sizes, as the tools write them.
enum class TZipLocalSizes {
    InHeader,             // the header holds them
    InDescriptor,         // flag bit 3, zeros in the header, a signed descriptor after the data
    InDescriptorWithSize, // the same, but the header keeps the uncompressed size (zip -fd)
    InZip64Block,         // 0xFFFFFFFF in the header, a ZIP64 block, no descriptor
};

struct TZipFixtureEntry {
    std::string Name; // bytes as stored
    std::string Content;
    std::uint16_t Method = 8;    // 8 deflates Content; any other value stores it as it is
    std::uint16_t Flags = 0;     // general-purpose flags as written (bit 11: UTF-8 name)
    std::uint16_t Date = 0x5A95; // 2025-04-21
    std::uint16_t Time = 0x6A4B; // 13:18:22
    std::uint32_t Attributes = 0x20;
    bool Zip64 = false;                // sizes in ZIP64 blocks, local sizes in a data descriptor
    std::string CentralExtra;          // further extra blocks of the central record
    std::optional<std::string> Stored; // the stored bytes in place of Content's
    TZipLocalSizes LocalSizes = TZipLocalSizes::InHeader; // when not Zip64
    std::optional<std::uint32_t> Crc;                     // in place of Content's CRC-32
    // The central record's packed and uncompressed sizes in place of the real ones (when
    // not Zip64): a directory that misstates them, the local header still right.
    std::optional<std::uint32_t> CentralPackedSize;
    std::optional<std::uint32_t> CentralSize;
};

// The entry with its central record claiming only half of its stored bytes: the content's
// data ends before its size.
TZipFixtureEntry WithPackedSizeHalved(TZipFixtureEntry e);

// How the archive around the entries is laid out.
struct TZipLayout {
    std::string Stub;              // bytes in front of the first local header
    bool OffsetsCountStub = false; // the offsets include the stub (zip -A)
    bool Zip64End = false;         // a ZIP64 end record and locator; the end record's fields 0xFF..
};

// An entry of that name and content, deflated (method 8) or stored (any other method).
TZipFixtureEntry ZipEntry(std::string name, std::string content, std::uint16_t method = 8);

// Raw deflate data (no zlib wrapper) at a zlib level.
std::string DeflateRaw(std::string_view data, int level = 6);
// An extra-field block.
std::string ExtraBlock(std::uint16_t id, std::string_view data);
// A whole archive: local headers, central directory, end record.
std::string MakeZip(const std::vector<TZipFixtureEntry>& entries, const TZipLayout& layout = {});
// An end record alone, all of its fields zero: the smallest archive there is.
std::string MakeZipEndRecordOnly();
// Central records only (for hostile directories), after one empty local entry.
std::string MakeZipDirectoryOnly(int count, const std::function<std::string(int)>& name,
                                 std::uint32_t size = 0, std::uint32_t packedSize = 0);

// Little-endian fields: appended, read and overwritten at a byte offset.
void PutLe16(std::string& out, std::uint16_t v);
void PutLe32(std::string& out, std::uint32_t v);
void PutLe64(std::string& out, std::uint64_t v);
std::uint16_t GetLe16(std::string_view bytes, std::size_t at);
std::uint32_t GetLe32(std::string_view bytes, std::size_t at);
void SetLe32(std::string& bytes, std::size_t at, std::uint32_t v);
void SetLe64(std::string& bytes, std::size_t at, std::uint64_t v);

std::unique_ptr<TMemoryStream> MemoryStreamOf(std::string_view bytes);
