#pragma once

#include "engine/dir_reader.h"
#include "engine/name_listing.h"

#include <QSet>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// What is read ahead for one folder of a walk.
struct TReadAheadUnit {
    QString folder;
    // The folder itself.
    std::shared_ptr<const TFolderRecord> walk;
    // A listing of the folder's partner in the other tree (may be null).
    std::shared_ptr<const FolderListing> partner;

    // Whether what was read of the folder still stands for it now (see
    // TFolderRecord::fresh); a partner listing that no longer does is
    // dropped (the walk reads the partner itself).
    bool fresh()
    {
        if (partner && !partner->current())
            partner.reset();
        return walk && walk->fresh();
    }
};

// How much is read ahead at most: folders read and not yet taken, and the
// entries in them (at least one folder is always read).
struct TReadAheadLimits {
    size_t units = 128;
    size_t entries = 16384;
};

// Reads the folders of a depth-first walk ahead of it, on a thread of its
// own and in the walk's own order, so the walk finds each folder read when
// it gets there: the walk does its work on one core while the file system
// is read on the other. What is read ahead is bounded (a number of folders
// and of entries), so memory does not grow with the tree.
//
// The reading thread never reports or changes anything: every line, count
// and decision stays with the walk, which delivers the recorded folder
// through DirReader exactly as a folder read on the spot.
class TTreeReadAhead final {
public:
    using Unit = TReadAheadUnit;
    // Reads one folder (ends in "/") into unit, and appends to subfolders,
    // in listing order, the folders (ends in "/") the walk will descend into
    // from it. Runs on the reading thread: it must only read.
    using Reader = std::function<void(const QString& folder, Unit& unit, std::vector<QString>& subfolders)>;
    // Reads the partner of a folder the reader has read, on a second thread
    // (the two trees are read side by side). Must only read.
    using PartnerReader = std::function<void(const QString& folder, Unit& unit)>;

    using Limits = TReadAheadLimits;

    TTreeReadAhead(const QString& root, Reader reader, PartnerReader partnerReader = {}, Limits limits = {});
    ~TTreeReadAhead();
    TTreeReadAhead(const TTreeReadAhead&) = delete;
    TTreeReadAhead& operator=(const TTreeReadAhead&) = delete;

    // The unit of folder, waiting for it while it is being read. Units read
    // before it that the walk did not take are dropped. Null when the
    // reading will not deliver it (the walk went where the reading did not,
    // or the read-ahead is full of other folders) or delivered it too long
    // ago (a walk slowed down by large copies): the walk reads the folder
    // itself then.
    std::unique_ptr<Unit> take(const QString& folder);

private:
    void run(QString root);
    void runPartners();
    // With the mutex held: whether the reading waits for the walk, whether
    // folder is still to be read, and dropping the first count ready units.
    bool full() const;
    // How many folders wake the next stage at once.
    size_t batchUnits() const;
    static constexpr size_t BatchUnits = 4;
    bool coming(const QString& folder) const;
    void dropReady(size_t count);

    Reader m_reader;
    PartnerReader m_partnerReader;
    const Limits m_limits;
    std::mutex m_mutex;
    // Each thread waits on its own condition, and is woken only when it
    // waits.
    std::condition_variable m_readerWake;
    std::condition_variable m_partnerWake;
    std::condition_variable m_walkWake;
    bool m_readerWaits = false;
    bool m_partnerWaits = false;
    bool m_walkWaits = false;
    // Units whose partner is still to be read, and units ready for the walk.
    std::deque<std::unique_ptr<Unit>> m_partnerDue;
    std::deque<std::unique_ptr<Unit>> m_ready;
    // Folders on the reading's way not read yet, and those being read.
    QSet<QString> m_pending;
    QString m_reading;
    QString m_partnerReading;
    size_t m_entries = 0;
    bool m_walkDone = false;
    bool m_partnersDone = false;
    bool m_stop = false;
    std::thread m_thread;
    std::thread m_partnerThread;
};

// The partner reader of a walk over two trees: for a folder of the walk it
// lists partnerBase + the folder's path below walkBase (the files' times too
// with wantTimes), opened relative to its parent through a chain of its own
// that begins at chainRoot.
TTreeReadAhead::PartnerReader PartnerListingReader(const QString& chainRoot, const QString& walkBase,
                                                   const QString& partnerBase, bool wantTimes,
                                                   const TReadTiming& timing);

// Makes a read-ahead the one a walk finds in slot while the walk's top folder
// is under way; a scope without one (deeper folders) leaves slot alone.
class TReadAheadScope final {
public:
    TReadAheadScope(TTreeReadAhead*& slot, std::unique_ptr<TTreeReadAhead> ahead)
        : m_slot(slot), m_ahead(std::move(ahead))
    {
        if (m_ahead)
            m_slot = m_ahead.get();
    }
    ~TReadAheadScope()
    {
        if (m_ahead)
            m_slot = nullptr;
    }
    TReadAheadScope(const TReadAheadScope&) = delete;
    TReadAheadScope& operator=(const TReadAheadScope&) = delete;

private:
    TTreeReadAhead*& m_slot;
    std::unique_ptr<TTreeReadAhead> m_ahead;
};
