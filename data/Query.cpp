#include "data/Query.h"

#include "data/SearchTexts.h"
#include "text/kpBasic.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace
{

constexpr bool IsBlank(char16_t c)
{
    return c <= 32;
}

// Turns one cleaned token into a keyword; false when nothing is left of it.
bool MakeKeyword(std::u16string_view token, TKeyword& keyword)
{
    keyword = TKeyword{};
    if (token.front() == u'/') {
        keyword.Excluded = true;
        token.remove_prefix(1);
        if (token.empty())
            return false;
    }
    keyword.WordStart = token.front() == u'@' || token.front() == u'^';
    keyword.WordEnd = token.front() == u'@' || token.back() == u'$';
    if (keyword.WordStart) {
        token.remove_prefix(1);
        if (token.empty())
            return false;
    }
    while (!token.empty() && token.back() == u'$')
        token.remove_suffix(1);
    if (token.empty())
        return false;
    keyword.Text = token;
    return true;
}

// False when the token cannot be a field term: a term is lower-case letters (its alias)
// followed by an operator. Tells most tokens of a long query apart without the look-up
// of the alias.
bool MayBeFieldTerm(std::u16string_view token)
{
    std::size_t nameEnd = 0;
    while (nameEnd < token.size() && token[nameEnd] >= u'a' && token[nameEnd] <= u'z')
        ++nameEnd;
    if (nameEnd == 0 || nameEnd == token.size())
        return false;
    const char16_t op = token[nameEnd];
    return op == u':' || op == u'<' || op == u'>' || op == u'=';
}

// A field term, when the token is one; the value of "alias:" alone is the next token
// ("name: @lamin", since "@" cuts a token). False on error.
bool MakeFieldTerm(tArrayOfUnicodeString& tokens, std::size_t i, TKeyword& keyword, std::string& error)
{
    std::u16string_view token = tokens[i];
    const bool excluded = token.front() == u'/';
    if (excluded)
        token.remove_prefix(1);
    std::u16string joined;
    if (IsBareTermAlias(token) && i + 1 < tokens.size() && !tokens[i + 1].empty() &&
        tokens[i + 1].front() != u'/') {
        joined = std::u16string(token) + tokens[i + 1];
        tokens[i + 1].clear();
        token = joined;
    }
    if (!MayBeFieldTerm(token))
        return true;
    TFieldTerm term;
    switch (ParseFieldTerm(token, term, error)) {
    case TTermParse::NotATerm:
        return true;
    case TTermParse::Bad:
        return false;
    case TTermParse::Term:
        break;
    }
    keyword = TKeyword{};
    keyword.Text = token;
    keyword.Excluded = excluded;
    keyword.Term = std::move(term);
    return true;
}

// "/ word" means the same as "/word": walking back from the next-to-last token, a lone
// "/" takes the following token and leaves it empty. A run of lone slashes thus ends
// up as all its slashes in front of the token after the run (or of the last token);
// built here in one pass, since a long run would otherwise copy ever longer texts.
void JoinLoneSlashes(tArrayOfUnicodeString& tokens)
{
    const std::size_t n = tokens.size();
    std::size_t i = 0;
    while (i + 1 < n) {
        if (tokens[i] != u"/") {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j + 1 < n && tokens[j] == u"/")
            ++j;
        std::u16string joined(j - i, u'/');
        joined += tokens[j];
        tokens[i] = std::move(joined);
        for (std::size_t k = i + 1; k <= j; ++k)
            tokens[k].clear();
        i = j + 1;
    }
}

constexpr bool IsOperatorChar(char16_t c)
{
    return c == u':' || c == u'<' || c == u'>' || c == u'=';
}

// The length of the run of lower-case ASCII letters that starts the token.
std::size_t LetterRun(std::u16string_view token)
{
    std::size_t end = 0;
    while (end < token.size() && token[end] >= u'a' && token[end] <= u'z')
        ++end;
    return end;
}

std::size_t EditDistance(std::u16string_view a, std::u16string_view b)
{
    std::vector<std::size_t> row(b.size() + 1);
    std::iota(row.begin(), row.end(), std::size_t{0});
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// closeOnly: only where an alias is near; "mgi:1354961" is an identifier, not a slip.
std::string UnknownAliasHint(std::u16string_view name, bool closeOnly)
{
    const TTermAlias* nearest = nullptr;
    std::size_t best = 0;
    for (const TTermAlias& alias : TermAliases) {
        const std::size_t distance = EditDistance(name, AnsiToStr(alias.Name));
        if (!nearest || distance < best) {
            nearest = &alias;
            best = distance;
        }
    }
    // A name far from every alias is likely no misspelt one: a slip per three letters.
    const bool close = nearest && best <= std::max<std::size_t>(1, name.size() / 3);
    if (closeOnly && !close)
        return {};
    std::string hint = "No field \"" + StrToUtf8(name) + "\"";
    if (close)
        hint += std::string("; did you mean ") + nearest->Name + "?";
    return hint;
}

// The items of a term's value as ParseFieldTerm splits them.
tArrayOfUnicodeString ValueItems(std::u16string_view valueText)
{
    tArrayOfUnicodeString items;
    SplitStr(valueText, u',', items, false);
    RemoveEmpty(items);
    return items;
}

// "copies:5..1" holds no value: a range whose ends, both numbers or both percentiles, are
// high to low.
std::string ReversedRangeHint(std::u16string_view token)
{
    TFieldTerm term;
    std::string error;
    if (ParseFieldTerm(token, term, error) != TTermParse::Term || term.Alias->Kind != TTermKind::Number ||
        term.Operator != TTermOperator::AnyOf)
        return {};
    const tArrayOfUnicodeString items = ValueItems(token.substr(token.find(u':') + 1));
    if (items.size() != term.Values.size())
        return {};
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TTermValue& value = term.Values[i];
        const bool numbers = value.LowPercent == NoPercent && value.HighPercent == NoPercent;
        const bool percents = value.LowPercent != NoPercent && value.HighPercent != NoPercent;
        const bool reversed =
            (numbers && value.Low > value.High) || (percents && value.LowPercent > value.HighPercent);
        const std::size_t dots = items[i].find(u"..");
        if (!reversed || dots == std::u16string::npos)
            continue;
        const std::u16string swapped = items[i].substr(dots + 2) + u".." + items[i].substr(0, dots);
        const std::u16string_view subject = items.size() == 1 ? token : std::u16string_view(items[i]);
        return StrToUtf8(subject) + " holds no value; did you mean " + StrToUtf8(swapped) + "?";
    }
    return {};
}

} // namespace

bool ResolveQueryTerms(TKeywordGroups& groups, const TTermData& data, std::string& error)
{
    for (TKeywords& group : groups)
        for (TKeyword& keyword : group)
            if (keyword.Term && !ResolveFieldTerm(*keyword.Term, data, error))
                return false;
    return true;
}

std::string EmptyResultHint(std::u16string_view queryText)
{
    tArrayOfUnicodeString groups;
    SplitStr(queryText, u'|', groups, true);
    for (const std::u16string& group : groups) {
        tArrayOfUnicodeString tokens;
        SplitStr(group, u' ', tokens, true);
        TrimItems(tokens);
        RemoveEmpty(tokens);
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            std::u16string_view token = tokens[i];
            while (!token.empty() && token.front() == u'/')
                token.remove_prefix(1);
            const std::size_t letters = LetterRun(token);
            if (letters == 0)
                continue;
            const std::u16string_view name = token.substr(0, letters);
            const bool known = FindTermAlias(name) != nullptr;
            // "halflife > 100", "halflife >100": the alias alone, its operator in the next token.
            if (known && letters == token.size() && i + 1 < tokens.size() &&
                IsOperatorChar(tokens[i + 1].front())) {
                std::u16string joined = std::u16string(token) + tokens[i + 1];
                const bool operatorAlone =
                    std::all_of(tokens[i + 1].begin(), tokens[i + 1].end(), IsOperatorChar);
                if (operatorAlone && i + 2 < tokens.size())
                    joined += tokens[i + 2];
                return "write " + StrToUtf8(joined) + " without blanks";
            }
            if (letters == token.size() || !IsOperatorChar(token[letters]) || letters + 1 == token.size())
                continue;
            if (!known) {
                if (std::string hint = UnknownAliasHint(name, token[letters] == u':'); !hint.empty())
                    return hint;
                continue;
            }
            if (std::string hint = ReversedRangeHint(token); !hint.empty())
                return hint;
        }
    }
    return {};
}

std::u16string NormalizeQuery(std::u16string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    std::u16string result(text);
    LowerAsciiInPlace(result);
    return result;
}

TParsedQuery ParseQuery(std::u16string_view queryText)
{
    TParsedQuery result;

    tArrayOfUnicodeString groups;
    SplitStr(queryText, u'|', groups, true);
    TrimItems(groups);
    RemoveEmpty(groups);

    tArrayOfUnicodeString tokens;
    bool errorSeen = false;
    for (const std::u16string& group : groups) {
        // Most groups of a long "a | @b | /c" query are one word, perhaps after one sign:
        // the split would give back the group (after an empty piece for the sign).
        constexpr std::u16string_view separators = u" /^@";
        const std::size_t firstSeparator = group.find_first_of(separators);
        if (firstSeparator == std::u16string::npos) {
            tokens.resize(1);
            tokens.front().assign(group);
        } else if (firstSeparator == 0 && group.find_first_of(separators, 1) == std::u16string::npos) {
            tokens.resize(2);
            tokens.front().clear();
            tokens.back().assign(group);
        } else {
            SplitStrKeepDelims(group, separators, tokens, true);
        }
        TrimItems(tokens);
        RemoveUnmatchedQuotes(tokens);
        TrimItems(tokens);
        RemoveEmpty(tokens);

        JoinLoneSlashes(tokens);
        RemoveEnclosingQuotes(tokens);
        RemoveEmpty(tokens);

        result.Key += JoinStr(tokens, u" ");
        result.Key += u'|';

        if (errorSeen)
            continue; // only the key is still built
        TKeywords keywords;
        TKeyword keyword;
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            if (tokens[i].empty())
                continue; // the value of the "alias:" before it
            if (!MakeFieldTerm(tokens, i, keyword, result.Error)) {
                result.Groups.clear();
                errorSeen = true;
                break;
            }
            if (keyword.Term || MakeKeyword(tokens[i], keyword))
                keywords.push_back(std::move(keyword));
            keyword = TKeyword{};
        }
        if (!keywords.empty() && !errorSeen)
            result.Groups.push_back(std::move(keywords));
    }
    if (!result.Key.empty())
        result.Key.pop_back();
    return result;
}

std::u16string SearchText(const TDataSet& record, bool doNotSearchIDs)
{
    std::string bytes;
    AppendSearchBytes(record, doNotSearchIDs, bytes);
    // Lowered before decoding, as TSearchTexts does: the code page decodes no byte from
    // 0x80 up to an ASCII letter, so the order makes no difference.
    LowerAsciiInPlace(std::span(bytes));
    return AnsiToStr(bytes);
}

const std::array<const char*, 21> SearchHelpLines = {
    "Search is by keywords and only items that contain all keywords match and will be shown.",
    "Matching is exact and case-insensitive. Use \"@\", \"^\", or \"$\" for whole word search.",
    "Keywords are separated by space; but quotation marks can be used to include space in keywords.",
    "Keywords starting with a \"/\" are exclusions. Any items that cantain a excluded keyword won't match.",
    "Multiple searches can be combined by searching them together. They are separated by \"|\".",
    "",
    "Examples:",
    "  GTPase -- Show all items that contain \"GTPase\", including \"dGTPase\".",
    "  GTPase rho -- Show all items that contain both \"GTPase\" and \"Rho\".",
    "  GTPase /rho -- Show all items that contain \"GTPase\" but don't contain \"Rho\".",
    "  GTPase /rho /ras -- Show all \"GTPase\" that are neither \"Rho\" nor \"Ras\".",
    "  \"protein kinase C\" -- Show all items that contain text \"Protein Kinase C\".",
    "  myosin | kinesin | dynein -- Show all molecular motors and related proteins.",
    "  tubulin/tubulin- -- Show \"Tubulin\" but not \"Tubulin-xxxx\" proteins.",
    "  @Lamin -- Show \"Lamin\" but not \"Laminin\" nor \"Filamin\".",
    "  ^Lamin -- Show items with word starting with \"Lamin\", like \"Lamin\" and \"Laminin\".",
    "  Lamin$ -- Show items with word ending with \"lamin\", like \"Lamin\" and \"filamin\".",
    "  ^Lamin$ -- Identical to @Lamin.",
    "  ^Lamin | lamin$ -- Show items with word starting or ending with \"lamin\"",
    "  Lamin /@Lamin -- Show items contains \"lamin\" but not the word \"lamin\"",
    "  \"@protein kinase C\" -- Show PKC but not items like \"protein kinase Chk1\". Note that @ is inside.",
};

std::string SearchHelpText()
{
    std::string text;
    for (std::size_t i = 0; i < SearchHelpLines.size(); ++i) {
        if (i > 0)
            text += "\r\n";
        text += SearchHelpLines[i];
    }
    return text;
}
