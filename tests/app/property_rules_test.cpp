/*
 * Checks the rules behind the property pages as plain functions, without building any window. Most
 * tests walk a table: each row holds the inputs and the expected result, and the row's text or
 * inputs are streamed out when it fails. The tables cover which controls are enabled, which filter
 * texts and folders are accepted, and how a folder name is toggled in a list; single checks cover
 * presets, help numbers and typed paths.
 */
#include "app/folder_list_rules.h"
#include "app/property_rules.h"
#include "app/typed_path.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

TEST(PropertyRules, TopPageEnablingTable)
{
    // The rows fill both structs by position, so a change in the order of their members changes
    // what every row says, possibly without a compile error.
    struct Case {
        TTopPageInput in;
        TTopPageEnabling out;
    };
    const Case cases[] = {
        // sub-folder copy off: lists, labels and their mode pair greyed whatever the boxes hold
        {{false, false, true, 0, 1}, {false, false, false, false, false}},
        {{false, true, true, 1, 3}, {false, true, false, true, true}},
        // sub-folder copy on: the folder mode pair needs a list
        {{true, false, false, 0, 2}, {true, false, false, true, false}},
        {{true, true, true, 2, 3}, {true, true, true, false, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TopPageEnabling(c.in), c.out) << c.in.subFolderCopy << c.in.extText << c.in.rejText << c.in.index;
}

TEST(PropertyRules, RevisionMirrorAndSubCopyEnablingTables)
{
    // With the first argument off nothing is enabled, whatever the others hold. With it on, the
    // third result follows the second argument and the fourth follows the third.
    EXPECT_EQ(RevisionEnabling(false, true, true), (TRevisionEnabling{false, false, false, false}));
    EXPECT_EQ(RevisionEnabling(true, false, false), (TRevisionEnabling{true, true, false, false}));
    EXPECT_EQ(RevisionEnabling(true, true, false), (TRevisionEnabling{true, true, true, false}));
    EXPECT_EQ(RevisionEnabling(true, false, true), (TRevisionEnabling{true, true, false, true}));

    // The second result needs both arguments; the first needs only the first one.
    EXPECT_EQ(MirrorEnabling(false, true), (TMirrorEnabling{false, false}));
    EXPECT_EQ(MirrorEnabling(true, false), (TMirrorEnabling{true, false}));
    EXPECT_EQ(MirrorEnabling(true, true), (TMirrorEnabling{true, true}));

    // The second result follows the second argument even while the first is off. The third needs
    // the first and third arguments together.
    EXPECT_EQ(SubCopyEnabling(false, true, true), (TSubCopyEnabling{false, true, false}));
    EXPECT_EQ(SubCopyEnabling(true, false, true), (TSubCopyEnabling{true, false, true}));
    EXPECT_EQ(SubCopyEnabling(true, true, false), (TSubCopyEnabling{true, true, false}));
}

TEST(PropertyRules, LinkEnablingTable)
{
    struct Case {
        const char* what;
        TLinkInput in;
        TLinkEnabling out;
    };
    // This differs from greyedRun only in its first flag, which stays enabled here. The rows use
    // greyedRun where a copy has no complete folder pair.
    const TCopyEnabling off{true, false, false, false, false, false, false};
    // This differs from onAll in the fifth and sixth flags. Those follow the last two inputs of a
    // row: true, false in the start and close row gives true, false in its active copy, and false,
    // true in the synchronised row gives false, true.
    const TCopyEnabling onNoStartClose{true, true, true, true, false, false, true};
    const TCopyEnabling onAll{true, true, true, true, true, true, true};
    const TCopyEnabling greyedRun{false, false, false, false, false, false, false};
    const Case cases[] = {
        {"everything off, no folder pairs", {}, {off, off, greyedRun, greyedRun, false, true, true}},
        {"revision with list update takes the list from the incremental copy",
         {true, true, true, true, false, false, true, true, true, true},
         {onAll, {true, false, true, true, true, true, true}, off, off, true, false, false}},
        {"revision without list update leaves it",
         {true, false, true, true, false, false, true, true, false, false},
         {onNoStartClose, onNoStartClose, off, off, false, false, false}},
        {"start and close switches follow the program settings",
         {false, false, true, false, false, false, false, false, true, false},
         {off, {true, true, true, true, true, false, true}, greyedRun, greyedRun, false, true, true}},
        {"a synchronised copy with both folders",
         {false, false, false, false, true, true, true, false, false, true},
         {off, off, {true, true, true, true, false, true, true}, greyedRun, false, false, true}},
        {"a synchronised copy without its second folder is switched off",
         {false, false, false, false, true, true, false, true, true, true},
         {off, off, greyedRun, {true, true, true, true, true, true, true}, false, true, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinkEnabling(c.in), c.out) << c.what;
}

TEST(PropertyRules, FilterTextChecks)
{
    // Only two cells are filled, in rows 1 and 2; the rest stay empty and must not count as
    // matches, although an empty text lies inside every other text.
    Tfilttext filters;
    filters[size_t(FilterIndex(1, 1))] = QStringLiteral(".doc");
    filters[size_t(FilterIndex(2, 3))] = QStringLiteral("draw");
    struct Case {
        int row, column;
        const char* text;
        FilterTextCheck result;
    };
    // The comparison works both ways between rows: ".docx" holds the ".doc" of row 1, and "do"
    // lies inside it. From row 1 itself ".docx" is accepted, and "draw" passes in row 2 because
    // its only match is in that same row.
    const Case cases[] = {
        {3, 1, "", FilterTextCheck::Accepted},
        {3, 1, ".xls", FilterTextCheck::Accepted},
        {3, 1, "a/b", FilterTextCheck::BadCharacter},
        {3, 1, "a*", FilterTextCheck::BadCharacter},
        {3, 1, "x\ty", FilterTextCheck::BadCharacter},
        {3, 2, ".docx", FilterTextCheck::Duplicate}, // holds another row's text
        {3, 2, "do", FilterTextCheck::Duplicate},    // lies inside another row's text
        {3, 2, "drawing", FilterTextCheck::Duplicate},
        {1, 2, ".docx", FilterTextCheck::Accepted}, // the same row is not compared
        {2, 1, "draw", FilterTextCheck::Accepted},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckFilterText(filters, c.row, c.column, QString::fromUtf8(c.text)), c.result) << c.text;
}

TEST(PropertyRules, PresetsHelpAndExplorerFolder)
{
    // Has to be an ASSERT, because the lines below index the list up to 9 and a shorter one would
    // be read past its end.
    ASSERT_EQ(ExtensionPresets().size(), 10u);
    EXPECT_TRUE(ExtensionPresets()[0].include);
    EXPECT_FALSE(ExtensionPresets()[9].include);
    EXPECT_TRUE(ExtensionPresets()[9].text.startsWith(QStringLiteral("..bak")));
    // The same page has two help numbers, chosen by the second argument.
    EXPECT_EQ(PropertyPageHelp(TopPage, true), 13);
    EXPECT_EQ(PropertyPageHelp(TopPage, false), 21);
    EXPECT_EQ(PropertyPageHelp(LinkPage, true), 65);
    // Keeps everything up to and including the last slash, so a folder that ends in one comes back
    // unchanged and a bare name gives an empty string.
    EXPECT_EQ(ExplorerFolderOf(QStringLiteral("/work/cad/part.dwg")), QStringLiteral("/work/cad/"));
    EXPECT_EQ(ExplorerFolderOf(QStringLiteral("/work/cad/")), QStringLiteral("/work/cad/"));
    EXPECT_EQ(ExplorerFolderOf(QStringLiteral("cad")), QString());
}

TEST(FolderListRules, PickableFolders)
{
    struct Case {
        const char* folder;
        const char* root1;
        const char* root2;
        bool free;
        bool pickable;
    };
    // Unless free is set, a folder must lie exactly one level below one of the roots:
    // "/d/work/cad/" passes, while "/d/work/cad/parts/" is one level too deep. With free set that
    // same deeper folder is pickable.
    const Case cases[] = {
        {"/d/work/cad/", "/d/work/", "/e/copy/", false, true},
        {"/e/copy/x/", "/d/work/", "/e/copy/", false, true},
        {"/d/WORK/Cad/", "/d/work/", "/e/copy/", false, true}, // letters without case
        {"/d/work/cad/parts/", "/d/work/", "/e/copy/", false, false},
        {"/d/work/", "/d/work/", "/e/copy/", false, false}, // a root itself
        {"/d/other/", "/d/work/", "/e/copy/", false, false},
        {"/d/work/cad/", "/d/work", "/e/copy", false, false}, // roots without "/" admit nothing
        {"/d/work/cad/parts/", "/d/work/", "/e/copy/", true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPickableFolder(QString::fromUtf8(c.folder), QString::fromUtf8(c.root1), QString::fromUtf8(c.root2),
                                   c.free),
                  c.pickable)
            << c.folder << " roots " << c.root1;
}

TEST(FolderListRules, ToggleAddsInFrontAndRemovesWithoutCase)
{
    struct Case {
        const char* list;
        const char* name;
        const char* result;
    };
    // A name already in the list is taken out, otherwise it is put in front. Empty parts vanish on
    // the way: "a||b|" with "c" becomes "c|a|b". Removing the only name leaves an empty list.
    const Case cases[] = {
        {"", "cad", "cad"},      {"Docs|x", "cad", "cad|Docs|x"}, {"Docs|cad|x", "CAD", "Docs|x"},
        {"cad|x", "cad", "x"},   {"x|cad", "cad", "x"},           {"cad", "Cad", ""},
        {"a||b|", "c", "c|a|b"}, {"cadx|x", "cad", "cad|cadx|x"}, // whole names only
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToggleFolderName(QString::fromUtf8(c.list), QString::fromUtf8(c.name)), QString::fromUtf8(c.result))
            << c.list << " + " << c.name;
}

TEST(TypedPath, ReadsAsTheUserMeansIt)
{
    // The expected paths are built from the running user's home, so the test holds for any
    // account.
    const QString home = QDir::homePath();
    // Blanks and tabs around the path are dropped, but a closing slash is kept.
    EXPECT_EQ(TypedPath(QStringLiteral("/work/cad ")), QStringLiteral("/work/cad"));
    EXPECT_EQ(TypedPath(QStringLiteral("  /work/cad/\t")), QStringLiteral("/work/cad/"));
    EXPECT_EQ(TypedPath(QStringLiteral("~/drawings")), home + QStringLiteral("/drawings"));
    // A lone tilde gains a slash at the end. It stands for the home folder only at the start of
    // the path and when nothing or a slash follows it, so "~other/x" and "/a/~/b" stay as typed.
    EXPECT_EQ(TypedPath(QStringLiteral("~")), home + QStringLiteral("/"));
    EXPECT_EQ(TypedPath(QStringLiteral("~other/x")), QStringLiteral("~other/x"));
    EXPECT_EQ(TypedPath(QStringLiteral("/a/~/b")), QStringLiteral("/a/~/b"));
    EXPECT_TRUE(IsAbsoluteFolder(QStringLiteral("/x/")));
    EXPECT_FALSE(IsAbsoluteFolder(QStringLiteral("x/")));
    EXPECT_FALSE(IsAbsoluteFolder(QString()));
}

} // namespace
