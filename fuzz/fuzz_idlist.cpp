// Any pasted list (UTF-16 code units from the input's little-endian byte pairs) read and
// searched over the real records. Entries are never empty, hold no separator and come
// once; the list search finds exactly the records that the term "id:" finds, each once,
// and counts every entry either found or not found.
#include "data/DataSetParser.h"
#include "data/IdList.h"
#include "data/KeywordMatcher.h"
#include "data/Query.h"
#include "fuzz/FuzzRecords.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace
{

[[noreturn]] void Fail(const char* what, long long a = 0)
{
    std::fprintf(stderr, "fuzz_idlist: %s (%lld)\n", what, a);
    std::abort();
}

const TSearchTexts& Texts()
{
    static const TSearchTexts texts(FuzzRecords());
    return texts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const TSearchTexts& texts = Texts();
    std::u16string list;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        list.push_back(char16_t(data[i] | (data[i + 1] << 8)));
    if (size % 2)
        list.push_back(char16_t(data[size - 1]));

    const std::vector<std::u16string> entries = ReadIdList(list);
    std::set<std::u16string> seen;
    for (const std::u16string& entry : entries) {
        if (entry.empty())
            Fail("empty entry");
        for (char16_t c : entry)
            if (c <= 32 || c == u',' || c == u';')
                Fail("separator inside an entry", c);
        std::u16string key = entry;
        LowerAsciiInPlace(key);
        if (!seen.insert(key).second)
            Fail("entry listed twice");
    }

    const TIdListResult result = FindIdList(texts, entries);
    if (result.Listed != entries.size() || result.Unmatched.size() > entries.size())
        Fail("entries miscounted", (long long)result.Unmatched.size());
    if (!std::is_sorted(result.Matches.begin(), result.Matches.end()) ||
        std::adjacent_find(result.Matches.begin(), result.Matches.end()) != result.Matches.end())
        Fail("matches not in record order");
    if (result.Matches.empty() != (result.Unmatched.size() == entries.size()))
        Fail("matches and found entries disagree");

    // The same values as one "id:" term, where the query language can carry them.
    bool plain = !entries.empty();
    std::u16string query = u"id:";
    for (const std::u16string& entry : entries) {
        for (char16_t c : entry)
            plain = plain && c > 32 && c < 127 && c != u'|' && c != u'"' && c != u'\'' && c != u'/' &&
                    c != u'@' && c != u'^';
        query += entry + u",";
    }
    if (plain && entries.size() < 64) {
        LowerAsciiInPlace(query);
        const TParsedQuery parsed = ParseQuery(query);
        if (parsed.Error.empty() && MatchKeywordGroups(texts, parsed.Groups, true) != result.Matches)
            Fail("list and id: term disagree");
    }
    return 0;
}
