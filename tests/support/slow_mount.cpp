/*
 * Mounts a FUSE file system, served by a child Python process, for as long as one object lives.
 * The constructor checks what the mount needs, starts the server and polls the kernel's mount
 * table until the folder shows up there; when a check or the start fails, it leaves a reason for
 * skip() and returns early. The destructor lets held calls go, unmounts, then waits for the server
 * to end, and goes by m_mounted and m_server to know how far the constructor came.
 */
#include "support/slow_mount.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <unistd.h>

namespace {

const QString Python = QStringLiteral("/usr/bin/python3");

QString scriptPath()
{
    return QStringLiteral(PARVELL_TEST_SUPPORT_DIR "/slow_fs.py");
}

// Each field of /proc/self/mounts writes a space as "\040".
QString mountField(const QByteArray& field)
{
    // replace() edits in place, so it works on a copy of the const field.
    return QString::fromLocal8Bit(QByteArray(field).replace("\\040", " "));
}

} // namespace

bool IsMountPoint(const QString& path)
{
    QFile table(QStringLiteral("/proc/self/mounts"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    // The table writes no trailing "/", so "/tmp/t/share/" has to become "/tmp/t/share" to match.
    const QString wanted = QDir::cleanPath(path);
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The second field is the mount folder. The size check passes over the empty piece after
        // the last newline.
        if (fields.size() > 1 && mountField(fields[1]) == wanted)
            return true;
    }
    return false;
}

SlowMount::SlowMount(const TempTree& tree, const Options& options)
{
    m_mount = tree.path(QStringLiteral("share"));
    QDir().mkpath(m_mount);
    if (::geteuid() != 0 || ::access("/dev/fuse", R_OK | W_OK) != 0) {
        m_skip = QStringLiteral("FUSE mounts need the superuser and /dev/fuse");
        return;
    }
    if (!QFileInfo(Python).isExecutable()
        || !QFileInfo::exists(QStringLiteral("/usr/lib/python3/dist-packages/fusepy.py"))) {
        m_skip = QStringLiteral("python3-fusepy is not installed (scripts/install-deps.sh)");
        return;
    }
    QStringList arguments{scriptPath(),
                          m_mount,
                          QStringLiteral("--delay"),
                          QString::number(options.delayMs),
                          QStringLiteral("--read-delay"),
                          QString::number(options.readDelayMs),
                          QStringLiteral("--files"),
                          QString::number(options.files),
                          QStringLiteral("--big"),
                          QString::number(options.bigBytes)};
    if (options.dead)
        arguments << QStringLiteral("--dead");
    m_server = std::make_unique<QProcess>();
    m_server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server->start(Python, arguments);
    if (!m_server->waitForStarted(10000)) {
        m_skip = QStringLiteral("the test file system did not start");
        return;
    }
    QElapsedTimer clock;
    clock.start();
    // A started process has not mounted anything yet, so the table is polled every 20 ms, for at
    // most 20 s.
    while (!IsMountPoint(m_mount) && clock.elapsed() < 20000 && m_server->state() == QProcess::Running)
        QThread::msleep(20);
    m_mounted = IsMountPoint(m_mount);
    if (!m_mounted)
        m_skip = QStringLiteral("the test file system could not be mounted");
}

void SlowMount::release()
{
    // m_server is still null when the constructor returned before starting it; then there is
    // nothing to signal.
    if (m_server && m_server->state() == QProcess::Running)
        ::kill(pid_t(m_server->processId()), SIGUSR1);
}

SlowMount::~SlowMount()
{
    // Comes before the unmount so that calls held by a dead share can return.
    release();
    if (m_mounted) {
        // Lazily: a call of a test still under way on the share ends with it.
        QProcess::execute(QStringLiteral("fusermount"), {QStringLiteral("-uz"), m_mount});
        // The table decides whether the second command is tried, not the exit code of the first.
        if (IsMountPoint(m_mount))
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_mount});
    }
    if (m_server) {
        // The server gets 5 s to end by itself; after a kill the second wait lets QProcess see the
        // end before it is destroyed.
        if (!m_server->waitForFinished(5000)) {
            m_server->kill();
            m_server->waitForFinished(5000);
        }
    }
}
