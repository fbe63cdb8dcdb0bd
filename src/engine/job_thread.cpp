/*
 * Runs one copy or maintenance job on its own thread. Execute chooses by trigger between a single
 * synchronised copy, the deletion of old revision folders and RunEntries, which sends entries
 * through RunEntryPasses: folder checks first, then deletions, the backup walk and the two
 * synchronised copies. Lines, questions and progress go to the host, while counts and per-entry
 * records go to the caller's TJobState. Stopping is cooperative: RequestStop sets a flag that the
 * steps look at between pieces of work.
 */
#include "engine/job_thread.h"

#include "engine/tree_read_ahead.h"

#include "engine/copy_workers.h"
#include "engine/trash_mover.h"
#include "engine/folder_create.h"
#include "engine/destination_overlap.h"
#include "engine/folder_checks.h"
#include "engine/folder_identity.h"
#include "engine/left_out_folders.h"
#include "platform/messages.h"
#include "engine/path_routines.h"

#include <QDir>
#include <QFileInfo>

#include <ctime>

void TJobHost::showMessage(const QString& text)
{
    MessageOK(text);
}

void TJobHost::soundBeep(int kind)
{
    SoundBeep(kind);
}

// Routes the lines of the shared file routines (write errors, job files) to
// the host for the length of the job.
class TBackUpJobThread::LineSink final : public JobLineSink {
public:
    // Keeps the sink that was installed before, and the destructor puts it back, so sinks must be
    // destroyed in the reverse order of their creation.
    explicit LineSink(TBackUpJobThread& job) : m_job(job) { m_previous = SetJobLineSink(this); }
    ~LineSink() override { SetJobLineSink(m_previous); }

    void reportLine(const QString& text, bool show, bool log) override
    {
        // A line wanted by neither the pane nor the file is dropped here and costs the host
        // nothing.
        if (show || log)
            m_job.FHost.reportLine(text, show, log);
    }
    void reportLineEnd(const QString& text, bool show, bool log) override
    {
        if (show || log)
            m_job.FHost.reportLineEnd(text, show, log);
    }
    bool errorsShown() const override { return m_job.FSettings.PrintLev4F; }
    bool shown(LineKind kind) const override { return m_job.Shown(kind); }
    void countError() override { m_job.CountError(); }

private:
    TBackUpJobThread& m_job;
    JobLineSink* m_previous = nullptr;
};

// The entries become the thread's own, so later edits to the caller's list do not reach a running
// job. TJobState holds atomics and cannot be copied: the job works on the caller's object, which
// must outlive the thread.
TBackUpJobThread::TBackUpJobThread(TbackUpState State, bool AllF, bool allmodeF, const TSycCopyParam& SycCopyParam,
                                   const TDeleteFolderParam& FDParam, TJobHost& host, std::vector<TDataRec> entries,
                                   int currentIndex, const TJobSettings& settings, TJobState& state)
    : FHost(host), FJob(state), FSettings(settings), FState(State), FAllF(AllF), FallmodeF(allmodeF),
      FSycCopyParam(SycCopyParam), FDeleteFolderParam(FDParam), FEntries(std::move(entries)),
      FCurrentIndex(currentIndex)
{
    // Folder paths are joined to names below: make sure they end in "/".
    for (TDataRec& e : FEntries) {
        e.TagetDir = AddBackslash(e.TagetDir);
        e.RevisionPath = AddBackslash(e.RevisionPath);
        e.MirrorPath = AddBackslash(e.MirrorPath);
    }
}

// The order matters: ask for the stop, wait until run() has returned, and only then release the
// workers, which the job thread may use until its end. Destroying a QThread that still runs would
// bring the program down.
TBackUpJobThread::~TBackUpJobThread()
{
    RequestStop();
    wait();
    FCopyWorkers.reset();
}

void TBackUpJobThread::StartSelfFreeing()
{
    // Connected before start() so that even a very short job cannot finish unnoticed. The object
    // must come from new, and the caller must not rely on its pointer once the job may have ended.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    start();
}

void TBackUpJobThread::run()
{
    Execute();
}

void TBackUpJobThread::RequestStop()
{
    // StopRequested reads this flag; the interruption request serves code that asks the QThread
    // instead. AbortF, which picks the summary's wording, is not set here.
    FStop = true;
    requestInterruption();
}

bool TBackUpJobThread::StopRequested() const
{
    // Relaxed order is enough because the flag stands alone: no other data is read on the strength
    // of it.
    return FStop.load(std::memory_order_relaxed);
}

bool TBackUpJobThread::Shown(LineKind kind) const
{
    switch (kind) {
    case LineKind::Always:
        return true;
    case LineKind::Progress:
        return FSettings.PrintLev1F;
    case LineKind::Files:
        return FSettings.PrintLev2F;
    case LineKind::Warnings:
        return FSettings.PrintLev3F;
    case LineKind::Errors:
        return FSettings.PrintLev4F;
    case LineKind::ProgressOrFiles:
        return FSettings.PrintLev1F || FSettings.PrintLev2F;
    }
    return false;
}

void TBackUpJobThread::Report(const QString& text, LineKind kind, bool log)
{
    // A hidden line still goes to the host when it is to be logged, with show false.
    const bool show = Shown(kind);
    if (show || log)
        FHost.reportLine(text, show, log);
}

void TBackUpJobThread::ReportEnd(const QString& text, LineKind kind, bool log)
{
    const bool show = Shown(kind);
    if (show || log)
        FHost.reportLineEnd(text, show, log);
}

void TBackUpJobThread::CountError()
{
    ++FJob.ErrorCount;
}

void TBackUpJobThread::Execute()
{
    // Being a local object, the sink is taken out again however the function ends.
    LineSink sink(*this);
    RecycleF = FSettings.RecycleDeleteF;
    struct timespec now { };
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Wall-clock time of the job start in nanoseconds since the epoch; 5 s and 7 ns become
    // 5000000007. The 64-bit cast has to come before the multiplication.
    FStartNs = qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
    // An exception that left run() would end the whole program.
    try {
        switch (FState) {
        case TbackUpState::stManualSycCopy: {
            const int errorsBefore = FJob.ErrorCount.load();
            SyncResult = SyncCopyJob(FSycCopyParam);
            // The entry is charged with the difference only: a count of 2 before and 5 after
            // records 3 errors.
            FJob.EntryErrors.append({FSycCopyParam.cRecindex, FJob.ErrorCount - errorsBefore});
            // With subfolders included nothing is left out, and after a stop an unfinished copy
            // would say nothing about the selection.
            if (!StopRequested() && !FSycCopyParam.cSubFolderCopyF)
                NoteLeftOutSync(FSycCopyParam.cRecindex, FSycCopyParam.cPath1, FSycCopyParam.cPath2,
                                FSycCopyParam.cBackUpExt, FSycCopyParam.cExttaisyoF, FSycCopyParam.cFolderTaisyoF,
                                FSycCopyParam.cRejpath, FSycCopyParam.callRejpath);
            break;
        }
        case TbackUpState::stFileMante:
            // Maintenance deletes for good.
            RecycleF = false;
            // The setting is overridden for this job only, through RecycleF, which each Execute
            // loads afresh from FSettings.
            if (FDeleteFolderParam.dAlldelF) {
                for (int i = 0; i < EntryCount() && !StopRequested(); ++i) {
                    // Every entry gets a fresh copy with its own index and folders, but the
                    // retention days are the ones given for the whole run, not the entry's
                    // AutodelDay.
                    TDeleteFolderParam param = FDeleteFolderParam;
                    param.dRecindex = i;
                    param.dTagetDir = Entry(i).RevisionPath;
                    param.dCurrentpath = Entry(i).RevisionPath;
                    DeleteOldFolders(param);
                }
            } else {
                DeleteOldFolders(FDeleteFolderParam);
            }
            break;
        default:
            RunEntries();
            break;
        }
    } catch (...) {
        // An unexpected failure outside the walks ends the job; it counts as
        // an error so the summary does not read as a clean run.
        CountError();
    }
    // Every copy handed to them has been taken back by its walk.
    FCopyWorkers.reset();
}

void TBackUpJobThread::RunEntries()
{
    // The two missing flags are members set deep inside the checks, so they are cleared per entry;
    // otherwise one entry's missing folder would show in the next one's outcome. The outcome is
    // recorded even for an entry that was stopped.
    auto runOne = [this](int index) {
        const int errorsBefore = FJob.ErrorCount;
        FTargetMissingF = false;
        FMirrorMissingF = false;
        // True when at least one copy kind remained on after the checks; errors during the copying
        // do not make it false.
        const bool applied = RunEntry(index, FState);
        const TDataRec& e = Entry(index);
        FJob.EntryOutcomes.push_back({index, e.BackUpName, FJob.ErrorCount - errorsBefore, FTargetMissingF,
                                      FMirrorMissingF, e.TagetDir, e.MirrorPath});
        // A copy that was stopped part-way is not a completed copy.
        if (applied && !StopRequested())
            FHost.markBackUpDone(index);
    };
    if (FAllF) {
        for (int i = 0; i < EntryCount(); ++i) {
            if (StopRequested())
                break;
            runOne(i);
        }
    } else if (FCurrentIndex >= 0 && FCurrentIndex < EntryCount() && !StopRequested()) {
        runOne(FCurrentIndex);
    }
}

namespace {

// Folders are listed per pass but an entry only once: if both synchronised copies of entry 2 leave
// everything out, two folders and a single index are added.
void noteLeftOut(TJobState& job, int index, const QString& folder)
{
    job.LeftOutFolders.append(folder);
    if (!job.LeftOutEntries.contains(index))
        job.LeftOutEntries.append(index);
}

} // namespace

// Called after the copy, so a file that was copied is seen at the top level and prevents the note.
// Returns true only when a note was made.
bool TBackUpJobThread::NoteLeftOutSync(int index, const QString& path1, const QString& path2, const QString& extList,
                                       bool extOnlyListedF, bool firstOnlyListedF, const QString& firstList,
                                       const QString& deeperList)
{
    const QString a = AddBackslash(path1);
    const QString b = AddBackslash(path2);
    if (a.isEmpty() || b.isEmpty())
        return false;
    // Both sides select nothing where the copy looks, and one of them holds
    // the user's files below.
    const TTopLevelSelection sa =
        ReadTopLevelSelection(a, extList, extOnlyListedF, firstOnlyListedF, firstList, deeperList);
    const TTopLevelSelection sb =
        ReadTopLevelSelection(b, extList, extOnlyListedF, firstOnlyListedF, firstList, deeperList);
    // If folder 1 has only subfolders and folder 2 is empty, folder 1 is noted; if both have
    // subfolders, folder 1 is named. One selected file on either side, or a side that could not be
    // read, means no note.
    if (!sa.readF || !sb.readF || sa.fileF || sb.fileF || !(sa.subfolderF || sb.subfolderF))
        return false;
    noteLeftOut(FJob, index, sa.subfolderF ? a : b);
    return true;
}

bool TBackUpJobThread::RunEntry(int index, TbackUpState State)
{
    const int errorsBefore = FJob.ErrorCount.load();
    const bool any = RunEntryPasses(index, State);
    FJob.EntryErrors.append({index, FJob.ErrorCount - errorsBefore});
    return any;
}

bool TBackUpJobThread::RunEntryPasses(int index, TbackUpState State)
{
    const TDataRec& e = Entry(index);
    DiskErr1 = 0;
    DiskErr2 = 0;

    bool revisionF = false, mirrorF = false, sync1F = false, sync2F = false;
    // The flags start as false because some triggers leave them untouched.
    GetJobState(e, State, revisionF, mirrorF, sync1F, sync2F);

    auto targetExists = [&] {
        QString line;
        // The check refers to local variables, so it must not be run after runPathCheck has
        // returned.
        const bool ok = FHost.runPathCheck([&] { return CheckTagetpath_com(e, FJob, line); });
        // Logged as well: a scheduled run's log must say why it failed.
        if (!ok && !line.isEmpty())
            Report(line, LineKind::Errors, true);
        if (!ok)
            FTargetMissingF = true;
        return ok;
    };
    // The settings come first in each condition, so a kind that is switched off checks no folder
    // and counts no error.
    revisionF = revisionF && e.RevisionCopyF && targetExists();
    // CheckMirrorPath comes last because it may create the mirror folder, which should not happen
    // for a missing target.
    mirrorF = mirrorF && e.MirroringF && targetExists() && CheckMirrorPath(index);
    sync1F = sync1F && e.subcopy1F;
    sync2F = sync2F && e.subcopy2F;

    Report(QStringLiteral("------------") + e.BackUpName + QStringLiteral("------------"), LineKind::Always, false);
    const bool any = revisionF || mirrorF || sync1F || sync2F;

    FHost.trimItemList(index);

    // Old revisions go before the new copy is made, using the entry's own retention days.
    if (revisionF && e.AutodelF && !StopRequested()) {
        Report(e.RevisionPath + QStringLiteral(" の古いﾘﾋﾞｼﾞｮﾝﾌｫﾙﾀﾞを削除しています..."), LineKind::Progress, false);
        TDeleteFolderParam param;
        param.dRecindex = index;
        param.dTagetDir = e.RevisionPath;
        param.dCurrentpath = e.RevisionPath;
        param.dDelTime = e.AutodelDay;
        param.dRenamerejF = true;
        param.dAlldelF = false;
        DeleteOldFolders(param);
    }
    // This depends on the target check above: mirroring deletes what the target lacks, so a target
    // that is merely not mounted would otherwise look like one whose files are all gone.
    if (mirrorF && e.MirrorDelF && !StopRequested()) {
        Report(e.MirrorPath + QStringLiteral(" のﾐﾗｰﾘﾝｸﾞ削除をしています..."), LineKind::Always, false);
        MirrorDeleteWalk(index);
    }
    // Stepped whether or not the pass ran, as are the three below, so that each entry adds the
    // four steps JobProgressMaximum counts on.
    StepProgress();

    if ((revisionF || mirrorF) && !StopRequested()) {
        Report(e.TagetDir + QStringLiteral(" のﾊﾞｯｸｱｯﾌﾟをしています..."), LineKind::Always, true);
        // One walk serves both kinds; mirrorF and revisionF tell it which copies to make.
        BackupWalk(index, e.TagetDir, false, e.FoldertaisyoF, mirrorF, revisionF, e.AllRejectPath, e.RejectPath);
        if (!e.SubFoldercopyF && !StopRequested()
            && OnlyLeftOutFoldersHold(AddBackslash(e.TagetDir), e.CopyExt, e.ExttaisyoF, e.FoldertaisyoF, e.RejectPath,
                                      e.AllRejectPath))
            noteLeftOut(FJob, index, AddBackslash(e.TagetDir));
    }
    StepProgress();

    if (sync1F) {
        EntrySyncCopy(State, index, 1);
        if (!e.SubFoldercopyop1 && !StopRequested())
            NoteLeftOutSync(index, e.SubcopyPath1_1, e.SubcopyPath1_2, e.SubCopyExt1, e.subcopy1ExttaisyoF,
                            e.subcopy1FoldertaisyoF, e.SubcopyRejPath1, e.allSubcopyRejPath1);
    }
    StepProgress();
    if (sync2F) {
        EntrySyncCopy(State, index, 2);
        if (!e.SubFoldercopyop2 && !StopRequested())
            NoteLeftOutSync(index, e.SubcopyPath2_1, e.SubcopyPath2_2, e.SubCopyExt2, e.subcopy2ExttaisyoF,
                            e.subcopy2FoldertaisyoF, e.SubcopyRejPath2, e.allSubcopyRejPath2);
    }
    StepProgress();
    return any;
}

// The refusals come before anything is created, so a mirror path that is turned down leaves no new
// folder behind. The first failing test reports, counts one error and ends the check.
bool TBackUpJobThread::CheckMirrorPath(int index)
{
    const TDataRec& e = Entry(index);
    // A mirror that is the target folder under another name, or lies inside
    // it or around it, would copy files onto themselves and delete or move
    // the only copy.
    if (!e.MirrorPath.isEmpty() && FoldersOverlap(e.TagetDir, e.MirrorPath)) {
        Report(QStringLiteral("Error:") + e.BackUpName + QStringLiteral("\r\n")
                   + QStringLiteral("のﾐﾗｰﾊﾟｽと対象ﾌｫﾙﾀﾞが同じﾌｫﾙﾀﾞか、一方が他方の中にあります"),
               LineKind::Errors, true);
        CountError();
        return false;
    }
    // A mirroring deletes from its folder whatever the target folder lacks:
    // the entry's snapshots, or another entry's copies, there would go.
    if (RevisionPathInMirror(e)) {
        Report(QStringLiteral("Error:") + e.BackUpName + QStringLiteral("\r\n")
                   + QStringLiteral("のﾘﾋﾞｼﾞｮﾝﾊﾟｽがﾐﾗｰﾊﾟｽと同じﾌｫﾙﾀﾞか、その中にあります"),
               LineKind::Errors, true);
        CountError();
        return false;
    }
    // Looks through the whole list, including entries this job will not run, because their copies
    // would be deleted just the same.
    for (int other = 0; other < EntryCount(); ++other) {
        if (other == index || !MirrorInMirroring(e, Entry(other)))
            continue;
        Report(QStringLiteral("Error:") + e.BackUpName + QStringLiteral("\r\n")
                   + QStringLiteral("のﾐﾗｰﾊﾟｽと同じﾌｫﾙﾀﾞか、その中に ") + Entry(other).BackUpName
                   + QStringLiteral(" のﾐﾗｰﾊﾟｽがあります"),
               LineKind::Errors, true);
        CountError();
        return false;
    }
    // A missing mirror folder is made only where its parent is: a mirror on
    // a medium that is not mounted must not become a folder on the local
    // disk under the bare mount point.
    bool ok = !e.MirrorPath.isEmpty() && MakeLastFolder(e.MirrorPath);
    ok = ok && IsWritableFolder(AddBackslash(e.MirrorPath), false);
    if (ok) {
        // Recorded while the folder is known to be there, so that RootUnchanged can later notice
        // another folder at the same path, such as a bare mount point.
        FixRootIdentity(e.MirrorPath);
        return true;
    }
    Report(QStringLiteral("Error:") + e.BackUpName + QStringLiteral("\r\n")
               + QStringLiteral("のﾐﾗｰﾊﾟｽが見つからないか、書き込みができません(009)"),
           LineKind::Errors, true);
    CountError();
    // Set for this failure alone; the refusals above are faults in the settings, not a missing
    // folder.
    FMirrorMissingF = true;
    return false;
}

void TBackUpJobThread::FixRootIdentity(const QString& root)
{
    TFolderId id;
    if (FolderIdOf(root, id))
        FRootIds.insert(root, id);
    else
        FRootIds.remove(root);
}

bool TBackUpJobThread::RootUnchanged(const QString& root)
{
    const auto fixed = FRootIds.constFind(root);
    TFolderId now;
    // Without a recorded identity the present folder becomes the reference and is accepted. After
    // that, a root whose identity cannot be read counts as changed.
    if (fixed == FRootIds.constEnd()) {
        FixRootIdentity(root);
        return true;
    }
    return FolderIdOf(root, now) && now == *fixed;
}

bool TBackUpJobThread::EnsureFolder(const QString& folder, const QString& likeFolder, const QString& root)
{
    if (QFileInfo(folder).isDir())
        return true;
    const auto makeChain = [&] {
        return likeFolder.isEmpty() ? QDir().mkpath(folder) : MakeFolderLike(folder, likeFolder);
    };
    // With a root given, three steps must succeed in this order: the root is there or can be made
    // under its existing parent, it is still the same folder, and only then is the chain below it
    // built. A bare mkpath would also create a missing root, and so fill the local disk under an
    // unmounted medium.
    const bool made = root.isEmpty() ? makeChain() : MakeLastFolder(root) && RootUnchanged(root) && makeChain();
    if (!made) {
        Report(QStringLiteral("Error:") + folder + QStringLiteral(" ﾌｫﾙﾀﾞが作成できません(006)"), LineKind::Errors,
               true);
        CountError();
        return false;
    }
    QString text = QStringLiteral("   ") + folder + QStringLiteral(" ﾌｫﾙﾀﾞを作成しました。");
    // Folders on some network mounts appear a moment after their creation.
    while (!QFileInfo(folder).isDir() && !StopRequested()) {
        // Only replaces the text; the report after the loop gives one line, either created or
        // waiting, however many rounds pass.
        text = QStringLiteral("   ") + folder + QStringLiteral(" ﾌｫﾙﾀﾞの生成を待っています...");
        QThread::msleep(100);
    }
    Report(text, LineKind::ProgressOrFiles, false);
    return true;
}

void TBackUpJobThread::AskConfirm(const QString& text)
{
    // The answer stays in a member, so it has to be read before the next question overwrites it.
    DialogResult = FHost.askConfirm(text);
}

void TBackUpJobThread::StepProgress()
{
    FHost.stepProgress();
}
