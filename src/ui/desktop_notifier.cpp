/*
 * Sends notifications over D-Bus and follows each until nothing more can come of it. A
 * notification counts in m_sending until the server replies; one with an action then moves to
 * m_open under the id the server gave it, where the close and action signals find it. When both
 * are empty, allClosed() is emitted, so an owner can tell when no answer is outstanding.
 */
#include "ui/desktop_notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QVariantMap>

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");

// How long the server may take to answer a notification.
constexpr int ServerAnswerMs = 25000;

} // namespace

TDesktopNotifier::TDesktopNotifier(QDBusConnection bus, QObject* parent) : QObject(parent), m_bus(std::move(bus))
{
    if (!m_bus.isConnected())
        return;
    // Connected before anything is sent, so no answer can come first.
    m_bus.connect(QString(), Path, Interface, QStringLiteral("ActionInvoked"), this,
                  SLOT(actionInvoked(uint, QString)));
    m_bus.connect(QString(), Path, Interface, QStringLiteral("NotificationClosed"), this,
                  SLOT(notificationClosed(uint, uint)));
}

QDBusConnection TDesktopNotifier::sessionBus()
{
    // The bus library would otherwise start a bus of its own for a process
    // of a desktop without one (autolaunch); nothing would read it.
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // Either the address variable or a bus entry in the runtime folder is enough; with neither,
    // the named connection returned was never opened and reports itself as not connected.
    if (address.isEmpty()
        && (runtime.isEmpty() || !QFileInfo::exists(QFile::decodeName(runtime) + QStringLiteral("/bus"))))
        return QDBusConnection(QStringLiteral("parvell-no-bus"));
    return QDBusConnection::sessionBus();
}

void TDesktopNotifier::notify(const QString& summary, const QString& body, int key, int expireMs, bool withAction)
{
    if (!m_bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("parvell"));
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(1)));
    const QStringList actions =
        withAction ? QStringList{QStringLiteral("default"), QStringLiteral("ﾛｸﾞを表示")} : QStringList();
    call << QStringLiteral("Parvell") << uint(0) << QStringLiteral("parvell") << summary << body << actions << hints
         << expireMs;
    ++m_sending;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, ServerAnswerMs), this);
    // Example: one plain notification and one with an action make openCount() 2. The plain one's
    // reply lowers it to 1, the other's reply only moves it from m_sending to m_open, and its
    // closing brings 0 and allClosed().
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, key, withAction](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        --m_sending;
        const QDBusPendingReply<uint> reply = *w;
        // Without an action there is nothing to wait for.
        if (!reply.isError() && withAction)
            m_open.insert(reply.value(), key);
        if (openCount() == 0)
            Q_EMIT allClosed();
    });
}

void TDesktopNotifier::actionInvoked(uint id, const QString& action)
{
    // The signals are accepted from the bus whoever the notification belongs to, so an id not in
    // m_open is ignored.
    const auto it = m_open.constFind(id);
    if (it == m_open.constEnd() || action != QLatin1String("default"))
        return;
    const int key = *it;
    // Removed before chosen() goes out, so a close signal for the same id finds nothing and does
    // not end it twice. The key was copied first because removal invalidates the iterator.
    m_open.remove(id);
    Q_EMIT chosen(key);
    ended();
}

void TDesktopNotifier::notificationClosed(uint id, uint)
{
    if (m_open.remove(id) > 0)
        ended();
}

void TDesktopNotifier::ended()
{
    if (openCount() == 0)
        Q_EMIT allClosed();
}
