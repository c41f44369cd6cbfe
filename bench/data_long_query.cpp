// The longest queries the search box holds (32,767 characters), one keystroke each:
// many keywords, many alternatives, repeated keywords, word searches and exclusions.
// The counter "peak_kb" is the most memory held at once during one keystroke.
#include "bench/BenchData.h"
#include "data/KeywordMatcher.h"
#include "data/Query.h"
#include "data/ResultList.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

namespace
{

// Times parsing and matching of queries that fill the search box, and measures the memory each
// keystroke needs. The replaced operators new and delete keep a running total of held bytes and
// its peak for the whole program, so allocations of all threads count. DataWords, Word and Fill
// make the query texts, LongQueries keeps them in a fixed order, and BM_LongQuery picks one by
// index. It lowers the peak to the current total before each keystroke and reads it afterwards.
std::atomic<std::size_t> HeldBytes{0};
// Only Held raises it; BM_LongQuery sets it back to the held total at the start of each keystroke.
std::atomic<std::size_t> PeakBytes{0};

void Held(std::size_t bytes)
{
    // fetch_add returns the total before the addition, so the bytes are added again to get the new
    // one.
    const std::size_t now = HeldBytes.fetch_add(bytes) + bytes;
    std::size_t peak = PeakBytes.load();
    // A failed exchange loads the current peak into the local variable and the test runs again:
    // with now at 150, a peak raised to 160 by another thread ends the loop, while one of 140
    // leads to another try.
    while (now > peak && !PeakBytes.compare_exchange_weak(peak, now)) {
    }
}

} // namespace

// The replacements below pair malloc with free themselves.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size)
{
    // malloc may return null for 0 bytes, but operator new must give a valid pointer, so at least
    // 1 byte is requested.
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    // The usable size is counted, not the requested one, because delete can find the same number
    // again from the pointer alone.
    Held(malloc_usable_size(p));
    return p;
}
void operator delete(void* p) noexcept
{
    // Deleting null does nothing. The size must be read before free, as the block can't be asked
    // afterwards.
    if (p) {
        HeldBytes.fetch_sub(malloc_usable_size(p));
        std::free(p);
    }
}
// The size passed in is ignored: subtracting it would not match the usable size that was added.
void operator delete(void* p, std::size_t) noexcept
{
    operator delete(p);
}
// The array forms go through the single forms, so each block is counted exactly once.
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void operator delete[](void* p) noexcept
{
    operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    operator delete(p);
}

namespace
{

constexpr std::size_t BoxLength = 32767;

// Distinct lower-case words of the data text, at least three letters, first seen first.
const std::vector<std::string>& DataWords()
{
    // Built at the first call and kept, so the references returned stay valid.
    static const std::vector<std::string> words = [] {
        std::vector<std::string> out;
        std::unordered_set<std::string> seen;
        std::string word;
        // The added blank ends a word that reaches to the very end of the text; without it that
        // word would be lost.
        for (char c : DataSetText() + " ") {
            const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            if (alnum) {
                // Capital letters are 32 below their small ones in ASCII: 'K' is 75 and becomes
                // 107, 'k'.
                word += char(c >= 'A' && c <= 'Z' ? c + 32 : c);
                continue;
            }
            if (word.size() >= 3 && seen.insert(word).second)
                out.push_back(word);
            word.clear();
        }
        return out;
    }();
    return words;
}

// Pieces from next(i) joined by separator until the box is full.
std::u16string Fill(const std::string& separator, const auto& next)
{
    std::string query;
    // The loop ends only when a piece no longer fits, so next must keep giving text; empty pieces
    // with an empty separator would never end it.
    for (std::size_t i = 0;; ++i) {
        const std::string piece = (i ? separator : std::string()) + next(i);
        // The separator is measured together with its piece, so the query never ends in a
        // separator and no piece is cut.
        if (query.size() + piece.size() > BoxLength)
            break;
        query += piece;
    }
    return AnsiToStr(query);
}

std::string Word(std::size_t i)
{
    // Starts over at the first word when the list is used up; the list must not be empty.
    return DataWords()[i % DataWords().size()];
}

struct TLongQuery {
    const char* Name;
    std::u16string Text;
};

const std::vector<TLongQuery>& LongQueries()
{
    static const std::vector<TLongQuery> queries = [] {
        std::vector<TLongQuery> q;
        // The position in this list is the benchmark's first argument, so an added query also
        // needs a wider range in the registration below.
        q.push_back({"and of data words", Fill(" ", Word)});
        q.push_back({"or of data words", Fill(" | ", Word)});
        q.push_back(
            {"or of absent words", Fill(" | ", [](std::size_t i) { return "zq" + std::to_string(i); })});
        // The first letter changes fastest: 0 gives "aa", 1 "ba", 26 "ab", 27 "bb", and after 676
        // pairs they repeat.
        q.push_back({"and of short keywords", Fill(" ", [](std::size_t i) {
                         return std::string(1, char('a' + i % 26)) + char('a' + i / 26 % 26);
                     })});
        q.push_back({"or of short keywords", Fill("|", [](std::size_t i) {
                         return std::string(1, char('a' + i % 26)) + char('a' + i / 26 % 26);
                     })});
        q.push_back({"or of pairs sharing a keyword",
                     Fill(" | ", [](std::size_t i) { return "protein " + Word(i); })});
        q.push_back({"or of whole words", Fill(" | ", [](std::size_t i) { return "@" + Word(i); })});
        // The marks vary with the index: word 0 has none, word 1 both, word 2 only "$" and word 3
        // only "^", a pattern that repeats every six words.
        q.push_back({"or of word starts and ends", Fill(" | ", [](std::size_t i) {
                         return (i % 2 ? "^" : "") + Word(i) + (i % 3 ? "$" : "");
                     })});
        q.push_back({"exclusions", Fill(" ", [](std::size_t i) { return "/" + Word(i); })});
        q.push_back({"or of exclusions", Fill(" | ", [](std::size_t i) { return "/" + Word(i); })});
        q.push_back({"repeated keyword", Fill(" ", [](std::size_t) { return std::string("protein"); })});
        q.push_back({"repeated alternative", Fill(" | ", [](std::size_t) { return std::string("kinase"); })});
        q.push_back({"repeated letter", Fill(" ", [](std::size_t) { return std::string("e"); })});
        // With no separator the words run together into a single keyword.
        q.push_back({"one long keyword", Fill("", [](std::size_t i) { return Word(i); })});
        return q;
    }();
    return queries;
}

void BM_LongQuery(benchmark::State& state)
{
    const TSearchTexts texts(DataSetRecords());
    const bool doNotSearchIDs = state.range(1) != 0;
    texts.Text(0, doNotSearchIDs); // built once per run, not per keystroke
    // The first call builds all the queries here, before the loop, so their memory and time are
    // not charged to a keystroke. The index is not checked and must be below 14.
    const TLongQuery& query = LongQueries()[std::size_t(state.range(0))];
    state.SetLabel(std::string(query.Name) + (doNotSearchIDs ? "" : ", all fields"));
    std::size_t count = 0;
    std::size_t peak = 0;
    for (auto _ : state) {
        // The peak starts at what is held already, so its excess over the total taken next is what
        // this keystroke needed at its worst moment.
        PeakBytes = HeldBytes.load();
        const std::size_t before = HeldBytes.load();
        const TParsedQuery parsed = ParseQuery(NormalizeQuery(query.Text));
        const tInt32s matches = MatchKeywordGroups(texts, parsed.Groups, doNotSearchIDs);
        count = matches.size();
        benchmark::DoNotOptimize(matches.data());
        // Keeps the largest excess of all iterations.
        peak = std::max(peak, PeakBytes.load() - before);
    }
    state.counters["matches"] = double(count);
    state.counters["peak_kb"] = double(peak) / 1024.0;
    state.counters["chars"] = double(query.Text.size());
}
// 14 queries with both settings of the second argument make 28 runs.
BENCHMARK(BM_LongQuery)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 13, 1), {1, 0}})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
