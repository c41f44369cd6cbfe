#pragma once

// The ZIP format for the archive framework: the directory read from any seekable
// stream into the archive's file tree, and entries read through the inflate streams.

#include "archive/kpArchive.h"
#include "archive/kpZLibExt.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

// An MS-DOS date or time that names no real moment.
class EDosDateTimeError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* SZipSpanningNotSupported = "Spanning/Splitting .Zip file (%s) is not supported.";
inline constexpr const char* SZipEncryptedDirectory =
    "Encrypted central directory in .Zip (%s) is not supported.";
inline constexpr const char* SZipMethodNotSupported = "Compression method (%d) is not supported.";
inline constexpr const char* SZipEncryptedEntry =
    "File (%s) in the archive is encrypted; encrypted entries are not supported.";
// The archive's directory is cut short or missing; the second %s says what was met.
inline constexpr const char* SZipDamaged = ".Zip file (%s) is damaged or incomplete: %s.";
inline constexpr const char* SInvalidDateEncode = "Invalid argument to date encode";
inline constexpr const char* SInvalidTimeEncode = "Invalid argument to time encode";

inline constexpr std::uint32_t ZipLocalHeaderSignature = 0x04034b50;
inline constexpr std::uint32_t ZipCentralHeaderSignature = 0x02014b50;
inline constexpr std::uint32_t ZipEndOfDirectorySignature = 0x06054b50;
inline constexpr std::uint32_t ZipDataDescriptorSignature = 0x08074b50;
inline constexpr std::uint32_t Zip64EndOfDirectorySignature = 0x06064b50;
inline constexpr std::uint32_t Zip64EndLocatorSignature = 0x07064b50;

// The name an entry without a name is listed under.
inline constexpr const char16_t* ZipUnnamedEntry = u"#input#";

// Local date and time of an MS-DOS date/time pair; raises EDosDateTimeError with
// SInvalidDateEncode or SInvalidTimeEncode for an impossible one.
TDateTime DosDateTimeToDateTime(std::uint16_t date, std::uint16_t time);
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);

class tZipFileArchiveStream;

class tZipArchive : public tFileArchive
{
  public:
    tZipArchive();
    ~tZipArchive() override;

    const char* ClassName() const override { return "tZipArchive"; }
    static TFileArchiveClass StaticClass();
    TFileArchiveClass ClassType() const override { return StaticClass(); }

    bool IsArchiveStream(TStream* stream) override;
    bool ReadDirectory(TStream* stream) override;
    std::int64_t ReadEntryData(int index, void* buffer, std::int32_t count, std::int64_t position) override;
    std::unique_ptr<tFileArchiveStream> CreateEntryStream(const std::u16string& name) override;
    // Also drops the entry that ReadEntryData had open: its node and stream are gone.
    void Clear() override;

  private:
    std::unique_ptr<tZipFileArchiveStream> FEntryStream; // serves ReadEntryData
};

// One entry's content. Made with Create; an archive of another class is refused, and so
// is an encrypted entry (EFileArchiveError). A read that the content cannot fill before
// the entry's size raises EZipChecksumError: the entry is damaged.
class tZipFileArchiveStream : public tFileArchiveStream
{
  public:
    ~tZipFileArchiveStream() override;

    static std::unique_ptr<tZipFileArchiveStream> Create(tFileArchive* archive, const std::u16string& name);

    std::int32_t Read(void* buffer, std::int32_t count) override;

    // The selected entry's inflate stream; nullptr while none is prepared.
    TZipStream* Content() const { return FContent.get(); }

  protected:
    explicit tZipFileArchiveStream(tZipArchive* archive) : tFileArchiveStream(archive) {}
    void OpenData() override;
    void CloseData() override;

  private:
    std::unique_ptr<TZipStream> FContent;
};
