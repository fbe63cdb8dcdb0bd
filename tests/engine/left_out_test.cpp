// A pass that stays in its folder while every file of the user's is in
// subfolders copies nothing; the job notes it so the summary can say so.

#include "engine/job_log.h"
#include "engine/job_thread.h"
#include "engine/left_out_folders.h"

#include "qt_print.h"
#include "recording_host.h"
#include "support/temp_tree.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

struct TopLevelCase {
    const char* name;
    QList<const char*> files; // relative to the folder; "a/b.txt" makes a subfolder
    const char* extList;
    bool expectLeftOut;
};

class TopLevel : public ::testing::TestWithParam<TopLevelCase> { };

TEST_P(TopLevel, FindsFoldersWhoseFilesAreAllBelow)
{
    const TopLevelCase& c = GetParam();
    TempTree tree;
    const QString folder = tree.mkdir(QStringLiteral("work"));
    for (const char* f : c.files)
        tree.write(QStringLiteral("work/") + QString::fromUtf8(f), "x");
    EXPECT_EQ(OnlyLeftOutFoldersHold(folder, QString::fromUtf8(c.extList), false, false, QString(), QString()),
              c.expectLeftOut);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TopLevel,
    ::testing::Values(TopLevelCase{"OnlySubfolderFiles", {"drawings/a.dwg", "models/b.sldprt"}, "", true},
                      TopLevelCase{"AFileAtTheTop", {"notes.txt", "drawings/a.dwg"}, "", false},
                      TopLevelCase{"EmptyFolder", {}, "", false},
                      // The data file of an earlier run is no file of the user's.
                      TopLevelCase{"OnlyTheDataFileAtTheTop", {"BackUpData.dat", "drawings/a.dwg"}, "", true},
                      // Top files all skipped by the extension rule select nothing.
                      TopLevelCase{"TopFilesSkippedByExtension", {"a.tmp", "drawings/a.dwg"}, ".tmp", true},
                      // Snapshot folders and hidden folders are never walked.
                      TopLevelCase{"OnlySnapshotFolders", {"BackUp 2024_05_17/a.txt"}, "", false},
                      TopLevelCase{"OnlyHiddenFolders", {".cache/a.txt"}, "", false}),
    [](const ::testing::TestParamInfo<TopLevelCase>& info) { return std::string(info.param.name); });

TEST(TopLevel, MissingFolderIsNoLeftOutPass)
{
    TempTree tree;
    EXPECT_FALSE(
        OnlyLeftOutFoldersHold(tree.path(QStringLiteral("gone/")), QString(), false, false, QString(), QString()));
}

class LeftOutJob : public ::testing::Test {
protected:
    TDataRec entry()
    {
        TDataRec e;
        e.BackUpName = QStringLiteral("BackUpList");
        e.TagetDir = tree.mkdir(QStringLiteral("work"));
        e.RevisionPath = tree.path(QStringLiteral("rev/"));
        e.RevisionCopyF = true;
        e.MirroringF = false;
        e.SubFoldercopyF = false;
        e.CopyExt.clear();
        e.ExttaisyoF = false;
        tree.write(QStringLiteral("work/drawings/plan.dwg"), "plan");
        return e;
    }

    void run(TbackUpState st, std::vector<TDataRec> entries, const TSycCopyParam& p = {})
    {
        state.BeginJob();
        TBackUpJobThread job(st, false, false, p, TDeleteFolderParam{}, host, std::move(entries), 0, settings, state);
        job.Execute();
        host.log.WriteJobSummary(true, false, state);
    }

    TempTree tree;
    TJobSettings settings;
    TJobState state;
    RecordingHost host;
};

TEST_F(LeftOutJob, FirstBackUpOfAFolderWithOnlySubfoldersSaysWhy)
{
    run(TbackUpState::stBackUP, {entry()});
    EXPECT_EQ(state.CopiedCount, 0);
    EXPECT_EQ(state.LeftOutFolders, QStringList{tree.path(QStringLiteral("work/"))});
    EXPECT_EQ(state.LeftOutEntries, QList<int>{0});
    // The note stands in the summary, on the pane and in the log file.
    const QString note = LeftOutLine(tree.path(QStringLiteral("work/")));
    EXPECT_TRUE(host.log.LogLines.contains(note));
    EXPECT_EQ(host.paneRows.last(), note);
    EXPECT_TRUE(note.contains(QStringLiteral("ｻﾌﾞﾌｫﾙﾀﾞもｺﾋﾟｰする")));
}

TEST_F(LeftOutJob, PassesThatSelectSomethingOrDescendAreNotNoted)
{
    TDataRec withTop = entry();
    tree.write(QStringLiteral("work/readme.txt"), "r");
    run(TbackUpState::stBackUP, {withTop});
    EXPECT_EQ(state.CopiedCount, 1);
    EXPECT_TRUE(state.LeftOutFolders.isEmpty());

    // The second run of the same folder copies nothing new: still no note.
    run(TbackUpState::stBackUP, {withTop});
    EXPECT_EQ(state.CopiedCount, 0);
    EXPECT_TRUE(state.LeftOutFolders.isEmpty());

    TempTree other;
    TDataRec descending = entry();
    descending.SubFoldercopyF = true;
    descending.RevisionPath = other.path(QStringLiteral("rev/"));
    run(TbackUpState::stBackUP, {descending});
    EXPECT_GE(state.CopiedCount, 1);
    EXPECT_TRUE(state.LeftOutFolders.isEmpty());
}

TEST_F(LeftOutJob, ErrorsAreCountedPerEntry)
{
    TDataRec missing = entry();
    missing.TagetDir = tree.path(QStringLiteral("nowhere/"));
    run(TbackUpState::stBackUP, {missing});
    ASSERT_EQ(state.EntryErrors.size(), 1);
    EXPECT_EQ(state.EntryErrors[0].first, 0);
    EXPECT_EQ(state.EntryErrors[0].second, state.ErrorCount.load());
    EXPECT_GE(state.ErrorCount, 1);
    EXPECT_TRUE(state.LeftOutFolders.isEmpty());
}

TEST_F(LeftOutJob, SynchronisedCopyWithoutSubfoldersIsNotedToo)
{
    TSycCopyParam p;
    p.cRecindex = 0;
    p.cOpcopyNo = 1;
    p.cPath1 = tree.mkdir(QStringLiteral("sync1"));
    p.cPath2 = tree.mkdir(QStringLiteral("sync2"));
    p.cSubFolderCopyF = false;
    p.cExttaisyoF = false;
    tree.write(QStringLiteral("sync1/sub/a.txt"), "a");
    run(TbackUpState::stManualSycCopy, {entry()}, p);
    EXPECT_EQ(state.LeftOutFolders, QStringList{p.cPath1});
    EXPECT_FALSE(QFileInfo::exists(p.cPath2 + QStringLiteral("sub/a.txt")));

    // With a file at the top of either side, the copy had work to do.
    tree.write(QStringLiteral("sync2/b.txt"), "b");
    run(TbackUpState::stManualSycCopy, {entry()}, p);
    EXPECT_TRUE(state.LeftOutFolders.isEmpty());
}

} // namespace
