/*
 * Decides what a job does with an entry and whether its folders can be used. BeginJob resets the
 * shared TJobState, GetJobState turns the trigger and the entry's settings into four copy kinds,
 * and the check functions test folders before a copy. A failed check counts its error in the state
 * itself but hands the line back through errorLine, so the caller must report the line and must
 * not count again; CheckSyncPaths does that reporting for a pair of folders.
 */
#include "engine/job_model.h"

#include "engine/folder_checks.h"
#include "engine/job_log.h"

#include <QDir>
#include <QFileInfo>

// Must run before the job thread starts: the lists cleared here are not atomic, and the job thread
// appends to them.
void TJobState::BeginJob()
{
    AbortF = false;
    ErrorCount = 0;
    CopiedCount = 0;
    DeletedFileCount = 0;
    DeletedFolderCount = 0;
    DeletedByteCount = 0;
    EntryOutcomes.clear();
    JobRunningF = true;
    YesToAllF = false;
    LeftOutFolders.clear();
    EntryErrors.clear();
    LeftOutEntries.clear();
}

void GetJobState(const TDataRec& e, TbackUpState State, bool& revisioncopyF, bool& MirrorCopyF, bool& SycCopy1F,
                 bool& SycCopy2F)
{
    // Writes all four results at once, so no trigger that calls it can leave an old value in one
    // of them.
    auto set = [&](bool r, bool m, bool c1, bool c2) {
        revisioncopyF = r;
        MirrorCopyF = m;
        SycCopy1F = c1;
        SycCopy2F = c2;
    };
    switch (State) {
    case TbackUpState::stBackUP:
        set(e.BackUpSycF_r, e.BackUpSycF_m, e.BackUpSycF_C1, e.BackUpSycF_C2);
        break;
    case TbackUpState::stOpen:
        set(e.OpenSycF_r, e.OpenSycF_m, e.OpenSycF_C1, e.OpenSycF_C2);
        break;
    case TbackUpState::stClose:
        set(e.CloseSycF_r, e.CloseSycF_m, e.CloseSycF_C1, e.CloseSycF_C2);
        break;
    case TbackUpState::stTask:
        set(e.TaskSycF_r, e.TaskSycF_m, e.TaskSycF_C1, e.TaskSycF_C2);
        break;
    // The single-entry commands ignore the entry's stored choices and ask for exactly one kind.
    case TbackUpState::stManualRevCopy:
        set(true, false, false, false);
        break;
    case TbackUpState::stManualMirrCopy:
        set(false, true, false, false);
        break;
    case TbackUpState::stAllBackUP:
        set(e.AllSycF_r, e.AllSycF_m, e.AllSycF_C1, e.AllSycF_C2);
        break;
    // The all-mode commands can narrow an entry's choice but not widen it: with AllSycF_r false, a
    // revision copy over all entries asks for nothing on this entry.
    case TbackUpState::stAllManualRevCopy:
        set(e.AllSycF_r, false, false, false);
        break;
    case TbackUpState::stAllManualMirrCopy:
        set(false, e.AllSycF_m, false, false);
        break;
    case TbackUpState::stAllManualSyc1Copy:
        set(false, false, e.AllSycF_C1, false);
        break;
    case TbackUpState::stAllManualSyc2Copy:
        set(false, false, false, e.AllSycF_C2);
        break;
    case TbackUpState::stAllManualSyccopy:
        set(false, false, e.AllSycF_C1, e.AllSycF_C2);
        break;
    // Execute handles these two without asking for copy kinds, so the caller's values stay.
    case TbackUpState::stManualSycCopy:
    case TbackUpState::stFileMante:
        break;
    }
}

bool StateIsAllMode(TbackUpState State)
{
    switch (State) {
    case TbackUpState::stAllBackUP:
    case TbackUpState::stAllManualRevCopy:
    case TbackUpState::stAllManualMirrCopy:
    case TbackUpState::stAllManualSyc1Copy:
    case TbackUpState::stAllManualSyc2Copy:
    case TbackUpState::stAllManualSyccopy:
        return true;
    default:
        return false;
    }
}

bool StateRunsAllEntries(TbackUpState State)
{
    // The program's own start, close and scheduled runs cover every entry
    // without being all mode.
    return StateIsAllMode(State) || State == TbackUpState::stOpen || State == TbackUpState::stClose
           || State == TbackUpState::stTask;
}

QString JobKindText(TbackUpState State)
{
    return State == TbackUpState::stTask ? QStringLiteral("ｽｹｼﾞｭｰﾙされたﾀｽｸの") : QStringLiteral("ｺﾋﾟｰ");
}

int JobProgressMaximum(bool AllF, int entryCount)
{
    // The four steps match the StepProgress calls in RunEntryPasses; three entries give 12. A pass
    // added there with its own step needs this factor raised.
    return AllF ? 4 * entryCount : 4;
}

bool CheckTagetpath_com(const TDataRec& entry, TJobState& state, QString& errorLine)
{
    if (!entry.TagetDir.isEmpty() && QFileInfo(entry.TagetDir).isDir())
        return true;
    errorLine = QStringLiteral("Error:") + entry.BackUpName + QStringLiteral("の対象ﾌｫﾙﾀﾞが見つかりません(022)");
    ++state.ErrorCount;
    return false;
}

bool CheckSubcopyPath_com(const QString& path1, bool withmakefolderF, TJobState& state, QString& errorLine)
{
    // Fails without a line or a count, so CheckSyncPaths can answer false while ErrorCount stays
    // the same.
    if (path1.isEmpty())
        return false;
    // A relative folder (one stored as "~/usb/" or "usb/copy/") would be
    // looked for, made and filled in whatever folder the program runs in.
    const bool relative = QDir::isRelativePath(path1);
    if (!relative && QFileInfo(path1).isDir())
        return true;
    // A relative path such as "usb/copy/" gets here even if a folder of that name exists in the
    // working directory. It then fails with 020, or with 021 when creation was allowed.
    if (!withmakefolderF) {
        errorLine = QStringLiteral("Error:") + path1 + QStringLiteral("が見つかりません(020)");
        ++state.ErrorCount;
        return false;
    }
    if (!relative && MakeLastFolder(path1))
        return true;
    errorLine = QStringLiteral("Error:") + path1 + QStringLiteral("が見つからないか、書き込みができません(021)");
    ++state.ErrorCount;
    return false;
}

bool CheckSyncPaths(const QString& path1, const QString& path2, TJobState& state, TJobLog& log)
{
    QString line1;
    QString line2;
    // Both results are taken before they are combined; a single && expression would skip the
    // second check, and its line, whenever the first fails.
    const bool ok1 = CheckSubcopyPath_com(path1, false, state, line1);
    const bool ok2 = CheckSubcopyPath_com(path2, true, state, line2);
    if (!line1.isEmpty())
        log.ReportLine(line1, true, true);
    if (!line2.isEmpty())
        log.ReportLine(line2, true, true);
    return ok1 && ok2;
}
