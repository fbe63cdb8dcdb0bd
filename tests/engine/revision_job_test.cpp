/*
 * Runs real backup jobs on a temporary folder tree and checks the dated snapshots, the
 * BackUpData.dat files and the reported lines they leave behind. A test builds files under the
 * target, fills a TDataRec and passes it with a JobRun to the fixture's run, which executes a
 * TestJob to its end before the results are read. The job reports into the JobRun's host and
 * state, so several runs over one tree are compared by giving each its own JobRun. The data file
 * left by one run decides what the next run takes as changed, so the order of runs and time shifts
 * inside a test matters. Callbacks on the host let a test interfere at an exact point of the job.
 */
#include "engine/backup_data_file.h"
#include "engine/file_time.h"
#include "engine/job_thread.h"
#include "engine/selection_rules.h"

#include "recording_host.h"
#include "support/temp_tree.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include "qt_print.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <csignal>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// U+FF5E, the full-width tilde, given by its code because U+301C looks almost the same and would
// be a different folder name.
const QString Tilde = QString(QChar(0xFF5E));

// What one job did: the host's record and the calls of the copy steps that
// belong to the other copy kinds.
struct JobRun {
    // The host and the state are read after the job is gone, so they live here and not in the job.
    RecordingHost host;
    TJobState state;
    QStringList incrementalFolders;
    QList<int> syncCopies; // index * 10 + copy number
    QList<int> mirrorDeletes;
    QStringList oldFolderRuns;
};

// Lets the revision copy run for real while the steps of the other copy kinds only note their
// arguments. A test can so tell that such a step was reached, and for which folder, without it
// touching the disk.
class TestJob final : public TBackUpJobThread {
public:
    // The job works on the host and state inside run, and the overrides write to it too, so the
    // JobRun must outlive the job.
    TestJob(JobRun& run, TbackUpState state, bool all, std::vector<TDataRec> entries, int current,
            const TJobSettings& settings)
        : TBackUpJobThread(state, all, StateIsAllMode(state), TSycCopyParam{}, TDeleteFolderParam{}, run.host,
                           std::move(entries), current, settings, run.state),
          m_run(run)
    {
    }

protected:
    void IncrementalStep(int, const QString& folder) override { m_run.incrementalFolders << folder; }
    void MirrorDeleteWalk(int index) override { m_run.mirrorDeletes << index; }
    void DeleteOldFolders(const TDeleteFolderParam& p) override { m_run.oldFolderRuns << p.dCurrentpath; }
    // Entry 1 with copy number 2 is noted as 12. The pairs stay distinct as long as the copy
    // number is below 10.
    void EntrySyncCopy(TbackUpState, int index, int copyNo) override { m_run.syncCopies << index * 10 + copyNo; }

private:
    JobRun& m_run;
};

// The name expected for today's snapshot: no suffix for the first one of the day, then _1, _2 and
// so on. With n = 2 on 17 May 2024 it gives "BackUp 2024_05_17_2".
QString snapshotName(int n = 0)
{
    QString name = QStringLiteral("BackUp ") + QDate::currentDate().toString(QStringLiteral("yyyy_MM_dd"));
    if (n > 0)
        name += QLatin1Char('_') + QString::number(n);
    return name;
}

// Hidden and System are included so that hidden leftovers, pipes and dangling links show up in
// exact comparisons. The result is sorted by name. A folder that does not exist gives an empty
// list, just as an empty folder does.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The data file holds two lines per file, the name and then its time, so three files give six
// lines. The folder must end with a slash. A file that cannot be loaded gives an empty list.
QStringList dataLines(const QString& folder)
{
    TBackUpDataFile file;
    if (!file.load(folder + QStringLiteral("BackUpData.dat")))
        return {};
    return file.lines();
}

// Tells whether a file was replaced by a new one even if its bytes are the same. Gives 0 when the
// path cannot be looked up.
ino_t inodeOf(const QString& path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_ino;
}

// googletest builds a new fixture for each test, so the trees and settings of two tests never mix.
// Within one test the tree persists across calls of run, which is how a second run meets the data
// file and snapshots of the first.
class RevisionJob : public ::testing::Test {
protected:
    void SetUp() override
    {
        target = tree.mkdir(QStringLiteral("target"));
        // Only the path is formed here. The folder is left for the job to create, and some tests
        // check that it was not created at all.
        rev = tree.path(QStringLiteral("rev/"));
    }

    // A plain entry with the revision copy on, the mirror copy off and subfolders included. Tests
    // change single fields of the returned copy.
    TDataRec entry(const QString& name = QStringLiteral("図面")) const
    {
        TDataRec e;
        e.BackUpName = name;
        e.TagetDir = target;
        e.RevisionPath = rev;
        e.CopyExt = QString();
        e.SubFoldercopyF = true;
        e.FoldertaisyoF = false;
        e.RevisionCopyF = true;
        e.MirroringF = false;
        return e;
    }

    // Runs one job from start to end. The before hook gets the job once it is built but not yet
    // started; the job is destroyed when this returns, so a pointer kept from the hook must not be
    // used afterwards.
    void run(JobRun& r, std::vector<TDataRec> entries, TbackUpState state = TbackUpState::stManualRevCopy,
             bool all = false, const std::function<void(TestJob&)>& before = {})
    {
        r.state.BeginJob();
        TestJob job(r, state, all, std::move(entries), 0, settings);
        if (before)
            before(job);
        // Called directly, so the job works on the caller's thread and has ended when this
        // returns. Host callbacks run inside this call.
        job.Execute();
        r.state.JobRunningF = false;
    }

    void run(JobRun& r) { run(r, {entry()}); }

    // Moves a file's last-write time by the given seconds.
    static void shift(const QString& path, int seconds)
    {
        // Positive seconds make the file newer than its recorded time, which counts as a change;
        // negative seconds make it older, which does not.
        const QDateTime t = QFileInfo(path).lastModified();
        TempTree::setModified(path, t.addSecs(seconds));
    }

    void writeThree()
    {
        tree.write(QStringLiteral("target/a.txt"), "alpha");
        tree.write(QStringLiteral("target/b.dwg"), "bravo");
        tree.write(QStringLiteral("target/c.doc"), "charlie");
    }

    TempTree tree;
    QString target;
    QString rev;
    TJobSettings settings;
};

TEST_F(RevisionJob, FirstRunSnapshotsEveryFileAndWritesTheDataFile)
{
    writeThree();
    TempTree::setModified(target + QStringLiteral("a.txt"), QDateTime(QDate(2024, 5, 17), QTime(12, 0)));
    JobRun r;
    run(r);

    const QString snap = rev + snapshotName() + QLatin1Char('/');
    EXPECT_EQ(entriesOf(rev), QStringList{snapshotName()});
    EXPECT_EQ(entriesOf(snap),
              (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.dwg"), QStringLiteral("c.doc")}));
    EXPECT_EQ(TempTree::read(snap + QStringLiteral("c.doc")), QByteArray("charlie"));
    // The copy must carry the source's last-write time, not the time of the copying.
    EXPECT_EQ(QFileInfo(snap + QStringLiteral("a.txt")).lastModified(),
              QFileInfo(target + QStringLiteral("a.txt")).lastModified());

    const QStringList lines = dataLines(target);
    ASSERT_EQ(lines.size(), 6);
    // The names stand on the even lines. They are sorted before comparing because the order of the
    // entries in the data file is not part of what is checked.
    QStringList names{lines[0], lines[2], lines[4]};
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.dwg"), QStringLiteral("c.doc")}));
    // Noon is the day number and one half.
    const int at = int(lines.indexOf(QStringLiteral("a.txt")));
    // Day 45292 is 1 January 2024, and 17 May is 137 days later, which gives 45429; 12 of 24 hours
    // add .5.
    EXPECT_EQ(lines[at + 1], QStringLiteral("45429.5"));
    EXPECT_TRUE(TempTree::read(target + QStringLiteral("BackUpData.dat")).startsWith("\xEF\xBB\xBF"));

    EXPECT_EQ(r.state.CopiedCount, 3);
    EXPECT_EQ(r.state.ErrorCount, 0);
    EXPECT_EQ(r.host.progressSteps, 4);
    // Holds entry indexes: the job's only entry has index 0.
    EXPECT_EQ(r.host.stamped, QList<int>{0});
    EXPECT_EQ(r.host.trimmed, QList<int>{0});
    EXPECT_EQ(r.host.items.size(), 3);
    // Compared as a whole, so the log file gets just these two lines. The line on the created
    // folder, looked up further down, is reported to the host but does not belong to the log.
    EXPECT_EQ(r.host.log.LogLines, (QStringList{target + QStringLiteral(" のﾊﾞｯｸｱｯﾌﾟをしています..."),
                                                target + QStringLiteral(" のﾘﾋﾞｼﾞｮﾝｺﾋﾟｰを実行しています... ")}));
    EXPECT_TRUE(r.host.paneRows.contains(QStringLiteral("   [ﾘﾋﾞｼﾞｮﾝｺﾋﾟｰ] b.dwg <OK>")));
    EXPECT_TRUE(r.host.has(QStringLiteral("------------図面------------")));
    EXPECT_TRUE(r.host.has(QStringLiteral("   ") + rev + QStringLiteral(" ﾌｫﾙﾀﾞを作成しました。")));
}

TEST_F(RevisionJob, SecondRunTheSameDayAfterOneChangeGetsTheNextSuffix)
{
    writeThree();
    JobRun first;
    run(first);
    // One changed file is enough for a new snapshot of its whole folder: the second run copies all
    // three files although only b.dwg is newer than recorded.
    shift(target + QStringLiteral("b.dwg"), 60);
    JobRun second;
    run(second);
    EXPECT_EQ(entriesOf(rev), (QStringList{snapshotName(), snapshotName(1)}));
    EXPECT_EQ(entriesOf(rev + snapshotName(1)),
              (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.dwg"), QStringLiteral("c.doc")}));
    EXPECT_EQ(second.state.CopiedCount, 3);
    // Only the changed file enters the item list.
    ASSERT_EQ(second.host.items.size(), 1);
    EXPECT_EQ(second.host.items[0].name, QStringLiteral("b.dwg"));

    // The second run must have brought the data file up to date; this newer a.txt is a fresh
    // change and leads to suffix _2.
    shift(target + QStringLiteral("a.txt"), 60);
    JobRun third;
    run(third);
    EXPECT_EQ(entriesOf(rev), (QStringList{snapshotName(), snapshotName(1), snapshotName(2)}));
}

TEST_F(RevisionJob, NothingChangedMeansNoSnapshotAndNoRewrite)
{
    writeThree();
    JobRun first;
    run(first);
    const QString data = target + QStringLiteral("BackUpData.dat");
    // Equal content alone would not reveal a rewrite with the same bytes. A file written anew and
    // moved into place has another inode, so both are compared.
    const ino_t before = inodeOf(data);
    const QByteArray content = TempTree::read(data);

    JobRun second;
    run(second);
    EXPECT_EQ(entriesOf(rev), QStringList{snapshotName()});
    EXPECT_TRUE(
        second.host.has(QStringLiteral("   ") + target + QStringLiteral(" にﾘﾋﾞｼﾞｮﾝｺﾋﾟｰするﾌｧｲﾙはありませんでした。")));
    EXPECT_EQ(second.state.CopiedCount, 0);
    EXPECT_TRUE(second.host.items.isEmpty());
    EXPECT_EQ(TempTree::read(data), content);
    EXPECT_EQ(inodeOf(data), before);
    // The copy still completed.
    EXPECT_EQ(second.host.stamped, QList<int>{0});
}

TEST_F(RevisionJob, TimeSetBackIsNotAChangeButIsRecorded)
{
    writeThree();
    JobRun first;
    run(first);
    const QStringList before = dataLines(target);
    // One day back. The file is now older than its recorded time, so no snapshot is due, yet the
    // record has to follow; otherwise a later edit with a time still below the old record would be
    // missed.
    shift(target + QStringLiteral("a.txt"), -86400);
    JobRun second;
    run(second);
    EXPECT_EQ(entriesOf(rev), QStringList{snapshotName()});
    const QStringList after = dataLines(target);
    ASSERT_EQ(after.size(), 6);
    EXPECT_NE(after, before);
    const int at = int(after.indexOf(QStringLiteral("a.txt")));
    // The expected text goes through the engine's own conversions, from local time to file time to
    // day number to text, because the shifted time depends on when the test runs.
    EXPECT_EQ(after[at + 1], FormatDayNumber(FileTimeToDayNumber(
                                 LocalTimeToFileTime(QFileInfo(target + QStringLiteral("a.txt")).lastModified()))));
}

TEST_F(RevisionJob, SubfoldersGetTheirOwnSnapshotsDeepestFirst)
{
    tree.write(QStringLiteral("target/top.txt"), "1");
    tree.write(QStringLiteral("target/docs/d.txt"), "2");
    tree.write(QStringLiteral("target/docs/deep/e.txt"), "3");
    tree.mkdir(QStringLiteral("target/empty"));
    JobRun r;
    run(r);
    // A subfolder's snapshots lie under its relative path in the revision folder, so
    // target/docs/deep goes to rev/docs/deep/ plus the dated name. The exact list also shows that
    // the empty folder left no trace here.
    EXPECT_EQ(entriesOf(rev), (QStringList{snapshotName(), QStringLiteral("docs")}));
    EXPECT_EQ(entriesOf(rev + snapshotName()), QStringList{QStringLiteral("top.txt")});
    EXPECT_EQ(entriesOf(rev + QStringLiteral("docs/")), (QStringList{snapshotName(), QStringLiteral("deep")}));
    EXPECT_EQ(entriesOf(rev + QStringLiteral("docs/deep/") + snapshotName()), QStringList{QStringLiteral("e.txt")});
    // No data file where there is no selected file.
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("empty/BackUpData.dat")));

    const QStringList started = r.host.matching(QStringLiteral(" のﾘﾋﾞｼﾞｮﾝｺﾋﾟｰを実行しています... "));
    // The order is the point of this check: a folder is handled after the folders below it, so the
    // target itself comes last.
    EXPECT_EQ(started, (QStringList{target + QStringLiteral("docs/deep/ のﾘﾋﾞｼﾞｮﾝｺﾋﾟｰを実行しています... "),
                                    target + QStringLiteral("docs/ のﾘﾋﾞｼﾞｮﾝｺﾋﾟｰを実行しています... "),
                                    target + QStringLiteral(" のﾘﾋﾞｼﾞｮﾝｺﾋﾟｰを実行しています... ")}));
    // Items carry their folder relative to the target.
    QStringList itemNames;
    for (const auto& item : r.host.items)
        itemNames << item.name;
    // Sorted so that only the names are checked here; the order of the walk is covered by the
    // lines above.
    itemNames.sort();
    EXPECT_EQ(itemNames, (QStringList{QStringLiteral("docs/d.txt"), QStringLiteral("docs/deep/e.txt"),
                                      QStringLiteral("top.txt")}));
}

TEST_F(RevisionJob, SubfoldersAreLeftAloneWhenDescendingIsOff)
{
    tree.write(QStringLiteral("target/top.txt"), "1");
    tree.write(QStringLiteral("target/docs/d.txt"), "2");
    TDataRec e = entry();
    // Only the files directly in the target are taken. The docs folder gets neither a snapshot nor
    // a data file of its own.
    e.SubFoldercopyF = false;
    JobRun r;
    run(r, {e});
    EXPECT_EQ(entriesOf(rev), QStringList{snapshotName()});
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("docs/BackUpData.dat")));
}

TEST_F(RevisionJob, ExtensionRulesDecideWhatIsCopied)
{
    tree.write(QStringLiteral("target/plan.dwg"), "1");
    tree.write(QStringLiteral("target/note.txt"), "2");
    // Has the chosen extension and is still expected to be left out, so a matching extension alone
    // does not select a file.
    tree.write(QStringLiteral("target/~$plan.dwg"), "3");
    TDataRec e = entry();
    e.CopyExt = QStringLiteral(".dwg");
    // True makes the extension list name what is copied. With false the same list names what is
    // left out, as the test with .bak further down uses it.
    e.ExttaisyoF = true;
    JobRun r;
    run(r, {e});
    EXPECT_EQ(entriesOf(rev + snapshotName()), QStringList{QStringLiteral("plan.dwg")});
    // One name and one time: files that were not selected are not recorded either.
    EXPECT_EQ(dataLines(target).size(), 2);
}

TEST_F(RevisionJob, WaveDashFoldersAreWalkedOnlyWithTheIncrementalCopy)
{
    tree.write(QStringLiteral("target/a.txt"), "1");
    tree.write(QStringLiteral("target/") + Tilde + QStringLiteral("temp/t.txt"), "2");
    tree.write(QStringLiteral("target/") + Tilde + QStringLiteral("temp/inner/i.txt"), "3");
    tree.write(QStringLiteral("target/docs/") + Tilde + QStringLiteral("old/o.txt"), "4");

    // With the mirror copy off, folders whose name starts with the tilde are passed over at both
    // levels, directly under the target and inside docs. As docs holds nothing else, the revision
    // folder gets only the target's own snapshot.
    JobRun revisionOnly;
    run(revisionOnly);
    EXPECT_FALSE(QFileInfo::exists(target + Tilde + QStringLiteral("temp/BackUpData.dat")));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("docs/") + Tilde + QStringLiteral("old/BackUpData.dat")));
    EXPECT_EQ(entriesOf(rev), QStringList{snapshotName()});
    EXPECT_TRUE(revisionOnly.incrementalFolders.isEmpty());

    TDataRec e = entry();
    e.MirroringF = true;
    e.MirrorPath = tree.path(QStringLiteral("mirror/"));
    JobRun withMirror;
    // The state is changed together with the mirror flag, so that this run does both the
    // incremental and the revision copy. IncrementalStep only records its folder, so nothing is
    // written to the mirror path.
    run(withMirror, {e}, TbackUpState::stBackUP);
    const QString tempFolder = target + Tilde + QStringLiteral("temp/");
    const QString oldFolder = target + QStringLiteral("docs/") + Tilde + QStringLiteral("old/");
    EXPECT_TRUE(withMirror.incrementalFolders.contains(tempFolder));
    EXPECT_TRUE(withMirror.incrementalFolders.contains(tempFolder + QStringLiteral("inner/")));
    EXPECT_TRUE(withMirror.incrementalFolders.contains(oldFolder));
    // The walk goes deepest first for the incremental copy as well, so the target is the last
    // folder handed over.
    EXPECT_EQ(withMirror.incrementalFolders.last(), target);
    // "～temp" and everything below it get no snapshot; "docs/～old" does.
    EXPECT_FALSE(QFileInfo::exists(rev + Tilde + QStringLiteral("temp")));
    EXPECT_TRUE(QFileInfo::exists(rev + QStringLiteral("docs/") + Tilde + QStringLiteral("old/") + snapshotName()));
    EXPECT_TRUE(withMirror.host.has(QStringLiteral("   ") + tempFolder
                                    + QStringLiteral(" にﾘﾋﾞｼﾞｮﾝｺﾋﾟｰするﾌｧｲﾙはありませんでした。")));
}

TEST_F(RevisionJob, SnapshotsInsideTheTargetTreeAreNeverWalked)
{
    writeThree();
    TDataRec e = entry();
    // Snapshots now become subfolders of the very folder that is backed up, so a walk into them
    // would snapshot the snapshots.
    e.RevisionPath = target;
    JobRun first;
    run(first, {e});
    shift(target + QStringLiteral("a.txt"), 60);
    JobRun second;
    run(second, {e});
    EXPECT_EQ(entriesOf(target + snapshotName(1)),
              (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.dwg"), QStringLiteral("c.doc")}));
    // A data file inside the first snapshot would show that the second run had entered it. The
    // count of 3 below says the same: walking it would have added its files.
    EXPECT_FALSE(QFileInfo::exists(target + snapshotName() + QStringLiteral("/BackUpData.dat")));
    EXPECT_EQ(second.state.CopiedCount, 3);
    EXPECT_TRUE(second.host.matching(snapshotName() + QStringLiteral("/ のﾘﾋﾞｼﾞｮﾝ")).isEmpty());
}

TEST_F(RevisionJob, AnExistingSnapshotFolderIsNeverReused)
{
    writeThree();
    // The day's first name is taken by a folder and the _1 name by a plain file. Both count as
    // taken, so the new snapshot has to move on to _2 and must leave the older a.txt as it was.
    tree.write(QStringLiteral("rev/") + snapshotName() + QStringLiteral("/a.txt"), "older snapshot");
    tree.write(QStringLiteral("rev/") + snapshotName(1), "a file in the way");
    JobRun r;
    run(r);
    EXPECT_EQ(TempTree::read(rev + snapshotName() + QStringLiteral("/a.txt")), QByteArray("older snapshot"));
    EXPECT_EQ(entriesOf(rev + snapshotName(2)),
              (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.dwg"), QStringLiteral("c.doc")}));
}

TEST_F(RevisionJob, CommaDecimalLocaleWritesAndReadsItsOwnSeparator)
{
    // The default locale holds for the whole process and decides the decimal separator of the
    // stored times, here a comma. It is set back to the C locale after the second run.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    writeThree();
    TempTree::setModified(target + QStringLiteral("a.txt"), QDateTime(QDate(2024, 5, 17), QTime(12, 0)));
    JobRun first;
    run(first);
    const QStringList lines = dataLines(target);
    const int at = int(lines.indexOf(QStringLiteral("a.txt")));
    ASSERT_GE(at, 0);
    EXPECT_EQ(lines[at + 1], QStringLiteral("45429,5"));
    // This run has to read "45429,5" back as a number. If it could not, the time would be reported
    // as an error; if it read it wrongly as an earlier time, a second snapshot would appear.
    JobRun second;
    run(second);
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(entriesOf(rev), QStringList{snapshotName()});
    EXPECT_EQ(second.state.ErrorCount, 0);
}

TEST_F(RevisionJob, StoredTimesOfTheOldPackedFormAreRead)
{
    tree.write(QStringLiteral("target/a.txt"), "1");
    tree.write(QStringLiteral("target/b.txt"), "2");
    TempTree::setModified(target + QStringLiteral("a.txt"), QDateTime(QDate(2020, 3, 4), QTime(10, 20, 30)));
    TempTree::setModified(target + QStringLiteral("b.txt"), QDateTime(QDate(2020, 3, 4), QTime(10, 20, 30)));
    // 2020-03-04 10:20:30 packed; b.txt's entry is two seconds older.
    const qint64 date = ((2020 - 1980) << 9) | (3 << 5) | 4;
    // The date part is 40 << 9 | 3 << 5 | 4 = 20580 and fills the upper 16 bits. Seconds are
    // stored in steps of two, so 15 stands for :30 and the 14 of b.txt for :28. The file itself is
    // from :30, so b.txt is newer than its record while a.txt matches.
    const qint64 packedA = (date << 16) | (10 << 11) | (20 << 5) | 15;
    const qint64 packedB = (date << 16) | (10 << 11) | (20 << 5) | 14;
    tree.write(QStringLiteral("target/BackUpData.dat"), QByteArray("a.txt\r\n") + QByteArray::number(packedA)
                                                            + "\r\nb.txt\r\n" + QByteArray::number(packedB) + "\r\n");
    JobRun r;
    run(r);
    ASSERT_EQ(r.host.items.size(), 1);
    EXPECT_EQ(r.host.items[0].name, QStringLiteral("b.txt"));
    // The unchanged a.txt is in the snapshot too, since a snapshot holds all selected files of the
    // folder.
    EXPECT_EQ(entriesOf(rev + snapshotName()), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
}

TEST_F(RevisionJob, NamesDifferingOnlyInCaseKeepTheirOwnTimes)
{
    // Needs a file system that tells upper from lower case; the two names must be two files.
    tree.write(QStringLiteral("target/plan.txt"), "1");
    tree.write(QStringLiteral("target/PLAN.txt"), "2");
    // 1 January 2024 is day 45292, so 6:00 is 45292.25 and 18:00 is 45292.75, the values written
    // to the data file below.
    TempTree::setModified(target + QStringLiteral("plan.txt"), QDateTime(QDate(2024, 1, 1), QTime(6, 0)));
    TempTree::setModified(target + QStringLiteral("PLAN.txt"), QDateTime(QDate(2024, 1, 1), QTime(18, 0)));
    // The upper-case name is listed first; a lookup without case would give
    // plan.txt the later time, PLAN.txt its own.
    tree.write(QStringLiteral("target/BackUpData.dat"), "\xEF\xBB\xBFPLAN.txt\r\n45292.75\r\nplan.txt\r\n45292.25\r\n");
    JobRun r;
    run(r);
    EXPECT_TRUE(r.host.items.isEmpty());
    // The revision folder is created only when there is something to put in it, so a run without
    // changes leaves no empty folder.
    EXPECT_FALSE(QFileInfo::exists(rev));

    // Without an exact entry, the first entry of any case is taken.
    tree.write(QStringLiteral("target/BackUpData.dat"), "\xEF\xBB\xBFPlan.TXT\r\n45292.75\r\n");
    JobRun r2;
    run(r2);
    // Both files fall back on the Plan.TXT entry of 18:00. PLAN.txt has just that time and
    // plan.txt, from 6:00, is older, so neither counts as changed.
    EXPECT_TRUE(r2.host.items.isEmpty());
}

TEST_F(RevisionJob, DamagedDataFilesAreReportedAndTheWalkGoesOn)
{
    tree.write(QStringLiteral("target/a.txt"), "1");
    tree.write(QStringLiteral("target/b.txt"), "2");
    tree.write(QStringLiteral("target/sub/c.txt"), "3");
    // a.txt's time is garbage, b.txt is the last line without time.
    tree.write(QStringLiteral("target/BackUpData.dat"), "\xEF\xBB\xBF"
                                                        "a.txt\r\n4x5.2.1\r\nb.txt");
    // Pure noise.
    tree.write(QStringLiteral("target/sub/BackUpData.dat"), QByteArray("\x00\xff\xfe\x01garbage\n\n\r", 13));
    JobRun r;
    run(r);
    const QString checkError = QStringLiteral("Error:") + target + QStringLiteral("のﾁｪｯｸ中にｴﾗｰが発生しました。");
    // Two reports, one for the unreadable time of a.txt and one for the missing time of b.txt. The
    // line names the folder and not the file, so both read the same.
    EXPECT_EQ(r.host.count(checkError), 2);
    EXPECT_TRUE(r.host.log.LogLines.contains(checkError));
    EXPECT_EQ(r.state.ErrorCount, 2);
    // Unreadable times count as unchanged: no snapshot of the root, but the
    // data file is repaired. The noise below means every file is new.
    EXPECT_FALSE(QFileInfo::exists(rev + snapshotName()));
    // Both files with a time each again, so the next run can compare them. The time written now
    // becomes the base for later changes.
    EXPECT_EQ(dataLines(target).size(), 4);
    EXPECT_EQ(entriesOf(rev + QStringLiteral("sub/") + snapshotName()), QStringList{QStringLiteral("c.txt")});
    EXPECT_EQ(dataLines(target + QStringLiteral("sub/")).size(), 2);
}

TEST_F(RevisionJob, LinksToFoldersAreNeverFollowedLinksToFilesAreCopied)
{
    tree.write(QStringLiteral("outside/secret.txt"), "outside");
    tree.write(QStringLiteral("target/a.txt"), "1");
    ASSERT_TRUE(QFile::link(tree.path(QStringLiteral("outside")), target + QStringLiteral("away")));
    // Points back at the folder that contains it; a walk that followed it would come round to the
    // same files again and again.
    ASSERT_TRUE(QFile::link(target, target + QStringLiteral("loop")));
    ASSERT_TRUE(QFile::link(tree.path(QStringLiteral("outside/secret.txt")), target + QStringLiteral("linked.txt")));
    ASSERT_TRUE(QFile::link(tree.path(QStringLiteral("nowhere")), target + QStringLiteral("dangling.txt")));
    JobRun r;
    run(r);
    EXPECT_EQ(entriesOf(rev), QStringList{snapshotName()});
    const QString snap = rev + snapshotName() + QLatin1Char('/');
    // The link to a file is taken as the file it points to, so the snapshot holds real content and
    // does not depend on the outside file. The dangling link has no content to take.
    EXPECT_EQ(entriesOf(snap), (QStringList{QStringLiteral("a.txt"), QStringLiteral("linked.txt")}));
    EXPECT_FALSE(QFileInfo(snap + QStringLiteral("linked.txt")).isSymLink());
    EXPECT_EQ(TempTree::read(snap + QStringLiteral("linked.txt")), QByteArray("outside"));
    // No data file may be written outside the target, which would happen if the link "away" were
    // entered.
    EXPECT_FALSE(QFileInfo::exists(tree.path(QStringLiteral("outside/BackUpData.dat"))));
    // Nothing is left out without a line in the log: the links to folders,
    // and the link that leads nowhere.
    EXPECT_TRUE(r.host.log.LogLines.contains(QStringLiteral("   ** 対象から除外 ** ") + target
                                             + QStringLiteral("away/ (ﾘﾝｸ)")));
    EXPECT_TRUE(r.host.log.LogLines.contains(QStringLiteral("   ** 対象から除外 ** ") + target
                                             + QStringLiteral("loop/ (ﾘﾝｸ)")));
    EXPECT_TRUE(r.host.log.LogLines.contains(QStringLiteral("   ** 対象から除外 ** ") + target
                                             + QStringLiteral("dangling.txt (ﾘﾝｸ先がありません)")));
    // Leaving something out is logged but is not an error.
    EXPECT_EQ(r.state.ErrorCount, 0);
}

// Folders named like Windows' system folders are users' folders here; what
// is left out (a pipe, a link leading nowhere) is named in the log file.
TEST_F(RevisionJob, WindowsFolderNamesAreBackedUpAndNothingIsLeftOutSilently)
{
    tree.write(QStringLiteral("target/windows/elevation.dwg"), "w");
    tree.write(QStringLiteral("target/Program Files/list.txt"), "p");
    tree.write(QStringLiteral("target/a.txt"), "a");
    // A pipe has no stored content, and opening it for reading waits for a writer, so it must be
    // recognised by its kind before any attempt to copy it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(target + QStringLiteral("pipe.txt")).constData(), 0644), 0);
    ASSERT_TRUE(QFile::link(tree.path(QStringLiteral("nowhere")), target + QStringLiteral("gone.dwg")));
    // Left out by the extension rules: the user's choice, no line.
    TDataRec e = entry();
    e.CopyExt = QStringLiteral(".bak");
    e.ExttaisyoF = false;
    // Also a pipe, but one the extension rule already excludes. It must not get the line for a
    // file that is not regular, so the rule has to be applied before the kind of file is reported.
    ASSERT_EQ(::mkfifo(QFile::encodeName(target + QStringLiteral("skip.bak")).constData(), 0644), 0);
    JobRun r;
    run(r, {e});
    EXPECT_EQ(entriesOf(rev + QStringLiteral("windows/") + snapshotName()),
              QStringList{QStringLiteral("elevation.dwg")});
    EXPECT_EQ(entriesOf(rev + QStringLiteral("Program Files/") + snapshotName()),
              QStringList{QStringLiteral("list.txt")});
    EXPECT_EQ(entriesOf(rev + snapshotName()), QStringList{QStringLiteral("a.txt")});
    EXPECT_TRUE(r.host.log.LogLines.contains(QStringLiteral("   ** 対象から除外 ** ") + target
                                             + QStringLiteral("pipe.txt (通常のﾌｧｲﾙではありません)")));
    EXPECT_TRUE(r.host.log.LogLines.contains(QStringLiteral("   ** 対象から除外 ** ") + target
                                             + QStringLiteral("gone.dwg (ﾘﾝｸ先がありません)")));
    EXPECT_TRUE(r.host.matching(QStringLiteral("skip.bak")).isEmpty());
    EXPECT_EQ(r.state.ErrorCount, 0);
}

// A pipe named like the data file once held the job in open() for ever, out
// of reach of the stop request.
TEST_F(RevisionJob, APipeNamedLikeTheDataFileNeitherHoldsTheJobNorIsReplaced)
{
    writeThree();
    tree.write(QStringLiteral("target/sub/d.txt"), "delta");
    const QByteArray pipe = QFile::encodeName(target + QStringLiteral("BackUpData.dat"));
    ASSERT_EQ(::mkfifo(pipe.constData(), 0644), 0);
    JobRun r;
    // The job runs on its own thread here so that the test can stop waiting. A job blocked in
    // open() would otherwise hold the whole test program.
    auto job = std::async(std::launch::async, [&] { run(r); });
    // A job caught in open() is let go by a writer, so the test ends either way.
    if (job.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        // Opening for writing without blocking succeeds only if a reader is there. It releases a
        // reader stuck in open(), and closing it again gives that reader the end of the data.
        // Without a reader it fails at once and there is nothing to release.
        const int fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
        // The thread uses the local r by reference, so it has to end before the test function is
        // left.
        job.wait();
        FAIL() << "the job waited on the pipe";
    }
    job.get();
    EXPECT_TRUE(r.host.has(QStringLiteral("Error:") + target + QStringLiteral("のﾁｪｯｸ中にｴﾗｰが発生しました。")));
    // The unusable data file is one error for the folder. Its files then have no recorded times
    // and all count as new.
    EXPECT_EQ(r.state.ErrorCount, 1);
    // Every file is taken, the subfolder's data file is written, and the pipe
    // stays a pipe.
    EXPECT_EQ(entriesOf(rev + snapshotName()),
              (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.dwg"), QStringLiteral("c.doc")}));
    EXPECT_EQ(dataLines(target + QStringLiteral("sub/")).size(), 2);
    struct stat st { };
    // Uses lstat so that the entry itself is examined: a pipe replaced by a link would not pass.
    ASSERT_EQ(::lstat(pipe.constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// --- Snapshots cut short ----------------------------------------------

// A stop in the middle of a snapshot leaves nothing under a snapshot's name
// (where restoring and the count of days would take it for complete), and
// the next run's snapshot takes the day's first name.
TEST_F(RevisionJob, AStoppedSnapshotLeavesNothingUnderASnapshotName)
{
    writeThree();
    JobRun first;
    TestJob* running = nullptr;
    int copies = 0;
    // Called from inside Execute on the job's own path. Only lines that start a copy are counted,
    // and with the second one the stop is requested while one file is already in the snapshot.
    first.host.onLine = [&](const QString& text) {
        if (text.startsWith(QStringLiteral("   [ﾘﾋﾞｼﾞｮﾝｺﾋﾟｰ]")) && ++copies == 2)
            running->RequestStop();
    };
    run(first, {entry()}, TbackUpState::stManualRevCopy, false, [&](TestJob& job) { running = &job; });
    // Proves that the stop came in the middle: of three files, no further copy was announced after
    // the second.
    ASSERT_EQ(copies, 2);
    EXPECT_TRUE(entriesOf(rev).isEmpty()) << entriesOf(rev).join(QLatin1Char(' ')).toStdString();
    // Without the data file the next run still sees all files as new, so the stopped snapshot is
    // made up for.
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("BackUpData.dat")));

    JobRun second;
    run(second);
    EXPECT_EQ(entriesOf(rev), QStringList{snapshotName()});
    EXPECT_EQ(entriesOf(rev + snapshotName()),
              (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.dwg"), QStringLiteral("c.doc")}));
}

// A run killed in the middle of a snapshot leaves it under a name the next
// runs know as an unfinished snapshot of their own: not a snapshot to
// restore from, not walked, and the next snapshot takes the day's first name.
TEST_F(RevisionJob, ASnapshotOfAKilledRunIsKnownAsUnfinished)
{
    writeThree();
    // The job runs in a child process because SIGKILL cannot be caught: no destructor and no
    // clean-up of the job gets to run, as when a program is killed from outside.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        JobRun r;
        int copies = 0;
        r.host.onLine = [&](const QString& text) {
            if (text.startsWith(QStringLiteral("   [ﾘﾋﾞｼﾞｮﾝｺﾋﾟｰ]")) && ++copies == 2)
                ::raise(SIGKILL);
        };
        // Normally never returns. If the kill did not happen, _exit ends the child without running
        // the rest of the tests a second time, and the check of the wait status below fails.
        run(r);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    const QStringList left = entriesOf(rev);
    ASSERT_EQ(left.size(), 1);
    const QString unfinished = left[0];
    EXPECT_FALSE(unfinished.startsWith(QStringLiteral("BackUp "))) << unfinished.toStdString();
    EXPECT_TRUE(IsIncompleteSnapshotName(QFile::encodeName(unfinished).constData())) << unfinished.toStdString();
    EXPECT_FALSE(IsInRevisionFolder(rev + unfinished + QLatin1Char('/')));
    // The kill came as the second copy was announced, so only the first file had been written.
    EXPECT_EQ(entriesOf(rev + unfinished).size(), 1);

    JobRun next;
    run(next);
    // The leftover is neither removed nor counted as a snapshot of today, so the new one needs no
    // suffix. The list is sorted, and the unfinished name comes before "BackUp".
    EXPECT_EQ(entriesOf(rev), (QStringList{unfinished, snapshotName()}));
    EXPECT_EQ(entriesOf(rev + snapshotName()),
              (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.dwg"), QStringLiteral("c.doc")}));
    EXPECT_EQ(next.state.CopiedCount, 3);
    EXPECT_EQ(next.state.ErrorCount, 0);
}

// With the revision path inside the target tree, an unfinished snapshot is
// never walked: its files are not snapshotted or listed again.
TEST_F(RevisionJob, AnUnfinishedSnapshotInTheTargetTreeIsNeverWalked)
{
    writeThree();
    // The engine builds the name itself, so this test keeps to whatever form it uses. The result
    // is in file-name encoding and is decoded for use in Qt paths.
    const QString unfinished = QFile::decodeName(IncompleteSnapshotName(QStringLiteral("2024_05_01")));
    tree.write(QStringLiteral("target/") + unfinished + QStringLiteral("/a.txt"), "alpha");
    TDataRec e = entry();
    e.RevisionPath = target;
    JobRun r;
    run(r, {e});
    EXPECT_EQ(entriesOf(target + snapshotName()),
              (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.dwg"), QStringLiteral("c.doc")}));
    EXPECT_FALSE(QFileInfo::exists(target + unfinished + QStringLiteral("/BackUpData.dat")));
    // Passed over without a line, unlike links and pipes, which are logged as left out.
    EXPECT_TRUE(r.host.matching(unfinished).isEmpty());
}

TEST_F(RevisionJob, AFailedCopyLeavesTheDataFileForTheNextRun)
{
    writeThree();
    JobRun first;
    // b.dwg vanishes between the look at the folder and its copy.
    first.host.onLine = [&](const QString& text) {
        // Compared in full, so it matches the line announcing the copy and not the later row
        // ending in <OK> or <NG>. The file is removed after the job has listed it and before it is
        // opened.
        if (text == QStringLiteral("   [ﾘﾋﾞｼﾞｮﾝｺﾋﾟｰ] b.dwg"))
            QFile::remove(target + QStringLiteral("b.dwg"));
    };
    run(first);
    EXPECT_EQ(first.state.ErrorCount, 1);
    EXPECT_EQ(first.state.CopiedCount, 2);
    EXPECT_TRUE(
        first.host.has(QStringLiteral("Error:") + target + QStringLiteral("b.dwg のﾘﾋﾞｼﾞｮﾝｺﾋﾟｰができません(005)")));
    EXPECT_TRUE(first.host.paneRows.contains(QStringLiteral("   [ﾘﾋﾞｼﾞｮﾝｺﾋﾟｰ] b.dwg <NG>")));
    // One failed copy holds back the whole folder's data file. Writing it would mark a.txt and
    // c.doc as done, and the next run would find nothing to do.
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("BackUpData.dat")));

    JobRun second;
    run(second);
    // The first run's snapshot kept its name although b.dwg is missing from it, so this one gets
    // _1. The two files left count as new because nothing was recorded, and they fill four lines
    // in the data file.
    EXPECT_EQ(entriesOf(rev + snapshotName(1)), (QStringList{QStringLiteral("a.txt"), QStringLiteral("c.doc")}));
    EXPECT_EQ(dataLines(target).size(), 4);
}

TEST_F(RevisionJob, UnreachableRevisionPathIsReportedAndTheWalkGoesOn)
{
    writeThree();
    // A plain file stands where a parent folder is needed, so the revision path cannot be created
    // whatever the permissions are.
    tree.write(QStringLiteral("blocker"), "not a folder");
    TDataRec e = entry();
    e.RevisionPath = tree.path(QStringLiteral("blocker/rev/"));
    JobRun r;
    run(r, {e});
    EXPECT_TRUE(r.host.has(QStringLiteral("Error:") + e.RevisionPath + QStringLiteral(" ﾌｫﾙﾀﾞが作成できません(006)")));
    EXPECT_EQ(r.state.ErrorCount, 1);
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("BackUpData.dat")));
}

TEST_F(RevisionJob, FolderVanishingMidWalkIsReportedAndTheWalkGoesOn)
{
    tree.write(QStringLiteral("target/a.txt"), "1");
    tree.write(QStringLiteral("target/gone/b.txt"), "2");
    tree.write(QStringLiteral("target/kept/c.txt"), "3");
    const QString gone = target + QStringLiteral("gone/");
    JobRun r;
    // The folder disappears after the listing of its parent saw it.
    r.host.onLine = [&](const QString& text) {
        // This line is reported before the folder itself is opened, so the job finds it gone
        // although the parent's listing still named it.
        if (text == QStringLiteral("   更新をﾁｪｯｸ... ") + gone)
            QDir(gone).removeRecursively();
    };
    run(r);
    const QString line = QStringLiteral("Error:") + gone + QStringLiteral(" にアクセスできません");
    EXPECT_EQ(r.host.count(line), 1);
    EXPECT_TRUE(r.host.log.LogLines.contains(line));
    EXPECT_EQ(r.state.ErrorCount, 1);
    // The sibling folder and the target itself still get their snapshots; only the vanished folder
    // is skipped, and nothing is created for it.
    EXPECT_TRUE(QFileInfo::exists(rev + QStringLiteral("kept/") + snapshotName() + QStringLiteral("/c.txt")));
    EXPECT_TRUE(QFileInfo::exists(rev + snapshotName() + QStringLiteral("/a.txt")));
    EXPECT_FALSE(QFileInfo::exists(rev + QStringLiteral("gone")));
}

TEST_F(RevisionJob, UnreadableFolderIsReportedAndCounted)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    tree.write(QStringLiteral("target/a.txt"), "1");
    tree.write(QStringLiteral("target/locked/b.txt"), "2");
    ::chmod(QFile::encodeName(target + QStringLiteral("locked")).constData(), 0);
    // With mode 0 the folder can be seen in its parent but not listed. The mode is given back
    // right after the run, as an ordinary user could not empty the folder otherwise.
    JobRun r;
    run(r);
    ::chmod(QFile::encodeName(target + QStringLiteral("locked")).constData(), 0755);
    EXPECT_TRUE(r.host.has(QStringLiteral("Error:") + target + QStringLiteral("locked/ にアクセスできません")));
    EXPECT_EQ(r.state.ErrorCount, 1);
    EXPECT_TRUE(QFileInfo::exists(rev + snapshotName() + QStringLiteral("/a.txt")));
}

// A revision path on a 64 KB file system: the first file that does not fit
// fills it.
TEST_F(RevisionJob, FullDestinationStopsSnapshotsForTheRestOfTheEntry)
{
    const QString small = tree.mkdir(QStringLiteral("small"));
    if (::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "mounting a small file system needs the superuser";
    // Unmounts when the test is left, also through a failed assertion. As a local object it goes
    // before the fixture's tree, so the folder is no longer a mount point by then. MNT_DETACH
    // works even if something on it is still open.
    struct Unmount {
        QString path;
        ~Unmount() { ::umount2(QFile::encodeName(path).constData(), MNT_DETACH); }
    } unmount{small};

    tree.write(QStringLiteral("target/a.txt"), "small file");
    // 200 KB cannot fit into 64 KB. The file lies in a subfolder, which is handled before the
    // target, so the disk is full before the small a.txt has its turn.
    tree.write(QStringLiteral("target/sub/big.bin"), QByteArray(200 * 1024, 'x'));
    TDataRec e = entry();
    e.RevisionPath = small + QStringLiteral("rev/");
    JobRun r;
    run(r, {e});

    const QString subFolder = target + QStringLiteral("sub/");
    EXPECT_TRUE(r.host.has(QStringLiteral("Error:ｺﾋﾟｰ先の容量がいっぱいか、書込できません(004)")));
    EXPECT_TRUE(r.host.log.LogLines.contains(subFolder + QStringLiteral(" のﾘﾋﾞｼﾞｮﾝｺﾋﾟｰを中止しました。")));
    // The full disk is reported once. The target's own snapshot is not tried after that and adds
    // no second error.
    EXPECT_EQ(r.state.ErrorCount, 1);
    // Nothing that looks complete is left behind, no later snapshot is
    // tried, and no data file is written, so the next run tries again.
    EXPECT_TRUE(entriesOf(e.RevisionPath + QStringLiteral("sub/") + snapshotName()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(e.RevisionPath + snapshotName()));
    // The searched text has a blank right after the target's path, so the lines of sub/ do not
    // match and only a snapshot of the target itself would be found.
    EXPECT_TRUE(r.host.matching(target + QStringLiteral(" のﾘﾋﾞｼﾞｮﾝｺﾋﾟｰ")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(subFolder + QStringLiteral("BackUpData.dat")));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("BackUpData.dat")));
}

} // namespace
