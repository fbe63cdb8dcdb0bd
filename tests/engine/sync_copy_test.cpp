/*
 * Runs whole copy jobs on real folders in a temporary tree, then checks the files, counters, log
 * lines and questions they leave. The fixture holds the two folders and the settings; run starts
 * an entry job and runOneWay a dialog copy, both by calling Execute directly, so results can be
 * read as soon as they return. Folders, settings and hand-over files must be in place before that
 * call. The hand-over file SynchroData.dat links several tests: it is written after a one-way
 * copy, turns a later entry job into a one-way copy after a question, and is removed by a separate
 * step once used.
 */
#include "engine/job_thread.h"
#include "engine/sync_copy.h"

#include "recording_host.h"
#include "support/scratch_places.h"
#include "support/temp_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "qt_print.h"

#include <gtest/gtest.h>

#include <sys/mount.h>

namespace {

// Host and state collect over a job, so a second job in the same test gets its own JobRun to start
// its counts at zero. It is declared before the job that uses it and outlives it.
struct JobRun {
    RecordingHost host;
    TJobState state;
};

// Hidden and system entries are included, so leftovers cannot escape a comparison. The sort
// respects case, hence "BackUpData.dat" before "a.txt". A missing folder gives an empty list just
// like an empty one.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The two times lie a whole day apart, so coarse file system timestamps cannot make them look
// equal.
const QDateTime Older(QDate(2024, 5, 1), QTime(9, 0));
const QDateTime Newer(QDate(2024, 5, 2), QTime(9, 0));

// The helpers read one, two and settings at the moment they are called. A test may therefore
// change these members first, and the next job uses the new values.
class SyncCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        one = tree.mkdir(QStringLiteral("one"));
        // Folder two is only named here, not created. Tests either fill it with write or leave it
        // to the job to make.
        two = tree.path(QStringLiteral("two/"));
        settings.RecycleDeleteF = false;
    }

    // A baseline with a single copy pair that runs both ways. Folder one is also the target
    // folder, which is why files copied into it can show up in the item list. Tests alter the
    // returned value before handing it to run.
    TDataRec entry() const
    {
        TDataRec e;
        e.BackUpName = QStringLiteral("図面");
        e.TagetDir = one;
        e.RevisionCopyF = false;
        e.MirroringF = false;
        e.subcopy1F = true;
        e.SubcopyPath1_1 = one;
        e.SubcopyPath1_2 = two;
        e.SubFoldercopyop1 = true;
        e.subcopy1ExttaisyoF = true;
        e.Subcopy1UpdateListF = false;
        e.BackUpSycF_C1 = true;
        e.CloseSycF_C1 = true;
        return e;
    }

    // Entries are taken by value and moved into the job, so the caller's entry stays usable for
    // another run. The defaults start an ordinary backup job of which the copy is one part.
    void run(JobRun& r, std::vector<TDataRec> entries, TbackUpState state = TbackUpState::stBackUP, bool all = false)
    {
        r.state.BeginJob();
        TBackUpJobThread job(state, all, false, TSycCopyParam{}, TDeleteFolderParam{}, r.host, std::move(entries), 0,
                             settings, r.state);
        job.Execute();
        // The flag is cleared by hand after Execute, which completes the job for the state object
        // before a test looks at it.
        r.state.JobRunningF = false;
    }

    // A copy started from its dialog: one-way, already confirmed there.
    void runOneWay(JobRun& r, bool delFileF, bool dontNewWriteF)
    {
        TSycCopyParam p;
        p.cRecindex = 0;
        p.cOpcopyNo = 1;
        p.cPath1 = one;
        p.cPath2 = two;
        p.cSubFolderCopyF = true;
        p.cOnewaycopyF = true;
        p.cDelFileF = delFileF;
        p.cDontNewWriteF = dontNewWriteF;
        r.state.BeginJob();
        // Setting YesToAllF answers the confirmation in advance, so these jobs must finish without
        // a question. It follows BeginJob, which prepares the state for the new job.
        r.state.YesToAllF = true;
        TBackUpJobThread job(TbackUpState::stManualSycCopy, false, false, p, TDeleteFolderParam{}, r.host, {entry()}, 0,
                             settings, r.state);
        job.Execute();
        r.state.JobRunningF = false;
    }

    QString write(const QString& relative, const QByteArray& content, const QDateTime& time)
    {
        const QString path = tree.write(relative, content);
        // The time is set after the content, because writing the file would move its modification
        // time to the present.
        TempTree::setModified(path, time);
        return path;
    }

    TempTree tree;
    // Both paths end with a slash, so tests append file names to them directly.
    QString one;
    QString two;
    TJobSettings settings;
};

TEST_F(SyncCopy, BothWaysBringsEveryFileToItsNewestVersionAndDeletesNothing)
{
    write(QStringLiteral("one/a.txt"), "one old", Older);
    write(QStringLiteral("two/a.txt"), "two new", Newer);
    write(QStringLiteral("one/b.txt"), "only one", Older);
    write(QStringLiteral("two/sub/c.txt"), "only two", Older);
    write(QStringLiteral("one/BackUpData.dat"), "data", Older);
    TDataRec e = entry();
    // Needed for the item list check at the end, as the baseline entry has this option off.
    e.Subcopy1UpdateListF = true;
    JobRun r;
    run(r, {e});

    EXPECT_EQ(TempTree::read(one + QStringLiteral("a.txt")), QByteArray("two new"));
    EXPECT_EQ(TempTree::read(two + QStringLiteral("a.txt")), QByteArray("two new"));
    EXPECT_EQ(TempTree::read(two + QStringLiteral("b.txt")), QByteArray("only one"));
    EXPECT_EQ(TempTree::read(one + QStringLiteral("sub/c.txt")), QByteArray("only two"));
    // The reserved data file stays where it is, even though folder two lacks it.
    EXPECT_FALSE(QFileInfo::exists(two + QStringLiteral("BackUpData.dat")));
    // The copy carries over the source's modification time. With a fresh time the copy would look
    // newer than its source in the next comparison.
    EXPECT_EQ(QFileInfo(one + QStringLiteral("a.txt")).lastModified(), Newer);
    // b.txt goes to folder two in the first pass; a.txt and sub/c.txt come back in the second,
    // which makes three.
    EXPECT_EQ(r.state.CopiedCount, 3);
    EXPECT_EQ(r.state.DeletedFileCount, 0);
    EXPECT_TRUE(r.host.questions.isEmpty());
    EXPECT_TRUE(r.host.log.LogLines.contains(QStringLiteral("図面 の同期ｺﾋﾟｰ(1)をしています...")));
    // The second pass names the folder it copied from; the first pass left
    // side 2's newer file alone.
    EXPECT_TRUE(r.host.paneRows.contains(QStringLiteral("   [同期ｺﾋﾟｰ] a.txt <- ") + two + QStringLiteral(" <OK>")));
    EXPECT_TRUE(r.host.matching(QStringLiteral("a.txt -> ")).isEmpty());
    // Files copied into the target folder enter the item list there.
    QStringList items;
    // b.txt is absent from the expected items because it was copied out of the target folder, not
    // into it. Names are relative to that folder, as "sub/c.txt" shows.
    for (const auto& item : r.host.items)
        items << item.name;
    items.sort();
    EXPECT_EQ(items, (QStringList{QStringLiteral("a.txt"), QStringLiteral("sub/c.txt")}));
}

TEST_F(SyncCopy, BothWaysWithIdenticalTreesCopiesNothing)
{
    write(QStringLiteral("one/a.txt"), "same", Older);
    write(QStringLiteral("two/a.txt"), "same", Older);
    const QString none = QStringLiteral("図面 の同期ｺﾋﾟｰ(1)にｺﾋﾟｰするﾌｧｲﾙはありませんでした。");
    JobRun r;
    run(r, {entry()});
    EXPECT_EQ(r.state.CopiedCount, 0);
    EXPECT_TRUE(r.host.has(none));
    // The "nothing to copy" line is shown but kept out of the log.
    EXPECT_FALSE(r.host.log.LogLines.contains(none));

    // The second run can reuse the same trees because the first copied nothing. With this setting
    // off the line is not shown either.
    settings.PrintLev1F = false;
    JobRun quiet;
    run(quiet, {entry()});
    EXPECT_FALSE(quiet.host.has(none));
}

// The parameter is the keep option: true preserves a newer file in folder two, false lets the
// older one replace it.
class OneWay : public SyncCopy, public ::testing::WithParamInterface<bool> { };

TEST_P(OneWay, NewerFilesOfFolderTwoFollowTheKeepOption)
{
    const bool dontNewWriteF = GetParam();
    write(QStringLiteral("one/a.txt"), "one old", Older);
    write(QStringLiteral("two/a.txt"), "two new", Newer);
    write(QStringLiteral("one/sub/b.txt"), "b", Older);
    JobRun r;
    runOneWay(r, false, dontNewWriteF);
    // With the option off, one-way means that folder one wins whatever the times say, so "one old"
    // replaces "two new".
    EXPECT_EQ(TempTree::read(two + QStringLiteral("a.txt")),
              dontNewWriteF ? QByteArray("two new") : QByteArray("one old"));
    EXPECT_EQ(TempTree::read(two + QStringLiteral("sub/b.txt")), QByteArray("b"));
    EXPECT_EQ(TempTree::read(one + QStringLiteral("a.txt")), QByteArray("one old"));
    EXPECT_TRUE(r.host.has(QStringLiteral("図面 の上書ｺﾋﾟｰ(1)をしています...")));
    EXPECT_TRUE(r.host.questions.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(KeepNewer, OneWay, ::testing::Bool(), [](const auto& info) {
    // The names follow the parameter's effect, since a bare true or false in the test list would
    // not say which behaviour failed.
    return std::string(info.param ? "KeepsNewerFiles" : "OverwritesNewerFiles");
});

TEST_F(SyncCopy, OneWayWithDeletionEmptiesFolderTwoOfWhatFolderOneLacks)
{
    write(QStringLiteral("one/a.txt"), "a", Older);
    write(QStringLiteral("two/extra.txt"), "extra", Older);
    write(QStringLiteral("two/gone/x.txt"), "x", Older);
    write(QStringLiteral("two/BackUpData.dat"), "data", Older);
    JobRun r;
    runOneWay(r, true, false);
    // BackUpData.dat survives although folder one lacks it: the deletion passes over reserved data
    // files.
    EXPECT_EQ(entriesOf(two), (QStringList{QStringLiteral("BackUpData.dat"), QStringLiteral("a.txt")}));
    // The files are extra.txt and gone/x.txt. The folder "gone" is counted separately, giving two
    // files and one folder.
    EXPECT_EQ(r.state.DeletedFileCount, 2);
    EXPECT_EQ(r.state.DeletedFolderCount, 1);
}

// Folder 2 holds folder 1 (a medium with the working folder on it): the
// copy is refused whole, however folder 1 is spelt, so the deletion never
// reaches folder 1.
TEST_F(SyncCopy, FolderTwoHoldingFolderOneRefusesTheCopy)
{
    // The second spelling reaches the same folder through a symbolic link, so comparing path texts
    // would not notice the overlap.
    for (const QString& spelling : {QStringLiteral("usb/work/"), QStringLiteral("usblink/work/")}) {
        write(QStringLiteral("usb/work/a.txt"), "a", Older);
        write(QStringLiteral("usb/stray.txt"), "stray", Older);
        // In the second round the link already exists and this call just fails, which leaves the
        // first link in place.
        QFile::link(tree.path(QStringLiteral("usb")), tree.path(QStringLiteral("usblink")));
        // runOneWay takes its paths from these members, so they are redirected before the job is
        // built.
        one = tree.path(spelling);
        two = tree.path(QStringLiteral("usb/"));
        JobRun r;
        runOneWay(r, true, false);
        EXPECT_EQ(TempTree::read(tree.path(QStringLiteral("usb/work/a.txt"))), QByteArray("a"))
            << spelling.toStdString();
        // stray.txt has no counterpart in the work folder, so a one-way copy with deletion would
        // have removed it.
        EXPECT_TRUE(QFileInfo::exists(tree.path(QStringLiteral("usb/stray.txt")))) << spelling.toStdString();
        EXPECT_EQ(r.state.ErrorCount, 1) << spelling.toStdString();
        EXPECT_EQ(r.host.matching(QStringLiteral("同じﾌｫﾙﾀﾞか、一方が他方の中にあるため")).size(), 1);
    }
}

TEST_F(SyncCopy, HandOverFileHoldsTheOptionsOnlyAfterASuccessfulUnstoppedCopy)
{
    // The folder must exist, since writing the hand-over does not create it; the case at the end
    // relies on that.
    tree.mkdir(QStringLiteral("two"));
    TSycCopyParam p;
    p.cPath1 = one;
    p.cPath2 = two;
    p.cOnewaycopyF = true;
    p.cbattonCopyF = true;
    p.cDelFileF = true;
    p.cDontNewWriteF = true;
    TJobState state;
    TJobLog log;
    state.AbortF = true;
    // A stopped job writes nothing and still returns true, because leaving the file out is not a
    // failure. The same holds below for a copy that did not succeed.
    EXPECT_TRUE(WriteHandOverAtJobEnd(p, true, state, log, true));
    EXPECT_FALSE(QFileInfo::exists(two + QStringLiteral("SynchroData.dat")));
    state.AbortF = false;
    EXPECT_TRUE(WriteHandOverAtJobEnd(p, false, state, log, true));
    EXPECT_FALSE(QFileInfo::exists(two + QStringLiteral("SynchroData.dat")));

    EXPECT_TRUE(WriteHandOverAtJobEnd(p, true, state, log, true));
    // The file is a UTF-8 byte order mark, one number and a line end. Deletion adds 1 and keeping
    // newer files adds 2, so both give 3. The literal is split because a hex escape takes in every
    // hex digit that follows, and "\xBF3" would be read as one escape.
    EXPECT_EQ(TempTree::read(two + QStringLiteral("SynchroData.dat")), QByteArray("\xEF\xBB\xBF"
                                                                                  "3\r\n"));
    const THandOver h = ReadHandOverFile(two);
    EXPECT_TRUE(h.present && h.readable && h.delFileF && h.dontNewWriteF);

    p.cDelFileF = false;
    p.cDontNewWriteF = true;
    EXPECT_TRUE(WriteHandOverAtJobEnd(p, true, state, log, true));
    // With deletion off and the keep option still on, the number is 2, and it replaces the earlier
    // content.
    EXPECT_EQ(TempTree::read(two + QStringLiteral("SynchroData.dat")), QByteArray("\xEF\xBB\xBF"
                                                                                  "2\r\n"));
    // The dialog-started copy clears old hand-overs before it copies.
    EXPECT_TRUE(DeleteHandOverFile(two));
    EXPECT_FALSE(ReadHandOverFile(two).present);
    // Folder one never held a hand-over, and having nothing to delete counts as success.
    EXPECT_TRUE(DeleteHandOverFile(one));

    // A folder that cannot take the file: one error and the write-error line.
    p.cPath2 = tree.path(QStringLiteral("missing/"));
    EXPECT_FALSE(WriteHandOverAtJobEnd(p, true, state, log, true));
    // The count of one also shows that the earlier calls, including those that wrote nothing,
    // raised no error.
    EXPECT_EQ(state.ErrorCount, 1);
    EXPECT_EQ(log.LogLines.filter(QStringLiteral("Error:")).size(), 1);
}

TEST_F(SyncCopy, EntryJobRunsAHandOverFromFolderTwoOnceAndTheCloseCopyLeavesIt)
{
    write(QStringLiteral("one/a.txt"), "one new", Newer);
    write(QStringLiteral("one/lost.txt"), "not in two", Older);
    write(QStringLiteral("one/BackUpData.dat"), "data", Older);
    write(QStringLiteral("two/a.txt"), "two old", Older);
    write(QStringLiteral("two/b.txt"), "b", Older);
    tree.write(QStringLiteral("two/SynchroData.dat"), "\xEF\xBB\xBF"
                                                      "3\r\n");

    // A close job ignores the hand-over and copies both ways, so it asks no question and notes no
    // used file.
    JobRun close;
    run(close, {entry()}, TbackUpState::stClose);
    EXPECT_TRUE(close.host.questions.isEmpty());
    EXPECT_TRUE(close.host.has(QStringLiteral("図面 の同期ｺﾋﾟｰ(1)をしています...")));
    EXPECT_TRUE(close.state.UsedSynchroFiles.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(two + QStringLiteral("SynchroData.dat")));
    // The hand-over itself is not carried across, although folder two has it and folder one does
    // not.
    EXPECT_FALSE(QFileInfo::exists(one + QStringLiteral("SynchroData.dat")));
    // Both ways: a.txt went to folder 2, lost.txt too, b.txt came back.
    EXPECT_EQ(TempTree::read(two + QStringLiteral("a.txt")), QByteArray("one new"));

    // Restores the starting difference after the close copy levelled the folders: a.txt is older
    // in folder two again, and lost.txt exists only in folder one.
    write(QStringLiteral("two/a.txt"), "two older", Older);
    write(QStringLiteral("two/b.txt"), "b", Older);
    QFile::remove(two + QStringLiteral("lost.txt"));
    JobRun r;
    run(r, {entry()});
    ASSERT_EQ(r.host.questions.size(), 1);
    // The direction comes from where the hand-over lies: found in folder two, it makes folder two
    // the source. Its number 3 includes deletion, which adds the warning to the question.
    EXPECT_EQ(r.host.questions[0], QStringLiteral("次の上書きｺﾋﾟｰを実行しますか？\r") + two + QStringLiteral(" -> ")
                                       + one
                                       + QStringLiteral("\r\r注意! ｺﾋﾟｰ先にある関連のないﾌｧｲﾙはすべて削除されます。"));
    EXPECT_TRUE(r.host.has(QStringLiteral("図面 の上書ｺﾋﾟｰ(1)をしています...")));
    // Folder 2 wins except for the newer file of folder 1; what folder 2
    // lacks is deleted from folder 1, the data file is left alone.
    EXPECT_EQ(TempTree::read(one + QStringLiteral("a.txt")), QByteArray("one new"));
    EXPECT_EQ(entriesOf(one),
              (QStringList{QStringLiteral("BackUpData.dat"), QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
    // The job only notes the file it used. Deleting it is left to DeleteUsedSynchroFiles, which
    // also empties the list so that a second call has nothing to remove.
    EXPECT_EQ(r.state.UsedSynchroFiles, QStringList{two + QStringLiteral("SynchroData.dat")});
    DeleteUsedSynchroFiles(r.state);
    EXPECT_FALSE(QFileInfo::exists(two + QStringLiteral("SynchroData.dat")));
    EXPECT_TRUE(r.state.UsedSynchroFiles.isEmpty());
}

TEST_F(SyncCopy, YesToAllAnswersTheLaterCopiesAndNoSkips)
{
    TDataRec first = entry();
    TDataRec second = entry();
    second.BackUpName = QStringLiteral("模型");
    second.SubcopyPath1_1 = tree.mkdir(QStringLiteral("three"));
    second.SubcopyPath1_2 = tree.path(QStringLiteral("four/"));
    first.AllSycF_C1 = second.AllSycF_C1 = true;
    write(QStringLiteral("one/a.txt"), "a", Older);
    write(QStringLiteral("three/c.txt"), "c", Older);
    // The number 0 sets neither option, so these are one-way copies without deletion and without
    // keeping newer files. Lying in the first folder, each asks to copy towards the second.
    tree.write(QStringLiteral("one/SynchroData.dat"), "0");
    tree.write(QStringLiteral("three/SynchroData.dat"), "0");

    JobRun no;
    no.host.answer = mrNo;
    run(no, {first, second}, TbackUpState::stAllManualSyc1Copy, true);
    // A "no" applies to one copy only, so the second entry asks again.
    EXPECT_EQ(no.host.questions.size(), 2);
    // Each question comes with the question sound, played through the host.
    EXPECT_EQ(no.host.beeps, (QList<int>{3, 3}));
    // This records how many questions had been asked at each sound: none at the first and one at
    // the second, so the sound comes ahead of its question.
    EXPECT_EQ(no.host.questionsBeforeBeep, (QList<int>{0, 1}));
    EXPECT_EQ(no.state.CopiedCount, 0);

    // The refused run left the hand-over files in place, so the same entries can ask again here.
    JobRun r;
    r.host.answer = mrYesToAll;
    run(r, {first, second}, TbackUpState::stAllManualSyc1Copy, true);
    // The answer to the first question is kept in the state and covers the second entry, whose
    // file still arrives in folder four.
    EXPECT_EQ(r.host.questions.size(), 1);
    EXPECT_TRUE(r.state.YesToAllF);
    EXPECT_EQ(TempTree::read(two + QStringLiteral("a.txt")), QByteArray("a"));
    EXPECT_EQ(TempTree::read(tree.path(QStringLiteral("four/c.txt"))), QByteArray("c"));
    EXPECT_FALSE(QFileInfo::exists(two + QStringLiteral("SynchroData.dat")));
}

TEST_F(SyncCopy, UnreadableHandOverRunsOneWayWithoutDeletionAndIsKept)
{
    write(QStringLiteral("one/a.txt"), "one old", Older);
    write(QStringLiteral("two/a.txt"), "two new", Newer);
    write(QStringLiteral("two/extra.txt"), "extra", Older);
    // The content is not a number. The direction is still known from the file's place, but no
    // option can be read from it.
    tree.write(QStringLiteral("one/SynchroData.dat"), "abc\r\n");
    JobRun r;
    run(r, {entry()});
    EXPECT_EQ(r.host.messages, QStringList{QStringLiteral("Error:SubCopy2")});
    EXPECT_EQ(r.host.questions.size(), 1);
    // The older text replacing the newer one proves that the copy ran one way, and extra.txt
    // surviving proves that it deleted nothing.
    EXPECT_EQ(TempTree::read(two + QStringLiteral("a.txt")), QByteArray("one old"));
    EXPECT_TRUE(QFileInfo::exists(two + QStringLiteral("extra.txt")));
    // The file is not noted as used, so DeleteUsedSynchroFiles would leave it alone.
    EXPECT_TRUE(r.state.UsedSynchroFiles.isEmpty());
}

TEST_F(SyncCopy, AStopDuringTheFirstPassSkipsTheSecond)
{
    write(QStringLiteral("one/a.txt"), "a", Older);
    write(QStringLiteral("two/b.txt"), "b", Older);
    JobRun r;
    r.state.BeginJob();
    // The job is built here instead of through run because the callback needs the job object to
    // request the stop.
    TBackUpJobThread job(TbackUpState::stBackUP, false, false, TSycCopyParam{}, TDeleteFolderParam{}, r.host, {entry()},
                         0, settings, r.state);
    // The stop is requested from inside the job, on a copy line of the first pass, so it arrives
    // at a fixed point and not by timing.
    r.host.onLine = [&job](const QString& text) {
        if (text.startsWith(QStringLiteral("   [同期ｺﾋﾟｰ]")))
            job.RequestStop();
    };
    job.Execute();
    // The file under way is finished; nothing is copied back.
    EXPECT_EQ(TempTree::read(two + QStringLiteral("a.txt")), QByteArray("a"));
    EXPECT_FALSE(QFileInfo::exists(one + QStringLiteral("b.txt")));
    EXPECT_EQ(r.state.CopiedCount, 1);
}

TEST_F(SyncCopy, MissingFolderOneSkipsTheCopy)
{
    TDataRec e = entry();
    // The path is named but never created. The job must report it as an error and must not print
    // the line that announces a copy.
    e.SubcopyPath1_1 = tree.path(QStringLiteral("absent/"));
    JobRun r;
    run(r, {e});
    EXPECT_TRUE(r.host.has(QStringLiteral("Error:") + e.SubcopyPath1_1 + QStringLiteral("が見つかりません(020)")));
    EXPECT_EQ(r.state.ErrorCount, 1);
    EXPECT_TRUE(r.host.matching(QStringLiteral("をしています...")).isEmpty());
}

TEST_F(SyncCopy, FullFolderTwoStopsThePassAndLosesNothing)
{
    const QString small = tree.mkdir(QStringLiteral("small"));
    // A file system of 64 KiB cannot take the 200 KiB file, so the write fails for lack of space
    // without filling a real disk.
    if (::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "mounting a small file system needs the superuser";
    // Declared after the mount succeeded and destroyed before the fixture's tree, so the mount is
    // gone when the tree is cleaned up.
    struct Unmount {
        QString path;
        ~Unmount() { ::umount2(QFile::encodeName(path).constData(), MNT_DETACH); }
    } unmount{small};

    write(QStringLiteral("one/sub/big.bin"), QByteArray(200 * 1024, 'x'), Older);
    write(QStringLiteral("one/z.txt"), "z", Older);
    TDataRec e = entry();
    e.SubcopyPath1_2 = small + QStringLiteral("two/");
    write(QStringLiteral("small/two/back.txt"), "back", Older);
    JobRun r;
    run(r, {e});
    EXPECT_EQ(r.host.matching(QStringLiteral("(001)")).size(), 1);
    EXPECT_TRUE(r.host.log.LogLines.contains(QStringLiteral("図面 の同期ｺﾋﾟｰ(1) の同期ｺﾋﾟｰを中止しました。")));
    // No partial copy may remain, neither under the final name nor under another one, which is why
    // the folder is checked for entries as well.
    EXPECT_FALSE(QFileInfo::exists(e.SubcopyPath1_2 + QStringLiteral("sub/big.bin")));
    EXPECT_TRUE(entriesOf(e.SubcopyPath1_2 + QStringLiteral("sub")).isEmpty());
    // A failed copy leaves the source at full length.
    EXPECT_EQ(TempTree::read(one + QStringLiteral("sub/big.bin")).size(), 200 * 1024);
    // The pass the other way still runs.
    EXPECT_EQ(TempTree::read(one + QStringLiteral("back.txt")), QByteArray("back"));
}

// A folder stored relative (written by hand into the entry file, or kept by
// an older version) names no fixed place: the job neither reads it nor makes
// it in the folder the program happens to run in, and says so.
struct StoredFolderCase {
    const char* name;
    const char* folder;
};

void PrintTo(const StoredFolderCase& c, std::ostream* os)
{
    *os << c.folder;
}

// Each test receives a tuple: the stored folder and the position, 1 or 2, that it takes in the
// copy pair.
class RelativeStoredFolder : public SyncCopy,
                             public ::testing::WithParamInterface<std::tuple<StoredFolderCase, int>> { };

TEST_P(RelativeStoredFolder, IsRefusedWithAnErrorLineAndNothingIsMade)
{
    const auto& [stored, position] = GetParam();
    ScratchPlaces places;
    const QString folder = QString::fromUtf8(stored.folder);
    // The same name made ready in the working folder and in the home folder:
    // a job that read the stored folder there would copy from or into it.
    const QString underHome = QString(folder).remove(QRegularExpression(QStringLiteral("^~/?")));
    for (const QString& there :
         {places.workDir() + folder + QLatin1Char('/'), places.home() + underHome + QLatin1Char('/')}) {
        ASSERT_TRUE(QDir().mkpath(there));
        // The bait gives a wrongly resolved folder something to copy, so reading it would show up
        // in the copy count or in the other folder.
        QFile bait(there + QStringLiteral("bait.txt"));
        ASSERT_TRUE(bait.open(QIODevice::WriteOnly));
    }
    // Taken after the bait is laid and before the job runs, so a later difference can only come
    // from the job.
    const QStringList workBefore = places.workEntries();
    const QStringList homeBefore = entriesOf(places.home());
    write(QStringLiteral("one/a.txt"), "a", Older);
    // The other side is a proper absolute folder, which leaves the stored one as the sole cause of
    // the error.
    const QString elsewhere = tree.mkdir(QStringLiteral("elsewhere"));

    TDataRec e = entry();
    (position == 1 ? e.SubcopyPath1_1 : e.SubcopyPath1_2) = folder;
    (position == 1 ? e.SubcopyPath1_2 : e.SubcopyPath1_1) = elsewhere;
    JobRun r;
    run(r, {e});

    // The message shows the folder with a closing slash, so "~" appears as "~/" while "usb/copy/"
    // gets no second one.
    const QString shown = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    // The side decides the text: a bad folder one gives (020), a bad folder two gives (021).
    const QString line = QStringLiteral("Error:") + shown
                         + (position == 1 ? QStringLiteral("が見つかりません(020)")
                                          : QStringLiteral("が見つからないか、書き込みができません(021)"));
    EXPECT_TRUE(r.host.has(line)) << r.host.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(r.state.ErrorCount, 1);
    EXPECT_TRUE(r.host.matching(QStringLiteral("をしています...")).isEmpty());
    EXPECT_EQ(r.state.CopiedCount, 0);
    // Equal listings show that the job made nothing in the working folder; the next check does the
    // same for the home folder.
    EXPECT_EQ(places.workEntries(), workBefore);
    EXPECT_EQ(entriesOf(places.home()), homeBefore);
    EXPECT_TRUE(entriesOf(elsewhere).isEmpty());
}

// Six folders in two positions give twelve tests. "  " covers a folder of blanks only, which must
// be refused like the other relative ones.
INSTANTIATE_TEST_SUITE_P(
    Folders, RelativeStoredFolder,
    ::testing::Combine(::testing::Values(StoredFolderCase{"home", "~/"}, StoredFolderCase{"underHome", "~/usb/"},
                                         StoredFolderCase{"tilde", "~"}, StoredFolderCase{"nested", "usb/copy/"},
                                         StoredFolderCase{"dotted", "./usb/"}, StoredFolderCase{"blanks", "  "}),
                       ::testing::Values(1, 2)),
    [](const auto& info) {
        // Both tuple parts enter the name, because either one alone would repeat across the
        // combinations.
        return std::string(std::get<0>(info.param).name)
               + (std::get<1>(info.param) == 1 ? "AsFolderOne" : "AsFolderTwo");
    });

} // namespace
