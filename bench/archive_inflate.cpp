// Inflating the embedded data-set entry through the entry streams.

#include "archive/kpStreams.h"
#include "archive/kpZLibExt.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace
{

// Reads the zip local header of the embedded archive by hand and times how fast the entry streams
// inflate the content it describes. ReadFirstEntry fills a TEntry, whose offset, sizes, method and
// flags are then handed to a new stream in each iteration, so no inflate state carries over.
// InflateWhole reads everything with one call and is shared by two stream types; the backwards
// benchmark drives one of them with seeks. A header that can't be read skips the benchmark with an
// error.
struct TEntry {
    std::int64_t Offset = 0;
    std::int64_t PackedSize = 0;
    std::int64_t Size = 0;
    std::uint16_t Method = 0;
    std::uint16_t Flags = 0;
};

// The data-set archive holds one entry, whose local header is at the start.
bool ReadFirstEntry(TStream& archive, TEntry& entry)
{
    // The fixed part of a zip local header is 30 bytes; the name and the extra field follow it.
    std::uint8_t header[30];
    archive.SetPosition(0);
    if (archive.Read(header, 30) != 30)
        return false;
    // The numbers are put together byte by byte, low byte first, so the result depends on neither
    // the byte order nor the alignment of the machine: 0x50 0x4B gives 0x4B50.
    const auto u16 = [&](int at) { return std::uint16_t(header[at] | header[at + 1] << 8); };
    const auto u32 = [&](int at) { return std::uint32_t(u16(at)) | std::uint32_t(u16(at + 2)) << 16; };
    if (u32(0) != 0x04034b50u)
        return false;
    entry.Flags = u16(6);
    entry.Method = u16(8);
    // The sizes are taken from the local header, so the entry must have been written with its
    // sizes there and not only in a descriptor behind the content.
    entry.PackedSize = u32(18);
    entry.Size = u32(22);
    // The lengths of the name and the extra field are at 26 and 28: a name of 8 bytes and no extra
    // field put the content at 38.
    entry.Offset = 30 + u16(26) + u16(28);
    return true;
}

template <typename TEntryStream> void InflateWhole(benchmark::State& state)
{
    TkpResourceStream archive("Z", "DATASET");
    TEntry entry;
    if (!ReadFirstEntry(archive, entry)) {
        state.SkipWithError("no embedded data set");
        return;
    }
    // Allocated once outside the loop, so the time holds no allocation of the target buffer.
    std::vector<std::uint8_t> content(static_cast<std::size_t>(entry.Size));
    for (auto _ : state) {
        TEntryStream stream(&archive, entry.Offset, entry.PackedSize, entry.Size, entry.Method);
        stream.SetFlags(entry.Flags);
        stream.ReadBuffer(content.data(), entry.Size);
        benchmark::DoNotOptimize(content.data());
    }
    // Counts inflated bytes, not packed ones, so the rate is that of the output.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * entry.Size);
}

// Block mode: the way the program loads its data set.
void BM_InflateDataSetBlockMode(benchmark::State& state)
{
    InflateWhole<TZipStream>(state);
}
BENCHMARK(BM_InflateDataSetBlockMode)->Unit(benchmark::kMillisecond);

// The whole content into memory at once, for comparison.
void BM_InflateDataSetInMemory(benchmark::State& state)
{
    InflateWhole<TSimpleZipStream>(state);
}
BENCHMARK(BM_InflateDataSetInMemory)->Unit(benchmark::kMillisecond);

// Reading the entry backwards in 1,000-byte pieces: the cost of cursor restarts.
void BM_InflateDataSetBackwards(benchmark::State& state)
{
    TkpResourceStream archive("Z", "DATASET");
    TEntry entry;
    if (!ReadFirstEntry(archive, entry)) {
        state.SkipWithError("no embedded data set");
        return;
    }
    std::vector<std::uint8_t> piece(1000);
    for (auto _ : state) {
        TZipStream stream(&archive, entry.Offset, entry.PackedSize, entry.Size, entry.Method);
        stream.SetFlags(entry.Flags);
        // An entry of 2,500 bytes is read as 1500 to 2500, 500 to 1500 and 0 to 500; the last
        // piece may be shorter but never exceeds the buffer.
        for (std::int64_t end = entry.Size; end > 0; end -= 1000) {
            const std::int64_t start = end > 1000 ? end - 1000 : 0;
            // Each read ends at the old end, so from the second piece on this seek goes back
            // behind bytes already delivered.
            stream.SetPosition(start);
            stream.ReadBuffer(piece.data(), end - start);
        }
        benchmark::DoNotOptimize(piece.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * entry.Size);
}
BENCHMARK(BM_InflateDataSetBackwards)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
