#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

// The longest gap between two ticks of a 5 ms timer on the window thread:
// how long the window could not answer while it was running.
class StallMeter {
public:
    StallMeter()
    {
        m_ticker.setInterval(5);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] { m_longest = std::max(m_longest, m_gap.restart()); });
    }
    void start()
    {
        m_longest = 0;
        m_gap.start();
        m_ticker.start();
    }
    // The longest gap, the one still open at the stop included.
    qint64 stop()
    {
        m_longest = std::max(m_longest, m_gap.elapsed());
        m_ticker.stop();
        return m_longest;
    }

private:
    QTimer m_ticker;
    QElapsedTimer m_gap;
    qint64 m_longest = 0;
};
