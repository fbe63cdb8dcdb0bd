#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

// Keeps the computer from shutting down or suspending while a job runs: a
// systemd-logind inhibitor lock ("shutdown:sleep", mode "block"), held as the
// file descriptor logind hands out and given back by closing it. Where there
// is no logind (a container, a build machine) nothing is held and nothing is
// said.
//
// Nothing here waits for the bus: acquire() only sends the request, and the
// lock is held from when logind answers until release(). An answer that
// comes after release() is given back at once, so a short job never leaves
// a lock behind.
class TShutdownInhibitor final : public QObject {
    Q_OBJECT
public:
    explicit TShutdownInhibitor(QDBusConnection bus = QDBusConnection::systemBus(), QObject* parent = nullptr);
    ~TShutdownInhibitor() override;
    TShutdownInhibitor(const TShutdownInhibitor&) = delete;
    TShutdownInhibitor& operator=(const TShutdownInhibitor&) = delete;

    // Asks for the lock; true when it is held or asked for (a request to
    // logind went out), false without a bus to ask.
    bool acquire(const QString& why);
    // Gives the lock back, or refuses the answer still to come.
    void release();
    bool held() const { return m_fd >= 0; }
    bool pending() const { return m_pending; }

Q_SIGNALS:
    // logind answered a request (with the lock or without).
    void answered();

private:
    QDBusConnection m_bus;
    int m_fd = -1;
    bool m_wanted = false;
    bool m_pending = false;
};
