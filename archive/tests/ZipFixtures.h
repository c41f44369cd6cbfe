#pragma once

// A small ZIP writer for test fixtures: stored or deflated entries, ZIP64 sizes with a
// data descriptor, any flags, dates, extra fields or raw stored bytes.

#include "archive/kpStreams.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
};

// Raw deflate data (no zlib wrapper) at a zlib level.
std::string DeflateRaw(std::string_view data, int level = 6);
// An extra-field block.
std::string ExtraBlock(std::uint16_t id, std::string_view data);
// A whole archive: local headers, central directory, end record.
std::string MakeZip(const std::vector<TZipFixtureEntry>& entries);
// Central records only (for hostile directories), after one empty local entry.
std::string MakeZipDirectoryOnly(int count, const std::function<std::string(int)>& name,
                                 std::uint32_t size = 0, std::uint32_t packedSize = 0);

void PutLe16(std::string& out, std::uint16_t v);
void PutLe32(std::string& out, std::uint32_t v);
void PutLe64(std::string& out, std::uint64_t v);

std::unique_ptr<TMemoryStream> MemoryStreamOf(std::string_view bytes);
