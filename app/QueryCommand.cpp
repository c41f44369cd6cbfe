#include "app/QueryCommand.h"

#include "text/kpBasic.h"

#include <algorithm>

namespace
{

// Characters that cut a query into groups or tokens, or open a quote.
constexpr std::u16string_view CuttingChars = u"/|@^'$";

bool Refused(std::u16string_view entry)
{
    if (EqualsIgnoringAsciiCase(entry, u"na"))
        return true;
    return std::any_of(entry.begin(), entry.end(),
                       [](char16_t c) { return c <= 32 || c == u'"' || c == u','; });
}

} // namespace

TIdEntriesTerm IdEntriesTerm(const std::vector<std::u16string>& entries)
{
    TIdEntriesTerm term;
    std::u16string values;
    bool cutting = false;
    for (const std::u16string& entry : entries) {
        if (entry.empty())
            continue;
        if (Refused(entry)) {
            term.Refused.push_back(entry);
            continue;
        }
        values += values.empty() ? u"id:" : u",";
        values += entry;
        cutting = cutting || entry.find_first_of(CuttingChars) != std::u16string::npos;
    }
    term.Query = cutting ? u'"' + values + u'"' : std::move(values);
    return term;
}
