/*
 * Checks what a job leaves behind: the lines on the pane and in the log buffer, the rotating log
 * files, and the errors counted in TJobState. A TJobLog sends text to an optional pane and
 * collects log lines until SaveLogList writes and empties them. The last tests cover how a trigger
 * selects an entry's copy flags, and how path checks count and word their errors.
 */
#include "engine/job_log.h"
#include "engine/job_model.h"

#include "support/recording_reporter.h"
#include "support/temp_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "qt_print.h"

#include <gtest/gtest.h>

namespace {

// Stands in for the visible log: beginDraw opens a row and endDraw extends the last one, so a test
// can see whether an end text joined its line.
class RecordingPane final : public TLogPane {
public:
    void beginDraw(const QString& text) override { rows << text; }
    void endDraw(const QString& text) override
    {
        // last() needs a non-empty list, so an end text without a line gets a row of its own.
        if (rows.isEmpty())
            rows << QString();
        rows.last() += text;
    }
    QStringList rows;
};

TEST(JobLog, LinesReachPaneAndFileByTheirFlags)
{
    RecordingPane pane;
    // The log works through a pointer to the pane, so the pane is declared first and outlives it.
    TJobLog log(&pane);
    log.ReportLine(QStringLiteral("shown only"), true, false);
    log.ReportLine(QStringLiteral("logged only"), false, true);
    log.ReportLine(QStringLiteral("   [ﾘﾋﾞｼﾞｮﾝｺﾋﾟｰ] a.txt"), true, false);
    log.ReportLineEnd(QStringLiteral(" <OK>"), true, false);
    // A hidden end text lands nowhere.
    log.ReportLine(QStringLiteral("   [ﾘﾋﾞｼﾞｮﾝｺﾋﾟｰ] b.txt"), false, false);
    // If this were drawn, it would be added to the row of a.txt, which would then end in " <OK>
    // <OK>".
    log.ReportLineEnd(QStringLiteral(" <OK>"), false, false);
    // The false keeps the text off the pane, but it is still logged.
    log.StatusDraw(QStringLiteral("always kept"), false);
    EXPECT_EQ(pane.rows, (QStringList{QStringLiteral("shown only"), QStringLiteral("   [ﾘﾋﾞｼﾞｮﾝｺﾋﾟｰ] a.txt <OK>")}));
    EXPECT_EQ(log.LogLines, (QStringList{QStringLiteral("logged only"), QStringLiteral("always kept")}));
}

TEST(JobLog, HeaderNamesTheJobAndTheTime)
{
    RecordingPane pane;
    TJobLog log(&pane);
    // The 33 seconds must not appear: the header stops at the minute.
    const QDateTime when(QDate(2024, 5, 17), QTime(14, 5, 33));
    log.WriteJobHeader(JobKindText(TbackUpState::stAllBackUP), true, when);
    // The header is one buffer entry although it contains a line break.
    ASSERT_EQ(log.LogLines.size(), 1);
    EXPECT_EQ(log.LogLines[0],
              QStringLiteral("------------ すべてのｺﾋﾟｰ開始 (中止:Esc)------------\r\n2024年05月17日 金曜日 14:05"));
    EXPECT_EQ(pane.rows, log.LogLines);

    // Without a pane and with the flag false, the header still goes into the log.
    TJobLog task;
    task.WriteJobHeader(JobKindText(TbackUpState::stTask), false, QDateTime(QDate(2024, 1, 2), QTime(3, 4)));
    EXPECT_EQ(
        task.LogLines[0],
        QStringLiteral("------------ ｽｹｼﾞｭｰﾙされたﾀｽｸの開始 (中止:Esc)------------\r\n2024年01月02日 火曜日 03:04"));
}

TEST(JobLog, SummaryCountsEvenWhenErrorLinesWereHidden)
{
    TJobState state;
    state.BeginJob();
    // The summary takes its numbers from this state and not from the lines in the log, so hidden
    // error lines are still counted.
    state.CopiedCount = 12;
    state.DeletedFileCount = 1;
    state.DeletedFolderCount = 2;
    state.ErrorCount = 3;
    TJobLog log;
    log.WriteJobSummary(true, false, state);
    EXPECT_EQ(log.LogLines,
              (QStringList{
                  QStringLiteral("------------------------"), QStringLiteral("作業が終了しました。"),
                  QStringLiteral("12個のファイルをコピーしました。"), QStringLiteral("1個のファイルを削除しました。"),
                  QStringLiteral("2個のフォルダを削除しました。"), QStringLiteral("3件のエラーが発生しました。")}));

    // AbortF changes the closing sentence. The second argument then selects the wording for
    // removed backup folders, which drops the copied count and adds the deleted files with the
    // space freed.
    state.AbortF = true;
    TJobLog mente;
    mente.WriteJobSummary(true, true, state);
    EXPECT_EQ(mente.LogLines,
              (QStringList{QStringLiteral("------------------------"), QStringLiteral("作業を中断しました。"),
                           QStringLiteral("2個のバックアップフォルダを削除しました。"),
                           QStringLiteral("3件のエラーが発生しました。"),
                           QStringLiteral("削除したファイル: 1個、解放した容量: 0 バイト")}));

    TJobLog silent;
    // With the first argument false nothing is written, even though the state holds errors.
    silent.WriteJobSummary(false, false, state);
    EXPECT_TRUE(silent.LogLines.isEmpty());
}

TEST(JobLog, TenJobsKeepNineRotatingFiles)
{
    TempTree tree;
    const QString folder = tree.path(QStringLiteral("config/log/"));
    for (int job = 1; job <= 10; ++job) {
        // Each job uses a new object, so the rotation can rely only on the files already in the
        // folder.
        TJobLog log;
        log.LogLines << QStringLiteral("job %1").arg(job) << QStringLiteral("two\r\nlines");
        EXPECT_TRUE(log.SaveLogList(folder));
        EXPECT_TRUE(log.LogLines.isEmpty());
    }
    QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    QStringList expected;
    for (int n = 1; n <= 9; ++n)
        expected << LogFileName(n);
    EXPECT_EQ(names, expected);
    // Digit 1 is the newest, digit 9 the oldest kept; the first job is gone.
    EXPECT_EQ(TempTree::read(folder + LogFileName(1)), QByteArray("\xEF\xBB\xBFjob 10\r\ntwo\r\nlines\r\n"));
    EXPECT_TRUE(TempTree::read(folder + LogFileName(9)).contains("job 2\r\n"));
}

TEST(JobLog, EmptyBufferWritesNothing)
{
    TempTree tree;
    TJobLog log;
    // Having nothing to save counts as success, and not even the folder is created.
    EXPECT_TRUE(log.SaveLogList(tree.path(QStringLiteral("log/"))));
    EXPECT_FALSE(QFileInfo::exists(tree.path(QStringLiteral("log/"))));
}

TEST(JobLog, UnwritableLogFolderIsReportedAndTheBufferEmptied)
{
    TempTree tree;
    tree.write(QStringLiteral("log"), "a file where the folder should be");
    RecordingPane pane;
    TJobLog log(&pane);
    log.LogLines << QStringLiteral("line");
    EXPECT_FALSE(log.SaveLogList(tree.path(QStringLiteral("log/"))));
    // The buffer is emptied on failure too, so these lines do not turn up in a later save.
    EXPECT_TRUE(log.LogLines.isEmpty());
    EXPECT_EQ(pane.rows, QStringList{QStringLiteral("ﾛｸﾞﾌｧｲﾙを作成できませんでした。")});
}

TEST(JobModel, GetJobStateFollowsTheTrigger)
{
    // The three flag sets differ from each other, so reading the wrong set changes at least one
    // result.
    TDataRec e;
    e.BackUpSycF_r = true;
    e.BackUpSycF_m = false;
    e.BackUpSycF_C1 = true;
    e.BackUpSycF_C2 = false;
    e.AllSycF_r = false;
    e.AllSycF_m = true;
    e.AllSycF_C1 = false;
    e.AllSycF_C2 = true;
    e.TaskSycF_r = false;
    e.TaskSycF_m = false;
    e.TaskSycF_C1 = false;
    e.TaskSycF_C2 = true;
    // A manual copy of one entry switches its kind on regardless of the flags: mirror is true
    // although BackUpSycF_m is false. The manual runs over all entries still obey the All set, so
    // stAllManualRevCopy yields nothing because AllSycF_r is false.
    struct Case {
        TbackUpState state;
        bool r, m, c1, c2;
    } cases[] = {
        {TbackUpState::stBackUP, true, false, true, false},
        {TbackUpState::stTask, false, false, false, true},
        {TbackUpState::stManualRevCopy, true, false, false, false},
        {TbackUpState::stManualMirrCopy, false, true, false, false},
        {TbackUpState::stAllBackUP, false, true, false, true},
        {TbackUpState::stAllManualRevCopy, false, false, false, false},
        {TbackUpState::stAllManualMirrCopy, false, true, false, false},
        {TbackUpState::stAllManualSyc1Copy, false, false, false, false},
        {TbackUpState::stAllManualSyc2Copy, false, false, false, true},
        {TbackUpState::stAllManualSyccopy, false, false, false, true},
    };
    for (const Case& c : cases) {
        // Reset for each case, so that a result left over from the case before cannot hide an
        // output that was not set.
        bool r = false, m = false, c1 = false, c2 = false;
        GetJobState(e, c.state, r, m, c1, c2);
        EXPECT_EQ(r, c.r) << int(c.state);
        EXPECT_EQ(m, c.m) << int(c.state);
        EXPECT_EQ(c1, c.c1) << int(c.state);
        EXPECT_EQ(c2, c.c2) << int(c.state);
    }
    bool r = true, m = false, c1 = true, c2 = false;
    GetJobState(e, TbackUpState::stManualSycCopy, r, m, c1, c2);
    EXPECT_TRUE(r && !m && c1 && !c2);
    // With true the maximum is four steps for each of the 3 entries, 12 in all; with false it
    // stays at 4 despite the 3.
    EXPECT_EQ(JobProgressMaximum(true, 3), 12);
    EXPECT_EQ(JobProgressMaximum(false, 3), 4);
}

TEST(JobModel, PathChecksCountAndWordTheirErrors)
{
    TempTree tree;
    // One state serves the whole test, so ErrorCount adds up: 1 after the missing target folder, 3
    // after the two bad sync folders, 4 after the broken chain.
    TJobState state;
    state.BeginJob();
    TDataRec e;
    e.BackUpName = QStringLiteral("図面");
    e.TagetDir = tree.path(QStringLiteral("gone/"));
    QString line;
    EXPECT_FALSE(CheckTagetpath_com(e, state, line));
    EXPECT_EQ(line, QStringLiteral("Error:図面の対象ﾌｫﾙﾀﾞが見つかりません(022)"));
    e.TagetDir = tree.mkdir(QStringLiteral("here"));
    line.clear();
    EXPECT_TRUE(CheckTagetpath_com(e, state, line));
    EXPECT_TRUE(line.isEmpty());

    // An empty path is turned down silently: false, but no line and no error counted.
    EXPECT_FALSE(CheckSubcopyPath_com(QString(), true, state, line));
    EXPECT_TRUE(line.isEmpty());
    EXPECT_EQ(state.ErrorCount, 1);

    // Both folders missing and the second not creatable: two lines, two errors.
    tree.write(QStringLiteral("blocker"), "x");
    RecordingPane pane;
    TJobLog log(&pane);
    const QString one = tree.path(QStringLiteral("one/"));
    // The parent is a regular file, so this folder can be neither found nor created.
    const QString two = tree.path(QStringLiteral("blocker/two/"));
    EXPECT_FALSE(CheckSyncPaths(one, two, state, log));
    EXPECT_EQ(log.LogLines, (QStringList{QStringLiteral("Error:") + one + QStringLiteral("が見つかりません(020)"),
                                         QStringLiteral("Error:") + two
                                             + QStringLiteral("が見つからないか、書き込みができません(021)")}));
    EXPECT_EQ(pane.rows, log.LogLines);
    EXPECT_EQ(state.ErrorCount, 3);

    // The second folder is created when missing, only where its parent is:
    // never a chain of folders through a missing one (a medium not mounted).
    const QString chain = tree.path(QStringLiteral("none/deep/"));
    EXPECT_FALSE(CheckSyncPaths(tree.root(), chain, state, log));
    EXPECT_FALSE(QFileInfo::exists(tree.path(QStringLiteral("none"))));
    EXPECT_EQ(state.ErrorCount, 4);
    const QString made = tree.path(QStringLiteral("made/"));
    // Here the parent exists, so the folder is made and the error count stays at 4.
    EXPECT_TRUE(CheckSyncPaths(tree.root(), made, state, log));
    EXPECT_TRUE(QFileInfo(made).isDir());
    EXPECT_EQ(state.ErrorCount, 4);
}

} // namespace
