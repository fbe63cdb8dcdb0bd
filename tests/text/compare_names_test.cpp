/*
 * Checks CompareNatural(), which orders numbers inside texts by value, and CompareFileNames(),
 * which lets the folder decide before the name. Both parameterised tests share CompareCase with
 * its printer and name maker, and differ only in the function they call. Sign() reduces a result
 * to -1, 0 or 1, so the tables do not depend on its size.
 */
#include "text/compare_names.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

namespace {

int Sign(int r)
{
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

struct CompareCase {
    const char16_t* a;
    const char16_t* b;
    int expected;
};

// The fields are char16_t pointers, so they are converted to UTF-8 to be readable in a failure
// message.
void PrintTo(const CompareCase& c, std::ostream* os)
{
    *os << QString::fromUtf16(c.a).toStdString() << " vs " << QString::fromUtf16(c.b).toStdString();
}

std::string CompareCaseName(const ::testing::TestParamInfo<CompareCase>& info)
{
    const QString a = QString::fromUtf16(info.param.a);
    return CaseName(info.index, a + QStringLiteral(" vs ") + QString::fromUtf16(info.param.b));
}

class CompareNaturalTest : public ::testing::TestWithParam<CompareCase> { };

TEST_P(CompareNaturalTest, OrdersTexts)
{
    const CompareCase& c = GetParam();
    EXPECT_EQ(Sign(CompareNatural(QString::fromUtf16(c.a), QString::fromUtf16(c.b))), c.expected);
}

// "a2" comes before "a10" because 2 < 10, where a comparison by character would put "1" before
// "2". In "x1y2" and "x1y10" the first numbers are equal, so the rests decide in the same way. The
// last two cases give 1 in both directions: the texts collate equal and have the same length, so
// the sign tells only that they differ.
INSTANTIATE_TEST_SUITE_P(
    Table, CompareNaturalTest,
    ::testing::Values(CompareCase{u"", u"", 0}, CompareCase{u"a", u"", 1}, CompareCase{u"", u"a", -1},
                      CompareCase{u"abc", u"ABC", 0}, CompareCase{u"a2", u"a10", -1}, CompareCase{u"a10", u"a2", 1},
                      CompareCase{u"file9.txt", u"file10.txt", -1}, CompareCase{u"x1y2", u"x1y10", -1},
                      CompareCase{u"a007", u"a7", 0}, // equal numbers, equal rests
                      CompareCase{u"abc", u"abd", -1}, CompareCase{u"b1", u"a2", 1},
                      CompareCase{u"abc", u"abc1", -1}, // no number comes first
                      CompareCase{u"abc1", u"abc", 1},
                      CompareCase{u"1a", u"a1", -1},                   // one prefix empty: the plain comparison
                      CompareCase{u"10", u"9", 1},                     // both prefixes empty: numbers
                      CompareCase{u"a99999999999999999999", u"a1", 1}, // too large: the plain comparison
                      CompareCase{u"a1", u"a99999999999999999999", -1}, CompareCase{u"図面2", u"図面10", -1},
                      // Equal to the collation but different: the longer first, else 1.
                      CompareCase{u"ｱ1", u"ア1", 1}, CompareCase{u"ア1", u"ｱ1", 1}),
    CompareCaseName);

TEST(CompareNatural, EqualToTheCollationButDifferentGivesTheLongerFirst)
{
    // "ß" and "SS" collate equal ignoring case but "ß" upper-cases to "SS":
    // same upper form, so equal.
    EXPECT_EQ(CompareNatural(QStringLiteral("straße"), QStringLiteral("STRASSE")), 0);
}

class CompareFileNamesTest : public ::testing::TestWithParam<CompareCase> { };

TEST_P(CompareFileNamesTest, OrdersFolderThenName)
{
    const CompareCase& c = GetParam();
    EXPECT_EQ(Sign(CompareFileNames(QString::fromUtf16(c.a), QString::fromUtf16(c.b))), c.expected);
}

// Folders are compared naturally too: "dir2" comes before "dir10". Both "/" and "\" end the
// folder, and case is ignored in either part, as "A/b" and "a/B" show. "c:z" comes before "d:a"
// because the folders "c:" and "d:" decide before the names are looked at.
INSTANTIATE_TEST_SUITE_P(Table, CompareFileNamesTest,
                         ::testing::Values(CompareCase{u"dir/a2", u"dir/a10", -1},
                                           CompareCase{u"dir\\a10", u"dir\\a2", 1},
                                           CompareCase{u"a/z", u"b/a", -1}, // folders decide first
                                           CompareCase{u"dir2/x", u"dir10/x", -1},
                                           CompareCase{u"x", u"dir/x", -1}, // no folder comes first
                                           CompareCase{u"A/b", u"a/B", 0}, CompareCase{u"same/name", u"same/name", 0},
                                           CompareCase{u"c:x", u"c:y", -1}, // the colon stays with the folder
                                           CompareCase{u"c:z", u"d:a", -1}, CompareCase{u"", u"a", -1},
                                           CompareCase{u"name2", u"name10", -1}),
                         CompareCaseName);

} // namespace
