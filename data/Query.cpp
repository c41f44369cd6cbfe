#include "data/Query.h"

#include "data/SearchTexts.h"
#include "text/kpBasic.h"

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

} // namespace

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
