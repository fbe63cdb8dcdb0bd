/*
 * Checks lookups over backup entries and the sorting of file lists. The first tests build short
 * entry lists in memory and ask about target folders, names in use and pairs of sync folders.
 * SnapshotSource feeds paths to SnapshotSourcePath, which turns a file in a dated snapshot folder
 * back into its place under the target, or gives an empty string. FileSortTest sorts one small
 * list by size, name, folder and time, with ties placed so that a wrong key shows up in the order.
 */
#include "app/entry_lookups.h"

#include "app/entry_store.h"
#include "engine/file_time.h"
#include "support/case_name.h"
#include "support/recording_reporter.h"

#include <gtest/gtest.h>

namespace {

// Builds a list from pairs of name and target. The list holds its records by unique pointer and so
// owns them, which is why each one is moved in.
TEntryList entriesNamed(const QList<QPair<QString, QString>>& nameAndTarget)
{
    TEntryList list;
    for (const auto& [name, target] : nameAndTarget) {
        auto rec = std::make_unique<TDataRec>();
        rec->BackUpName = name;
        rec->TagetDir = target;
        list.push_back(std::move(rec));
    }
    return list;
}

TEST(EntryLookups, TargetUnderAFolderIsFoundByPrefix)
{
    const TEntryList list = entriesNamed({{"A", "/data/x/"}, {"B", "/work/Drawings/"}});
    EXPECT_TRUE(IsAnyTargetUnder(list, QStringLiteral("/work/")));
    EXPECT_TRUE(IsAnyTargetUnder(list, QStringLiteral("/work/Drawings/")));
    // The prefix is compared with case. A folder deeper than the target, as on the next line, does
    // not match either.
    EXPECT_FALSE(IsAnyTargetUnder(list, QStringLiteral("/WORK/drawings/")));
    EXPECT_FALSE(IsAnyTargetUnder(list, QStringLiteral("/work/drawings/old/")));
    EXPECT_FALSE(IsAnyTargetUnder(list, QStringLiteral("/other/")));
    // An empty string is a prefix of every target, so this case has to be refused on its own.
    EXPECT_FALSE(IsAnyTargetUnder(list, QString()));
}

TEST(EntryLookups, NameUsedIgnoresOnlyTheGivenIndex)
{
    const TEntryList list = entriesNamed({{"BackUpList", ""}, {"Other", ""}, {"BackUpList", ""}});
    // Index 2 is skipped, yet index 0 holds the same name, compared without case.
    EXPECT_TRUE(EntryNameUsed(list, 2, QStringLiteral("backuplist")));
    const TEntryList single = entriesNamed({{"x", ""}, {"y", ""}, {"BackUpList", ""}});
    EXPECT_FALSE(EntryNameUsed(single, 2, QStringLiteral("backuplist")));
    // -1 equals no index, so no entry is skipped.
    EXPECT_TRUE(EntryNameUsed(single, -1, QStringLiteral("BACKUPLIST")));
}

TEST(EntryLookups, SyncPathsNeedBothFolders)
{
    TDataRec r;
    r.SubcopyPath1_1 = QStringLiteral("/a/");
    EXPECT_FALSE(HasSyncPaths(r, 1));
    r.SubcopyPath1_2 = QStringLiteral("/b/");
    EXPECT_TRUE(HasSyncPaths(r, 1));
    EXPECT_FALSE(HasSyncPaths(r, 2));
    r.SubcopyPath2_1 = QStringLiteral("/c/");
    r.SubcopyPath2_2 = QStringLiteral("/d/");
    EXPECT_TRUE(HasSyncPaths(r, 2));
    // A record has two pairs, so number 3 has no paths even when both pairs are filled.
    EXPECT_FALSE(HasSyncPaths(r, 3));
}

// An empty expected text means that the path has no place under the target.
struct SnapshotCase {
    const char* target;
    const char* revision;
    const char* path;
    const char* expected;
};

void PrintTo(const SnapshotCase& c, std::ostream* os)
{
    *os << c.path << " rev " << c.revision;
}

class SnapshotSource : public ::testing::TestWithParam<SnapshotCase> { };

TEST_P(SnapshotSource, MapsTheFileBackIntoTheTarget)
{
    TDataRec r;
    r.TagetDir = QString::fromUtf8(GetParam().target);
    r.RevisionPath = QString::fromUtf8(GetParam().revision);
    EXPECT_EQ(SnapshotSourcePath(r, QString::fromUtf8(GetParam().path)), QString::fromUtf8(GetParam().expected));
}

// In the plain case the revision path is cut off the front, the snapshot folder right above the
// file is dropped and the target is put in front: /rev/sub/BackUp 2024_01_02/a.dwg leaves
// sub/a.dwg and gives /w/sub/a.dwg. The first case shows that the front is compared without case,
// while a lower-case "backup" folder is refused. With two dated folders in a row, the inner one is
// dropped and the outer one stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, SnapshotSource,
    ::testing::Values(
        // Revision folders inside the target folder.
        SnapshotCase{"/w/", "/W/", "/w/sub/BackUp 2024_01_02_0304/a.dwg", "/w/sub/a.dwg"},
        // A separate revision path.
        SnapshotCase{"/w/", "/rev/", "/rev/sub/BackUp 2024_01_02/a.dwg", "/w/sub/a.dwg"},
        SnapshotCase{"/w/", "/rev/", "/rev/BackUp 2024_01_02/a.dwg", "/w/a.dwg"},
        // No revision folder in the path, or one at the very start.
        SnapshotCase{"/w/", "/rev/", "/rev/sub/a.dwg", ""}, SnapshotCase{"/w/", "/rev/", "BackUp 1/a.dwg", ""},
        // A path outside the revision path has no place in the target.
        SnapshotCase{"/w/", "/rev/", "/other/x/BackUp 1/a.dwg", ""},
        SnapshotCase{"/w/", "/rev/", "/revision/BackUp 2024_01_02/a.dwg", ""},
        // "BackUp " in the target's own name is not the snapshot folder.
        SnapshotCase{"/home/u/BackUp files/", "/home/u/BackUp files/",
                     "/home/u/BackUp files/BackUp 2024_05_17/plan.dwg", "/home/u/BackUp files/plan.dwg"},
        SnapshotCase{"/home/u/BackUp files/", "/home/u/BackUp files/",
                     "/home/u/BackUp files/sub/BackUp 2024_05_17_2/plan.dwg", "/home/u/BackUp files/sub/plan.dwg"},
        SnapshotCase{"/home/u/BackUp files/", "/home/u/BackUp store/",
                     "/home/u/BackUp store/sub/BackUp 2024_05_17_1/plan.dwg", "/home/u/BackUp files/sub/plan.dwg"},
        SnapshotCase{"/BackUp 2023_01_01/", "/BackUp 2023_01_01/", "/BackUp 2023_01_01/BackUp 2024_05_17/a",
                     "/BackUp 2023_01_01/a"},
        SnapshotCase{"/w/", "/w/", "/w/BackUp 2020_01_01/BackUp 2024_05_17_12/a", "/w/BackUp 2020_01_01/a"},
        // Revision path and target folder given without their final "/".
        SnapshotCase{"/w", "/rev", "/rev/sub/BackUp 2024_05_17/a", "/w/sub/a"},
        // Only a folder named as a snapshot, holding the file itself.
        SnapshotCase{"/w/", "/w/", "/w/BackUp 2024_05_17 final/a.dwg", ""},
        SnapshotCase{"/w/", "/w/", "/w/backup 2024_05_17/a.dwg", ""},
        SnapshotCase{"/w/", "/w/", "/w/BackUp 2024_05_17/inner/a.dwg", ""},
        SnapshotCase{"/w/", "/w/", "/w/sub/BackUp 2024_05_17/", ""},
        // Nothing that leads out of the target folder.
        SnapshotCase{"/w/", "/w/", "/w/sub/../../BackUp 2024_05_17/a", ""},
        SnapshotCase{"/w/", "/w/", "/w/..//BackUp 2024_05_17/a", ""},
        SnapshotCase{"", "/rev/", "/rev/BackUp 2024_05_17/a", ""}),
    [](const auto& info) { return CaseName(info.index, info.param.path); });

class FileSortTest : public ::testing::Test {
protected:
    static TItemRec item(const char* name, qint64 size, FileTime time) { return {QString::fromUtf8(name), size, time}; }
    static QStringList names(const TItemList& list)
    {
        QStringList out;
        for (const TItemRec& i : list)
            out << i.name;
        return out;
    }
    static constexpr qint64 GB = 1024LL * 1024 * 1024;
    // File times count nanoseconds, so this is one millisecond.
    static constexpr FileTime ms = 1'000'000;
    // The fixture is built anew for each test, so a sort in one does not reach another. Alpha and
    // beta tie on size. Cut to 32 bits, gamma's 4 GB + 1 would become 1 and wrongly come first.
    TItemList list{item("b/zeta.txt", 5 * GB, 3000 * ms), item("a/Alpha.txt", 1 * GB, 1000 * ms),
                   item("c/beta.txt", 1 * GB, 3000 * ms + 400), item("a/gamma.txt", 4 * GB + 1, 2000 * ms)};
};

TEST_F(FileSortTest, SizeSmallestFirstWithWhole64BitSizesThenName)
{
    FileSort2(list, sizesort, false);
    EXPECT_EQ(names(list), QStringList({"a/Alpha.txt", "c/beta.txt", "a/gamma.txt", "b/zeta.txt"}));
    FileSort2(list, sizesort, true);
    // The reverse order turns the tie round as well: beta now comes before Alpha.
    EXPECT_EQ(names(list), QStringList({"b/zeta.txt", "a/gamma.txt", "c/beta.txt", "a/Alpha.txt"}));
}

TEST_F(FileSortTest, NameUsesTheLastComponentWithoutCase)
{
    FileSort2(list, namesort, false);
    // Folder parts do not count: a/gamma.txt follows c/beta.txt because gamma follows beta.
    EXPECT_EQ(names(list), QStringList({"a/Alpha.txt", "c/beta.txt", "a/gamma.txt", "b/zeta.txt"}));
    FileSort2(list, namesort, true);
    EXPECT_EQ(names(list), QStringList({"b/zeta.txt", "a/gamma.txt", "c/beta.txt", "a/Alpha.txt"}));
}

TEST_F(FileSortTest, FolderGroupsByTheWholeStoredName)
{
    FileSort2(list, foldersort, false);
    EXPECT_EQ(names(list), QStringList({"a/Alpha.txt", "a/gamma.txt", "b/zeta.txt", "c/beta.txt"}));
}

TEST_F(FileSortTest, TimeNewestFirstAndEqualMillisecondsByName)
{
    // zeta and beta differ by 400 ns: the same millisecond, so by name.
    FileSort2(list, timesort, false);
    EXPECT_EQ(names(list), QStringList({"c/beta.txt", "b/zeta.txt", "a/gamma.txt", "a/Alpha.txt"}));
    // For times, false means newest first and true means oldest first, and the tie is turned round
    // too.
    FileSort2(list, timesort, true);
    EXPECT_EQ(names(list), QStringList({"a/Alpha.txt", "a/gamma.txt", "b/zeta.txt", "c/beta.txt"}));
}

TEST_F(FileSortTest, NoSortAndEmptyListsAreLeftAlone)
{
    const QStringList before = names(list);
    FileSort2(list, noSort, true);
    EXPECT_EQ(names(list), before);
    TItemList empty;
    // Made before the sort so that a message raised by the empty list would be caught.
    RecordingReporter reporter;
    FileSort2(empty, timesort, false);
    EXPECT_TRUE(empty.empty());
    EXPECT_TRUE(reporter.messages.isEmpty());
}

TEST_F(FileSortTest, CaseDoesNotDecideBetweenNames)
{
    TItemList mixed{item("B.txt", 1, 0), item("a.txt", 1, 0), item("C.txt", 1, 0), item("ä.txt", 1, 0)};
    FileSort2(mixed, namesort, false);
    // By code point ä would land after C; here it sorts beside a.
    EXPECT_EQ(names(mixed), QStringList({"a.txt", "ä.txt", "B.txt", "C.txt"}));
}

} // namespace
