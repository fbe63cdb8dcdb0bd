#pragma once

#include <QDBusConnection>
#include <QString>

// Keeps the computer from shutting down or suspending while a job runs: a
// systemd-logind inhibitor lock ("shutdown:sleep", mode "block"), held as the
// file descriptor logind hands out and given back by closing it. Where there
// is no logind (a container, a build machine) nothing is held and nothing is
// said.
class TShutdownInhibitor final {
public:
    explicit TShutdownInhibitor(QDBusConnection bus = QDBusConnection::systemBus());
    ~TShutdownInhibitor();
    TShutdownInhibitor(const TShutdownInhibitor&) = delete;
    TShutdownInhibitor& operator=(const TShutdownInhibitor&) = delete;

    // Takes the lock; true when logind gave it (or it is already held).
    bool acquire(const QString& why);
    // Gives the lock back.
    void release();
    bool held() const { return m_fd >= 0; }

private:
    QDBusConnection m_bus;
    int m_fd = -1;
};
