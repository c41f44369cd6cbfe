/*
 * Builds the text that carries a list from the plot or table to the search box or to a shell
 * command. IdEntriesTerm joins entries into one "id:" term and hands back those it cannot express.
 * ListingCommandLine writes a whole command, passing field titles and the query through ShellWord
 * so that each stays one argument. SortChainFor stands apart: it replays sorts to find how few of
 * them explain an order.
 */
#include "app/QueryCommand.h"

#include "data/ResultList.h"

#include <algorithm>

namespace
{

// Characters that cut a query into groups or tokens, or open a quote.
constexpr std::u16string_view CuttingChars = u"/|@^'$";

// Tests what even a quoted term cannot carry. A comma separates entries, so "a,b" would be read as
// two; 32 and below takes in the space and the control characters.
bool Refused(std::u16string_view entry)
{
    if (EqualsIgnoringAsciiCase(entry, u"na"))
        return true;
    return std::any_of(entry.begin(), entry.end(),
                       [](char16_t c) { return c <= 32 || c == u'"' || c == u','; });
}

// Bytes of a multi-byte UTF-8 character fall outside these ranges, so such text gets quoted.
constexpr bool IsShellSafe(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
}

std::string FieldTitles(std::span<const int> fields)
{
    std::string text;
    for (int field : fields) {
        if (!text.empty())
            text += ',';
        text += DataFieldTitles[std::size_t(field)];
    }
    return text;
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
        // Set by accepted entries only: one such character anywhere puts the whole term in quotes,
        // so "P1" and "A/B" give "id:P1,A/B" inside double quotes.
        cutting = cutting || entry.find_first_of(CuttingChars) != std::u16string::npos;
    }
    term.Query = cutting ? u'"' + values + u'"' : std::move(values);
    return term;
}

std::string ShellWord(std::string_view text)
{
    // all_of is true for an empty text, which must still become '' or the argument would vanish
    // from the command.
    if (!text.empty() && std::all_of(text.begin(), text.end(), IsShellSafe))
        return std::string(text);
    std::string word = "'";
    for (char c : text) {
        if (c == '\'')
            word += "'\\''";
        else
            word += c;
    }
    word += '\'';
    return word;
}

std::string ListingCommandLine(const TListingCommand& command)
{
    std::string line = "tavro-query";
    if (command.SearchIDs)
        line += " --ids";
    if (!command.SortFields.empty())
        line += " --sort " + ShellWord(FieldTitles(command.SortFields));
    if (command.Descending)
        line += " --descending";
    std::vector<int> fields(command.Fields.begin(), command.Fields.end());
    line += " --fields " + ShellWord(FieldTitles(fields));
    // "--" first: a query may begin with "-".
    if (!command.Query.empty())
        line += " -- " + ShellWord(StrToUtf8(command.Query));
    return line;
}

std::vector<int> SortChainFor(const TDataSets& records, const tInt32s& matches, const tInt32s& sorted,
                              std::span<const int> chain)
{
    for (std::size_t length = 1; length < chain.size(); ++length) {
        // Each try starts again from matches, because a field's ties keep whatever order came
        // before. For a chain of A, B, C the tries are C, then B and C; the full chain is returned
        // untested.
        tInt32s order = matches;
        for (int field : chain.last(length))
            SortItemIndexes(records, order, field);
        if (order == sorted)
            return std::vector<int>(chain.end() - std::ptrdiff_t(length), chain.end());
    }
    return std::vector<int>(chain.begin(), chain.end());
}
