#pragma once

#include "engine/data_rec.h"
#include "engine/file_copy.h"
#include "engine/folder_identity.h"
#include "engine/job_host.h"
#include "engine/job_lines.h"
#include "engine/job_model.h"
#include "engine/time_resolution.h"
#include "engine/walk_policy.h"

#include <QHash>
#include <QStringList>
#include <QThread>

#include <sys/stat.h>

#include <atomic>
#include <memory>
#include <vector>

class TCopyWorkers;
class TOpenFolder;
class TPairCopyJob;
struct FolderListing;
struct TBackupWalkFolder;
struct TMirrorDeleteFolder;
struct TPairWalkFolder;
class TTrashMover;
class TTreeReadAhead;
struct TReadAheadUnit;

// Tells whether a folder on the way from a tree's root down to a folder
// (both end in "/") is a symbolic link: a copy written there would land
// outside the tree. Folders that do not exist yet are no links. The folders
// already found real are kept by level below the root: walks go depth
// first, so most of a new folder's way down is known and only its last part
// needs a look.
class TLinkChain final {
public:
    bool linkBelow(const QString& root, const QString& folder);

private:
    QString m_root;
    std::vector<QString> m_chain;
};

// What a pair walk does with the files it selects.
struct TPairWalkOptions {
    // 0 no item list; 1 copied files enter the entry's item list at their
    // place in the walk folder, 2 at their place in the partner folder.
    int itemListMode = 0;
    // Moving: the walk folder's file is deleted once the partner holds it.
    bool deleteSourceF = false;
    bool dontOverwriteNewerF = false;
    // The file line names the partner (" -> ") or the walk folder (" <- ").
    bool arrowF = true;
    bool overwriteNewerF = false;
    QString label;
    // The root of the partner tree: no folder below it may be a link, so
    // nothing is ever written outside that tree.
    QString partnerRoot;
};

// One job on its own thread: the copies of one entry or of all entries in a
// fixed order, a synchronised copy from its dialog, or a maintenance run.
// It reads its own copy of the entries and hands everything the window must
// do (lines, questions, progress, item lists, stamps) to the host: it waits
// for the answers to questions and path checks, not for what only informs
// the window. The stop request is polled after every directory entry.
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

    // The copy steps, at their places in the fixed order (tests replace
    // them to watch that order).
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

    // Makes partnerFolder hold current copies of the selected files of
    // walkFolder. diskState is or-ed with 1 for an error and 2 for a full
    // or write-refusing destination; once it holds 2 the walk stops.
    void PairWalk(int index, const QString& walkFolder, const QString& partnerFolder, quint8& diskState, bool deeperF,
                  const TPairWalkOptions& options, const TWalkRules& rules);
    // The steps of a pair walk's folder. Whether the partner folder may be
    // written into (its root unchanged, no link on the way down to it).
    bool PartnerFolderUsable(const QString& partnerFolder, const TPairWalkOptions& options, quint8& diskState);
    // The partner folder's listing, read ahead or read now; a missing folder
    // is made and read. Null when it cannot be made. stale: folders may have
    // been made in it since it was read.
    std::shared_ptr<const FolderListing> PartnerListing(const TReadAheadUnit* ahead, const QString& walkFolder,
                                                        const QString& partnerFolder, const QString& partnerRoot,
                                                        bool& stale);
    // The time rule, the copy hints and the letter case of a walk's top
    // folder. True when the partner folder may be written into by probing
    // its file system.
    bool SetPairTimeRule(const DirReader& dir, const QString& walkFolder, const QString& partnerFolder,
                         const FolderListing& partner, bool deleteSourceF);
    // The entries of a pair walk's folder; false when the walk of the folder
    // ends early.
    bool PairWalkEntries(TPairWalkFolder& folder);
    bool PairFolderEntry(TPairWalkFolder& folder, DirReader::Kind kind);
    bool PairFileEntry(TPairWalkFolder& folder, DirReader::Kind kind);
    // Copies, leaves or moves one selected file after comparing it with the
    // partner's listing.
    bool PairFileDecision(TPairWalkFolder& folder, const QString& name, const struct stat& st);
    // The end of a pair walk's folder: its read error, then its time.
    void FinishPairFolder(const TPairWalkFolder& folder);
    // Removes from the copy tree (walkFolder under copyRoot) what the
    // source tree lacks. Links are removed as links, never followed; below
    // walkFolder everything is opened and removed relative to the folder
    // held open (folder, when the caller holds it open already). Once the
    // source cannot be trusted (its root is another folder than when the
    // pass began, a source folder vanished or could not be read), the
    // pass deletes nothing more.
    void MirrorDeleteTree(int index, const QString& copyRoot, const QString& sourceRoot, const QString& walkFolder,
                          bool deeperF, const TWalkRules& rules, const TOpenFolder* folder = nullptr);
    // The steps of the deletion walk's folder. Fixes the source root's
    // identity as the pass begins.
    void BeginDeletionPass(const QString& sourceRoot);
    // Whether the source folder's listing is whole; when not, says so and
    // stops the pass's deletions.
    bool DeletionSourceComplete(const FolderListing& source, const QString& sourceFolder, bool atRoot,
                                const QString& sourceRoot, const QString& copyRoot);
    // Whether the source selects no file while the copy still holds some:
    // said, and nothing is deleted.
    bool SourceLooksUnplugged(const QString& sourceRoot, const QString& copyRoot, const TWalkRules& rules);
    void MirrorDeleteEntries(TMirrorDeleteFolder& walk);
    void MirrorDeleteFolderEntry(TMirrorDeleteFolder& walk, DirReader::Kind kind);
    void MirrorDeleteFileEntry(TMirrorDeleteFolder& walk, DirReader::Kind kind);
    // Deletes the file name of the folder under way, with its lines.
    void DeleteMirrorFile(const TMirrorDeleteFolder& walk, const QString& name);
    // Whether the deletion pass under way may still delete: nothing stopped
    // it and its source root is still the folder it was when it began.
    bool DeletionsMayGo(const QString& sourceRoot, const QString& copyRoot);
    // Stops the deletion pass's deletions, with one error line.
    void StopDeletions(const QString& sourceRoot, const QString& copyRoot);
    // Starts reading the deletion walk's folders ahead of it.
    std::unique_ptr<TTreeReadAhead> startDeletionReadAhead(const QString& copyRoot, const QString& sourceRoot,
                                                           const TWalkRules& rules);
    // Whether the tree below folder holds at least one file the rules
    // select; stops at the first. A folder that cannot be read counts as
    // holding one.
    bool SelectsAnyFile(const QString& folder, bool deeperF, const TWalkRules& rules);
    // Removes the stale temporary files (bare names) found in folder.
    void RemoveStaleTemps(const QString& folder, const std::vector<QByteArray>& temps);
    // Error lines for an entry left out because it cannot be looked at or
    // its name is not text; each counts as an error.
    // The warning line (also logged) for a link to a folder, which the walks
    // never follow: it could lead out of the tree or round in a circle.
    void ReportFolderLink(const QString& folder);
    // The warning line (also logged) for an entry the walks leave out because
    // it is no file to copy: a link that leads nowhere, a pipe, a device, a
    // socket.
    void ReportNotAFile(const QString& path);
    void ReportUnreadable(const QString& path);
    // The line (if any) of a verdict on folder + name (a folder's name ends
    // in "/").
    void ReportVerdict(TWalkVerdict verdict, const QString& folder, const QString& name);
    // The rules of the backup walk of an entry.
    static TWalkRules BackupRules(const TDataRec& e, bool firstOnlyListedF, const QString& deeperList,
                                  const QString& firstList);
    void ReportUnusableName(const QString& folder, const QString& name);
    // Removes a whole folder (ends in "/") with its log lines and counts.
    bool DeleteFolderLogged(const QString& folder);
    // The same for the subfolder name of parent (held open, at parentPath).
    bool DeleteFolderLoggedAt(const TOpenFolder& parent, const QString& parentPath, const char* name);
    // Deletes the folder's files and (with subfolders) its subfolders, then
    // the folder itself. True when the folder is gone.
    bool DeleteTree(const QString& folder, bool subfolders);
    // The same for the subfolder name of parent (held open, at parentPath).
    // A link or file that took the folder's place is removed as such.
    bool DeleteTreeAt(const TOpenFolder& parent, const QString& parentPath, const char* name, bool subfolders);
    // Whether the hand-over file lies in folder; reads its options and, with
    // recordF, records it for deletion at the job's end.
    bool ReadHandOver(const QString& folder, bool recordF, bool& onewayF, bool& delFileF, bool& dontNewWriteF);
    // Both folders of a synchronised copy; the second is created when missing.
    bool CheckSyncFolders(const QString& folder1, const QString& folder2);
    // Deletes a file found by a walk, to the trash when the job says so and
    // the file is small enough for it.
    bool DeleteWalkFile(const QString& path, qint64 size);
    // The same for the file name of folder (held open, at folderPath).
    bool DeleteWalkFileAt(const TOpenFolder& folder, const QString& folderPath, const char* name, qint64 size);
    // The job's way into the trash, made when the first entry goes there.
    TTrashMover& Trash();

    // Shared with the copy steps.
    void RunEntries();
    bool RunEntry(int index, TbackUpState State);
    bool RunEntryPasses(int index, TbackUpState State);
    // Notes a synchronised copy that selected nothing on either side while
    // one side holds subfolders the copy leaves out.
    bool NoteLeftOutSync(int index, const QString& path1, const QString& path2, const QString& extList,
                         bool extOnlyListedF, bool firstOnlyListedF, const QString& firstList,
                         const QString& deeperList);
    // Makes folder when missing, with its log lines; likeFolder, when
    // given, is the folder it copies: the folders made take the permission
    // bits of their originals. With root (the copy's root, which folder lies
    // in), the root itself is made only where its parent is, and folders
    // below it only while it is the folder it was when the pass began.
    bool EnsureFolder(const QString& folder, const QString& likeFolder = QString(), const QString& root = QString());
    // Fixes the identity of a copy's root as its pass begins (forgets it
    // when the root is not there yet: it is fixed once it is made).
    void FixRootIdentity(const QString& root);
    // Whether root is still the folder whose identity was fixed.
    bool RootUnchanged(const QString& root);
    bool CheckMirrorPath(int index);
    void AskConfirm(const QString& text);
    void StepProgress();
    void BackupWalk(int index, const QString& folder, bool deeperF, bool firstOnlyListedF, bool mirrorF, bool revisionF,
                    const QString& deeperList, const QString& firstList);
    // The steps of the backup walk's folder: its listing (the subfolders
    // walked, the files compared with the data file), the snapshot, and the
    // data file written anew. SaveBackupDataFile says whether it was.
    void BackupWalkEntries(TBackupWalkFolder& walk, const TReadAheadUnit* unit);
    void BackupFileSeen(TBackupWalkFolder& walk, const QString& name, const struct stat& st);
    void BackupRevisionStep(const TBackupWalkFolder& walk);
    bool SaveBackupDataFile(const TBackupWalkFolder& walk, const struct timespec& lookStart);
    // Starts reading the backup walk's folders ahead of it (the same
    // settings as the walk from root).
    std::unique_ptr<TTreeReadAhead> startReadAhead(int index, const QString& root, bool firstOnlyListedF, bool mirrorF,
                                                   bool revisionF, const QString& deeperList, const QString& firstList);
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
    // Set by a pair walk when it tried to copy something.
    bool CopiedSomethingF = false;
    // The entry under way found its target folder, or its mirror folder,
    // missing.
    bool FTargetMissingF = false;
    bool FMirrorMissingF = false;
    // When the job started (nanoseconds since the epoch): temporary files
    // older than this are left over from an earlier run.
    qint64 FStartNs = 0;
    // Last-write time resolution of the file systems met, and the one the
    // pair walk under way compares with (100-ns units).
    TimeResolutionCache FTimeResolutions;
    qint64 FTimeTicks = 1;
    TTimeRule FTimeRule;
    // The partner tree's file system takes names that differ only in letter
    // case for one file.
    bool FPartnerFoldsCase = false;
    // What copies into the partner folder under way may leave out.
    TCopyHints FPartnerHints;
    // The threads that copy small files for the pair walks, made when the
    // first walk needs them and ended with the job.
    std::unique_ptr<TCopyWorkers> FCopyWorkers;
    std::unique_ptr<TTrashMover> FTrash;
    // The reading ahead of the walk under way (the mirror deletion walk or
    // the backup walk), and what it read for the folder whose incremental
    // step comes next.
    TTreeReadAhead* FReadAhead = nullptr;
    std::unique_ptr<TReadAheadUnit> FStepUnit;
    // Folders of the mirror or partner tree and of the revision tree known
    // to be real folders (no links).
    TLinkChain FPartnerLinks;
    TLinkChain FRevisionLinks;
    // The identities of the copies' roots (mirror paths, partner folders)
    // fixed as their passes began.
    QHash<QString, TFolderId> FRootIds;
    // The mirror deletion pass under way: its source root's identity when
    // it began, and whether its deletions were stopped.
    struct TDeletionPass {
        TFolderId sourceRootId;
        bool haveSourceRoot = false;
        bool stopped = false;
    } FDeletionPass;

private:
    class LineSink;
    friend class LineSink;
    // The pair walk's copies reach the job through it alone.
    friend class TPairCopyJob;

    std::atomic<bool> FStop{false};
};
