#include "data/DataSetLoader.h"

#include "archive/kpArchiveZip.h"
#include "archive/kpStreams.h"
#include "data/DataSetParser.h"

#include <memory>
#include <string>
#include <string_view>

void LoadDataSets(TDataSets& dataSets)
{
    // Left uninitialised: the inflate, or ReadBuffer, fills all of it or raises.
    std::unique_ptr<char[]> text;
    std::size_t textSize = 0;
    {
        // Declared outermost first, so they are freed entry stream, archive, resource stream.
        TkpResourceStream resource(DataSetResourceType, DataSetResourceName);
        tZipArchive archive;
        archive.OpenStream(&resource, DataSetArchiveName);
        std::unique_ptr<tFileArchiveStream> entry = archive.CreateEntryStream(DataSetEntryName);
        const std::int64_t size = entry->Size();
        if (size > DataSetMaxTextSize)
            throw EStreamError(FormatMessage(SDataSetTooLarge, {StrToUtf8(DataSetEntryName), size}));
        textSize = std::size_t(size);
        text = std::make_unique_for_overwrite<char[]>(textSize);
        // A large deflated entry is inflated straight into the text in one pass. Anything
        // else (a small or stored entry, or damaged data, whose error the normal read then
        // reports) is read as usual.
        auto* zipEntry = dynamic_cast<tZipFileArchiveStream*>(entry.get());
        TZipStream* content = zipEntry ? zipEntry->Content() : nullptr;
        if (!content || !content->CanReadWhole(size) || !content->ReadWhole(text.get(), size))
            entry->ReadBuffer(text.get(), size);
    }
    // Parsed apart: a failing inflate leaves dataSets as it was.
    TDataSets parsed;
    try {
        ParseDataSetText(std::string_view(text.get(), textSize), parsed);
    } catch (...) {
        dataSets = std::move(parsed);
        throw;
    }
    dataSets = std::move(parsed);
    if (dataSets.empty())
        throw EDataSetError(SDataSetEmpty);
}
