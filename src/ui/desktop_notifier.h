#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>

// Desktop notifications through org.freedesktop.Notifications on a session
// bus. Every call is asynchronous: the window never waits for the bus or the
// notification server. Without a bus (or a server) nothing is shown and
// nothing is said.
class TDesktopNotifier final : public QObject {
    Q_OBJECT
public:
    explicit TDesktopNotifier(QDBusConnection bus, QObject* parent = nullptr);

    // The session bus of the desktop, when there is one to reach without
    // starting a bus of our own; not connected otherwise.
    static QDBusConnection sessionBus();

    bool available() const { return m_bus.isConnected(); }
    // Sends a notification; key comes back by chosen() when the user picks
    // it (withAction: it offers its default action). expireMs: how long the
    // server is asked to show it.
    void notify(const QString& summary, const QString& body, int key, int expireMs, bool withAction);
    // Notifications sent that neither closed nor failed yet.
    int openCount() const { return m_sending + int(m_open.size()); }

Q_SIGNALS:
    void chosen(int key);
    // The last open notification closed, was chosen or could not be shown.
    void allClosed();

private Q_SLOTS:
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id, uint reason);

private:
    void ended();

    QDBusConnection m_bus;
    QHash<uint, int> m_open; // server id -> key
    int m_sending = 0;
};
