#include "data/DataSetLoader.h"

#include "archive/kpArchiveZip.h"
#include "archive/kpStreams.h"
#include "data/DataSetParser.h"
#include "data/UsableCpus.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace
{

// Lines of the shipped text average some 440 bytes; a guess a little short of that sizes the
// records once for it and for data sets like it.
constexpr std::size_t ExpectedLineBytes = 384;

// How far the inflating thread has come, for the parsing one.
struct TInflateState {
    std::mutex Lock;
    std::condition_variable Moved;
    std::int64_t Produced = 0;
    bool Done = false;
    bool Whole = false;
};

// Inflates content into text on a thread of its own while this one parses each line as soon
// as it is there. False when the inflate did not give the whole, checked content; the
// parser's work is then to be thrown away.
bool ParseWhileInflating(TZipStream& content, char* text, std::int64_t size, TDataSetTextParser& parser)
{
    TInflateState state;
    std::jthread inflater([&] {
        bool whole = false;
        try {
            whole = content.ReadWhole(text, size, [&](std::int64_t produced) {
                const std::lock_guard<std::mutex> lock(state.Lock);
                state.Produced = produced;
                state.Moved.notify_one();
            });
        } catch (...) {
            // A failure is reported by the normal read that follows.
        }
        const std::lock_guard<std::mutex> lock(state.Lock);
        state.Done = true;
        state.Whole = whole;
        state.Moved.notify_one();
    });
    std::int64_t seen = 0;
    for (;;) {
        std::unique_lock<std::mutex> lock(state.Lock);
        state.Moved.wait(lock, [&] { return state.Done || state.Produced > seen; });
        if (state.Done)
            return state.Whole;
        seen = state.Produced;
        lock.unlock();
        parser.ParseEndedLines(std::string_view(text, std::size_t(seen)));
    }
}

} // namespace

void LoadDataSets(TDataSets& dataSets)
{
    // Left uninitialised: ReadBuffer fills all of it or raises.
    std::unique_ptr<char[]> text;
    std::size_t textSize = 0;
    // Parsed apart while the inflate may still fail: dataSets then stays as it was.
    TDataSets parsed;
    std::optional<TDataSetTextParser> parser;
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
        // A large deflated entry is inflated straight into the text and parsed line by line
        // as it arrives: on a second thread where this process may use a second CPU, else
        // piece by piece on this one while each piece is still in the cache. Anything else (a
        // small or stored entry, or damaged data, whose error the normal read then reports) is
        // read as usual.
        auto* zipEntry = dynamic_cast<tZipFileArchiveStream*>(entry.get());
        TZipStream* content = zipEntry ? zipEntry->Content() : nullptr;
        bool whole = false;
        if (content && content->CanReadWhole(size)) {
            parser.emplace(parsed, textSize / ExpectedLineBytes + 1);
            if (UsableCpuCount() > 1) {
                whole = ParseWhileInflating(*content, text.get(), size, *parser);
            } else {
                whole = content->ReadWhole(text.get(), size, [&](std::int64_t produced) {
                    parser->ParseEndedLines(std::string_view(text.get(), std::size_t(produced)));
                });
            }
            if (!whole)
                parser.reset();
        }
        if (!whole)
            entry->ReadBuffer(text.get(), size);
    }
    const std::string_view wholeText(text.get(), textSize);
    if (!parser) {
        ParseDataSetText(wholeText, dataSets);
    } else {
        try {
            parser->ParseRest(wholeText);
        } catch (...) {
            dataSets = std::move(parsed);
            throw;
        }
        dataSets = std::move(parsed);
    }
    if (dataSets.empty())
        throw EDataSetError(SDataSetEmpty);
}
