#pragma once

#include "engine/copy_workers.h"
#include "engine/file_copy.h"
#include "engine/job_thread.h"

#include <QString>

#include <sys/stat.h>

#include <deque>
#include <memory>
#include <vector>

// What the copies of one pair walk folder use of the job they belong to:
// its lines and counts, the item lists, the deletion of moved sources and
// the copy threads. Nothing else of the job is reached from there.
class TPairCopyJob final {
public:
    explicit TPairCopyJob(TBackUpJobThread& job) : m_job(job) { }

    bool stopRequested() const { return m_job.StopRequested(); }
    void report(const QString& text, LineKind kind, bool log) { m_job.Report(text, kind, log); }
    void reportEnd(const QString& text, LineKind kind, bool log) { m_job.ReportEnd(text, kind, log); }
    void countError() { m_job.CountError(); }
    void countCopied() { ++m_job.FJob.CopiedCount; }
    void countDeleted() { ++m_job.FJob.DeletedFileCount; }
    void addItem(int index, const TItemRec& item, const QString& prefix) { m_job.FHost.addItem(index, item, prefix); }
    bool deleteFile(const QString& path, qint64 size) { return m_job.DeleteWalkFile(path, size); }
    // The copy threads, made when the first copy is handed to them.
    TCopyWorkers& workers()
    {
        if (!m_job.FCopyWorkers)
            m_job.FCopyWorkers = std::make_unique<TCopyWorkers>(TCopyWorkers::DefaultThreads());
        return *m_job.FCopyWorkers;
    }
    // The copy threads once a copy was handed to them.
    TCopyWorkers& running() { return *m_job.FCopyWorkers; }

private:
    TBackUpJobThread& m_job;
};

// The copies of one folder of a pair walk between their decision and their
// report: the small files handed to the copy threads (reported in the
// walk's order), the large ones copied by the walk itself, and the moved
// files whose sources go once the folder's copies are on the medium.
// Whatever way the walk of the folder is left, no copy stays behind
// unreported: the destructor takes back what is still pending and deletes
// the moved sources.
class TPairFolderCopies final {
public:
    // One selected file between its decision and its report.
    struct Step {
        QString name;
        struct stat st { };
        bool partnerNewer = false;
        // The partner holds an equal copy already.
        bool partnerHolds = false;
        // Moving: the file this step's copy wrote.
        TWrittenFile written;
        std::shared_ptr<TCopyWorkers::Copy> copy;
    };

    // diskState is or-ed with 1 for an error and 2 for a full or
    // write-refusing destination; index and targetDir place copied files in
    // the entry's item list.
    TPairFolderCopies(TPairCopyJob job, const QString& walkFolder, const QString& partnerFolder,
                      const TPairWalkOptions& options, quint8& diskState, int index, const QString& targetDir,
                      bool filesShown);
    ~TPairFolderCopies();
    TPairFolderCopies(const TPairFolderCopies&) = delete;
    TPairFolderCopies& operator=(const TPairFolderCopies&) = delete;

    // Hands a small file's copy to the copy threads and takes the results
    // that came in. False when the walk of this folder ends here (as for
    // the other steps below).
    bool handOver(Step&& step, const TCopyHints& hints);
    // Copies a file here, after the copies before it, with its line shown
    // while it is copied.
    bool copyHere(Step& step, const TCopyHints& hints);
    // A file left as it is (moving may still take its source).
    bool leave(const Step& step);
    // Takes every copy's result, so what comes next is in order.
    bool settle();
    // The end of the folder's listing: a stop lets the copies under way
    // finish and reports them, those not started are taken back; otherwise
    // every result is taken in order.
    bool finishListing();

private:
    // A moved file whose source goes once the folder's copies are on the
    // medium.
    struct Move {
        QString name;
        struct stat seen { };
        // Found in place rather than written by this run.
        bool foundInPlace = false;
        TWrittenFile written;
    };

    QString fileLine(const QString& name) const;
    bool finishStep(const Step& step, bool copied, bool ok, int error, bool sourceReadable, bool lineFirst);
    bool finishPending();
    void dropPending();
    void finishMoves();

    TPairCopyJob m_job;
    const QString& m_walkFolder;
    const QString& m_partnerFolder;
    const TPairWalkOptions& m_options;
    quint8& m_diskState;
    const int m_index;
    const QString& m_targetDir;
    const bool m_filesShown;
    std::vector<Move> m_moves;
    // Copies handed to the copy threads, in the walk's order.
    std::deque<Step> m_pending;
};
