/*
 * Times the text helpers on their own: splitting, word matching, query tokenizing, sorting by
 * locale and number formatting. The data-set inputs come from DataSetText() through two
 * function-local statics: DataSetLines() holds the cleaned lines, and SearchTexts() rewrites those
 * as search texts. The first call of either does the conversion, so a benchmark has to fetch its
 * input before its timed loop. BM_SplitDataSet goes back to the raw text instead, because the
 * splitting is what it measures.
 */
#include "bench/BenchData.h"
#include "text/kpBasic.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

const tArrayOfAnsiString& DataSetLines()
{
    static const tArrayOfAnsiString lines = [] {
        tArrayOfAnsiString result;
        SplitAnsi(DataSetText(), '\r', result, false);
        // Trimming comes before the removal, so that a line of blanks becomes empty and is dropped
        // as well.
        TrimAnsiItems(result);
        RemoveEmptyAnsi(result);
        return result;
    }();
    return lines;
}

// One search text per line, shaped like a record's: cells behind code 2,
// list items separated by code 3, lower case.
const tArrayOfUnicodeString& SearchTexts()
{
    static const tArrayOfUnicodeString texts = [] {
        tArrayOfUnicodeString result;
        for (const std::string& line : DataSetLines()) {
            // The leading code 2 gives the first cell the same mark in front as the later ones,
            // whose tab becomes a 2. A line "Lamin", tab, "Lmna;Lmn1" ends up as 2 lamin 2 lmna 3
            // lmn1.
            std::u16string text = u"\x02";
            AppendAnsi(text, line);
            for (char16_t& c : text) {
                if (c == u'\t')
                    c = 2;
                else if (c == u';')
                    c = 3;
                else
                    c = LowerAscii(c);
            }
            result.push_back(std::move(text));
        }
        return result;
    }();
    return texts;
}

// The parser's work: lines, cells, list items.
void BM_SplitDataSet(benchmark::State& state)
{
    const std::string& text = DataSetText();
    // Three separate lists, because each split reads an element of the list before it: line refers
    // into lines, and cells[f] is read while items is filled.
    tArrayOfAnsiString lines;
    tArrayOfAnsiString cells;
    tArrayOfAnsiString items;
    for (auto _ : state) {
        SplitAnsi(text, '\r', lines, false);
        TrimAnsiItems(lines);
        RemoveEmptyAnsi(lines);
        std::size_t count = 0;
        for (const std::string& line : lines) {
            SplitAnsi(line, '\t', cells, false);
            // Cell 0 is skipped and cell 9 is the last one split; a line of four cells gives only
            // cells 1 to 3.
            for (std::size_t f = 1; f < cells.size() && f < 10; ++f) {
                SplitAnsi(cells[f], ';', items, false);
                TrimAnsiItems(items);
                RemoveEmptyAnsi(items);
                count += items.size();
            }
        }
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SplitDataSet)->Unit(benchmark::kMillisecond);

// One keystroke's matching over every record.
void BM_FindWordAllRecords(benchmark::State& state)
{
    const tArrayOfUnicodeString& texts = SearchTexts();
    const bool wordStart = state.range(0) != 0;
    const bool wordEnd = state.range(1) != 0;
    for (auto _ : state) {
        // Counts texts, not occurrences: the comparison adds 0 or 1 for each. The word is given in
        // lower case because SearchTexts() has lowered the texts.
        int found = 0;
        for (const std::u16string& text : texts)
            found += FindWord(u"lamin", text, wordStart, wordEnd, 1) >= 1;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
}
// Timed with both word-boundary flags off and with both on.
BENCHMARK(BM_FindWordAllRecords)->Args({0, 0})->Args({1, 1})->Unit(benchmark::kMicrosecond);

void BM_ParseQueryTokens(benchmark::State& state)
{
    // The three bars make four groups, which between them hold exclusions, a quoted phrase,
    // anchors and a trailing hyphen.
    const std::u16string query = u"gtpase /rho /ras | \"protein kinase c\" | ^lamin$ | tubulin/tubulin-";
    tArrayOfUnicodeString groups;
    tArrayOfUnicodeString tokens;
    for (auto _ : state) {
        SplitStr(query, u'|', groups, true);
        TrimItems(groups);
        RemoveEmpty(groups);
        for (const std::u16string& group : groups) {
            SplitStrKeepDelims(group, u" /^@", tokens, true);
            RemoveUnmatchedQuotes(tokens);
            RemoveEnclosingQuotes(tokens);
        }
        benchmark::DoNotOptimize(tokens.data());
    }
}
BENCHMARK(BM_ParseQueryTokens);

// Sorting the whole list by a text field.
void BM_SortByLocale(benchmark::State& state)
{
    tArrayOfAnsiString names;
    tArrayOfAnsiString cells;
    for (const std::string& line : DataSetLines()) {
        SplitAnsi(line, '\t', cells, false);
        // A line without a second cell still adds an empty name, so names keeps one entry per
        // line.
        names.push_back(cells.size() > 1 ? cells[1] : std::string());
    }
    tInt32s order;
    for (auto _ : state) {
        // Reset in each pass; otherwise every pass after the first would sort a list already in
        // order.
        SetSequence(order, static_cast<int>(names.size()));
        // The upper bound is inclusive, hence size - 1; an empty list gives the range 0 to -1.
        QuickSortIndexes(
            0, static_cast<int>(order.size()) - 1,
            [&](int a, int b) {
                // a and b are positions in order, not in names, so they are looked up through
                // order, which the swap below rearranges. Equal names give -1, so the sort never
                // receives 0.
                const int c = CompareAnsiLocale(names[order[a]], names[order[b]]);
                return c == 0 ? -1 : c;
            },
            [&](int a, int b) { std::swap(order[a], order[b]); });
        benchmark::DoNotOptimize(order.data());
    }
}
BENCHMARK(BM_SortByLocale)->Unit(benchmark::kMillisecond);

// The grid formats every visible numeric cell on each paint.
void BM_FloatToStrGrouped(benchmark::State& state)
{
    double value = 1234567.891;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FloatToStrGrouped(value, 1));
        // Changes the number from pass to pass, so the same conversion is not simply repeated.
        value += 0.1;
    }
}
BENCHMARK(BM_FloatToStrGrouped);

} // namespace

BENCHMARK_MAIN();
