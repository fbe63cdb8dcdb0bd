#pragma once

#include "engine/job_host.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <mutex>
#include <vector>

// Hands the job thread's calls to the thread of a context object (the main
// window), so a host that touches windows can be written as if it were
// called on the window thread. It is made on that thread.
//
// Calls that answer something (a confirmation, a path check, a message box)
// run there while the job thread waits. Calls that only tell the window
// something (log lines, progress steps, item-list additions, stamps) are
// queued in order and the window takes them ten times a second (each take
// redraws the log, which costs more than the lines), or at once before the
// next answering call; the job thread waits only when the
// window has fallen far behind. So the job keeps its pace, the window never
// wakes up once per line, and everything still happens in the order the job
// asked for it. The window takes what is left with drain() when the job's
// thread has finished.
class TWindowThreadHost final : public TJobHost {
public:
    TWindowThreadHost(QObject* context, TJobHost& target);

    void reportLine(const QString& text, bool show, bool log) override;
    void reportLineEnd(const QString& text, bool show, bool log) override;
    qint16 askConfirm(const QString& text) override;
    void stepProgress() override;
    void addItem(int index, const TItemRec& item, const QString& prefix) override;
    void markBackUpDone(int index) override;
    void trimItemList(int index) override;
    bool runPathCheck(const std::function<bool()>& check) override;
    void showMessage(const QString& text) override;
    void soundBeep(int kind) override;

    // Window thread: runs every queued call now.
    void drain();
    // Runs on the window thread after every drain (the window shows what
    // arrived).
    void setAfterDrain(std::function<void()> afterDrain) { m_afterDrain = std::move(afterDrain); }

    static constexpr int DrainIntervalMs = 100;
    static constexpr int MaxQueued = 4000;

private:
    bool onContextThread() const;
    void relay(const std::function<void()>& call);
    void queue(std::function<void()> call);

    QPointer<QObject> m_context;
    TJobHost& m_target;
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_queued;
    QTimer m_drainTimer;
    std::function<void()> m_afterDrain;
};
