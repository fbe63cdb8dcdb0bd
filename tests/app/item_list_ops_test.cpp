/*
 * Checks the operations on an entry's list of recently used items: adding, choosing a marker,
 * removing, renaming and trimming. Most work on lists in memory alone. RenameItem also renames the
 * file on disk, so its tests use a temporary tree and a reporter that records messages, questions
 * and beeps and gives a preset answer. Item names are relative to the entry's TagetDir or
 * absolute, and are compared without regard to case.
 */
#include "app/item_list_ops.h"

#include "support/recording_reporter.h"
#include "support/temp_tree.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// The time is left at zero because these tests look at names and sizes only.
TItemRec item(const char* name, qint64 size = 1)
{
    return TItemRec{QString::fromUtf8(name), size, 0};
}

QStringList names(const TItemList& list)
{
    QStringList out;
    for (const TItemRec& i : list)
        out << i.name;
    return out;
}

} // namespace

// The folder is put in front of the name before comparing. "SUB/A.DWG" therefore equals the
// earlier "sub/a.dwg", which is dropped, and the new item goes to the front with its own spelling
// and size.
TEST(AddItemTo, PutsNewestFirstAndDropsEarlierEqualName)
{
    TItemList list;
    AddItemTo(list, item("a.dwg"), QStringLiteral("sub/"));
    AddItemTo(list, item("b.dwg"), QString());
    AddItemTo(list, item("A.DWG", 7), QStringLiteral("SUB/"));
    EXPECT_EQ(names(list), (QStringList{QStringLiteral("SUB/A.DWG"), QStringLiteral("b.dwg")}));
    EXPECT_EQ(list.front().size, 7);
}

TEST(AddItemTo, LooksOnlyAtTheFirst51AndStopsAt1000)
{
    TItemList list;
    AddItemTo(list, item("old.dwg"), QString());
    // These 51 additions push "old.dwg" to index 51. The next addition compares with indexes 0 to
    // 50 only, so it does not find the old one, and the list grows to 1 + 51 + 1 = 53.
    for (int i = 0; i < 51; ++i)
        AddItemTo(list, item(QStringLiteral("f%1").arg(i).toUtf8().constData()), QString());
    AddItemTo(list, item("old.dwg"), QString());
    EXPECT_EQ(list.size(), 53u); // the old one was beyond the first 51 and stays
    // Filled directly, since AddItemTo would drop each earlier "x" as a duplicate and the list
    // would never reach 1000. At that size an addition is refused and the list stays as it is.
    while (list.size() < 1000)
        list.push_back(item("x"));
    EXPECT_FALSE(AddItemTo(list, item("new"), QString()));
    EXPECT_EQ(list.size(), 1000u);
}

// The index is 3 * group + column, and the marker number is the group plus 2. "sub/PLAN.dwg" fits
// both group 0 in its second column and group 4 in its first. The first column is searched through
// all groups before the second, so group 4 wins and gives "bit6".
TEST(ItemMarkerName, FirstColumnOfEveryGroupWinsOverLaterColumns)
{
    Tfilttext filters;
    filters[3 * 0 + 1] = QStringLiteral(".dwg"); // group 0, second text
    filters[3 * 4 + 0] = QStringLiteral("plan"); // group 4, first text
    filters[3 * 6 + 2] = QStringLiteral(".pdf");
    EXPECT_EQ(ItemMarkerName(filters, QStringLiteral("sub/PLAN.dwg")), QStringLiteral("bit6"));
    EXPECT_EQ(ItemMarkerName(filters, QStringLiteral("x.DWG")), QStringLiteral("bit2"));
    EXPECT_EQ(ItemMarkerName(filters, QStringLiteral("x.pdf")), QStringLiteral("bit8"));
    EXPECT_EQ(ItemMarkerName(filters, QStringLiteral("x.txt")), QString());
}

// Full paths are matched against the item names completed with TagetDir. After the rename, the new
// path is stored relative again because it lies below "/w/"; an item outside that folder keeps its
// absolute name.
TEST(ItemPaths, RemoveAndRenameByFullPath)
{
    TDataRec entry;
    entry.TagetDir = QStringLiteral("/w/");
    entry.FileList = {item("sub/a.dwg"), item("/other/b.dwg")};
    EXPECT_TRUE(RenameItemPath(entry, QStringLiteral("/W/SUB/A.DWG"), QStringLiteral("/w/sub/c.dwg")));
    EXPECT_EQ(entry.FileList[0].name, QStringLiteral("sub/c.dwg"));
    EXPECT_TRUE(RemoveItemByPath(entry, QStringLiteral("/other/b.dwg")));
    EXPECT_FALSE(RemoveItemByPath(entry, QStringLiteral("/other/b.dwg")));
    EXPECT_EQ(names(entry.FileList), QStringList{QStringLiteral("sub/c.dwg")});
    TrimItemList(entry.FileList, 0);
    EXPECT_TRUE(entry.FileList.empty());
}

// RenameItem returns the name the file has afterwards, so a refused or failed rename gives back
// the old one. The steps build on each other: "a.txt" becomes "A.TXT", then "b_(001).txt", and
// each call must start from the name the last one left.
TEST(RenameItem, RenamesNumbersAndAsksForExe)
{
    TempTree tree;
    RecordingReporter reporter;
    TDataRec entry;
    entry.TagetDir = tree.root();
    tree.write(QStringLiteral("a.txt"), "a");
    tree.write(QStringLiteral("b.txt"), "b");
    entry.FileList = {item("a.txt")};

    // A change of letter case alone is applied as typed, without numbering.
    EXPECT_EQ(RenameItem(&entry, QStringLiteral("A.TXT"), tree.root(), QStringLiteral("a.txt")),
              QStringLiteral("A.TXT"));
    EXPECT_TRUE(QFileInfo::exists(tree.path(QStringLiteral("A.TXT"))));
    EXPECT_EQ(entry.FileList[0].name, QStringLiteral("A.TXT"));

    // A taken name is numbered.
    EXPECT_EQ(RenameItem(&entry, QStringLiteral("b.txt"), tree.root(), QStringLiteral("A.TXT")),
              QStringLiteral("b_(001).txt"));
    EXPECT_EQ(TempTree::read(tree.path(QStringLiteral("b.txt"))), QByteArray("b"));

    // A new ".exe" extension is asked about; No keeps the name.
    reporter.answer = false;
    EXPECT_EQ(RenameItem(&entry, QStringLiteral("c.exe"), tree.root(), QStringLiteral("b_(001).txt")),
              QStringLiteral("b_(001).txt"));
    EXPECT_EQ(reporter.questions.size(), 1);
    EXPECT_EQ(reporter.beeps, QList<int>{3});

    // A missing file cannot be renamed.
    EXPECT_EQ(RenameItem(&entry, QStringLiteral("x.txt"), tree.root(), QStringLiteral("gone.txt")),
              QStringLiteral("gone.txt"));
    EXPECT_EQ(reporter.messages, QStringList{QStringLiteral("ﾘﾈｰﾑに失敗しました。")});
}

// A separator would turn the rename into a move, and "." and ".." name folders. Each is refused
// with one message, hence five in all.
TEST(RenameItem, RefusesANameThatIsEmptyOrReachesIntoAnotherFolder)
{
    TempTree tree;
    RecordingReporter reporter;
    TDataRec entry;
    entry.TagetDir = tree.root();
    tree.write(QStringLiteral("a.txt"), "a");
    tree.mkdir(QStringLiteral("sub"));
    for (const char* typed : {"", "sub/a.txt", "../a.txt", ".", ".."}) {
        SCOPED_TRACE(typed);
        EXPECT_EQ(RenameItem(&entry, QString::fromUtf8(typed), tree.root(), QStringLiteral("a.txt")),
                  QStringLiteral("a.txt"));
    }
    EXPECT_EQ(TempTree::read(tree.path(QStringLiteral("a.txt"))), QByteArray("a"));
    EXPECT_FALSE(QFileInfo::exists(tree.path(QStringLiteral("sub/a.txt"))));
    // The name an empty text would get if it were treated as taken and numbered like
    // "b_(001).txt".
    EXPECT_FALSE(QFileInfo::exists(tree.path(QStringLiteral("_(001)"))));
    EXPECT_EQ(reporter.messages.size(), 5);
}
