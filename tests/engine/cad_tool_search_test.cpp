// The search for the CAD tool's file manager below an applications folder:
// which folders it enters, which file it takes, and its stop.

#include "engine/cad_tool_search.h"

#include "support/case_name.h"
#include "support/temp_tree.h"

#include <QDir>
#include <QFile>

#include "qt_print.h"

#include <gtest/gtest.h>

namespace {

struct LayoutCase {
    const char* what;
    const char* files; // "|"-separated files to create under the root ("/" ends a folder)
    const char* found; // folder expected relative to the root ("" = the root), or nullptr
};

void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.what;
}

class CadSearchLayout : public ::testing::TestWithParam<LayoutCase> { };

TEST_P(CadSearchLayout, FindsOnlyWhereTheFolderRuleLeads)
{
    const LayoutCase& c = GetParam();
    TempTree tree;
    const QString root = tree.mkdir(QStringLiteral("opt"));
    // Empty parts are skipped, so an empty list creates nothing and leaves the root bare.
    for (const QString& file : QString::fromUtf8(c.files).split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        // A closing slash makes a folder, even one that carries the program's name.
        if (file.endsWith(QLatin1Char('/')))
            QDir(root).mkpath(file);
        else
            tree.write(QStringLiteral("opt/") + file, "tool");
    }
    const std::atomic_bool stop{false};
    const QString found = FindCadExplorer(root, stop);
    // The pointer is tested, not the text: "" still expects a hit, in the root itself, while
    // nullptr expects none.
    if (c.found)
        EXPECT_EQ(found, root + QString::fromUtf8(c.found));
    else
        EXPECT_EQ(found, QString());
}

// Directly under the root, only folders with the tool's name in theirs are entered, in any letter
// case. Below such a folder the names no longer matter, so "SolidWorks/2024/bin/x64" is reached.
// "Vendor/SOLIDWORKS" is not, because the search never gets past "Vendor".
INSTANTIATE_TEST_SUITE_P(
    Table, CadSearchLayout,
    ::testing::Values(LayoutCase{"vendor folders", "SOLIDWORKS Corp/SOLIDWORKS Explorer/solidworksexplorer.exe",
                                 "SOLIDWORKS Corp/SOLIDWORKS Explorer/"},
                      LayoutCase{"not under Tools", "Tools/solidworksexplorer.exe", nullptr},
                      LayoutCase{"below a matching folder every folder is entered",
                                 "SolidWorks/2024/bin/x64/SolidWorksExplorer.EXE", "SolidWorks/2024/bin/x64/"},
                      LayoutCase{"a matching folder below a plain one is never reached",
                                 "Vendor/SOLIDWORKS/solidworksexplorer.exe", nullptr},
                      LayoutCase{"in the applications folder itself", "solidworksexplorer.exe", ""},
                      LayoutCase{"a folder of that name is no program", "solidworks/solidworksexplorer.exe/", nullptr},
                      LayoutCase{"other programs only", "SOLIDWORKS Corp/eDrawings/edrawings.exe|readme.txt", nullptr},
                      LayoutCase{"hidden folders count", ".solidworks/solidworksexplorer.exe", ".solidworks/"},
                      LayoutCase{"nothing installed", "", nullptr}),
    [](const auto& info) { return CaseName(info.index, info.param.what); });

TEST(CadSearch, NeverEntersALinkToAFolder)
{
    TempTree tree;
    const QString root = tree.mkdir(QStringLiteral("opt"));
    tree.write(QStringLiteral("elsewhere/solidworksexplorer.exe"), "tool");
    // The link's name would match the folder rule and its target holds the program, so only its
    // being a link can keep the search out.
    ASSERT_TRUE(QFile::link(tree.path(QStringLiteral("elsewhere")), root + QStringLiteral("SolidWorks")));
    // A loop of links is no endless walk either.
    ASSERT_TRUE(QFile::link(root, root + QStringLiteral("solidworks-loop")));
    const std::atomic_bool stop{false};
    EXPECT_EQ(FindCadExplorer(root, stop), QString());
}

TEST(CadSearch, AStopEndsTheSearchEmpty)
{
    TempTree tree;
    const QString root = tree.mkdir(QStringLiteral("opt"));
    tree.write(QStringLiteral("opt/SOLIDWORKS Corp/SOLIDWORKS Explorer/solidworksexplorer.exe"), "tool");
    // Set before the call. The tree is one that the layout table shows to give a hit, so the empty
    // result comes from the stop alone.
    const std::atomic_bool stop{true};
    EXPECT_EQ(FindCadExplorer(root, stop), QString());
}

TEST(CadSearch, AMissingApplicationsFolderFindsNothing)
{
    TempTree tree;
    const std::atomic_bool stop{false};
    // The folder is never created, and the search must answer with an empty string as it does when
    // nothing is installed.
    EXPECT_EQ(FindCadExplorer(tree.path(QStringLiteral("no such folder/")), stop), QString());
}

TEST(CadSearch, TheProgramIsNamedInAnyLetterCase)
{
    TempTree tree;
    const QString folder = tree.mkdir(QStringLiteral("SOLIDWORKS Explorer"));
    // Asked before the program is written: the folder's own name is not enough.
    EXPECT_EQ(CadExplorerIn(folder), QString());
    tree.write(QStringLiteral("SOLIDWORKS Explorer/SolidWorksExplorer.exe"), "tool");
    // The result carries the spelling found on disc, not the one searched for.
    EXPECT_EQ(CadExplorerIn(folder), folder + QStringLiteral("SolidWorksExplorer.exe"));
    // An empty folder name gives an empty result.
    EXPECT_EQ(CadExplorerIn(QString()), QString());
}

} // namespace
