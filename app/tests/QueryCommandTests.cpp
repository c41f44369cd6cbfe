// The id: term a list becomes and the shell words of a copied command, read back by the
// query parser and by a real shell.

#include "app/QueryCommand.h"

#include "data/Query.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{

// What the query reads the term as: one group of one id: keyword, its texts lower case.
std::set<std::string> ReadBack(const std::u16string& query)
{
    const TParsedQuery parsed = ParseQuery(NormalizeQuery(query));
    EXPECT_TRUE(parsed.Error.empty()) << parsed.Error;
    // An unexpected shape gives an empty set instead of reading a Term that is not there. Since
    // the expected sets are not empty, the caller's comparison then fails.
    if (parsed.Groups.size() != 1 || parsed.Groups[0].empty() || !parsed.Groups[0][0].Term)
        return {};
    const TFieldTerm& term = *parsed.Groups[0][0].Term;
    EXPECT_STREQ(term.Alias->Name, "id");
    return {term.Texts.begin(), term.Texts.end()};
}

TEST(IdEntriesTermTest, EveryEntryIsReadBackAsItselfAndTermsAfterItNarrow)
{
    struct TCase {
        std::vector<std::u16string> Entries;
        std::u16string Query;
    };
    // Quotes go around the whole term, id: included, so one entry such as Hsd17b10/Schad also
    // quotes the Actb beside it. A colon, a less-than sign or a dot inside an entry needs none.
    const TCase cases[] = {
        {{u"Actb", u"P22752"}, u"id:Actb,P22752"},
        {{u"Hsd17b10/Schad", u"Actb"}, u"\"id:Hsd17b10/Schad,Actb\""},
        {{u"3'exo"}, u"\"id:3'exo\""},
        {{u"a|b", u"@c", u"^d", u"e$"}, u"\"id:a|b,@c,^d,e$\""},
        {{u"x:y", u"a<b", u"ENSMUSP1.2"}, u"id:x:y,a<b,ENSMUSP1.2"},
    };
    for (const TCase& c : cases) {
        const TIdEntriesTerm term = IdEntriesTerm(c.Entries);
        EXPECT_EQ(term.Query, c.Query);
        EXPECT_TRUE(term.Refused.empty());
        std::set<std::string> expected;
        // Taken by copy, as the lowering works in place and the cases are const.
        for (std::u16string entry : c.Entries) {
            LowerAsciiInPlace(entry);
            expected.insert(StrToAnsi(entry));
        }
        EXPECT_EQ(ReadBack(term.Query), expected) << StrToUtf8(term.Query);
        // A term typed after it joins the same group.
        const TParsedQuery narrowed = ParseQuery(NormalizeQuery(term.Query + u" length>500"));
        // Stops here on a wrong count, as the lines below index into the group.
        ASSERT_EQ(narrowed.Groups.size(), 1u) << StrToUtf8(term.Query);
        ASSERT_EQ(narrowed.Groups[0].size(), 2u);
        EXPECT_STREQ(narrowed.Groups[0][1].Term->Alias->Name, "length");
    }
}

TEST(IdEntriesTermTest, EntriesNoQueryCanNameAreRefused)
{
    // NA is refused in either case of its letters. Refused entries keep their input order, and the
    // rest still form a term.
    const TIdEntriesTerm term = IdEntriesTerm({u"Actb", u"NA", u"a\"b", u"c d", u"e,f"});
    EXPECT_EQ(term.Query, u"id:Actb");
    EXPECT_EQ(term.Refused, (std::vector<std::u16string>{u"NA", u"a\"b", u"c d", u"e,f"}));
    EXPECT_EQ(IdEntriesTerm({u"na"}).Query, u"");
}

TEST(ShellWordTest, TheShellReadsEachWordBackUnchanged)
{
    const std::string texts[] = {
        "plain", "Protein Names", "it's", "$(touch pwned)", "`id`",  "a\"b\\c", "!x *;|&<>", "-x",
        "",      "\u00e4 \u03b2", "'",    "a''b",           "~root", "#x",      "x=y z",     "\t",
    };
    QStringList script;
    // Each word is an argument and not part of the format, so printf leaves its backslashes alone.
    // The NUL after it marks its end even when the word holds blanks or a tab.
    for (const std::string& text : texts)
        script << QString::fromStdString("printf '%s\\0' " + ShellWord(text));
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script.join(QLatin1Char('\n'))});
    ASSERT_TRUE(shell.waitForFinished(10000));
    ASSERT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    const QByteArray out = shell.readAllStandardOutput();
    std::vector<std::string> words;
    for (const QByteArray& word : out.split('\0'))
        words.push_back(word.toStdString());
    // Sixteen words with a NUL after each split into seventeen pieces, the last one empty.
    ASSERT_EQ(words.size(), std::size(texts) + 1); // after the last NUL, nothing
    for (std::size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(words[i], texts[i]);
    // The round trip would accept other ways of quoting, so the exact spelling is fixed here:
    // single quotes for a blank, none for a plain option.
    EXPECT_EQ(ShellWord("Index,Gene Names"), "'Index,Gene Names'");
    EXPECT_EQ(ShellWord("--ids"), "--ids");
}

} // namespace
