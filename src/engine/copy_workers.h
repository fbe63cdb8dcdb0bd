#pragma once

#include "engine/file_copy.h"

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A few threads that copy small files for a walk, so that the reading and
// writing of several files overlap (on a cold cache the disk gets several
// requests at once; on a warm one the copies share the cores). The walk
// hands copies over in its own order and takes their results back in that
// order, so its lines, counts and decisions come out as if it had copied
// each file itself. A copy once started is always finished.
//
// A thread that waits for work is woken only once a few copies are queued,
// or when the walk itself is about to wait for a copy: woken for every
// copy, the threads would take turns with the walk on the cores, one file
// at a time.
class TCopyWorkers final {
public:
    struct Copy {
        QByteArray source;
        QByteArray destination;
        TCopyHints hints;
        // The outcome, once done: success, the errno of a failure and
        // whether the source could still be read then (when it could not,
        // the failure says nothing about the destination).
        bool ok = false;
        int error = 0;
        bool sourceReadable = true;

    private:
        friend class TCopyWorkers;
        enum class State { Queued, Running, Done, Withdrawn };
        State state = State::Queued;
        // Someone waits for this very copy: only its end wakes them (the
        // walk waits for its oldest copy; the others ending first would
        // wake it for nothing).
        int waiters = 0;
    };

    explicit TCopyWorkers(int threads);
    ~TCopyWorkers();
    TCopyWorkers(const TCopyWorkers&) = delete;
    TCopyWorkers& operator=(const TCopyWorkers&) = delete;

    // How many threads a job uses: two to four, by the cores there are.
    static int DefaultThreads();
    // Queued copies that wake a waiting thread.
    static constexpr size_t WakeBatch = 4;

    void submit(const std::shared_ptr<Copy>& copy);
    // Waits until the copy is done.
    void wait(Copy& copy);
    // Whether the copy is done (without waiting).
    bool done(const Copy& copy);
    // Takes back a copy that has not started; a started one is waited for.
    // True when the copy was taken back (nothing was written).
    bool withdraw(Copy& copy);

private:
    void work();
    // Waits, the lock held, until copy is done or withdrawn; first wakes
    // threads for whatever is queued.
    void waitFor(std::unique_lock<std::mutex>& lock, Copy& copy);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    std::deque<std::shared_ptr<Copy>> m_queue;
    std::vector<std::thread> m_threads;
    // Threads waiting for work.
    size_t m_idle = 0;
    bool m_closing = false;
};
