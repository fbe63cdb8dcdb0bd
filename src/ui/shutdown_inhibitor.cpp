#include "ui/shutdown_inhibitor.h"

#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QVariant>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int LogindAnswerMs = 2000;

} // namespace

TShutdownInhibitor::TShutdownInhibitor(QDBusConnection bus) : m_bus(std::move(bus)) {}

TShutdownInhibitor::~TShutdownInhibitor() { release(); }

bool TShutdownInhibitor::acquire(const QString& why)
{
    if (held())
        return true;
    if (!m_bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
                                                       QStringLiteral("/org/freedesktop/login1"),
                                                       QStringLiteral("org.freedesktop.login1.Manager"),
                                                       QStringLiteral("Inhibit"));
    call << QStringLiteral("shutdown:sleep") << QStringLiteral("Parvell") << why << QStringLiteral("block");
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, LogindAnswerMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    const QDBusUnixFileDescriptor descriptor = reply.arguments().constFirst().value<QDBusUnixFileDescriptor>();
    if (!descriptor.isValid())
        return false;
    // The descriptor object closes its copy when it goes; keep one of our own.
    m_fd = ::fcntl(descriptor.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
    return m_fd >= 0;
}

void TShutdownInhibitor::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}
