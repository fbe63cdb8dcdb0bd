#pragma once

#include "engine/data_rec.h"
#include "engine/timing.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <atomic>
#include <vector>

class TJobLog;

// What started a job.
enum class TbackUpState {
    stBackUP,            // BackUP command on the current entry
    stOpen,              // copy at program start (also the command that repeats it), all entries
    stClose,             // copy at program end, all entries
    stTask,              // copy of a scheduled-task ("/t") start, all entries
    stManualRevCopy,     // revision copy command on the current entry
    stManualMirrCopy,    // incremental copy / mirroring command on the current entry
    stManualSycCopy,     // one synchronised copy started from its dialog
    stAllBackUP,         // BackUP over all entries (all mode)
    stAllManualRevCopy,  // revision copy over all entries (all mode)
    stAllManualMirrCopy, // incremental copy / mirroring over all entries (all mode)
    stAllManualSyc1Copy, // synchronised copy 1 over all entries
    stAllManualSyc2Copy, // synchronised copy 2 over all entries
    stAllManualSyccopy,  // both synchronised copies over all entries (all mode)
    stFileMante,         // maintenance: deletion of old revision folders
};

// One synchronised copy. Folders end in "/".
struct TSycCopyParam {
    qint32 cRecindex = 0;         // index of the entry the copy belongs to
    qint32 cOpcopyNo = 1;         // which synchronised copy of the entry: 1 or 2
    QString cPath1;               // first folder (the source of a one-way copy)
    QString cPath2;               // second folder (the destination of a one-way copy)
    QString cBackUpExt;           // extension list
    QString cRejpath;             // first-level folder list
    QString callRejpath;          // folders skipped below the first level
    bool cDelFileF = false;       // delete destination files that the source lacks
    bool cSubFolderCopyF = false; // include sub-folders
    bool cExttaisyoF = true;      // cBackUpExt lists the extensions to copy (true) or to skip (false)
    bool cFolderTaisyoF = false;  // cRejpath lists the only first-level folders (true) or skipped ones (false)
    bool cOnewaycopyF = false;    // one-way copy from folder 1 to folder 2 instead of both ways
    bool cUpdateListF = false;    // enter copied files into the entry's item list
    bool cbattonCopyF = false;    // hand the one-way copy over through a hand-over file
    bool cDontNewWriteF = false;  // never overwrite a newer destination file
};

// One deletion of old revision folders.
struct TDeleteFolderParam {
    qint32 dRecindex = 0;    // index of the entry
    QString dTagetDir;       // folder named in messages
    QString dCurrentpath;    // folder searched for revision folders, ending in "/"
    qint32 dDelTime = 14;    // retention in days
    bool dRenamerejF = true; // skip folders the user renamed; carried only, renamed folders are never candidates
    bool dAlldelF = false;   // run over the revision folders of every entry
};

// How one entry's part of a job went, for word after an unattended run.
struct TEntryOutcome {
    int index = -1;
    QString name;
    int errors = 0;
    bool targetMissing = false; // the target folder was not there
    bool mirrorMissing = false; // the mirror folder could not be found or made
    QString targetDir;
    QString mirrorPath;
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
    // Bytes of the plain files the deletions of the job removed.
    std::atomic<qint64> DeletedByteCount{0};
    // Written by the job thread only while it runs.
    std::atomic<bool> YesToAllF{false};
    // Hand-over files used by the job, deleted when it ends.
    QStringList UsedSynchroFiles;
    // Folders of passes that selected no file because all that they hold is
    // in subfolders the pass leaves out; the summary names them.
    QStringList LeftOutFolders;
    // The errors of each entry the job ran, by entry index (written by the
    // job thread only while it runs).
    QList<QPair<int, int>> EntryErrors;
    // Entries whose pass selected nothing with subfolders left out.
    QList<int> LeftOutEntries;
    // One record per entry the job ran, written by the job thread only
    // while it runs.
    std::vector<TEntryOutcome> EntryOutcomes;

    // The reset of the job start: stop flag and counters cleared, running set.
    void BeginJob();
};

// The settings a job reads from the system settings, filled by the window
// before the job starts.
struct TJobSettings {
    bool PrintLev1F = true;     // progress lines shown
    bool PrintLev2F = true;     // copied and deleted files shown
    bool PrintLev3F = true;     // warnings shown
    bool PrintLev4F = true;     // errors shown
    bool RecycleDeleteF = true; // deletions go to the desktop trash
    bool AllModeF = false;      // the copy commands act on all entries
    TReadTiming reading;        // how far the walks trust what they read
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
// folder is created with its parents. A relative folder is neither looked
// for nor created: it fails. Failures set errorLine ("(020)" or "(021)")
// and count one error; an empty path fails without line.
bool CheckSubcopyPath_com(const QString& path1, bool withmakefolderF, TJobState& state, QString& errorLine);
// Both folders of a synchronised copy (the second is created when missing);
// every failing check's line is shown and logged.
bool CheckSyncPaths(const QString& path1, const QString& path2, TJobState& state, TJobLog& log);
