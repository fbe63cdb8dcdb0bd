#pragma once

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Runs work on a thread of its own and hands the result to done on the
// receiver's thread. A result that arrives after the receiver is gone (or
// after detach()) is dropped. The thread is never waited for: a folder on a
// hung network share holds up its own thread, never the window or the
// closing of a dialog.
class TBackgroundTasks final {
public:
    explicit TBackgroundTasks(QObject* receiver);
    ~TBackgroundTasks();
    TBackgroundTasks(const TBackgroundTasks&) = delete;
    TBackgroundTasks& operator=(const TBackgroundTasks&) = delete;

    // Results of tasks still running are dropped from now on.
    void detach();

    // A call that work may make from its thread to run f on the receiver's
    // thread (rows shown while the work goes on); dropped like a result.
    using Post = std::function<void(std::function<void()> f)>;
    Post poster() const
    {
        return [link = m_link](std::function<void()> f) {
            const std::lock_guard<std::mutex> lock(link->mutex);
            if (link->receiver)
                QMetaObject::invokeMethod(link->receiver, std::move(f), Qt::QueuedConnection);
        };
    }

    template <class Result>
    void run(std::function<Result()> work, std::function<void(Result&)> done)
    {
        std::thread([link = m_link, work = std::move(work), done = std::move(done)] {
            auto result = std::make_shared<Result>();
            try {
                *result = work();
            } catch (...) {
                return; // the work reports its own failures in its result
            }
            const std::lock_guard<std::mutex> lock(link->mutex);
            if (link->receiver)
                QMetaObject::invokeMethod(
                    link->receiver, [done, result] { done(*result); }, Qt::QueuedConnection);
        }).detach();
    }

private:
    struct Link {
        std::mutex mutex;
        QObject* receiver = nullptr;
    };
    std::shared_ptr<Link> m_link;
};
