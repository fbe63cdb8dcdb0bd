/*
 * Runs the job engine on a temporary folder tree and checks which dated snapshot folders a cleanup
 * removes, what it reports, and whether a count taken beforehand agrees with it. Tests plant
 * snapshots with last-write times set by hand, run one job to its end on the calling thread, then
 * compare the folders left with the counters and log lines gathered during the run. Parameter
 * tables reuse the same fixture for unfinished snapshots and for several retentions. A folder's
 * time has to be set after the last write into it, and a count has to come before the deletion.
 */
#include "engine/job_thread.h"
#include "engine/old_folders_plan.h"
#include "engine/selection_rules.h"

#include "recording_host.h"
#include "support/temp_tree.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "qt_print.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Lives outside the job object, so that the counters and recorded lines can still be read after
// the job is gone. Each run gets a new one and starts with nothing recorded.
struct JobRun {
    RecordingHost host;
    TJobState state;
};

QStringList entriesOf(const QString& folder)
{
    // The System flag is needed to list links whose target is gone, and Hidden to list dot files,
    // so nothing left behind escapes a comparison. Sorting by name gives the expected lists a
    // fixed order.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Sets a folder's own last-write time (local noon of the day).
void setFolderTime(const QString& folder, const QDate& day)
{
    // Both entries of the array below get this second, the first being the access time and the
    // second the modification time.
    const qint64 secs = QDateTime(day, QTime(12, 0)).toSecsSinceEpoch();
    struct timespec times[2] = {{secs, 0}, {secs, 0}};
    // A failed assertion here leaves only this helper; the calling test carries on with the folder
    // undated.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// GoogleTest builds a new fixture object for every test, so each one starts with its own empty
// tree and default settings.
class OldFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The path comes back with a trailing slash, which the tests rely on when they append a
        // name directly to it.
        rev = tree.mkdir(QStringLiteral("rev"));
        settings.RecycleDeleteF = false;
    }

    // A snapshot folder holding one file, dated by its own last-write time.
    QString snapshot(const QString& relative, const QDate& day)
    {
        const QString folder = tree.mkdir(QStringLiteral("rev/") + relative);
        tree.write(QStringLiteral("rev/") + relative + QStringLiteral("/a.txt"), "a");
        // Has to follow the write, because creating a.txt moves the folder's own last-write time
        // to now.
        setFolderTime(folder, day);
        return folder;
    }

    // Runs one maintenance job. With all false the search starts at folder; with all true the
    // revision paths of the entries are searched, and folder may be empty. The default list holds
    // one blank entry, enough for a search by folder.
    void maintain(JobRun& r, const QString& folder, int days, std::vector<TDataRec> entries = {TDataRec{}},
                  bool all = false)
    {
        TDeleteFolderParam p;
        p.dCurrentpath = folder;
        p.dTagetDir = folder;
        p.dDelTime = days;
        p.dAlldelF = all;
        r.state.BeginJob();
        TBackUpJobThread job(TbackUpState::stFileMante, false, false, TSycCopyParam{}, p, r.host, std::move(entries), 0,
                             settings, r.state);
        // Called directly and not through a thread start, so the deletion is finished when this
        // returns and the tests can check the disk at once.
        job.Execute();
        r.state.JobRunningF = false;
    }

    TempTree tree;
    QString rev;
    TJobSettings settings;
};

// The newest snapshot is of 20 May, so 14 days back gives a limit of 6 May at noon. Those of 1 May
// and 6 May are at or before it and go, while 10 May is after it and stays.
TEST_F(OldFolders, RetentionCountsBackFromTheNewestSnapshotOfEachFolder)
{
    snapshot(QStringLiteral("BackUp 2024_05_01"), QDate(2024, 5, 1));
    snapshot(QStringLiteral("BackUp 2024_05_10"), QDate(2024, 5, 10));
    snapshot(QStringLiteral("BackUp 2024_05_20"), QDate(2024, 5, 20));
    // Exactly at the limit, to the millisecond: old enough.
    snapshot(QStringLiteral("BackUp 2024_05_06"), QDate(2024, 5, 6));
    // A deeper folder has its own newest snapshot.
    snapshot(QStringLiteral("sub/BackUp 2024_01_01"), QDate(2024, 1, 1));
    // Counted from here the limit is 27 December, so the snapshot of 1 January stays. Counted from
    // 20 May in the parent folder it would be deleted.
    snapshot(QStringLiteral("sub/BackUp 2024_01_10"), QDate(2024, 1, 10));
    tree.write(QStringLiteral("rev/BackUpData.dat"), "data");
    JobRun r;
    maintain(r, rev, 14);

    EXPECT_EQ(entriesOf(rev), (QStringList{QStringLiteral("BackUp 2024_05_10"), QStringLiteral("BackUp 2024_05_20"),
                                           QStringLiteral("BackUpData.dat"), QStringLiteral("sub")}));
    EXPECT_EQ(entriesOf(rev + QStringLiteral("sub")),
              (QStringList{QStringLiteral("BackUp 2024_01_01"), QStringLiteral("BackUp 2024_01_10")}));
    EXPECT_EQ(r.state.DeletedFolderCount, 2);
    // One a.txt in each of the two deleted snapshots.
    EXPECT_EQ(r.state.DeletedFileCount, 2);
    EXPECT_TRUE(
        r.host.paneRows.contains(QStringLiteral("   [削除] ") + rev + QStringLiteral("BackUp 2024_05_01/ <OK>")));
    // A searched folder that loses nothing gets a line of its own, which also shows that the
    // search did reach sub.
    EXPECT_TRUE(r.host.has(QStringLiteral("   ") + rev + QStringLiteral("sub/ に削除するﾌｫﾙﾀﾞはありませんでした。")));
}

// With a retention of 0 even the newest snapshot goes, and BackUpData.dat goes with the snapshots
// it lay beside. Other files and the searched folders themselves stay, even when sub ends up
// empty.
TEST_F(OldFolders, RetentionZeroDeletesEverySnapshotAndTheDataFiles)
{
    snapshot(QStringLiteral("BackUp 2024_05_01"), QDate(2024, 5, 1));
    snapshot(QStringLiteral("BackUp 2024_05_20"), QDate(2024, 5, 20));
    // A name with a number after the date is a snapshot too and has to be found in a subfolder.
    snapshot(QStringLiteral("sub/BackUp 2024_05_20_1"), QDate(2024, 5, 20));
    tree.write(QStringLiteral("rev/BackUpData.dat"), "data");
    tree.write(QStringLiteral("rev/sub/BackUpData.dat"), "data");
    tree.write(QStringLiteral("rev/keep.txt"), "keep");
    JobRun r;
    maintain(r, rev, 0);
    EXPECT_EQ(entriesOf(rev), (QStringList{QStringLiteral("keep.txt"), QStringLiteral("sub")}));
    EXPECT_TRUE(entriesOf(rev + QStringLiteral("sub")).isEmpty());
    // Two snapshots in rev and one in sub; the data files do not add to this figure.
    EXPECT_EQ(r.state.DeletedFolderCount, 3);
    EXPECT_EQ(r.state.ErrorCount, 0);
}

TEST_F(OldFolders, TheNewestSnapshotIsNeverDeletedWhateverItsAge)
{
    // A year is far beyond the 14 days if they were counted from today. They are counted from the
    // newest snapshot, which here is the only one, so nothing is old enough.
    const QDate lastYear = QDate::currentDate().addYears(-1);
    snapshot(QStringLiteral("BackUp 2000_01_01"), lastYear);
    tree.write(QStringLiteral("rev/BackUpData.dat"), "data");
    JobRun r;
    maintain(r, rev, 14);
    // The data file stays because the folder still has a snapshot.
    EXPECT_EQ(entriesOf(rev), (QStringList{QStringLiteral("BackUp 2000_01_01"), QStringLiteral("BackUpData.dat")}));
    EXPECT_EQ(r.state.DeletedFolderCount, 0);
    EXPECT_TRUE(r.host.has(QStringLiteral("   ") + rev + QStringLiteral(" に削除するﾌｫﾙﾀﾞはありませんでした。")));
}

// Retention 0 would take every true snapshot, so whatever is left here was spared for its name or
// for being a link, not for its age.
TEST_F(OldFolders, RenamedSnapshotsAndLinksAreNeverDeleted)
{
    tree.write(QStringLiteral("outside/BackUp 2020_01_01/precious.txt"), "precious");
    const QString outside = tree.path(QStringLiteral("outside/"));
    setFolderTime(outside + QStringLiteral("BackUp 2020_01_01"), QDate(2020, 1, 1));
    snapshot(QStringLiteral("BackUp 2023_01_05 final"), QDate(2023, 1, 5));
    // A properly named snapshot inside the renamed one. It has to disappear, which proves that the
    // renamed folder was searched and not just skipped.
    snapshot(QStringLiteral("BackUp 2023_01_05 final/BackUp 2022_01_01"), QDate(2022, 1, 1));
    // This link bears a valid snapshot name and leads straight to a folder, so a check by name
    // alone would pick it.
    ASSERT_EQ(::symlink(QFile::encodeName(outside + QStringLiteral("BackUp 2020_01_01")).constData(),
                        QFile::encodeName(rev + QStringLiteral("BackUp 2020_01_02")).constData()),
              0);
    // An ordinary name this time, but the folder behind it contains a snapshot that would be
    // deleted if the search followed the link.
    ASSERT_EQ(
        ::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(rev + QStringLiteral("away")).constData()),
        0);
    JobRun r;
    maintain(r, rev, 0);
    // The renamed snapshot is searched like any folder; the links stay and
    // what they point to is never entered.
    EXPECT_EQ(entriesOf(rev), (QStringList{QStringLiteral("BackUp 2020_01_02"),
                                           QStringLiteral("BackUp 2023_01_05 final"), QStringLiteral("away")}));
    EXPECT_EQ(entriesOf(rev + QStringLiteral("BackUp 2023_01_05 final")), QStringList{QStringLiteral("a.txt")});
    // Reads the content and not just the presence, so an emptied target would fail as well.
    EXPECT_EQ(TempTree::read(outside + QStringLiteral("BackUp 2020_01_01/precious.txt")), QByteArray("precious"));
}

// --- Snapshots a run left unfinished ------------------------------------

struct UnfinishedCase {
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores and
    // must be unique in the table.
    const char* label;
    // Must be in ascending order, since the test takes the last element as the newest. May be
    // empty.
    std::vector<int> complete; // days in May 2024 of complete snapshots
    int unfinished;            // day in May 2024 of the unfinished one
    int days;                  // retention
    // Also decides whether the warning line is expected.
    bool unfinishedStays;
    int deletedFolders;
    // False when no complete snapshot remains, even if an unfinished one does.
    bool dataFileStays;
};

void PrintTo(const UnfinishedCase& c, std::ostream* os)
{
    *os << c.label;
}

class UnfinishedSnapshot : public OldFolders, public ::testing::WithParamInterface<UnfinishedCase> { };

// A snapshot a run left unfinished goes by the same count of days as the
// complete ones, but it is never the newest, never keeps itself, and is no
// snapshot the folder still has; one that stays is named in a warning line.
TEST_P(UnfinishedSnapshot, GoesByTheDaysOfTheCompleteOnes)
{
    const UnfinishedCase& c = GetParam();
    QStringList expected;
    for (int day : c.complete) {
        const QString name = QStringLiteral("BackUp 2024_05_%1").arg(day, 2, 10, QLatin1Char('0'));
        snapshot(name, QDate(2024, 5, day));
        // Works out the rule separately from the engine. With days 1 and 20 and a retention of 14,
        // day 1 is at or below 20 - 14 = 6 and is left out, while day 20 is the newest and is
        // expected to stay. For an empty list the loop body does not run, so back() is not called.
        if (!(c.days == 0 || (day != c.complete.back() && day <= c.complete.back() - c.days)))
            expected << name;
    }
    // The engine's own function builds the name, so the test keeps to whatever marking the engine
    // gives unfinished snapshots. It yields file-name bytes, which are decoded for use in a
    // QString.
    const QString unfinished =
        QFile::decodeName(IncompleteSnapshotName(QStringLiteral("2024_05_%1").arg(c.unfinished)));
    snapshot(unfinished, QDate(2024, 5, c.unfinished));
    tree.write(QStringLiteral("rev/BackUpData.dat"), "data");
    if (c.unfinishedStays)
        expected << unfinished;
    if (c.dataFileStays)
        expected << QStringLiteral("BackUpData.dat");
    // Names were added in order of case, not of spelling. Sorting both lists the same way makes
    // the comparison independent of where the unfinished name falls.
    expected.sort();
    JobRun r;
    maintain(r, rev, c.days);
    QStringList left = entriesOf(rev);
    left.sort();
    EXPECT_EQ(left, expected);
    EXPECT_EQ(r.state.DeletedFolderCount, c.deletedFolders);
    const QString warning = QStringLiteral("   ** 未完了のﾘﾋﾞｼﾞｮﾝｺﾋﾟｰ ** ") + rev + unfinished + QLatin1Char('/');
    // Checks both directions: the warning must appear for a snapshot that stays and must be absent
    // for one that was deleted.
    EXPECT_EQ(r.host.has(warning), c.unfinishedStays);
    if (c.unfinishedStays) {
        // Being shown by the host is not enough; the line has to be in the job log too.
        EXPECT_TRUE(r.host.log.LogLines.contains(warning));
    }
    // The warning about an unfinished snapshot must not count as an error.
    EXPECT_EQ(r.state.ErrorCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, UnfinishedSnapshot,
                         ::testing::Values(
                             // Newer than every complete snapshot: within the days, kept, but the
                             // complete one of 1 May is measured from 20 May, not from it.
                             UnfinishedCase{"newest_of_all", {1, 20}, 25, 14, true, 1, true},
                             // As old as the old complete ones: it goes with them.
                             UnfinishedCase{"old", {1, 20}, 2, 14, false, 2, true},
                             // Retention 0 takes every snapshot, the unfinished one too.
                             UnfinishedCase{"retention_zero", {20}, 25, 0, false, 2, false},
                             // Alone: nothing to count back from, so it stays; the folder has no
                             // snapshot, so its data file goes and the next run takes it whole.
                             UnfinishedCase{"alone", {}, 2, 14, true, 0, false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(OldFolders, MaintenanceOverAllEntriesSearchesEachRevisionPath)
{
    TDataRec first;
    first.RevisionPath = rev;
    TDataRec second;
    second.RevisionPath = tree.mkdir(QStringLiteral("rev2"));
    // An entry without revision path searches nothing (least of all the
    // working folder).
    TDataRec none;
    const QString workingFolder = QDir::currentPath();
    // An empty path resolves to the working folder, so that is moved into the tree where a
    // mistaken search would find something. The setting belongs to the whole process, hence the
    // saved value.
    QDir::setCurrent(tree.root());
    // Two decoys are needed because the newest of a folder stays: only the one of 2000 would be
    // deleted if this folder were searched.
    setFolderTime(tree.mkdir(QStringLiteral("BackUp 2000_01_01")), QDate(2000, 1, 1));
    setFolderTime(tree.mkdir(QStringLiteral("BackUp 2020_01_01")), QDate(2020, 1, 1));
    snapshot(QStringLiteral("BackUp 2024_01_01"), QDate(2024, 1, 1));
    snapshot(QStringLiteral("BackUp 2024_05_01"), QDate(2024, 5, 1));
    tree.mkdir(QStringLiteral("rev2/BackUp 2023_01_01"));
    setFolderTime(second.RevisionPath + QStringLiteral("BackUp 2023_01_01"), QDate(2023, 1, 1));
    tree.mkdir(QStringLiteral("rev2/BackUp 2023_12_01"));
    setFolderTime(second.RevisionPath + QStringLiteral("BackUp 2023_12_01"), QDate(2023, 12, 1));
    JobRun r;
    // The blank entry stands in the middle, so the one after it is reached only if the job carries
    // on past it. Limits are 1 April 2024 for rev and 1 November 2023 for rev2, and each loses one
    // snapshot.
    maintain(r, QString(), 30, {first, none, second}, true);
    // Put back before the checks, so later tests do not start inside a tree that has been removed.
    QDir::setCurrent(workingFolder);
    EXPECT_EQ(entriesOf(rev), QStringList{QStringLiteral("BackUp 2024_05_01")});
    EXPECT_EQ(entriesOf(second.RevisionPath), QStringList{QStringLiteral("BackUp 2023_12_01")});
    EXPECT_EQ(r.state.DeletedFolderCount, 2);
    EXPECT_TRUE(QFileInfo::exists(tree.path(QStringLiteral("BackUp 2000_01_01"))));
}

// The order shows in the result. Counted before the copy, 20 May is the newest, the limit is 6 May
// and only 1 May goes. After the copy today's snapshot would be the newest and 20 May would be
// lost too.
TEST_F(OldFolders, AutomaticDeletionRunsBeforeTheRevisionCopy)
{
    snapshot(QStringLiteral("BackUp 2024_05_01"), QDate(2024, 5, 1));
    snapshot(QStringLiteral("BackUp 2024_05_20"), QDate(2024, 5, 20));
    const QString target = tree.mkdir(QStringLiteral("target"));
    tree.write(QStringLiteral("target/a.txt"), "a");
    TDataRec e;
    e.BackUpName = QStringLiteral("図面");
    e.TagetDir = target;
    e.RevisionPath = rev;
    e.RevisionCopyF = true;
    e.AutodelF = true;
    e.AutodelDay = 14;
    JobRun r;
    r.state.BeginJob();
    // The delete parameters are left blank, so the 14 days can come only from the entry.
    TBackUpJobThread job(TbackUpState::stManualRevCopy, false, false, TSycCopyParam{}, TDeleteFolderParam{}, r.host,
                         {e}, 0, settings, r.state);
    job.Execute();
    const QString today = QStringLiteral("BackUp ") + QDate::currentDate().toString(QStringLiteral("yyyy_MM_dd"));
    EXPECT_EQ(entriesOf(rev), (QStringList{QStringLiteral("BackUp 2024_05_20"), today}));
    EXPECT_EQ(r.state.DeletedFolderCount, 1);
}

// --- The count shown before a maintenance --------------------------------

// Bytes of every plain file below a folder (links not followed).
qint64 bytesBelow(const QString& folder, qint64& files)
{
    qint64 bytes = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // Retention 0 deletes these data files, but neither the count nor the job's file counter
        // includes them, so they are left out here to keep the totals comparable.
        if (it.fileName() == QLatin1String("BackUpData.dat"))
            continue;
        ++files;
        // size() on a link would give the size of its target, which deleting the link does not
        // free. The link still counts as one file.
        bytes += it.fileInfo().isSymLink() ? 0 : it.fileInfo().size();
    }
    return bytes;
}

// The parameter is the retention in days.
class OldFoldersCount : public OldFolders, public ::testing::WithParamInterface<int> { };

// What the count announces is what the deletion then takes: the same
// folders, files and bytes, for every retention.
TEST_P(OldFoldersCount, EqualsWhatTheDeletionRemoves)
{
    const int days = GetParam();
    snapshot(QStringLiteral("BackUp 2024_05_01"), QDate(2024, 5, 1));
    tree.write(QStringLiteral("rev/BackUp 2024_05_01/big.bin"), QByteArray(5000, 'x'));
    snapshot(QStringLiteral("BackUp 2024_05_01_1"), QDate(2024, 5, 1));
    snapshot(QStringLiteral("BackUp 2024_05_20"), QDate(2024, 5, 20));
    snapshot(QStringLiteral("sub/deep/BackUp 2023_01_01"), QDate(2023, 1, 1));
    tree.write(QStringLiteral("rev/sub/deep/BackUp 2023_01_01/nested/n.txt"), "nested");
    snapshot(QStringLiteral("sub/deep/BackUp 2023_03_01"), QDate(2023, 3, 1));
    // Named by the user: searched, never counted.
    snapshot(QStringLiteral("BackUp 2020_01_01 keep"), QDate(2020, 1, 1));
    tree.write(QStringLiteral("rev/BackUp 2020_01_01 keep/k.txt"), "kkkk");
    tree.write(QStringLiteral("outside/x.txt"), QByteArray(700, 'o'));
    // Makes the two ways of counting bytes differ: the engine adds the 700 bytes of the target,
    // bytesBelow() adds none.
    ASSERT_EQ(::symlink(QFile::encodeName(tree.path(QStringLiteral("outside/x.txt"))).constData(),
                        QFile::encodeName(rev + QStringLiteral("BackUp 2024_05_01/link.txt")).constData()),
              0);
    tree.write(QStringLiteral("rev/BackUpData.dat"), "data");
    // The files written into them above moved their times to now.
    setFolderTime(rev + QStringLiteral("BackUp 2024_05_01"), QDate(2024, 5, 1));
    setFolderTime(rev + QStringLiteral("sub/deep/BackUp 2023_01_01"), QDate(2023, 1, 1));

    std::atomic_bool stop{false};
    TOldFolderCounts counts;
    // Has to run before maintain(), while the old folders still exist. True means that the count
    // went through to the end.
    ASSERT_TRUE(CountOldFolders(rev, days, stop, counts));
    qint64 filesBefore = 0;
    const qint64 bytesBefore = bytesBelow(rev, filesBefore);

    JobRun r;
    maintain(r, rev, days);
    qint64 filesAfter = 0;
    const qint64 bytesAfter = bytesBelow(rev, filesAfter);
    EXPECT_EQ(counts.folders, r.state.DeletedFolderCount);
    EXPECT_EQ(counts.files, r.state.DeletedFileCount);
    // Compares with the disk itself, so the count and the job's counter cannot agree on the same
    // wrong figure.
    EXPECT_EQ(counts.files, filesBefore - filesAfter);
    EXPECT_EQ(counts.bytes, r.state.DeletedByteCount.load());
    EXPECT_EQ(r.state.ErrorCount, 0);
    if (days == 0) {
        // Three snapshots in rev and two in sub/deep; the folder ending in "keep" is not among
        // them.
        EXPECT_EQ(counts.folders, 5);
    }
    if (days == 14) {
        EXPECT_EQ(counts.folders, 3); // both of 1 May and the one of 1 January
        // The link is one more file; the bytes are those of the plain files
        // (a link to a file counts as the file it leads to).
        EXPECT_EQ(counts.files, 6);
        // The 1 May folder has a.txt with 1 byte and big.bin with 5000, the link adds 700, the
        // second 1 May folder 1, and the January one 1 + 6 for a.txt and n.txt.
        EXPECT_EQ(counts.bytes, 5001 + 700 + 1 + 7);
        EXPECT_EQ(bytesBefore - bytesAfter, 5001 + 1 + 7);
    }
    if (days == 1000) {
        EXPECT_EQ(counts.folders, 0);
    }
    TJobLog summary;
    summary.WriteJobSummary(true, true, r.state);
    // The closing line of the summary must give the same figures that the count announced.
    EXPECT_EQ(summary.LogLines.last(), QStringLiteral("削除したファイル: ") + QString::number(counts.files)
                                           + QStringLiteral("個、解放した容量: ") + ByteSizeText(counts.bytes));
}

// One retention that takes every snapshot, one that takes some and one that takes none.
INSTANTIATE_TEST_SUITE_P(Retention, OldFoldersCount, ::testing::Values(0, 14, 1000));

TEST(OldFoldersCountStop, AStoppedCountSaysSo)
{
    TempTree tree;
    tree.write(QStringLiteral("rev/BackUp 2024_05_01/a.txt"), "a");
    // Set before the call, so the count is told to stop from the start. With retention 0 the
    // folder above would otherwise be counted.
    std::atomic_bool stop{true};
    TOldFolderCounts counts;
    EXPECT_FALSE(CountOldFolders(tree.path(QStringLiteral("rev/")), 0, stop, counts));
    EXPECT_EQ(counts.folders, 0);
}

TEST(ByteSize, TextsForPeople)
{
    // Units step by 1024 and show one decimal, with the exact bytes grouped in brackets: 3,456,789
    // / 1,048,576 is about 3.297, shown as 3.3 MB. Below 1024 only the plain number appears.
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {{0, "0 バイト"},
                 {999, "999 バイト"},
                 {1024, "1.0 KB (1,024 バイト)"},
                 {3456789, "3.3 MB (3,456,789 バイト)"},
                 {5LL * 1024 * 1024 * 1024, "5.0 GB (5,368,709,120 バイト)"}};
    for (const auto& c : cases)
        EXPECT_EQ(ByteSizeText(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
}

} // namespace
