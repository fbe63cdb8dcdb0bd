/*
 * Lets a second start find the copy already running and pass it a number. A start calls tryLock();
 * the winner calls listen(), and a loser can call handOver(), which sends one line over the local
 * socket and blocks until "done" comes back. Lock and socket share one folder and base name, so
 * both copies must be built from the same folder and settings folder. The lock is what decides who
 * runs: listen() deletes an existing socket file and must only be called while holding it.
 */
#include "platform/single_instance.h"

#include "platform/standard_folders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// Only the user who runs the copy may hand over to it.
bool peerIsSameUser(const QLocalSocket& socket)
{
    // The kernel records these credentials when the peer connects, so they don't depend on
    // anything the peer sends. If they can't be read, the peer is refused.
    struct ucred cred { };
    socklen_t len = sizeof(cred);
    const int fd = int(socket.socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::getuid();
}

} // namespace

QString SingleInstance::BaseName(const QString& settingsFolder)
{
    const QString plain = QStringLiteral("ParvellMutex");
    if (settingsFolder.isEmpty())
        return plain;
    // The same folder reached through a link or with another spelling is
    // the same settings: the canonical path counts where the folder exists.
    QString path = QFileInfo(settingsFolder).canonicalFilePath();
    // canonicalFilePath() is empty for a folder that doesn't exist; the cleaned absolute path then
    // serves, with links left unresolved.
    if (path.isEmpty())
        path = QDir::cleanPath(QDir(settingsFolder).absolutePath());
    const QByteArray digest = QCryptographicHash::hash(QFile::encodeName(path), QCryptographicHash::Sha256);
    // Eight bytes of the digest make the 16 hex digits, which keeps the socket path short; a
    // socket address has room for only about a hundred bytes.
    return plain + QLatin1Char('-') + QString::fromLatin1(digest.left(8).toHex());
}

SingleInstance::SingleInstance(const QString& folder, const QString& settingsFolder, QObject* parent)
    : QObject(parent), m_folder(folder.isEmpty() ? RuntimeFolder() : folder), m_baseName(BaseName(settingsFolder))
{
    // An empty folder must stay empty, because available() tests for that; with a slash added the
    // files would go to the root.
    if (!m_folder.isEmpty() && !m_folder.endsWith(QLatin1Char('/')))
        m_folder += QLatin1Char('/');
}

SingleInstance::~SingleInstance()
{
    unlock();
}

QString SingleInstance::lockPath() const
{
    return m_folder + m_baseName + QStringLiteral(".lock");
}
QString SingleInstance::socketPath() const
{
    return m_folder + m_baseName + QStringLiteral(".sock");
}

bool SingleInstance::tryLock()
{
    // Cleared first, so a refusal from an earlier try doesn't linger when this one fails for
    // another reason.
    m_heldElsewhere = false;
    if (m_lock && m_lock->isLocked())
        return true;
    if (!available())
        return false;
    m_lock = std::make_unique<QLockFile>(lockPath());
    // A lock left by a copy that died is taken over; age alone never is.
    m_lock->setStaleLockTime(0);
    // Zero means no waiting: a held lock is reported at once, so the caller can go on to hand
    // over.
    if (m_lock->tryLock(0))
        return true;
    // LockFailedError means another copy has the lock; other errors, such as a folder that can't
    // be written to, leave the flag false.
    m_heldElsewhere = m_lock->error() == QLockFile::LockFailedError;
    return false;
}

void SingleInstance::unlock()
{
    // The server goes before the lock. In the other order a new copy could take the lock and make
    // its own socket, and closing ours would then remove that file.
    if (m_server) {
        m_server->close();
        m_server.reset();
    }
    if (m_lock && m_lock->isLocked())
        m_lock->unlock();
    m_lock.reset();
}

bool SingleInstance::listen(Handler handler)
{
    m_handler = std::move(handler);
    if (!available())
        return false;
    m_server = std::make_unique<QLocalServer>();
    // Must be set before listen(), which applies it to the socket file it creates.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket file left behind belongs to a dead copy.
    QLocalServer::removeServer(socketPath());
    if (!m_server->listen(socketPath()))
        return false;
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return true;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // Both abort() and disconnectFromServer() lead to this signal, so the socket is freed on
        // the refusing paths as well as after an answer.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsSameUser(*socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // readyRead may come with part of a line; the handler then returns and runs again when
            // more bytes arrive.
            if (!socket->canReadLine())
                return;
            const QList<QByteArray> parts = socket->readLine(256).trimmed().split(' ');
            // A valid line has exactly two parts: "OM_TRAYOPEN3 5" calls the handler with 5. A
            // wrong name, an extra word or a non-number drops the connection unanswered, and the
            // sender's handOver() returns false.
            if (parts.size() != 2 || parts.at(0) != MessageName.toLatin1()) {
                socket->abort();
                return;
            }
            bool ok = false;
            const int wparam = parts.at(1).toInt(&ok);
            if (!ok) {
                socket->abort();
                return;
            }
            if (m_handler)
                m_handler(wparam);
            // Written only after the handler has returned, because the sender takes "done" to mean
            // handled.
            socket->write("done\n");
            socket->flush();
            socket->disconnectFromServer();
        });
    }
}

// False after the line has been sent doesn't prove that nothing happened: the running copy may
// still be busy with the message when the wait ends.
bool SingleInstance::handOver(int wparam, int timeoutMs) const
{
    if (!available())
        return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(2000))
        return false;
    socket.write(MessageName.toLatin1() + ' ' + QByteArray::number(wparam) + '\n');
    if (!socket.waitForBytesWritten(2000))
        return false;
    while (!socket.canReadLine()) {
        // timeoutMs limits each wait for bytes, not the whole exchange; the default of 300000 is
        // five minutes, time for a handler that keeps a dialog open.
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    return socket.readLine().trimmed() == "done";
}
