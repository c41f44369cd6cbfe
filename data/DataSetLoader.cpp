#include "data/DataSetLoader.h"

#include "archive/kpArchiveZip.h"
#include "archive/kpStreams.h"
#include "data/DataSetParser.h"

#include <memory>
#include <string>

void LoadDataSets(TDataSets& dataSets)
{
    std::string text;
    {
        // Declared outermost first, so they are freed entry stream, archive, resource stream.
        TkpResourceStream resource(DataSetResourceType, DataSetResourceName);
        tZipArchive archive;
        archive.OpenStream(&resource);
        std::unique_ptr<tFileArchiveStream> entry = archive.CreateEntryStream(DataSetEntryName);
        const std::int64_t size = entry->Size();
        if (size > DataSetMaxTextSize)
            throw EStreamError(FormatMessage(SDataSetTooLarge, {StrToUtf8(DataSetEntryName), size}));
        text.resize(std::size_t(size));
        entry->ReadBuffer(text.data(), size);
    }
    ParseDataSetText(text, dataSets);
}
