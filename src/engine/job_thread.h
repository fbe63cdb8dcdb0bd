#pragma once

#include "app/data_rec.h"
#include "engine/job_host.h"
#include "engine/job_lines.h"
#include "engine/job_model.h"

#include <QStringList>
#include <QThread>

#include <atomic>
#include <vector>

// One job on its own thread: the copies of one entry or of all entries in a
// fixed order, a synchronised copy from its dialog, or a maintenance run.
// It reads its own copy of the entries and hands everything the window must
// do (lines, questions, progress, item lists, stamps) to the host, waiting
// for each. The stop request is polled after every directory entry.
class TBackUpJobThread : public QThread {
    Q_OBJECT

public:
    // entries: the entries as the window holds them; currentIndex: the
    // current entry (the one a job over a single entry runs on).
    TBackUpJobThread(TbackUpState State, bool AllF, bool allmodeF, const TSycCopyParam& SycCopyParam,
                     const TDeleteFolderParam& FDParam, TJobHost& host, std::vector<TDataRec> entries, int currentIndex,
                     const TJobSettings& settings, TJobState& state);
    ~TBackUpJobThread() override;

    // Starts the thread; the object deletes itself once the thread finished
    // (after every handler of finished() has run).
    void StartSelfFreeing();

    // The job itself; run() calls it on the job thread. Tests may call it on
    // their own thread.
    void Execute();

    // The stop command: honoured at the job's stop points; a file copy under
    // way is finished first.
    void RequestStop();
    bool StopRequested() const;

    qint16 DialogResult = 0;
    // The result of the synchronised copy run from its dialog.
    int SyncResult = 0;

protected:
    void run() override;

    // Steps that belong to the other copy kinds. The walks call them at
    // their places in the fixed order; until those copies are built they do
    // nothing.
    // The incremental copy of one folder of the target tree, called by the
    // backup walk after the folder's snapshot and data file.
    virtual void IncrementalStep(int index, const QString& folder);
    // Removes from the mirror what the target tree no longer has.
    virtual void MirrorDeleteWalk(int index);
    // Deletes snapshot folders older than the retention period.
    virtual void DeleteOldFolders(const TDeleteFolderParam& param);
    // Synchronised copy 1 or 2 of an entry.
    virtual void EntrySyncCopy(TbackUpState State, int index, int copyNo);
    // The synchronised copy started from its dialog; returns its result.
    virtual int SyncCopyJob(const TSycCopyParam& param);

    // Shared with the copy steps.
    void RunEntries();
    bool RunEntry(int index, TbackUpState State);
    bool EnsureFolder(const QString& folder);
    bool CheckMirrorPath(int index);
    void AskConfirm(const QString& text);
    void StepProgress();
    void BackupWalk(int index, const QString& folder, bool deeperF, bool firstOnlyListedF, bool mirrorF, bool revisionF,
                    const QString& deeperList, const QString& firstList);
    // Copies the named files of folder into a new snapshot folder: 0 done,
    // 1 a failure, 2 destination full or refusing writes.
    int MakeSnapshot(int index, const QString& folder, const QStringList& names);

    // A line through the host when its category is shown or it is logged.
    void Report(const QString& text, LineKind kind, bool log);
    void ReportEnd(const QString& text, LineKind kind, bool log);
    // Whether a line of the category would go anywhere (so it need not be
    // built when not).
    bool Wanted(LineKind kind, bool log) const { return log || Shown(kind); }
    bool Shown(LineKind kind) const;
    void CountError();

    const TDataRec& Entry(int index) const { return FEntries[size_t(index)]; }
    int EntryCount() const { return int(FEntries.size()); }

    TJobHost& FHost;
    TJobState& FJob;
    TJobSettings FSettings;
    TbackUpState FState;
    bool FAllF;
    bool FallmodeF;
    TSycCopyParam FSycCopyParam;
    TDeleteFolderParam FDeleteFolderParam;
    std::vector<TDataRec> FEntries;
    int FCurrentIndex;
    bool RecycleF = false;
    quint8 DiskErr1 = 0;
    quint8 DiskErr2 = 0;

private:
    class LineSink;
    friend class LineSink;

    std::atomic<bool> FStop{false};
};
