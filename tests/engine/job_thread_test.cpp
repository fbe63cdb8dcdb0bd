/*
 * Runs backup jobs over small temporary trees and checks what they copy, count, report and stamp.
 * The fixture builds the entries, and a job subclass swaps four steps for recorders, so the
 * revision copy still writes real files while the swapped steps only leave a note. Most tests call
 * Execute() on the test thread and read host, state and notes straight after it. Two start a
 * thread that frees itself and must wait for its end before they look. Where a relay stands
 * between caller and recording host, its queued calls have to be drained on the window thread
 * first.
 */
#include "engine/job_host_relay.h"
#include "engine/job_thread.h"

#include "qt_print.h"
#include "recording_host.h"
#include "support/temp_tree.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <gtest/gtest.h>

#include <atomic>

namespace {

struct Calls {
    QList<int> sync;         // index * 10 + copy number
    QList<int> mirrorDelete; // entry indexes
    QStringList oldFolders;  // revision paths searched
    QStringList incremental;
};

// Keeps the real sequence of the job but replaces the incremental step, the mirror deletion walk,
// the search for old folders and the synchronised copy. A note in Calls proves that the job
// reached the step with these arguments; it says nothing about the work of the step itself.
class TestJob final : public TBackUpJobThread {
public:
    TestJob(RecordingHost& host, TJobState& state, Calls& calls, TbackUpState st, bool all,
            std::vector<TDataRec> entries, int current, const TJobSettings& settings,
            const TDeleteFolderParam& del = {})
        : TBackUpJobThread(st, all, StateIsAllMode(st), TSycCopyParam{}, del, host, std::move(entries), current,
                           settings, state),
          m_calls(calls)
    {
    }

protected:
    void IncrementalStep(int, const QString& folder) override { m_calls.incremental << folder; }
    void MirrorDeleteWalk(int index) override { m_calls.mirrorDelete << index; }
    void DeleteOldFolders(const TDeleteFolderParam& p) override { m_calls.oldFolders << p.dCurrentpath; }
    // Entry 2 with copy number 1 is noted as 21, entry 0 with the same copy as 1.
    void EntrySyncCopy(TbackUpState, int index, int copyNo) override { m_calls.sync << index * 10 + copyNo; }

private:
    // Refers to the fixture's record, so the notes can still be read after a job has freed itself.
    Calls& m_calls;
};

class JobThread : public ::testing::Test {
protected:
    // Builds an entry with one file in its target folder, so a plain revision copy of it counts
    // one copied file. Switches not set here, such as RevisionCopyF, keep the defaults of
    // TDataRec.
    TDataRec entry(const QString& name)
    {
        TDataRec e;
        e.BackUpName = name;
        e.TagetDir = tree.mkdir(name);
        // Named but not created: a test that finds this folder afterwards knows that the revision
        // copy made it.
        e.RevisionPath = tree.path(QStringLiteral("rev/") + name + QLatin1Char('/'));
        // A mirror folder is made where its parent is.
        tree.mkdir(QStringLiteral("mirror"));
        e.MirrorPath = tree.path(QStringLiteral("mirror/") + name + QLatin1Char('/'));
        e.SubFoldercopyF = true;
        e.FoldertaisyoF = false;
        tree.write(name + QStringLiteral("/file.txt"), "data");
        return e;
    }

    TempTree tree;
    TJobSettings settings;
    TJobState state;
    RecordingHost host;
    Calls calls;
};

TEST_F(JobThread, AllEntriesWithOneTargetMissing)
{
    std::vector<TDataRec> entries{entry(QStringLiteral("one")), entry(QStringLiteral("two")),
                                  entry(QStringLiteral("three"))};
    for (TDataRec& e : entries) {
        e.MirroringF = true;
        e.subcopy1F = true;
    }
    // Only the target folder is taken away. The other paths of this entry stay as they were, so
    // the errors below come from the target alone.
    entries[1].TagetDir = tree.path(QStringLiteral("missing/"));
    state.BeginJob();
    TestJob job(host, state, calls, TbackUpState::stAllBackUP, true, entries, 0, settings);
    job.Execute();

    const QString missing = QStringLiteral("Error:twoの対象ﾌｫﾙﾀﾞが見つかりません(022)");
    // Once for the revision copy, once for the mirroring; shown and logged,
    // so the log file says what failed.
    EXPECT_EQ(host.count(missing), 2);
    EXPECT_EQ(host.log.LogLines.count(missing), 2);
    EXPECT_EQ(state.ErrorCount, 2);
    // Its synchronised copy still runs, and so do the entries after it.
    EXPECT_EQ(calls.sync, (QList<int>{1, 11, 21}));
    EXPECT_EQ(calls.mirrorDelete, QList<int>{}); // mirroring deletion is off
    EXPECT_TRUE(QFileInfo::exists(entries[0].RevisionPath));
    EXPECT_FALSE(QFileInfo::exists(entries[1].RevisionPath));
    EXPECT_TRUE(QFileInfo::exists(entries[2].RevisionPath));
    // Three entries with four steps each; the entry with the missing target takes its four as
    // well.
    EXPECT_EQ(host.progressSteps, 12);
    // The synchronised copy counts as a copy that applied.
    EXPECT_EQ(host.stamped, (QList<int>{0, 1, 2}));
    EXPECT_TRUE(calls.incremental.contains(entries[2].TagetDir));
}

TEST_F(JobThread, EntryWithEveryCopyOffWritesOnlyItsHeader)
{
    TDataRec e = entry(QStringLiteral("off"));
    // The revision copy is on unless switched off, which is why the other tests get one without
    // asking for it.
    e.RevisionCopyF = false;
    e.MirroringF = false;
    state.BeginJob();
    TestJob job(host, state, calls, TbackUpState::stBackUP, false, {e}, 0, settings);
    job.Execute();
    EXPECT_EQ(host.texts(), QStringList{QStringLiteral("------------off------------")});
    EXPECT_TRUE(host.log.LogLines.isEmpty());
    EXPECT_TRUE(host.stamped.isEmpty());
    // The four steps of an entry are taken even when it has nothing to copy.
    EXPECT_EQ(host.progressSteps, 4);
}

TEST_F(JobThread, TriggerSwitchesAreHonoured)
{
    TDataRec e = entry(QStringLiteral("sw"));
    // RevisionCopyF stays on, so this switch alone keeps the revision copy from running in the
    // stBackUP state.
    e.BackUpSycF_r = false;
    state.BeginJob();
    TestJob job(host, state, calls, TbackUpState::stBackUP, false, {e}, 0, settings);
    job.Execute();
    EXPECT_FALSE(QFileInfo::exists(e.RevisionPath));
    EXPECT_TRUE(host.stamped.isEmpty());
}

TEST_F(JobThread, UnwritableMirrorPathStillLetsTheRevisionCopyRun)
{
    TDataRec e = entry(QStringLiteral("m"));
    e.MirroringF = true;
    e.MirrorDelF = true;
    tree.write(QStringLiteral("blocker"), "x");
    // A plain file stands where a parent folder would be needed, so the mirror folder cannot be
    // created whatever rights the test runs with.
    e.MirrorPath = tree.path(QStringLiteral("blocker/mirror/"));
    state.BeginJob();
    TestJob job(host, state, calls, TbackUpState::stBackUP, false, {e}, 0, settings);
    job.Execute();
    const QString line = QStringLiteral("Error:m\r\nのﾐﾗｰﾊﾟｽが見つからないか、書き込みができません(009)");
    EXPECT_EQ(host.count(line), 1);
    EXPECT_TRUE(host.log.LogLines.contains(line));
    EXPECT_EQ(state.ErrorCount, 1);
    // Without a usable mirror folder neither the deletion walk nor the incremental step may start.
    EXPECT_TRUE(calls.mirrorDelete.isEmpty());
    EXPECT_TRUE(calls.incremental.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(e.RevisionPath));
}

TEST_F(JobThread, StepsRunInTheirFixedOrder)
{
    TDataRec e = entry(QStringLiteral("order"));
    e.MirroringF = true;
    e.MirrorDelF = true;
    e.AutodelF = true;
    e.subcopy2F = true;
    state.BeginJob();
    TestJob job(host, state, calls, TbackUpState::stBackUP, false, {e}, 0, settings);
    job.Execute();
    const QStringList t = host.texts();
    // Gives the position of the first equal line, or -1 when the line was not reported.
    const auto at = [&](const QString& s) { return t.indexOf(s); };
    const qsizetype header = at(QStringLiteral("------------order------------"));
    const qsizetype autodel = at(e.RevisionPath + QStringLiteral(" の古いﾘﾋﾞｼﾞｮﾝﾌｫﾙﾀﾞを削除しています..."));
    const qsizetype mirror = at(e.MirrorPath + QStringLiteral(" のﾐﾗｰﾘﾝｸﾞ削除をしています..."));
    const qsizetype walk = at(e.TagetDir + QStringLiteral(" のﾊﾞｯｸｱｯﾌﾟをしています..."));
    // With the header at 0 or later, the strict comparisons that follow also prove that the other
    // three lines exist, since a line not found would be -1.
    EXPECT_GE(header, 0);
    EXPECT_LT(header, autodel);
    EXPECT_LT(autodel, mirror);
    EXPECT_LT(mirror, walk);
    EXPECT_EQ(calls.oldFolders, QStringList{e.RevisionPath});
    EXPECT_EQ(calls.mirrorDelete, QList<int>{0});
    // Entry 0 with copy number 2, from subcopy2F.
    EXPECT_EQ(calls.sync, QList<int>{2});
    EXPECT_EQ(host.trimmed, QList<int>{0});
}

TEST_F(JobThread, HiddenCategoriesAreNotHandedOver)
{
    TDataRec e = entry(QStringLiteral("quiet"));
    settings.PrintLev1F = false;
    settings.PrintLev2F = false;
    settings.PrintLev3F = false;
    settings.PrintLev4F = false;
    state.BeginJob();
    TestJob job(host, state, calls, TbackUpState::stBackUP, false, {e}, 0, settings);
    job.Execute();
    // Hiding lines must not hide work: the file is still copied and counted.
    EXPECT_EQ(state.CopiedCount, 1);
    for (const QString& line : host.texts()) {
        EXPECT_FALSE(line.contains(QStringLiteral("[ﾘﾋﾞｼﾞｮﾝｺﾋﾟｰ]"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("更新をﾁｪｯｸ"))) << line.toStdString();
    }
    // The heading of the revision copy belongs to none of the four switched-off categories and
    // still arrives.
    EXPECT_TRUE(host.has(e.TagetDir + QStringLiteral(" のﾘﾋﾞｼﾞｮﾝｺﾋﾟｰを実行しています... ")));
}

TEST_F(JobThread, MaintenanceOverAllEntriesSearchesEveryRevisionPath)
{
    std::vector<TDataRec> entries{entry(QStringLiteral("a")), entry(QStringLiteral("b"))};
    TDeleteFolderParam del;
    // The job is built with its all flag off and entry 0 as the current one; this flag in the
    // delete parameters widens the search to both entries.
    del.dAlldelF = true;
    del.dDelTime = 30;
    state.BeginJob();
    TestJob job(host, state, calls, TbackUpState::stFileMante, false, entries, 0, settings, del);
    job.Execute();
    EXPECT_EQ(calls.oldFolders, (QStringList{entries[0].RevisionPath, entries[1].RevisionPath}));
    EXPECT_TRUE(host.stamped.isEmpty());
}

// Runs the job on its own thread; a line hand-over asks it to stop in the
// middle of the first entry's snapshot.
TEST_F(JobThread, StopMidWalkOnTheJobThread)
{
    std::vector<TDataRec> entries{entry(QStringLiteral("first")), entry(QStringLiteral("second"))};
    // Together with the file from entry() the first entry has 21 files, far more than the three
    // copied before the stop.
    for (int i = 0; i < 20; ++i)
        tree.write(QStringLiteral("first/sub/f%1.txt").arg(i), "x");
    state.BeginJob();
    // Allocated with new because StartSelfFreeing() leaves the deletion to the job; the test must
    // not delete it.
    auto* job = new TestJob(host, state, calls, TbackUpState::stAllManualRevCopy, true, entries, 0, settings);
    // Becomes null when the job object is destroyed, which lets the test see the deletion without
    // touching the freed pointer.
    QPointer<TestJob> guard(job);
    // Counted on the job thread, since this host is called directly and not through a relay.
    std::atomic<int> copies{0};
    // The count passes 3 once, so the stop is requested a single time, from inside the line of the
    // third copied file.
    host.onLine = [&](const QString& text) {
        if (text.startsWith(QStringLiteral("   [ﾘﾋﾞｼﾞｮﾝｺﾋﾟｰ]")) && ++copies == 3)
            job->RequestStop();
    };
    std::atomic<bool> ended{false};
    // Without a receiver object the lambda runs on the thread that emits the signal, so the flag
    // it sets has to be atomic.
    QObject::connect(job, &QThread::finished, [&] { ended = true; });
    job->StartSelfFreeing();
    // The finished signal comes before the object is gone, so both conditions are waited for.
    WaitUntil([&] { return ended && !guard; }, 20000);
    ASSERT_TRUE(ended);
    // The thread freed itself.
    EXPECT_TRUE(guard.isNull());

    // The file whose line asked for the stop is still counted; the fourth is not copied.
    EXPECT_EQ(state.CopiedCount, 3);
    // The stopped folder keeps its old (missing) data file: the next run
    // takes the whole snapshot again.
    EXPECT_FALSE(QFileInfo::exists(entries[0].TagetDir + QStringLiteral("sub/BackUpData.dat")));
    EXPECT_FALSE(QFileInfo::exists(entries[0].TagetDir + QStringLiteral("BackUpData.dat")));
    // The second entry is never started; the first is not stamped.
    EXPECT_FALSE(host.has(QStringLiteral("------------second------------")));
    EXPECT_FALSE(QFileInfo::exists(entries[1].RevisionPath));
    EXPECT_TRUE(host.stamped.isEmpty());
    // The first entry's remaining progress steps were still taken.
    EXPECT_EQ(host.progressSteps, 4);
}

// The relay runs every hand-over on the window thread; the window thread
// keeps processing events meanwhile and takes what is still queued when the
// job has finished.
TEST_F(JobThread, RelayedHandOversRunOnTheWindowThread)
{
    std::vector<TDataRec> entries{entry(QStringLiteral("r1")), entry(QStringLiteral("r2"))};
    tree.write(QStringLiteral("r1/deep/x.txt"), "x");
    // Lives on the test thread, which thereby plays the window thread for the relay.
    QObject window;
    TWindowThreadHost relay(&window, host);
    state.BeginJob();
    // The plain job class, with no step replaced, so the whole path through the relay is
    // exercised.
    auto* job = new TBackUpJobThread(TbackUpState::stAllManualRevCopy, true, true, TSycCopyParam{},
                                     TDeleteFolderParam{}, relay, entries, 0, settings, state);
    // A plain bool is enough here: with the window as receiver, the lambda is queued to the test
    // thread and runs there.
    bool ended = false;
    QObject::connect(job, &QThread::finished, &window, [&] { ended = true; });
    job->StartSelfFreeing();
    WaitUntil([&] { return ended; }, 20000);
    ASSERT_TRUE(ended);
    // Lines may still be queued when the thread ends; without this call the checks below could
    // miss the last ones.
    relay.drain();
    // An empty list would let the loop pass without having checked a single thread.
    ASSERT_FALSE(host.lineThreads.isEmpty());
    for (QThread* t : host.lineThreads)
        EXPECT_EQ(t, QThread::currentThread());
    EXPECT_EQ(host.progressSteps, 8);
    EXPECT_EQ(host.stamped, (QList<int>{0, 1}));
    // Two files from r1, file.txt and deep/x.txt, and one from r2.
    EXPECT_EQ(state.CopiedCount, 3);
    // Paths without their final "/" are joined correctly.
    EXPECT_TRUE(QFileInfo::exists(entries[0].RevisionPath + QStringLiteral("deep/")));
}

TEST_F(JobThread, FolderPathsWithoutFinalSeparatorAreAccepted)
{
    TDataRec e = entry(QStringLiteral("noslash"));
    tree.write(QStringLiteral("noslash/sub/y.txt"), "y");
    // Both paths end in "/" as entry() builds them. Joined without a separator, the subfolder
    // would become a sibling such as "noslashsub".
    e.TagetDir.chop(1);
    e.RevisionPath.chop(1);
    state.BeginJob();
    TestJob job(host, state, calls, TbackUpState::stBackUP, false, {e}, 0, settings);
    job.Execute();
    // One file at the top and one in sub, so the walk went down as well.
    EXPECT_EQ(state.CopiedCount, 2);
    EXPECT_TRUE(QFileInfo(e.RevisionPath + QStringLiteral("/sub")).isDir());
    EXPECT_EQ(state.ErrorCount, 0);
}

TEST_F(JobThread, JobLinesOfTheFileRoutinesReachTheHost)
{
    TDataRec e = entry(QStringLiteral("ro"));
    // A data file that cannot be replaced: its folder is read-only for the
    // write, simulated by a folder in place of the data file.
    QDir().mkpath(e.TagetDir + QStringLiteral("BackUpData.dat/x"));
    state.BeginJob();
    TestJob job(host, state, calls, TbackUpState::stBackUP, false, {e}, 0, settings);
    job.Execute();
    EXPECT_EQ(state.ErrorCount, 1);
    // Matched up to the opening of the code, because the number behind it depends on the system.
    const QStringList errors = host.matching(QStringLiteral("Error:ｺﾋﾟｰ先の容量がいっぱいか、書込できません。(code:"));
    EXPECT_EQ(errors.size(), 1);
    // value(0) gives an empty string when no line matched, where at(0) would abort the test
    // program.
    EXPECT_TRUE(host.log.LogLines.contains(errors.value(0)));
    // The sink is removed with the job.
    EXPECT_EQ(CurrentJobLineSink(), nullptr);
}

} // namespace

// Lines queued by the job arrive in order, behind each other and before the
// next call that waits for an answer.
TEST_F(JobThread, RelayKeepsTheOrderOfQueuedAndAnsweredCalls)
{
    QObject window;
    TWindowThreadHost relay(&window, host);
    std::atomic<bool> done{false};
    // Stands in for a job: the calls come from a thread other than the window's.
    QThread* worker = QThread::create([&] {
        for (int i = 0; i < 2500; ++i)
            relay.reportLine(QStringLiteral("line %1").arg(i), true, true);
        relay.soundBeep(3);
        // Waits for an answer from the window thread, so the 2500 lines queued earlier have to be
        // delivered before it.
        relay.askConfirm(QStringLiteral("question"));
        relay.reportLineEnd(QStringLiteral(" <OK>"), true, true);
        done = true;
    });
    worker->start();
    // This thread has to serve the relay while it waits. Calling worker->wait() here would hang,
    // as the worker would be waiting for the answer to its question.
    WaitUntil([&] { return bool(done); }, 20000);
    // The flag is set shortly before the thread ends, and a QThread must not be deleted while it
    // is running.
    worker->wait();
    delete worker;
    // The closing " <OK>" is queued after the question and may not have been delivered yet.
    relay.drain();
    ASSERT_TRUE(done);
    const QStringList lines = host.texts();
    // 2500 lines and the line end; a shorter list stops the test before at() reads past it.
    ASSERT_GE(lines.size(), 2501);
    for (int i = 0; i < 2500; ++i)
        ASSERT_EQ(lines.at(i), QStringLiteral("line %1").arg(i));
    EXPECT_EQ(host.questions, QStringList{QStringLiteral("question")});
    EXPECT_EQ(lines.last(), QStringLiteral(" <OK>"));
    // The question sound is played by the window thread, before its box.
    EXPECT_EQ(host.beeps, QList<int>{3});
    EXPECT_EQ(host.beepThreads, QList<QThread*>{QThread::currentThread()});
    // The number of questions already asked when the beep sounded.
    EXPECT_EQ(host.questionsBeforeBeep, QList<int>{0});
}
