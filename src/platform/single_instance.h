#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// One running copy per user and settings folder. The instance lock (a lock
// file in the user's private runtime folder) says whether a copy runs; the
// running copy's listener (a local socket there, open to the same user only)
// takes the hand-over of a second start. The second copy sends the message
// name and its WParam and waits until the running copy has handled it.
// Copies with different settings folders (another XDG_CONFIG_HOME) are
// different programs to each other: both names carry a short digest of the
// settings folder's canonical path.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(int wparam)>;

    static inline const QString MessageName = QStringLiteral("OM_TRAYOPEN3");

    // folder: where the lock and the socket live (defaults to the runtime
    // folder). settingsFolder: the folder whose copy this is; without one
    // the names are the plain "ParvellMutex.lock" and "ParvellMutex.sock".
    explicit SingleInstance(const QString& folder = QString(), const QString& settingsFolder = QString(),
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // False when there is no folder private to the user for the lock and the
    // socket: copies cannot find each other then.
    bool available() const { return !m_folder.isEmpty(); }

    // Takes the instance lock. False when another copy holds it, or when the
    // lock cannot be made at all (lockHeldElsewhere() tells which).
    bool tryLock();
    bool lockHeldElsewhere() const { return m_heldElsewhere; }
    // Gives the lock back (also done on destruction).
    void unlock();
    // Starts taking hand-overs; handler runs on this thread for each one, and
    // the sender is answered when it returns.
    bool listen(Handler handler);

    // Sends the message to the running copy and waits for its answer.
    // False when no copy listens (still starting or already ending).
    bool handOver(int wparam, int timeoutMs = 300000) const;

    QString lockPath() const;
    QString socketPath() const;

    // "ParvellMutex" + "-" + 16 hex digits of the settings folder's digest.
    static QString BaseName(const QString& settingsFolder);

private:
    void acceptConnections();

    QString m_folder;
    QString m_baseName;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
    Handler m_handler;
    bool m_heldElsewhere = false;
};
