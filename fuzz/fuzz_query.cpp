// Any query (UTF-16 code units from the input's little-endian byte pairs) over the real
// records. The parsed query never holds an empty group or keyword, a rejected one holds
// no group, and the quick search selects exactly the records that testing each record on
// its own (field terms included) selects.
#include "data/DataSetParser.h"
#include "data/KeywordMatcher.h"
#include "data/Query.h"
#include "data/ResultList.h"
#include "data/SearchTexts.h"
#include "data/tests/ReferenceMatch.h"
#include "fuzz/FuzzRecords.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

[[noreturn]] void Fail(const char* what, long long a = 0)
{
    std::fprintf(stderr, "fuzz_query: %s (%lld)\n", what, a);
    std::abort();
}

const TSearchTexts& Texts()
{
    static const TSearchTexts texts = [] {
        TSearchTexts t(FuzzRecords());
        // The cached texts are the ones SearchText builds for each record.
        for (std::size_t r = 0; r < t.Count(); ++r)
            for (bool ids : {false, true})
                if (t.Text(r, ids) != SearchText(FuzzRecords()[r], ids))
                    Fail("cached search text differs", (long long)r);
        return t;
    }();
    return texts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const TSearchTexts& texts = Texts();
    std::u16string query;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        query.push_back(char16_t(data[i] | (data[i + 1] << 8)));
    if (size % 2)
        query.push_back(char16_t(data[size - 1])); // a lone byte as a Latin-1 character
    const std::u16string normal = NormalizeQuery(query);
    if (normal.empty())
        return 0;
    const TParsedQuery parsed = ParseQuery(normal);
    if (!parsed.Error.empty() && !parsed.Groups.empty())
        Fail("rejected query with groups");
    for (const TKeywords& group : parsed.Groups) {
        if (group.empty())
            Fail("empty group");
        for (const TKeyword& keyword : group)
            if (keyword.Text.empty())
                Fail("empty keyword");
    }

    // Every record is tested on its own only for a sixteenth of the records, chosen by
    // the input, so that a run stays quick.
    const std::size_t stride = 16;
    const std::size_t first = size ? data[0] % stride : 0;
    for (bool ids : {false, true}) {
        const tInt32s matches = MatchKeywordGroups(texts, parsed.Groups, ids);
        if (!std::is_sorted(matches.begin(), matches.end()) ||
            std::adjacent_find(matches.begin(), matches.end()) != matches.end())
            Fail("matches not in record order");
        if (!matches.empty() && (matches.front() < 0 || std::size_t(matches.back()) >= texts.Count()))
            Fail("match outside the records", matches.back());
        for (std::size_t r = first; r < texts.Count(); r += stride) {
            const bool expected = RecordMatches(texts, r, parsed.Groups, ids);
            const bool got = std::binary_search(matches.begin(), matches.end(), std::int32_t(r));
            if (expected != got)
                Fail("quick search and record test disagree", (long long)r);
        }
    }
    return 0;
}
