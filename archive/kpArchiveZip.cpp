#include "archive/kpArchiveZip.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace
{

std::uint16_t Le16(const std::uint8_t* p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}
std::uint32_t Le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}
std::uint64_t Le64(const std::uint8_t* p)
{
    return Le32(p) | (std::uint64_t(Le32(p + 4)) << 32);
}

std::uint32_t ReadU32(TStream& s)
{
    std::uint8_t b[4];
    s.ReadBuffer(b, 4);
    return Le32(b);
}
std::uint64_t ReadU64(TStream& s)
{
    std::uint8_t b[8];
    s.ReadBuffer(b, 8);
    return Le64(b);
}

// base + size, held at limit: stored sizes come from outside and may claim anything,
// and the walk must never wrap around or step backwards.
std::int64_t OffsetWithin(std::int64_t base, std::uint64_t size, std::int64_t limit)
{
    if (base >= limit || size >= std::uint64_t(limit - base))
        return limit;
    return base + std::int64_t(size);
}

constexpr std::uint32_t Zip32Marker = 0xFFFFFFFF;
constexpr std::uint16_t ZipFlagEncrypted = 0x0001;
constexpr std::uint16_t ZipFlagDataDescriptor = 0x0008;
constexpr std::uint16_t ZipFlagStrongEncryption = 0x0040;
constexpr std::uint16_t ZipFlagUtf8 = 0x0800;
constexpr std::uint16_t ZipExtraZip64 = 0x0001;

bool IsLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// An entry's path as the entry messages name it: an entry under the root without the "\"
// in front.
std::u16string EntryPath(const tFileArchive& archive, int node)
{
    std::u16string path = archive.PathOf(node);
    if (!path.empty() && path.front() == u'\\')
        path.erase(0, 1);
    return path;
}

std::unique_ptr<tFileArchive> CreateZipArchive()
{
    return std::make_unique<tZipArchive>();
}
const tFileArchiveClassInfo ZipArchiveClass{"tZipArchive", CreateZipArchive};

// Finds the folders of entry names as ForceFolders does, in time independent of how many
// children a folder has: archives with very many entries in one folder stay linear.
class TFolderResolver
{
  public:
    explicit TFolderResolver(tZipArchive& tree) : FTree(tree) {}

    int Force(std::u16string_view path)
    {
        int cur = 0;
        while (!path.empty()) {
            std::size_t p = path.find(u'\\');
            std::u16string_view component = path.substr(0, p);
            path.remove_prefix(p == std::u16string_view::npos ? path.size() : p + 1);
            if (component.empty())
                continue;
            int found = Find(cur, component);
            if (found < 0) {
                tFileRecord r;
                r.Name = std::u16string(component);
                r.Flags = frfFolder;
                found = FTree.AddRecord(cur, r);
                Added(cur, found);
            } else if (!FTree.IsFolder(found)) {
                FTree.Error(StrToUtf8(FTree.Record(found).Name) + SNotAFolder);
            }
            cur = found;
        }
        return cur;
    }

    // A child just appended to parent.
    void Added(int parent, int child)
    {
        auto it = FIndex.find(parent);
        if (it != FIndex.end())
            Insert(it->second, child);
    }

  private:
    struct TSlots {
        int File = -1;
        int Folder = -1;
    };
    using TChildIndex = std::unordered_map<std::u16string, TSlots>;
    static constexpr int IndexFrom = 32; // children scanned directly below this count

    std::u16string Key(std::u16string_view name) const
    {
        std::u16string key(name);
        if (!FTree.CaseSensitive)
            LowerAsciiInPlace(key);
        return key;
    }

    void Insert(TChildIndex& index, int child)
    {
        const tFileRecord& r = FTree.Record(child);
        int kind = r.Flags & (frfReserved | frfFolder);
        if (kind != 0 && kind != frfFolder)
            return;
        TSlots& slots = index[Key(r.Name)];
        int& slot = kind == 0 ? slots.File : slots.Folder;
        if (slot < 0)
            slot = child;
    }

    // A file of that name first, else a folder, as FindPath resolves a last component.
    int Find(int parent, std::u16string_view name)
    {
        auto it = FIndex.find(parent);
        if (it == FIndex.end()) {
            if (FTree.Node(parent).ChildCount < IndexFrom)
                return FTree.FindPath(parent, name);
            it = FIndex.emplace(parent, TChildIndex()).first;
            for (int c = FTree.Node(parent).FirstChild; c >= 0; c = FTree.Node(c).NextSibling)
                Insert(it->second, c);
        }
        auto slot = it->second.find(Key(name));
        if (slot == it->second.end())
            return -1;
        return slot->second.File >= 0 ? slot->second.File : slot->second.Folder;
    }

    tZipArchive& FTree;
    std::unordered_map<int, TChildIndex> FIndex;
};

// ---------------------------------------------------------------------------
// The steps of ReadDirectory: past the local entries to the central directory, then
// one tree node per central record.

// The packed size from the ZIP64 block among a local header's extra blocks, which run
// from the stream's position to extraEnd; none when there is no such block.
std::optional<std::uint64_t> ReadLocalZip64PackedSize(TStream& s, std::int64_t extraEnd)
{
    while (extraEnd - s.Position() >= 4) {
        std::uint8_t b[4];
        s.ReadBuffer(b, 4);
        if (Le16(b) == ZipExtraZip64) {
            ReadU64(s); // uncompressed size
            return ReadU64(s);
        }
        s.Seek(Le16(b + 2), soCurrent);
    }
    return std::nullopt;
}

// Past an entry whose header leaves its sizes to the data descriptor after its data:
// the packed size comes from a ZIP64 block if there is one, and the descriptor may or
// may not begin with its signature.
void SkipEntryWithDescriptor(TStream& s, std::int64_t nameEnd, std::int64_t dataStart, std::uint32_t packed32,
                             std::int64_t size)
{
    s.SetPosition(nameEnd);
    const std::optional<std::uint64_t> packed64 = ReadLocalZip64PackedSize(s, dataStart);
    const bool zip64 = packed64.has_value();
    s.SetPosition(OffsetWithin(dataStart, packed64.value_or(packed32), size));
    if (ReadU32(s) == ZipDataDescriptorSignature)
        s.Seek(zip64 ? 20 : 12, soCurrent);
    else
        s.Seek(zip64 ? 16 : 8, soCurrent);
}

// Past one local entry; h holds its 26 header bytes after the signature, the stream
// stands right after them. False when the header does not say where the entry's data
// ends: its sizes are left to the data descriptor behind the data, or a ZIP64 size is
// marked without a ZIP64 block to give it.
bool SkipLocalEntry(TStream& s, const std::uint8_t* h, std::int64_t size)
{
    const std::uint16_t flags = Le16(h + 2);
    const std::uint32_t packed32 = Le32(h + 14);
    const std::uint32_t size32 = Le32(h + 18);
    const std::int64_t nameEnd = s.Position() + Le16(h + 22);
    const std::int64_t dataStart = nameEnd + Le16(h + 24);
    const bool zip64 = packed32 == Zip32Marker || size32 == Zip32Marker;
    if (flags & ZipFlagDataDescriptor) {
        if (!zip64)
            return false;
        SkipEntryWithDescriptor(s, nameEnd, dataStart, packed32, size);
        return true;
    }
    std::uint64_t packed = packed32;
    if (packed32 == Zip32Marker) {
        s.SetPosition(nameEnd);
        const std::optional<std::uint64_t> packed64 = ReadLocalZip64PackedSize(s, dataStart);
        if (!packed64)
            return false;
        packed = *packed64;
    }
    s.SetPosition(OffsetWithin(dataStart, packed, size));
    return true;
}

// Walks the local entries from the start of the stream. The position of the central
// directory when the walk reaches it; none when it meets anything else, cannot step
// over an entry or runs into the end of the stream.
std::optional<std::int64_t> WalkToCentralDirectory(TStream& s, std::int64_t size)
{
    s.SetPosition(0);
    try {
        while (size - s.Position() >= 4) {
            const std::int64_t at = s.Position();
            const std::uint32_t signature = ReadU32(s);
            if (signature == ZipCentralHeaderSignature)
                return at;
            if (signature != ZipLocalHeaderSignature)
                return std::nullopt;
            std::uint8_t h[26];
            s.ReadBuffer(h, 26);
            if (!SkipLocalEntry(s, h, size))
                return std::nullopt;
        }
    } catch (const EReadError&) {
        // A header or descriptor cut off by the end: the end record has the last word.
    }
    return std::nullopt;
}

// What the end of central directory record (or the ZIP64 one it leads to) says.
struct TEndRecord {
    std::int64_t Position = 0; // of the record the directory lies right in front of
    std::uint64_t Entries = 0;
    std::uint64_t DirectorySize = 0;
    std::uint64_t DirectoryOffset = 0;
};

// The ZIP64 end record through its locator right in front of the end record, if there
// is one. A stub in front of the archive moves it from where the locator says; it then
// lies right in front of the locator.
void ReadZip64EndRecord(TStream& s, std::int64_t size, TEndRecord& end)
{
    const std::int64_t locator = end.Position - 20;
    if (locator < 0)
        return;
    std::uint8_t b[56];
    s.SetPosition(locator);
    s.ReadBuffer(b, 20);
    if (Le32(b) != Zip64EndLocatorSignature)
        return;
    const std::uint64_t recorded = Le64(b + 8);
    for (const std::int64_t at :
         {recorded < std::uint64_t(size) ? std::int64_t(recorded) : -1, locator - 56}) {
        if (at < 0 || at + 56 > locator)
            continue;
        s.SetPosition(at);
        s.ReadBuffer(b, 56);
        if (Le32(b) != Zip64EndOfDirectorySignature)
            continue;
        end.Position = at;
        end.Entries = Le64(b + 32);
        end.DirectorySize = Le64(b + 40);
        end.DirectoryOffset = Le64(b + 48);
        return;
    }
}

// The last end record in the stream's last 64 KiB whose comment fits in the stream.
std::optional<TEndRecord> FindEndRecord(TStream& s, std::int64_t size)
{
    const std::int64_t tailStart = std::max<std::int64_t>(0, size - 22 - 65535);
    std::vector<std::uint8_t> tail(std::size_t(size - tailStart));
    s.SetPosition(tailStart);
    s.ReadBuffer(tail.data(), std::int64_t(tail.size()));
    for (std::size_t p = tail.size() - 22 + 1; p-- > 0;) {
        const std::uint8_t* b = tail.data() + p;
        if (Le32(b) != ZipEndOfDirectorySignature || p + 22 + Le16(b + 20) > tail.size())
            continue;
        TEndRecord end;
        end.Position = tailStart + std::int64_t(p);
        end.Entries = Le16(b + 10);
        end.DirectorySize = Le32(b + 12);
        end.DirectoryOffset = Le32(b + 16);
        if (end.Entries == 0xFFFF || end.DirectorySize == Zip32Marker || end.DirectoryOffset == Zip32Marker)
            ReadZip64EndRecord(s, size, end);
        return end;
    }
    return std::nullopt;
}

// Where the central directory begins, and how much every recorded offset falls short of
// the real one: bytes in front of the archive (a self-extractor's stub) that the offsets
// do not count.
struct TDirectoryPlace {
    std::int64_t Position = 0;
    std::int64_t Shift = 0;
};

bool IsCentralHeaderAt(TStream& s, std::int64_t size, std::int64_t at)
{
    if (at < 0 || size - at < 4)
        return false;
    s.SetPosition(at);
    return ReadU32(s) == ZipCentralHeaderSignature;
}

// The directory as the end record places it: at its recorded offset, or else right in
// front of the end record (the offsets then miss a stub's length).
std::optional<TDirectoryPlace> PlaceFromEndRecord(TStream& s, std::int64_t size, const TEndRecord& end)
{
    if (end.DirectoryOffset < std::uint64_t(size) &&
        IsCentralHeaderAt(s, size, std::int64_t(end.DirectoryOffset)))
        return TDirectoryPlace{std::int64_t(end.DirectoryOffset), 0};
    if (end.DirectorySize > std::uint64_t(end.Position))
        return std::nullopt;
    const std::int64_t front = end.Position - std::int64_t(end.DirectorySize);
    if (end.DirectoryOffset > std::uint64_t(front))
        return std::nullopt;
    if (end.Entries == 0 || IsCentralHeaderAt(s, size, front))
        return TDirectoryPlace{front, front - std::int64_t(end.DirectoryOffset)};
    return std::nullopt;
}

// The fixed part of a central directory record.
struct TCentralHeader {
    std::uint16_t Flags = 0;
    std::uint16_t Time = 0;
    std::uint16_t Date = 0;
    std::uint32_t Crc32 = 0;
    std::uint32_t Packed32 = 0;
    std::uint32_t Size32 = 0;
    std::uint16_t NameLength = 0;
    std::uint16_t ExtraLength = 0;
    std::uint16_t CommentLength = 0;
    std::uint32_t Attributes = 0;
    std::uint32_t Offset32 = 0;
};

// h: the 46 bytes of the record, signature included.
TCentralHeader ParseCentralHeader(const std::uint8_t* h)
{
    TCentralHeader c;
    c.Flags = Le16(h + 8);
    c.Time = Le16(h + 12);
    c.Date = Le16(h + 14);
    c.Crc32 = Le32(h + 16);
    c.Packed32 = Le32(h + 20);
    c.Size32 = Le32(h + 24);
    c.NameLength = Le16(h + 28);
    c.ExtraLength = Le16(h + 30);
    c.CommentLength = Le16(h + 32);
    c.Attributes = Le32(h + 38);
    c.Offset32 = Le32(h + 42);
    return c;
}

// The name as the tree holds it: UTF-8 when flagged so, else Windows-1252; "\" for "/";
// a stand-in name for an empty one.
std::u16string EntryName(std::string_view rawName, std::uint16_t flags)
{
    std::u16string name = BytesToStr(rawName, (flags & ZipFlagUtf8) ? cpUtf8 : cpAnsi);
    ReplaceChar(name, u'/', u'\\');
    if (name.empty())
        name = ZipUnnamedEntry;
    return name;
}

// The node of an entry: its folders found or made, then the file under them. A name
// ending in "\" is a folder entry; its node is the folder itself.
int AddEntryNode(tZipArchive& archive, TFolderResolver& folders, std::u16string_view name)
{
    const std::size_t split = name.rfind(u'\\');
    const std::size_t fileStart = split == std::u16string_view::npos ? 0 : split + 1;
    const int folder = folders.Force(name.substr(0, fileStart));
    if (name.back() == u'\\')
        return folder;
    const int node = archive.AddNamed(folder, name.substr(fileStart));
    folders.Added(folder, node);
    return node;
}

void FillRecord(tFileRecord& r, const TCentralHeader& c)
{
    r.Size = c.Size32;
    r.PackedSize = c.Packed32;
    r.Offset = c.Offset32;
    r.Crc32 = c.Crc32;
    const TDateTime t = DosDateTimeToDateTime(c.Date, c.Time);
    r.CreationTime = r.LastWriteTime = r.LastAccessTime = t;
    r.Attributes = std::int32_t(c.Attributes);
    if (c.Flags & (ZipFlagEncrypted | ZipFlagStrongEncryption))
        r.Flags |= frfEncrypted;
}

// The extra blocks from the stream's position to extraEnd: a ZIP64 block gives the
// 64-bit values of the fields the header marks as too large for 32 bits.
void ReadCentralZip64Extra(TStream& s, std::int64_t extraEnd, const TCentralHeader& c, tFileRecord& r)
{
    while (extraEnd - s.Position() >= 4) {
        std::uint8_t b[4];
        s.ReadBuffer(b, 4);
        const std::int64_t dataStart = s.Position();
        if (Le16(b) == ZipExtraZip64) {
            if (c.Size32 == Zip32Marker)
                r.Size = std::int64_t(ReadU64(s));
            if (c.Packed32 == Zip32Marker)
                r.PackedSize = std::int64_t(ReadU64(s));
            if (c.Offset32 == Zip32Marker)
                r.Offset = std::int64_t(ReadU64(s));
        }
        s.SetPosition(dataStart + Le16(b + 2));
    }
}

// One central record after its fixed part: name, extra blocks and comment. shift is
// added to the local header's offset.
void ReadCentralEntry(tZipArchive& archive, TFolderResolver& folders, TStream& s, const TCentralHeader& c,
                      std::int64_t shift, std::string& rawName)
{
    rawName.resize(c.NameLength);
    s.ReadBuffer(rawName.data(), c.NameLength);
    const std::int64_t extraStart = s.Position();
    tFileRecord& r = archive.Record(AddEntryNode(archive, folders, EntryName(rawName, c.Flags)));
    FillRecord(r, c);
    const std::int64_t extraEnd = extraStart + c.ExtraLength;
    ReadCentralZip64Extra(s, extraEnd, c, r);
    if (r.Offset >= 0 && r.Offset <= std::numeric_limits<std::int64_t>::max() - shift)
        r.Offset += shift;
    s.SetPosition(extraEnd + c.CommentLength);
}

// The central records from the stream's position, up to the first other signature;
// returns how many there were.
std::uint64_t ReadCentralDirectory(tZipArchive& archive, TStream& s, std::int64_t size, std::int64_t shift)
{
    std::uint64_t count = 0;
    TFolderResolver folders(archive);
    std::string rawName; // one buffer for every name
    std::uint8_t h[46];
    while (s.Position() < size) {
        s.ReadBuffer(h, 4);
        if (Le32(h) != ZipCentralHeaderSignature)
            break;
        s.ReadBuffer(h + 4, 42);
        ReadCentralEntry(archive, folders, s, ParseCentralHeader(h), shift, rawName);
        ++count;
    }
    return count;
}

constexpr std::uint16_t ZipFlagMaskedHeaders = 0x2000;

// The walk over the local entries finds the directory as it always has; where it cannot,
// the end record places it. Raises, saying what was met, when neither finds it.
TDirectoryPlace LocateCentralDirectory(TStream& s, std::int64_t size, std::uint32_t first,
                                       const TEndRecord& end, const std::string& fileName)
{
    if (const std::optional<std::int64_t> walked = WalkToCentralDirectory(s, size))
        return TDirectoryPlace{*walked, 0};
    if (const std::optional<TDirectoryPlace> placed = PlaceFromEndRecord(s, size, end))
        return *placed;
    if (first == ZipLocalHeaderSignature) {
        std::uint8_t h[8];
        s.SetPosition(0);
        s.ReadBuffer(h, 8);
        if (Le16(h + 6) & ZipFlagMaskedHeaders)
            throw EFileArchiveError(FormatMessage(SZipEncryptedDirectory, {fileName}));
    }
    throw EFileArchiveError(FormatMessage(
        SZipDamaged, {fileName, "no central directory at offset " + std::to_string(end.DirectoryOffset)}));
}

} // namespace

void RegisterBuiltInArchiveClasses(TFileClasses& classes)
{
    classes.Register(tZipArchive::StaticClass(), u"Zip compressed file", u"zip");
}

// ---------------------------------------------------------------------------
// Dates

TDateTime EncodeDate(int year, int month, int day)
{
    static constexpr int monthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                             {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};
    if (year < 1 || year > 9999 || month < 1 || month > 12)
        throw EDosDateTimeError(SInvalidDateEncode);
    const int* days = monthDays[IsLeapYear(year) ? 1 : 0];
    if (day < 1 || day > days[month - 1])
        throw EDosDateTimeError(SInvalidDateEncode);
    for (int m = 0; m < month - 1; ++m)
        day += days[m];
    int y = year - 1;
    // Days from 0001-01-01, less those up to 1899-12-30.
    return double(y * 365 + y / 4 - y / 100 + y / 400 + day - 693594);
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond)
{
    if (hour < 0 || hour >= 24 || minute < 0 || minute >= 60 || second < 0 || second >= 60 ||
        millisecond < 0 || millisecond >= 1000)
        throw EDosDateTimeError(SInvalidTimeEncode);
    return (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + millisecond) / 86400000.0;
}

TDateTime DosDateTimeToDateTime(std::uint16_t date, std::uint16_t time)
{
    TDateTime d = EncodeDate((date >> 9) + 1980, (date >> 5) & 15, date & 31);
    return d + EncodeTime(time >> 11, (time >> 5) & 63, (time & 31) * 2, 0);
}

// ---------------------------------------------------------------------------
// tZipArchive

tZipArchive::tZipArchive()
{
    FEntryStream = tZipFileArchiveStream::Create(this, {});
}

tZipArchive::~tZipArchive()
{
    FEntryStream.reset();
}

TFileArchiveClass tZipArchive::StaticClass()
{
    return &ZipArchiveClass;
}

bool tZipArchive::IsArchiveStream(TStream* stream)
{
    if (!stream)
        return false;
    std::int64_t saved = stream->Position();
    bool result = false;
    if (stream->Size() >= 22) {
        std::uint8_t b[4];
        stream->SetPosition(0);
        result = stream->Read(b, 4) == 4 && Le32(b) == ZipLocalHeaderSignature;
    }
    stream->SetPosition(saved);
    return result;
}

bool tZipArchive::ReadDirectory(TStream* stream)
{
    if (!stream)
        return false;
    TStream& s = *stream;
    const std::int64_t size = s.Size();
    if (size < 22)
        return false;
    SetFormatName(u"Zip File");
    s.SetPosition(0);
    const std::uint32_t first = ReadU32(s);
    s.SetPosition(0);
    if (first == ZipDataDescriptorSignature)
        Error(SZipSpanningNotSupported, {StrToUtf8(FileName())});
    if (first == ZipEndOfDirectorySignature)
        return true;
    const std::string fileName = StrToUtf8(FileName());
    // The end record says how many entries there are: without it nothing tells a whole
    // directory from a cut one.
    const std::optional<TEndRecord> end = FindEndRecord(s, size);
    if (!end)
        Error(SZipDamaged, {fileName, std::string("no end of central directory record")});
    const TDirectoryPlace place = LocateCentralDirectory(s, size, first, *end, fileName);
    s.SetPosition(place.Position);
    const std::uint64_t count = ReadCentralDirectory(*this, s, size, place.Shift);
    if (count < end->Entries)
        Error(SZipDamaged, {fileName, "its directory holds " + std::to_string(count) + " of " +
                                          std::to_string(end->Entries) + " entries"});
    return true;
}

std::int64_t tZipArchive::ReadEntryData(int index, void* buffer, std::int32_t count, std::int64_t position)
{
    if (index < 0)
        index = -1;
    if (index != FEntryStream->NodeIndex())
        FEntryStream->SelectNode(index);
    std::int64_t n = std::min<std::int64_t>(count, FEntryStream->Size() - position);
    if (n <= 0 || position < 0)
        return 0;
    FEntryStream->SetPosition(position);
    return FEntryStream->Read(buffer, std::int32_t(n));
}

void tZipArchive::Clear()
{
    if (FEntryStream)
        FEntryStream->SelectNode(-1);
    tFileArchive::Clear();
}

std::unique_ptr<tFileArchiveStream> tZipArchive::CreateEntryStream(const std::u16string& name)
{
    return tZipFileArchiveStream::Create(this, name);
}

// ---------------------------------------------------------------------------
// tZipFileArchiveStream

std::unique_ptr<tZipFileArchiveStream> tZipFileArchiveStream::Create(tFileArchive* archive,
                                                                     const std::u16string& name)
{
    auto* zip = dynamic_cast<tZipArchive*>(archive);
    std::unique_ptr<tZipFileArchiveStream> stream(new tZipFileArchiveStream(zip));
    if (archive && !zip)
        throw EStreamError(FormatMessage(SArchiveClassIncompatible, {std::string(archive->ClassName())}));
    stream->Open(name);
    return stream;
}

tZipFileArchiveStream::~tZipFileArchiveStream()
{
    SelectNode(-1);
}

void tZipFileArchiveStream::OpenData()
{
    tFileArchive* archive = Archive();
    TStream* s = archive ? archive->Stream() : nullptr;
    if (!s)
        throw EStreamError(SArchiveStreamNotOpened);
    const tFileRecord record = archive->Record(NodeIndex());
    // Its stored bytes are ciphertext, not content; listing it is all it allows.
    const auto refuseEncrypted = [&] {
        throw EFileArchiveError(
            FormatMessage(SZipEncryptedEntry, {StrToUtf8(EntryPath(*archive, NodeIndex()))}));
    };
    if (record.Flags & frfEncrypted)
        refuseEncrypted();
    s->SetPosition(record.Offset);
    std::uint8_t h[30];
    s->ReadBuffer(h, 30);
    const std::uint16_t flags = Le16(h + 6);
    if (flags & (ZipFlagEncrypted | ZipFlagStrongEncryption))
        refuseEncrypted(); // flagged in the local header alone
    const std::uint16_t method = Le16(h + 8);
    if (method != 0 && method != 8)
        throw std::runtime_error(FormatMessage(SZipMethodNotSupported, {std::int64_t(method)}));
    // From where the header really lay: an offset outside the stream was held to it.
    const std::int64_t dataOffset = s->Position() + Le16(h + 26) + Le16(h + 28);
    FContent = std::make_unique<TZipStream>(s, dataOffset, record.PackedSize,
                                            std::max<std::int64_t>(record.Size, 0), method);
    FContent->SetFlags(flags);
    FContent->SetExpectedCrc(record.Crc32, EntryPath(*archive, NodeIndex()));
}

void tZipFileArchiveStream::CloseData()
{
    FContent.reset();
}

std::int32_t tZipFileArchiveStream::Read(void* buffer, std::int32_t count)
{
    if (!Opened() || !FContent)
        throw EStreamError(SArchiveStreamNotOpened);
    // The entry's size is its record's; a stored entry whose packed size claims more must
    // not hand out bytes past it.
    const std::int64_t left = std::max<std::int64_t>(FSize - FPosition, 0);
    count = std::int32_t(std::min<std::int64_t>(count, left));
    if (count <= 0)
        return 0;
    FContent->SetPosition(FPosition);
    const std::int32_t n = FContent->Read(buffer, count);
    // Short of the entry's size, the content ended before it: not what was stored.
    if (n < count)
        throw EZipChecksumError(
            FormatMessage(SZipChecksumMismatch, {StrToUtf8(EntryPath(*Archive(), NodeIndex()))}));
    FPosition = FContent->Position();
    return n;
}
