/*
 * Runs file copies on a fixed set of threads. submit appends a copy to one queue, and work takes
 * the oldest, copies it without the lock and stores the outcome under it. wait, done and withdraw
 * judge a copy by its state, which is read and written only under m_mutex. The destructor
 * withdraws what is still queued and joins the threads, which first finish the copies they are
 * running.
 */
#include "engine/copy_workers.h"

#include "platform/system_error.h"

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

TCopyWorkers::TCopyWorkers(int threads)
{
    for (int i = 0; i < std::max(1, threads); ++i)
        m_threads.emplace_back([this] { work(); });
}

TCopyWorkers::~TCopyWorkers()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the lock, so that a thread between testing m_closing and going to sleep cannot
        // miss the wake-up.
        m_closing = true;
        for (const std::shared_ptr<Copy>& copy : m_queue)
            copy->state = Copy::State::Withdrawn;
        m_queue.clear();
    }
    m_wake.notify_all();
    m_finished.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

int TCopyWorkers::DefaultThreads()
{
    // May be 0 when the count is unknown; the clamp then gives 2, while 16 cores give 4.
    const unsigned cores = std::thread::hardware_concurrency();
    return int(std::clamp(cores, 2u, 4u));
}

void TCopyWorkers::submit(const std::shared_ptr<Copy>& copy)
{
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        copy->state = Copy::State::Queued;
        m_queue.push_back(copy);
        // With an idle thread, the fourth queued copy wakes it; fewer stay queued until a busy
        // thread comes round or waitFor wakes one.
        wake = m_idle > 0 && m_queue.size() >= WakeBatch;
    }
    if (wake)
        m_wake.notify_one();
}

void TCopyWorkers::waitFor(std::unique_lock<std::mutex>& lock, Copy& copy)
{
    // One wake-up per copy that an idle thread can take: three idle threads and two queued copies
    // give two.
    for (size_t i = 0; i < std::min(m_idle, m_queue.size()); ++i)
        m_wake.notify_one();
    ++copy.waiters;
    m_finished.wait(lock, [&] { return copy.state == Copy::State::Done || copy.state == Copy::State::Withdrawn; });
    --copy.waiters;
}

void TCopyWorkers::wait(Copy& copy)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    waitFor(lock, copy);
}

bool TCopyWorkers::done(const Copy& copy)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return copy.state == Copy::State::Done;
}

bool TCopyWorkers::withdraw(Copy& copy)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (copy.state == Copy::State::Queued) {
        // Found by address. The caller needs its own reference, since erasing drops the queue's
        // and the state is written afterwards.
        const auto it = std::find_if(m_queue.begin(), m_queue.end(),
                                     [&](const std::shared_ptr<Copy>& queued) { return queued.get() == &copy; });
        if (it != m_queue.end())
            m_queue.erase(it);
        copy.state = Copy::State::Withdrawn;
        return true;
    }
    waitFor(lock, copy);
    return copy.state == Copy::State::Withdrawn;
}

void TCopyWorkers::work()
{
    for (;;) {
        std::shared_ptr<Copy> copy;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            while (!m_closing && m_queue.empty()) {
                ++m_idle;
                m_wake.wait(lock);
                --m_idle;
            }
            // The loop ended with nothing queued, so the workers are closing.
            if (m_queue.empty())
                return;
            copy = m_queue.front();
            m_queue.pop_front();
            copy->state = Copy::State::Running;
        }
        const bool ok = CopyFileOver(copy->source, copy->destination, copy->hints);
        // Read before SourceStillReadable, whose own system calls could replace the error.
        const int error = ok ? 0 : LastSystemError();
        const bool readable = ok || SourceStillReadable(copy->source);
        bool awaited = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            copy->ok = ok;
            copy->error = error;
            copy->sourceReadable = readable;
            copy->state = Copy::State::Done;
            awaited = copy->waiters > 0;
        }
        // Everyone, because waiters for different copies share m_finished and notify_one could
        // wake the wrong one.
        if (awaited)
            m_finished.notify_all();
    }
}
