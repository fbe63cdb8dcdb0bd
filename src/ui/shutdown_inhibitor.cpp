/*
 * Sends at most one Inhibit call at a time and keeps its own duplicate of the descriptor in the
 * reply. m_wanted says whether the lock is still wanted, m_pending whether a call is out, and m_fd
 * holds the lock or -1; the reply handler reads m_wanted only when the answer arrives.
 */
#include "ui/shutdown_inhibitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QVariant>

#include <fcntl.h>
#include <unistd.h>

namespace {

// How long logind may take before the request counts as unanswered.
constexpr int LogindAnswerMs = 25000;

} // namespace

TShutdownInhibitor::TShutdownInhibitor(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)) { }

TShutdownInhibitor::~TShutdownInhibitor()
{
    release();
}

bool TShutdownInhibitor::acquire(const QString& why)
{
    // Set before the early return, so acquire, release and acquire again during one pending call
    // still end with the lock held.
    m_wanted = true;
    if (held() || m_pending)
        return true;
    if (!m_bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("shutdown:sleep") << QStringLiteral("Parvell") << why << QStringLiteral("block");
    m_pending = true;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, LogindAnswerMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        m_pending = false;
        const QDBusMessage reply = finished->reply();
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            const QDBusUnixFileDescriptor descriptor = reply.arguments().constFirst().value<QDBusUnixFileDescriptor>();
            // The descriptor object closes its copy when it goes; keep one
            // of our own while the job still wants it.
            if (descriptor.isValid() && m_wanted && m_fd < 0)
                m_fd = ::fcntl(descriptor.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
        }
        // Emitted after m_pending and m_fd are settled, so a slot can ask held() for the outcome.
        Q_EMIT answered();
    });
    return true;
}

void TShutdownInhibitor::release()
{
    m_wanted = false;
    if (m_fd >= 0)
        ::close(m_fd);
    // With -1 a second release, such as the destructor's, closes nothing.
    m_fd = -1;
}
