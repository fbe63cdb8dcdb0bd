#include "support/wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {

// Runs the events of this thread for about ms milliseconds; without an
// application (core tests) only the other threads move on meanwhile.
void runEvents(int ms)
{
    if (!QCoreApplication::instance()) {
        QThread::msleep(ulong(ms));
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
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
