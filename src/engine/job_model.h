#pragma once

#include "engine/data_rec.h"

#include <QString>
#include <QStringList>

#include <atomic>

class TJobLog;

// What started a job.
enum class TbackUpState {
    stBackUP,
    stOpen,
    stClose,
    stTask,
    stManualRevCopy,
    stManualMirrCopy,
    stManualSycCopy,
    stAllBackUP,
    stAllManualRevCopy,
    stAllManualMirrCopy,
    stAllManualSyc1Copy,
    stAllManualSyc2Copy,
    stAllManualSyccopy,
    stFileMante,
};

// One synchronised copy. Folders end in "/".
struct TSycCopyParam {
    qint32 cRecindex = 0;
    qint32 cOpcopyNo = 1;
    QString cPath1;
    QString cPath2;
    QString cBackUpExt;
    QString cRejpath;
    QString callRejpath;
    bool cDelFileF = false;
    bool cSubFolderCopyF = false;
    bool cExttaisyoF = true;
    bool cFolderTaisyoF = false;
    bool cOnewaycopyF = false;
    bool cUpdateListF = false;
    bool cbattonCopyF = false;
    bool cDontNewWriteF = false;
};

// One deletion of old revision folders.
struct TDeleteFolderParam {
    qint32 dRecindex = 0;
    QString dTagetDir;
    QString dCurrentpath;
    qint32 dDelTime = 14;
    bool dRenamerejF = true;
    bool dAlldelF = false;
};

// The state of the job that runs or ran last. The window thread resets it
// before a job and reads it after; while the job runs, the job thread counts
// (and the window thread may count a refused task start), so the counters are
// atomic.
struct TJobState {
    std::atomic<bool> JobRunningF{false};
    std::atomic<bool> AbortF{false};
    std::atomic<int> ErrorCount{0};
    std::atomic<int> CopiedCount{0};
    std::atomic<int> DeletedFileCount{0};
    std::atomic<int> DeletedFolderCount{0};
    // Written by the job thread only while it runs.
    std::atomic<bool> YesToAllF{false};
    // Hand-over files used by the job, deleted when it ends.
    QStringList UsedSynchroFiles;

    // The reset of the job start: stop flag and counters cleared, running set.
    void BeginJob();
};

// The settings a job reads from the system settings, filled by the window
// before the job starts.
struct TJobSettings {
    bool PrintLev1F = true; // progress lines shown
    bool PrintLev2F = true; // copied and deleted files shown
    bool PrintLev3F = true; // warnings shown
    bool PrintLev4F = true; // errors shown
    bool RecycleDeleteF = true;
    bool AllModeF = false;
};

// Which copy kinds the trigger asks for on the entry. Callers pass false in
// all four; stManualSycCopy and stFileMante leave them unchanged.
void GetJobState(const TDataRec& entry, TbackUpState State, bool& revisioncopyF, bool& MirrorCopyF, bool& SycCopy1F,
                 bool& SycCopy2F);

// Whether the trigger runs over all entries, and whether it belongs to all
// mode (the header then says "すべての").
bool StateRunsAllEntries(TbackUpState State);
bool StateIsAllMode(TbackUpState State);
// The kind text of the job header: "ｽｹｼﾞｭｰﾙされたﾀｽｸの" for a scheduled task,
// else "ｺﾋﾟｰ".
QString JobKindText(TbackUpState State);
// Progress steps of a job: four per entry.
int JobProgressMaximum(bool AllF, int entryCount);

// Whether the entry's target folder exists. Otherwise errorLine is the error
// line "(022)" for the caller to report and one error is counted.
bool CheckTagetpath_com(const TDataRec& entry, TJobState& state, QString& errorLine);
// Whether a synchronised-copy folder exists; with withmakefolderF a missing
// folder is created with its parents. Failures set errorLine ("(020)" or
// "(021)") and count one error; an empty path fails without line.
bool CheckSubcopyPath_com(const QString& path1, bool withmakefolderF, TJobState& state, QString& errorLine);
// Both folders of a synchronised copy (the second is created when missing);
// every failing check's line is shown and logged.
bool CheckSyncPaths(const QString& path1, const QString& path2, TJobState& state, TJobLog& log);
