/*
 * Checks helpers that build, split and compare folder paths and file names. Most tests compare
 * literals and touch no disk; the unique-name cases create real files in a temporary tree. The two
 * parameterised suites keep their inputs as UTF-8 literals in a table, convert them to QString in
 * the test body and name each case from its index and input text.
 */
#include "engine/path_routines.h"

#include "support/case_name.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

TEST(AddBackslash, AppendsOnlyWhenMissing)
{
    // An empty path stays empty: a slash added here would turn "no folder" into the root.
    EXPECT_EQ(AddBackslash(QString()), QString());
    EXPECT_EQ(AddBackslash(QStringLiteral("/work")), QStringLiteral("/work/"));
    EXPECT_EQ(AddBackslash(QStringLiteral("/work/")), QStringLiteral("/work/"));
    EXPECT_EQ(AddBackslash(QStringLiteral("/")), QStringLiteral("/"));
}

// The expected outcome has two halves: token is the return value, and rest is what must be left in
// the caller's string, because CutToken consumes its argument.
struct CutCase {
    const char* text;
    // A set of single characters, not one separator string: "a;b,c" with ",;" is cut at the
    // semicolon, which comes first in the text though second in the set.
    const char* delims;
    const char* token;
    const char* rest;
};

class CutTokenTest : public ::testing::TestWithParam<CutCase> { };

TEST_P(CutTokenTest, SplitsAtFirstDelimiter)
{
    const CutCase& c = GetParam();
    // Must be a named, modifiable string, since CutToken shortens it in place and the second check
    // reads what remains.
    QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(CutToken(text, QString::fromUtf8(c.delims)), QString::fromUtf8(c.token));
    EXPECT_EQ(text, QString::fromUtf8(c.rest));
}

// Without a delimiter in the text, or with an empty set, the whole text is the token and nothing
// remains. A leading delimiter gives an empty token.
INSTANTIATE_TEST_SUITE_P(Cases, CutTokenTest,
                         ::testing::Values(CutCase{"a|b|c", "|", "a", "b|c"}, CutCase{"|b", "|", "", "b"},
                                           CutCase{"abc", "|", "abc", ""}, CutCase{"abc", "", "abc", ""},
                                           CutCase{"", "|", "", ""}, CutCase{"a;b,c", ",;", "a", "b,c"},
                                           CutCase{"図面|模型", "|", "図面", "模型"}),
                         [](const auto& info) {
                             // The index keeps names apart when texts repeat, as "abc" does;
                             // GoogleTest refuses duplicate names.
                             return CaseName(info.index, std::string(info.param.text) + " by " + info.param.delims);
                         });

// Linux paths tell letter case apart: an item dropped from ".../Work/" must
// never be opened or deleted as ".../work/...".
TEST(RelativePath, RemovesBaseOnlyWhenLetterCaseMatches)
{
    EXPECT_EQ(RelativePath(QStringLiteral("/work/Sub/a.dwg"), QStringLiteral("/work/")), QStringLiteral("Sub/a.dwg"));
    EXPECT_EQ(RelativePath(QStringLiteral("/Work/Sub/a.dwg"), QStringLiteral("/work/")),
              QStringLiteral("/Work/Sub/a.dwg"));
    EXPECT_EQ(RelativePath(QStringLiteral("/other/a.dwg"), QStringLiteral("/work/")), QStringLiteral("/other/a.dwg"));
    // Here the path is a beginning of the base, not the other way round, so nothing may be cut
    // off.
    EXPECT_EQ(RelativePath(QStringLiteral("/wo"), QStringLiteral("/work/")), QStringLiteral("/wo"));
}

TEST(AbsolutePath, KeepsAbsoluteNames)
{
    EXPECT_EQ(AbsolutePath(QStringLiteral("/work/"), QStringLiteral("sub/a.dwg")), QStringLiteral("/work/sub/a.dwg"));
    // A leading slash makes the name absolute, and the base is then dropped instead of put in
    // front.
    EXPECT_EQ(AbsolutePath(QStringLiteral("/work/"), QStringLiteral("/tmp/a.dwg")), QStringLiteral("/tmp/a.dwg"));
}

TEST(LastFolderName, NamesTheLastFolder)
{
    EXPECT_EQ(LastFolderName(QStringLiteral("/work/drawings/")), QStringLiteral("drawings"));
    EXPECT_EQ(LastFolderName(QStringLiteral("/a/")), QStringLiteral("a"));
    EXPECT_EQ(LastFolderName(QStringLiteral("/")), QString());
    EXPECT_EQ(LastFolderName(QString()), QString());
}

TEST(PathPrefixEqual, ComparesPrefixes)
{
    EXPECT_TRUE(PathPrefixEqual(QStringLiteral("/work/"), QStringLiteral("/work/sub/"), false));
    EXPECT_FALSE(PathPrefixEqual(QStringLiteral("/Work/"), QStringLiteral("/work/sub/"), false));
    // The same pair is tried with both flag values. With false only the first path may be the
    // prefix; with true either one may be.
    EXPECT_FALSE(PathPrefixEqual(QStringLiteral("/work/sub/"), QStringLiteral("/work/"), false));
    EXPECT_TRUE(PathPrefixEqual(QStringLiteral("/work/sub/"), QStringLiteral("/work/"), true));
    // As plain text, an empty string is a prefix of everything; here it must not match even with
    // the flag set.
    EXPECT_FALSE(PathPrefixEqual(QString(), QStringLiteral("/work/"), true));
    EXPECT_FALSE(PathPrefixEqual(QStringLiteral("/work/a/"), QStringLiteral("/work/b/"), true));
}

TEST(IsValidFolderName, RefusesReservedCharacters)
{
    EXPECT_TRUE(IsValidFolderName(QStringLiteral("図面 2024")));
    // Each string has one refused character between two letters, so the text printed on failure
    // points to the culprit.
    for (const char* bad : {"a\\b", "a/b", "a:b", "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b", "a\tb"})
        EXPECT_FALSE(IsValidFolderName(QString::fromUtf8(bad))) << bad;
}

TEST(NormalizeFolderList, CollapsesBars)
{
    // Bars at the ends vanish and inner runs shrink to a single bar.
    EXPECT_EQ(NormalizeFolderList(QStringLiteral("|a|||b||")), QStringLiteral("a|b"));
    EXPECT_EQ(NormalizeFolderList(QStringLiteral("a|b")), QStringLiteral("a|b"));
    EXPECT_EQ(NormalizeFolderList(QStringLiteral("|")), QString());
}

struct UniqueCase {
    // Files put into the fresh tree before the name is asked for; their content plays no part.
    std::vector<const char*> existing;
    const char* name;
    const char* expected;
};

class UniqueFileNameTest : public ::testing::TestWithParam<UniqueCase> { };

TEST_P(UniqueFileNameTest, FindsFirstFreeName)
{
    const UniqueCase& c = GetParam();
    TempTree tree;
    for (const char* existing : c.existing)
        tree.write(QString::fromUtf8(existing), "x");
    EXPECT_EQ(UniqueFileName(tree.root(), QString::fromUtf8(c.name)), QString::fromUtf8(c.expected));
}

// Three digits are a minimum width, so 999 is followed by 1000. A bracket that holds no number, or
// is followed by more text, is replaced together with that text: "a_(1)b.txt" gives "a_(001).txt".
INSTANTIATE_TEST_SUITE_P(Cases, UniqueFileNameTest,
                         ::testing::Values(UniqueCase{{}, "plan.dwg", "plan.dwg"},
                                           UniqueCase{{"plan.dwg"}, "plan.dwg", "plan_(001).dwg"},
                                           UniqueCase{{"plan_(001).dwg"}, "plan_(001).dwg", "plan_(002).dwg"},
                                           UniqueCase{{"plan_(999).dwg"}, "plan_(999).dwg", "plan_(1000).dwg"},
                                           UniqueCase{{"notes", "notes_(001)"}, "notes", "notes_(002)"},
                                           UniqueCase{{"a_(x).txt"}, "a_(x).txt", "a_(001).txt"},
                                           UniqueCase{{"a_(1)b.txt"}, "a_(1)b.txt", "a_(001).txt"}),
                         [](const auto& info) { return CaseName(info.index, info.param.name); });
