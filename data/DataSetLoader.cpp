#include "data/DataSetLoader.h"

#include "archive/kpArchiveZip.h"
#include "archive/kpStreams.h"

#if defined(__unix__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <memory>
#include <new>
#include <string>
#include <string_view>

namespace
{

// The inflated text. A large one is mapped apart, so that the pages the parse is done with
// go back at once: the text and all the records then never have to fit in memory together.
class TLoadedText
{
  public:
    explicit TLoadedText(std::size_t size) : FSize(size)
    {
#if defined(__unix__)
        if (size >= MappedFrom) {
            void* pages = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (pages == MAP_FAILED)
                throw std::bad_alloc();
            FMapped = static_cast<char*>(pages);
            return;
        }
#endif
        // Left uninitialised: the inflate, or ReadBuffer, fills all of it or raises.
        FHeld = std::make_unique_for_overwrite<char[]>(size);
    }
    ~TLoadedText()
    {
#if defined(__unix__)
        if (FMapped)
            munmap(FMapped, FSize);
#endif
    }
    TLoadedText(const TLoadedText&) = delete;
    TLoadedText& operator=(const TLoadedText&) = delete;

    char* Data() const
    {
        return FMapped ? FMapped : FHeld.get();
    }
    std::string_view View() const
    {
        return {Data(), FSize};
    }

    // The whole pages from begin to end go; they are read no more.
    void Release([[maybe_unused]] std::size_t begin, [[maybe_unused]] std::size_t end) const
    {
#if defined(__unix__)
        if (!FMapped)
            return;
        const auto page = std::size_t(sysconf(_SC_PAGESIZE));
        const std::size_t first = (begin + page - 1) / page * page;
        const std::size_t last = end / page * page;
        if (last > first)
            madvise(FMapped + first, last - first, MADV_DONTNEED);
#endif
    }

  private:
    static constexpr std::size_t MappedFrom = 64u << 20;

    std::size_t FSize = 0;
    char* FMapped = nullptr;
    std::unique_ptr<char[]> FHeld;
};

} // namespace

void LoadDataSets(TDataSets& dataSets, const TDataFieldSet& fields)
{
    std::unique_ptr<TLoadedText> text;
    {
        // Declared outermost first, so they are freed entry stream, archive, resource stream.
        TkpResourceStream resource(DataSetResourceType, DataSetResourceName);
        tZipArchive archive;
        archive.OpenStream(&resource, DataSetArchiveName);
        std::unique_ptr<tFileArchiveStream> entry = archive.CreateEntryStream(DataSetEntryName);
        const std::int64_t size = entry->Size();
        if (size > DataSetMaxTextSize)
            throw EStreamError(FormatMessage(SDataSetTooLarge, {StrToUtf8(DataSetEntryName), size}));
        text = std::make_unique<TLoadedText>(std::size_t(size));
        // A large deflated entry is inflated straight into the text in one pass. Anything
        // else (a small or stored entry, or damaged data, whose error the normal read then
        // reports) is read as usual.
        auto* zipEntry = dynamic_cast<tZipFileArchiveStream*>(entry.get());
        TZipStream* content = zipEntry ? zipEntry->Content() : nullptr;
        if (!content || !content->CanReadWhole(size) || !content->ReadWhole(text->Data(), size))
            entry->ReadBuffer(text->Data(), size);
        // The text and the records need the room: the shipped archive holds 0.8 MB, one of
        // 100 times the records 80 MB.
        resource.DoneReading();
    }
    // Parsed apart: a failing inflate leaves dataSets as it was.
    TDataSets parsed;
    try {
        ParseDataSetText(text->View(), parsed, fields,
                         [&](std::size_t begin, std::size_t end) { text->Release(begin, end); });
    } catch (...) {
        dataSets = std::move(parsed);
        throw;
    }
    dataSets = std::move(parsed);
    if (dataSets.empty())
        throw EDataSetError(SDataSetEmpty);
}
