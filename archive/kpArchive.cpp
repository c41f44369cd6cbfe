#include "archive/kpArchive.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

std::string Utf8(std::u16string_view text)
{
    return StrToUtf8(text);
}

std::filesystem::path NativePath(const std::u16string& fileName)
{
    return std::filesystem::path(fileName);
}

bool FileExists(const std::u16string& fileName)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(NativePath(fileName), ec);
}

// A file opened for reading only.
class TReadFileStream : public TReadOnlySeekStream
{
  public:
    explicit TReadFileStream(const std::u16string& fileName)
    {
        std::string path = NativePath(fileName).string();
        FHandle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (FHandle < 0)
            throw EStreamError("Cannot open file \"" + Utf8(fileName) + "\". " + std::strerror(errno));
        struct stat st {
        };
        if (::fstat(FHandle, &st) != 0) {
            int e = errno;
            ::close(FHandle);
            throw EStreamError("Cannot open file \"" + Utf8(fileName) + "\". " + std::strerror(e));
        }
        FSize = st.st_size;
    }
    ~TReadFileStream() override { ::close(FHandle); }

    std::int32_t Read(void* buffer, std::int32_t count) override
    {
        if (count <= 0 || FPosition >= FSize)
            return 0;
        std::int64_t n = std::min<std::int64_t>(count, FSize - FPosition);
        std::int64_t done = 0;
        while (done < n) {
            ssize_t r = ::pread(FHandle, static_cast<char*>(buffer) + done, std::size_t(n - done),
                                off_t(FPosition + done));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                break;
            done += r;
        }
        FPosition += done;
        return std::int32_t(done);
    }

  private:
    int FHandle = -1;
};

struct TArchiveUnit {
    std::unique_ptr<TFileClasses> Classes;
    std::unique_ptr<tArchiveManager> Manager;

    TArchiveUnit() : Classes(std::make_unique<TFileClasses>()), Manager(std::make_unique<tArchiveManager>())
    {
        RegisterBuiltInArchiveClasses(*Classes);
    }
    ~TArchiveUnit()
    {
        Classes.reset();
        Manager.reset();
    }
};

TArchiveUnit& Unit()
{
    static TArchiveUnit unit;
    return unit;
}

// The unit starts with the program, as far as the linker keeps this object.
const bool UnitStarted = (Unit(), true);

std::unique_ptr<tFileArchive> CreateFileArchive()
{
    return std::make_unique<tFileArchive>();
}
const tFileArchiveClassInfo FileArchiveClass{"tFileArchive", CreateFileArchive};

} // namespace

TFileClasses& FileClasses()
{
    return *Unit().Classes;
}
tArchiveManager& ArchiveManager()
{
    return *Unit().Manager;
}

// ---------------------------------------------------------------------------
// tFileArchive

tFileArchive::tFileArchive()
{
    Clear();
}

tFileArchive::~tFileArchive()
{
    Close();
}

TFileArchiveClass tFileArchive::StaticClass()
{
    return &FileArchiveClass;
}

bool tFileArchive::IsArchiveStream(TStream*)
{
    return false;
}

bool tFileArchive::IsArchiveFile(const std::u16string& fileName)
{
    if (!FileExists(fileName))
        return false;
    TReadFileStream stream(fileName);
    return IsArchiveStream(&stream);
}

bool tFileArchive::ReadDirectory(TStream*)
{
    throw EAbstractError();
}

std::int64_t tFileArchive::ReadEntryData(int, void*, std::int32_t, std::int64_t)
{
    throw EAbstractError();
}

std::unique_ptr<tFileArchiveStream> tFileArchive::CreateEntryStream(const std::u16string& name)
{
    return tFileArchiveStream::Create<tDefaultFileArchiveStream>(this, name);
}

bool tFileArchive::OpenFile(const std::u16string& fileName)
{
    Close();
    if (fileName.empty())
        return false;
    if (!FileExists(fileName))
        Error(SFileNotFound, {Utf8(fileName)});
    bool result = false;
    try {
        FFileStream = std::make_unique<TReadFileStream>(fileName);
        FFileName = fileName;
        result = OpenFromStream(FFileStream.get());
    } catch (...) {
        FFileName.clear();
        CloseStream();
        throw;
    }
    if (!result) {
        FFileName.clear();
        CloseStream();
    }
    return result;
}

bool tFileArchive::OpenStream(TStream* stream, const std::u16string& name)
{
    Close();
    FFileName = name;
    bool result = false;
    try {
        result = OpenFromStream(stream);
    } catch (...) {
        FFileName.clear();
        throw;
    }
    if (!result)
        FFileName.clear();
    return result;
}

void tFileArchive::Error(const std::string& msg, TMessageArgs args)
{
    throw EFileArchiveError(FormatMessage(msg, args));
}

void tFileArchive::Clear()
{
    tFileTree::Clear();
    FFileName.clear();
    FFormatName.clear();
}

std::int64_t tFileArchive::ReadFileData(int index, void* buffer, std::int32_t count, std::int64_t position)
{
    if (!FOpened)
        Error(SArchiveNotOpened);
    if (!IsValidNode(index))
        NodeNotFound(index);
    return ReadEntryData(index, buffer, count, position);
}

void tFileArchive::Close()
{
    CloseStream();
    Clear();
}

void tFileArchive::CloseStream()
{
    FFileStream.reset();
    FOpened = false;
    FStream = nullptr;
}

bool tFileArchive::OpenFromStream(TStream* stream)
{
    FStream = stream;
    FOpened = ReadDirectory(stream);
    return FOpened;
}

bool tFileArchive::RegisterArchiveClass(TFileArchiveClass fileClass, const std::u16string& description,
                                        const std::u16string& extension)
{
    return FileClasses().Register(fileClass, description, extension);
}

// ---------------------------------------------------------------------------
// tFileArchiveStream

tFileArchiveStream::~tFileArchiveStream()
{
    SelectNode(-1);
}

void tFileArchiveStream::Open(const std::u16string& name)
{
    int index = -1;
    if (FArchive && !name.empty()) {
        index = FArchive->FindFile(name);
        if (index < 0)
            throw EStreamError(FormatMessage(SFileNotFoundInArchive, {Utf8(name)}));
    }
    SelectNode(index);
}

bool tFileArchiveStream::SelectNode(int index)
{
    if (!FArchive || index < 0)
        index = -1;
    if (index == FNodeIndex) {
        FPosition = 0;
        return FOpened;
    }
    if (index >= 0) {
        if (!FArchive->IsValidNode(index))
            FArchive->NodeNotFound(index);
        if (FArchive->IsFolder(index))
            throw EStreamError(FormatMessage(SCannotOpenFolder, {Utf8(FArchive->PathOf(index))}));
    }
    if (FNodeIndex >= 0)
        CloseData();
    bool result;
    if (index < 0) {
        FNodeIndex = -1;
        FName.clear();
        FSize = 0;
        result = false;
    } else {
        const tFileRecord& record = FArchive->Record(index);
        FNodeIndex = index;
        FName = record.Name;
        // A size no directory can mean (above 2^63) would let positions go negative.
        FSize = std::max<std::int64_t>(record.Size, 0);
        result = true;
    }
    FPosition = 0;
    FOpened = result;
    if (FNodeIndex >= 0)
        OpenData();
    return result;
}

std::int32_t tDefaultFileArchiveStream::Read(void* buffer, std::int32_t count)
{
    if (!Opened())
        throw EStreamError(SArchiveStreamNotOpened);
    std::int64_t n = Archive()->ReadFileData(NodeIndex(), buffer, count, FPosition);
    n = std::clamp<std::int64_t>(n, 0, std::max(count, 0));
    FPosition += n;
    return std::int32_t(n);
}

// ---------------------------------------------------------------------------
// Registry and manager

int TFileClasses::IndexOf(TFileArchiveClass fileClass) const
{
    for (std::size_t i = 0; i < Items.size(); ++i)
        if (Items[i].FileClass == fileClass)
            return int(i);
    return -1;
}

bool TFileClasses::Register(TFileArchiveClass fileClass, const std::u16string& description,
                            const std::u16string& extension)
{
    int i = IndexOf(fileClass);
    if (i < 0) {
        Items.push_back(tFileClassData{fileClass, {}, {}});
        i = int(Items.size()) - 1;
    }
    tFileClassData& data = Items[std::size_t(i)];
    if (data.Description.empty())
        data.Description = description;
    if (!extension.empty()) {
        int found =
            CaseSensitive ? IndexOfStr(data.Extensions, extension) : IndexOfText(data.Extensions, extension);
        if (found < 0)
            data.Extensions.push_back(extension);
    }
    return true;
}

tArchiveManager::~tArchiveManager()
{
    Archives.clear();
    Names.clear();
}
