/*
 * Builds zip archives in memory, byte by byte, so that tests can ask for unusual or contradictory
 * headers as well as plain ones. The little-endian writers append each field, and the archive
 * builder writes the local entries to the output while collecting the matching central records in
 * a second string, which it appends with the end records. Offsets are therefore taken from the
 * output size just before the part they point to is written. Values set on an entry replace the
 * computed ones and are not checked against the content.
 */
#include "archive/tests/ZipFixtures.h"

#include <stdexcept>

#include <zlib.h>

void PutLe16(std::string& out, std::uint16_t v)
{
    out += char(v & 0xFF);
    out += char(v >> 8);
}
// Low half first, and low byte first within it, whatever the host's byte order: 0x04034b50 becomes
// 50 4b 03 04.
void PutLe32(std::string& out, std::uint32_t v)
{
    PutLe16(out, std::uint16_t(v & 0xFFFF));
    PutLe16(out, std::uint16_t(v >> 16));
}
void PutLe64(std::string& out, std::uint64_t v)
{
    PutLe32(out, std::uint32_t(v & 0xFFFFFFFF));
    PutLe32(out, std::uint32_t(v >> 32));
}

std::uint16_t GetLe16(std::string_view bytes, std::size_t at)
{
    // Each char goes through an unsigned byte first; a signed one such as 0x80 would otherwise
    // fill the upper bits. Both bytes must lie within the view, as nothing checks the range.
    return std::uint16_t(std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8);
}
std::uint32_t GetLe32(std::string_view bytes, std::size_t at)
{
    return GetLe16(bytes, at) | std::uint32_t(GetLe16(bytes, at + 2)) << 16;
}
// Overwrites four bytes in place, so later offsets stay valid. With fewer than four bytes left
// after at, the string would grow.
void SetLe32(std::string& bytes, std::size_t at, std::uint32_t v)
{
    std::string field;
    PutLe32(field, v);
    bytes.replace(at, 4, field);
}
void SetLe64(std::string& bytes, std::size_t at, std::uint64_t v)
{
    std::string field;
    PutLe64(field, v);
    bytes.replace(at, 8, field);
}

TZipFixtureEntry ZipEntry(std::string name, std::string content, std::uint16_t method)
{
    TZipFixtureEntry e;
    e.Name = std::move(name);
    e.Content = std::move(content);
    e.Method = method;
    return e;
}

// Fixes the stored bytes now, so the halved size is taken from the very data MakeZip writes. Only
// the central record is changed: 41 stored bytes are declared as 20 there, while the local side
// keeps the real size.
TZipFixtureEntry WithPackedSizeHalved(TZipFixtureEntry e)
{
    if (!e.Stored)
        e.Stored = e.Method == 8 ? DeflateRaw(e.Content) : e.Content;
    e.CentralPackedSize = std::uint32_t(e.Stored->size() / 2);
    return e;
}

std::string DeflateRaw(std::string_view data, int level)
{
    z_stream z{};
    // Negative window bits select raw deflate, without the zlib header and checksum, which is the
    // form zip entries hold.
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // deflateBound gives the largest possible result, so one call with Z_FINISH is enough and no
    // output loop is needed.
    std::string out(deflateBound(&z, uLong(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    int r = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    // Checked after deflateEnd, so the zlib state is released before the exception leaves.
    if (r != Z_STREAM_END)
        throw std::runtime_error("deflate failed");
    return out;
}

// An id and a length precede the data, so 16 bytes of data make a block of 20.
std::string ExtraBlock(std::uint16_t id, std::string_view data)
{
    std::string b;
    PutLe16(b, id);
    PutLe16(b, std::uint16_t(data.size()));
    b += data;
    return b;
}

std::string MakeZip(const std::vector<TZipFixtureEntry>& entries, const TZipLayout& layout)
{
    std::string out = layout.Stub, central;
    // Offsets count from the start of the output or from the end of the stub. With a stub of 100
    // bytes the first entry is at 100 or at 0.
    const std::uint32_t base = layout.OffsetsCountStub ? 0 : std::uint32_t(layout.Stub.size());
    using enum TZipLocalSizes;
    for (const TZipFixtureEntry& e : entries) {
        std::string stored = e.Stored ? *e.Stored : (e.Method == 8 ? DeflateRaw(e.Content) : e.Content);
        // The checksum covers the unpacked content, not the stored bytes.
        std::uint32_t crc = e.Crc ? *e.Crc
                                  : std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(e.Content.data()),
                                                        uInt(e.Content.size())));
        std::uint32_t offset = std::uint32_t(out.size()) - base;
        // Zip64 entries ignore LocalSizes and take their own branches below.
        const TZipLocalSizes sizes = e.Zip64 ? InHeader : e.LocalSizes;
        const bool descriptor = e.Zip64 || sizes == InDescriptor || sizes == InDescriptorWithSize;
        // Bit 3 of the flags tells a reader that a data descriptor follows the stored bytes.
        std::uint16_t flags = std::uint16_t(e.Flags | (descriptor ? 8 : 0));
        std::uint32_t size32 = e.Zip64 ? 0xFFFFFFFF : std::uint32_t(e.Content.size());
        std::uint32_t packed32 = e.Zip64 ? 0xFFFFFFFF : std::uint32_t(stored.size());
        std::string localExtra, centralExtra;
        std::string z;
        // The Zip64 extra block has the unpacked size first; the descriptors further down have the
        // packed size first.
        PutLe64(z, e.Content.size());
        PutLe64(z, stored.size());
        if (e.Zip64) {
            localExtra = ExtraBlock(0x0001, z);
            centralExtra = ExtraBlock(0x0001, z);
        } else if (sizes == InZip64Block) {
            localExtra = ExtraBlock(0x0001, z);
        }
        centralExtra += e.CentralExtra;

        PutLe32(out, 0x04034b50);
        PutLe16(out, e.Zip64 || sizes == InZip64Block ? 45 : 20);
        PutLe16(out, flags);
        PutLe16(out, e.Method);
        PutLe16(out, e.Time);
        PutLe16(out, e.Date);
        PutLe32(out, descriptor ? 0 : crc);
        // All ones send the reader to the Zip64 block, and zero sends it to the descriptor.
        // InDescriptorWithSize zeroes the packed size here but keeps the real unpacked size in the
        // next field.
        PutLe32(out, sizes == InZip64Block ? 0xFFFFFFFF : (descriptor && !e.Zip64) ? 0 : packed32);
        PutLe32(out, sizes == InZip64Block ? 0xFFFFFFFF : (sizes == InDescriptor) ? 0 : size32);
        PutLe16(out, std::uint16_t(e.Name.size()));
        PutLe16(out, std::uint16_t(localExtra.size()));
        out += e.Name;
        out += localExtra;
        out += stored;
        if (e.Zip64) {
            PutLe32(out, 0x08074b50);
            PutLe32(out, crc);
            // Zip64 descriptors use 8 bytes for each size, where the plain ones below use 4.
            PutLe64(out, stored.size());
            PutLe64(out, e.Content.size());
        } else if (descriptor) {
            PutLe32(out, 0x08074b50);
            PutLe32(out, crc);
            PutLe32(out, std::uint32_t(stored.size()));
            PutLe32(out, std::uint32_t(e.Content.size()));
        }

        PutLe32(central, 0x02014b50);
        PutLe16(central, 0x031E);
        PutLe16(central, e.Zip64 ? 45 : 20);
        PutLe16(central, flags);
        PutLe16(central, e.Method);
        PutLe16(central, e.Time);
        PutLe16(central, e.Date);
        PutLe32(central, crc);
        PutLe32(central, e.CentralPackedSize.value_or(packed32));
        PutLe32(central, e.CentralSize.value_or(size32));
        PutLe16(central, std::uint16_t(e.Name.size()));
        PutLe16(central, std::uint16_t(centralExtra.size()));
        PutLe16(central, 0); // comment
        PutLe16(central, 0); // disk
        PutLe16(central, 0); // internal attributes
        PutLe32(central, e.Attributes);
        PutLe32(central, offset);
        central += e.Name;
        central += centralExtra;
    }
    std::uint32_t directoryOffset = std::uint32_t(out.size()) - base;
    out += central;
    if (layout.Zip64End) {
        // Taken before the record is written, because the locator after it must point back to its
        // start.
        const std::uint64_t recordOffset = out.size() - base;
        PutLe32(out, 0x06064b50);
        // 2 + 2 + 4 + 4 bytes and four fields of 8, leaving out the signature and this size field.
        PutLe64(out, 44); // size of the rest of the record
        PutLe16(out, 0x031E);
        PutLe16(out, 45);
        PutLe32(out, 0);
        PutLe32(out, 0);
        PutLe64(out, entries.size());
        PutLe64(out, entries.size());
        PutLe64(out, central.size());
        PutLe64(out, directoryOffset);
        PutLe32(out, 0x07064b50);
        PutLe32(out, 0);
        PutLe64(out, recordOffset);
        PutLe32(out, 1);
    }
    // With Zip64End the counts, size and offset are all ones, which refers the reader to the Zip64
    // record.
    const std::uint16_t count = layout.Zip64End ? 0xFFFF : std::uint16_t(entries.size());
    PutLe32(out, 0x06054b50);
    PutLe16(out, 0);
    PutLe16(out, 0);
    PutLe16(out, count);
    PutLe16(out, count);
    PutLe32(out, layout.Zip64End ? 0xFFFFFFFF : std::uint32_t(central.size()));
    PutLe32(out, layout.Zip64End ? 0xFFFFFFFF : directoryOffset);
    PutLe16(out, 0);
    return out;
}

std::string MakeZipEndRecordOnly()
{
    std::string out;
    PutLe32(out, 0x06054b50);
    // With the signature this makes 22 bytes, the end record of an empty archive without a
    // comment.
    out.append(18, '\0');
    return out;
}

// Writes one real entry and then count central records without local entries of their own. The end
// record holds zeros, so neither the number of records nor their place can be read from it.
std::string MakeZipDirectoryOnly(int count, const std::function<std::string(int)>& makeName,
                                 std::uint32_t size, std::uint32_t packedSize)
{
    TZipFixtureEntry first;
    first.Name.assign(1, 'x');
    first.Method = 0;
    std::string out = MakeZip({first});
    out.resize(out.size() - 22); // drop the end record, append further central records
    std::string record;
    for (int i = 0; i < count; ++i) {
        const std::string name = makeName(i);
        // Reuses the buffer, which avoids a new allocation per record when count is large.
        record.clear();
        PutLe32(record, 0x02014b50);
        PutLe16(record, 20);
        PutLe16(record, 20);
        PutLe16(record, 0);
        PutLe16(record, 0);
        PutLe16(record, 0);
        PutLe16(record, 0x21); // 1980-01-01
        PutLe32(record, 0);
        PutLe32(record, packedSize);
        PutLe32(record, size);
        PutLe16(record, std::uint16_t(name.size()));
        PutLe16(record, 0);
        PutLe16(record, 0);
        PutLe16(record, 0);
        PutLe16(record, 0);
        PutLe32(record, 0);
        PutLe32(record, 0);
        record += name;
        out += record;
    }
    out += MakeZipEndRecordOnly();
    return out;
}

// Copies the bytes, so the stream does not depend on the view's storage afterwards.
std::unique_ptr<TMemoryStream> MemoryStreamOf(std::string_view bytes)
{
    return std::make_unique<TMemoryStream>(tUInt8s(bytes.begin(), bytes.end()));
}
