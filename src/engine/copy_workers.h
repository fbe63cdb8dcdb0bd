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
    };

    explicit TCopyWorkers(int threads);
    ~TCopyWorkers();
    TCopyWorkers(const TCopyWorkers&) = delete;
    TCopyWorkers& operator=(const TCopyWorkers&) = delete;

    // How many threads a job uses: two to four, by the cores there are.
    static int DefaultThreads();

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

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    std::deque<std::shared_ptr<Copy>> m_queue;
    std::vector<std::thread> m_threads;
    bool m_closing = false;
};
