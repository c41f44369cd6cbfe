#pragma once

// What any archive format offers: an archive that is a file tree of its folders and
// entries, opened from a file or any stream, and entry streams that read one entry's
// content. A format derives from tFileArchive and tFileArchiveStream; the registry of
// archive classes and the archive manager live for the whole process.

#include "archive/kpDataTree.h"
#include "archive/kpStreams.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class EFileArchiveError : public EDataTreeError
{
  public:
    using EDataTreeError::EDataTreeError;
};

// A call of an operation that the archive class does not provide.
class EAbstractError : public std::logic_error
{
  public:
    EAbstractError() : std::logic_error("Abstract Error") {}
};

inline constexpr const char* SArchiveNotOpened = "Archive is not opened.";
inline constexpr const char* SFileNotFoundInArchive = "File (%s) not found in archive.";
inline constexpr const char* SCannotOpenFolder = "Cannot open a folder (%s) as a stream.";
inline constexpr const char* SArchiveStreamNotOpened = "Archive filestream is not opened.";
inline constexpr const char* SArchiveClassIncompatible = "Archive class (%s) incompatible.";
inline constexpr const char* SFileNotFound = "File (%s) not found.";

class tFileArchive;
class tFileArchiveStream;

// A class reference for archive classes: the class's name and its virtual constructor.
struct tFileArchiveClassInfo {
    const char* ClassName;
    std::unique_ptr<tFileArchive> (*Create)();
};
using TFileArchiveClass = const tFileArchiveClassInfo*;

class tFileArchive : public tFileTree
{
  public:
    tFileArchive();
    ~tFileArchive() override;

    const char* ClassName() const override { return "tFileArchive"; }
    static TFileArchiveClass StaticClass();
    virtual TFileArchiveClass ClassType() const { return StaticClass(); }

    bool Opened() const { return FOpened; }
    const std::u16string& FileName() const { return FFileName; }
    const std::u16string& FormatName() const { return FFormatName; }
    TStream* Stream() const { return FStream; }

    virtual bool IsArchiveStream(TStream* stream);
    virtual bool IsArchiveFile(const std::u16string& fileName);
    virtual bool ReadDirectory(TStream* stream);
    virtual std::int64_t ReadEntryData(int index, void* buffer, std::int32_t count, std::int64_t position);
    virtual std::unique_ptr<tFileArchiveStream> CreateEntryStream(const std::u16string& name);
    virtual bool OpenFile(const std::u16string& fileName);
    // The stream is borrowed: it must outlive the archive's use of it. name stands for the
    // archive in messages, as a file's name does (a stream has none of its own); it is
    // FileName() while the archive is open.
    virtual bool OpenStream(TStream* stream, const std::u16string& name = {});

    [[noreturn]] void Error(const std::string& msg, TMessageArgs args = {}) override;
    void Clear() override;

    std::int64_t ReadFileData(int index, void* buffer, std::int32_t count, std::int64_t position);
    void Close();

    static bool RegisterArchiveClass(TFileArchiveClass fileClass, const std::u16string& description,
                                     const std::u16string& extension);

  protected:
    void CloseStream();
    bool OpenFromStream(TStream* stream);
    void SetFormatName(std::u16string name) { FFormatName = std::move(name); }

  private:
    bool FOpened = false;
    std::unique_ptr<TStream> FFileStream;
    std::u16string FFileName;
    std::u16string FFormatName;
    TStream* FStream = nullptr;
};

// Reads one entry of an archive as a read-only stream. Borrows the archive, which must
// outlive it. Made through Create (or the archive's CreateEntryStream), because opening
// an entry calls the format's OpenData.
class tFileArchiveStream : public TReadOnlySeekStream
{
  public:
    ~tFileArchiveStream() override;

    tFileArchive* Archive() const { return FArchive; }
    const std::u16string& Name() const { return FName; }
    bool Opened() const { return FOpened; }
    int NodeIndex() const { return FNodeIndex; }

    // Selects the entry at path name; an empty name selects none.
    void Open(const std::u16string& name);
    bool SelectNode(int index);

    template <class T> static std::unique_ptr<T> Create(tFileArchive* archive, const std::u16string& name)
    {
        std::unique_ptr<T> stream(new T(archive));
        stream->Open(name);
        return stream;
    }

  protected:
    explicit tFileArchiveStream(tFileArchive* archive) : FArchive(archive) {}
    virtual void OpenData() {}
    virtual void CloseData() {}

  private:
    tFileArchive* FArchive = nullptr;
    std::u16string FName;
    bool FOpened = false;
    int FNodeIndex = -1;
};

// Reads through the archive's ReadFileData.
class tDefaultFileArchiveStream : public tFileArchiveStream
{
  public:
    std::int32_t Read(void* buffer, std::int32_t count) override;

  protected:
    friend class tFileArchiveStream;
    using tFileArchiveStream::tFileArchiveStream;
};

struct tFileClassData {
    TFileArchiveClass FileClass = nullptr;
    std::u16string Description;
    tArrayOfUnicodeString Extensions;
};
using tArrayOfFileClassData = std::vector<tFileClassData>;

class TFileClasses
{
  public:
    tArrayOfFileClassData Items;
    bool CaseSensitive = false;

    int IndexOf(TFileArchiveClass fileClass) const;
    bool Register(TFileArchiveClass fileClass, const std::u16string& description,
                  const std::u16string& extension);
};

class tArchiveManager
{
  public:
    tArchiveManager() = default;
    ~tArchiveManager();
    tArchiveManager(const tArchiveManager&) = delete;
    tArchiveManager& operator=(const tArchiveManager&) = delete;

    std::vector<std::unique_ptr<tFileArchive>> Archives; // owned
    tArrayOfUnicodeString Names;
};

// The process's registry of archive classes and its archive manager, made on first use
// (registry first) with the built-in formats registered, and freed at exit in the same
// order.
TFileClasses& FileClasses();
tArchiveManager& ArchiveManager();

// Registers the formats of this library (defined by the ZIP unit).
void RegisterBuiltInArchiveClasses(TFileClasses& classes);
