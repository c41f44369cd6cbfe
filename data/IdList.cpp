/*
 * Cuts pasted text into distinct entries, then finds the records that carry them and the entries
 * no record carries. FindIdList packs all entries into one field term, so each record is tested
 * once however long the list is. The texts met along the way gather in one set, against which the
 * entries are checked afterwards. Both sides compare lower-cased single-byte text, while the
 * entries returned keep their spelling.
 */
#include "data/IdList.h"

#include "data/FieldTerms.h"

#include <algorithm>
#include <unordered_set>

namespace
{

constexpr bool IsListSeparator(char16_t c)
{
    return c <= 32 || c == u',' || c == u';';
}

// The term "id:" with the entries as its values, their texts lower-cased.
TFieldTerm IdTerm(const std::vector<std::u16string>& entries)
{
    TFieldTerm term;
    term.Alias = FindTermAlias(u"id");
    for (const std::u16string& entry : entries) {
        std::u16string lowered = entry;
        LowerAsciiInPlace(lowered);
        std::string text = StrToAnsi(lowered);
        // A character no record can hold would otherwise turn into "?".
        if (AnsiToStr(text) == lowered)
            term.Texts.insert(std::move(text));
    }
    IndexTermTexts(term);
    return term;
}

} // namespace

std::vector<std::u16string> ReadIdList(std::u16string_view text)
{
    if (text.size() > IdListMaxChars)
        throw EIdListTooLong("the list is longer than 64 MiB");
    std::vector<std::u16string> entries;
    std::unordered_set<std::u16string> seen;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsListSeparator(text[i]))
            ++i;
        const std::size_t start = i;
        // Quotes do not shield separators: "a b" is cut into two entries that each keep one quote.
        while (i < text.size() && !IsListSeparator(text[i]))
            ++i;
        std::u16string_view entry = text.substr(start, i - start);
        // The size test keeps a lone quote from counting as both the opening and the closing one.
        if (entry.size() >= 2 && entry.front() == u'"' && entry.back() == u'"')
            entry = entry.substr(1, entry.size() - 2);
        if (entry.empty())
            continue;
        std::u16string key(entry);
        LowerAsciiInPlace(key);
        if (!seen.insert(std::move(key)).second)
            continue;
        // Tested after the duplicate check, so repeats do not count and only a further distinct
        // entry is refused.
        if (entries.size() == IdListMaxEntries)
            throw EIdListTooLong("the list holds more than 1,000,000 entries");
        entries.emplace_back(entry);
    }
    return entries;
}

TIdListResult FindIdList(const TSearchTexts& searchTexts, const std::vector<std::u16string>& entries)
{
    TIdListResult result;
    result.Listed = entries.size();
    const TFieldTerm term = IdTerm(entries);
    std::unordered_set<std::string> carried;
    for (std::size_t r = 0; r < searchTexts.Count(); ++r) {
        if (MarkCarriedTexts(term, searchTexts.Record(r), carried))
            result.Matches.push_back(std::int32_t(r));
    }
    for (const std::u16string& entry : entries) {
        std::u16string lowered = entry;
        LowerAsciiInPlace(lowered);
        const std::string text = StrToAnsi(lowered);
        // Without the round trip, an entry turned into "?" could pass as found when "?" itself is
        // carried.
        const bool found = AnsiToStr(text) == lowered && carried.contains(text);
        if (!found)
            result.Unmatched.push_back(entry);
    }
    return result;
}

std::u16string IdListStatusText(const TIdListResult& result)
{
    std::u16string text = AnsiToStr(std::to_string(result.Found()));
    text += u" of ";
    text += AnsiToStr(std::to_string(result.Listed));
    // The list's size picks the wording, not the number found: "0 of 1 listed entry found".
    text += result.Listed == 1 ? u" listed entry found" : u" listed entries found";
    return text;
}
