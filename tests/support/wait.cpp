#include "support/wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

#include <algorithm>

namespace {

// Takes the events of this thread that are there, then lets ms milliseconds
// pass; without an application (core tests) only the other threads move on.
// The events are taken the way the test's own code would take them
// (objects deleted later are deleted), not in a loop of their own.
void runEvents(int ms)
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (ms > 0)
        QThread::msleep(ulong(ms));
}

} // namespace

bool WaitUntil(const std::function<bool()>& condition, int ms, int pollMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        const qint64 left = ms - clock.elapsed();
        if (left <= 0)
            return condition();
        runEvents(int(std::min<qint64>(pollMs, left)));
    }
    return true;
}

void RunEventsFor(int ms)
{
    WaitUntil([] { return false; }, ms);
}
