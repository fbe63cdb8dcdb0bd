/*
 * Moves calls from the job thread to the context object's thread by two routes. queue() stores a
 * call under m_mutex for the next drain, while relay() blocks the caller until its call has run
 * there. Both routes meet in drain(), which relay() runs before its own call, so a question is
 * asked only after the lines queued ahead of it were handed on.
 */
#include "engine/job_host_relay.h"

#include <QMetaObject>
#include <QThread>

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace {

// The thread sanitizer cannot see the lock of Qt's blocking hand-over (Qt is
// not instrumented): these tell it that the window thread's run of a call
// follows the job thread's asking, and that the job thread goes on after it.
#if defined(__SANITIZE_THREAD__)
// The token is one fixed address, so that the window thread can name it
// before it reads anything the job thread handed over.
int g_handOverToken = 0;
#endif

void handOverRelease()
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(&g_handOverToken);
#endif
}

void handOverAcquire()
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(&g_handOverToken);
#endif
}

} // namespace

TWindowThreadHost::TWindowThreadHost(QObject* context, TJobHost& target) : m_context(context), m_target(target)
{
    m_drainTimer.setInterval(DrainIntervalMs);
    // The connection ends with m_drainTimer, a member, so the captured this is not used after the
    // host is gone.
    QObject::connect(&m_drainTimer, &QTimer::timeout, [this] { drain(); });
    m_drainTimer.start();
}

bool TWindowThreadHost::onContextThread() const
{
    const QObject* context = m_context.data();
    // A destroyed context leaves the QPointer null; the call then runs directly, as there is no
    // object to post it to.
    return !context || QThread::currentThread() == context->thread();
}

void TWindowThreadHost::drain()
{
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard lock(m_mutex);
        // Swapping keeps the lock short: the calls run without it, so the job thread can go on
        // queueing and a call may itself queue or drain without deadlock.
        calls.swap(m_queued);
    }
    for (const auto& call : calls)
        call();
    // Runs on each timer tick, even when nothing was queued.
    if (m_afterDrain)
        m_afterDrain();
}

void TWindowThreadHost::relay(const std::function<void()>& call)
{
    // A blocking hand-over to the thread it is made from would deadlock, so that case runs in
    // place.
    if (onContextThread()) {
        drain();
        call();
        return;
    }
    handOverRelease();
    // Capturing call by reference works because the blocking connection keeps this frame alive
    // until the lambda has finished.
    QMetaObject::invokeMethod(
        m_context.data(),
        [this, &call] {
            handOverAcquire();
            drain();
            call();
            handOverRelease();
        },
        Qt::BlockingQueuedConnection);
    handOverAcquire();
}

void TWindowThreadHost::queue(std::function<void()> call)
{
    if (onContextThread()) {
        drain();
        call();
        return;
    }
    size_t queued = 0;
    {
        std::lock_guard lock(m_mutex);
        m_queued.push_back(std::move(call));
        queued = m_queued.size();
    }
    // At 4000 waiting calls an empty relay holds the job thread until the queue is drained. It
    // must come after the lock is released, since drain() takes the same mutex.
    if (queued >= size_t(MaxQueued))
        relay([] {});
}

void TWindowThreadHost::reportLine(const QString& text, bool show, bool log)
{
    // The text is captured by value because the call may run after the caller has returned.
    queue([this, text, show, log] { m_target.reportLine(text, show, log); });
}

void TWindowThreadHost::reportLineEnd(const QString& text, bool show, bool log)
{
    queue([this, text, show, log] { m_target.reportLineEnd(text, show, log); });
}

qint16 TWindowThreadHost::askConfirm(const QString& text)
{
    qint16 answer = mrNo;
    relay([&] { answer = m_target.askConfirm(text); });
    return answer;
}

void TWindowThreadHost::stepProgress()
{
    queue([this] { m_target.stepProgress(); });
}

void TWindowThreadHost::addItem(int index, const TItemRec& item, const QString& prefix)
{
    queue([this, index, item, prefix] { m_target.addItem(index, item, prefix); });
}

void TWindowThreadHost::markBackUpDone(int index)
{
    queue([this, index] { m_target.markBackUpDone(index); });
}

void TWindowThreadHost::trimItemList(int index)
{
    queue([this, index] { m_target.trimItemList(index); });
}

bool TWindowThreadHost::runPathCheck(const std::function<bool()>& check)
{
    bool answer = false;
    relay([&] { answer = m_target.runPathCheck(check); });
    return answer;
}

void TWindowThreadHost::showMessage(const QString& text)
{
    relay([&] { m_target.showMessage(text); });
}

void TWindowThreadHost::soundBeep(int kind)
{
    queue([this, kind] { m_target.soundBeep(kind); });
}
