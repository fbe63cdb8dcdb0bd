/*
 * Formats an image file and mounts it by running the system's own tools one after another through
 * RunTool. The constructor goes from image to file system to loop device to mount, and the first
 * step that fails leaves its reason in m_skip and returns. m_mounted is set only after the mount
 * succeeded, and m_loop stays filled only while a loop device is attached here. The destructor
 * relies on these two and m_kernelMount to undo just what was done, so they must stay exact.
 */
#include "support/mounted_stick.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

int RunTool(const QString& program, const QStringList& arguments, QString* output)
{
    // A plain fork and exec rather than QProcess: the sanitizers follow a
    // fork, while the clone Qt starts programs with would leave the thread
    // sanitizer with a false picture of this process's locks.
    QList<QByteArray> words{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        words << QFile::encodeName(argument);
    std::vector<char*> argv;
    // Pointers are taken only once words is complete: they point into the byte arrays it owns, so
    // it must not change again before the exec.
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    int pipeEnds[2];
    // Close-on-exec keeps the pipe's own descriptors out of the tool; the copies dup2 makes on
    // stdout and stderr do not inherit the flag and stay open.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return -1;
    }
    // Both streams go into one pipe, so error text reaches output too. If the exec fails, _exit
    // ends the copy with 127 without running the exit handlers inherited from the parent.
    if (child == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::dup2(pipeEnds[1], STDERR_FILENO);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    ::fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);
    // A mount tool may leave a daemon behind that keeps the pipe open: the
    // output is read until the tool itself has ended, not until the pipe
    // closes.
    QByteArray collected;
    int status = 0;
    bool ended = false;
    QElapsedTimer clock;
    clock.start();
    // Each pass empties the pipe, then looks for the tool's end. Once it has ended, one more pass
    // collects what it wrote between the last read and its exit.
    for (;;) {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
            collected.append(buffer, n);
        if (ended)
            break;
        if (::waitpid(child, &status, WNOHANG) == child) {
            ended = true;
            continue;
        }
        // On timeout the tool is killed and then waited for, so no zombie remains; output is left
        // untouched.
        if (clock.elapsed() > 60000) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ::close(pipeEnds[0]);
            return -1;
        }
        // Wakes on output, or after 20 ms to check for the exit again, since a daemon holding the
        // pipe open would hide it.
        pollfd wake{pipeEnds[0], POLLIN, 0};
        ::poll(&wake, 1, 20);
    }
    ::close(pipeEnds[0]);
    if (output)
        *output = QString::fromLocal8Bit(collected).trimmed();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

MountedStick::MountedStick(const TempTree& tree, StickKind kind, int megabytes)
{
    m_image = tree.path(QStringLiteral("stick.img"));
    m_mount = tree.path(QStringLiteral("stick"));
    QDir().mkpath(m_mount);
    if (::geteuid() != 0 || ::access("/dev/fuse", R_OK | W_OK) != 0) {
        m_skip = QStringLiteral("FUSE mounts need the superuser and /dev/fuse");
        return;
    }
    if (kind == StickKind::Ext4) {
        mountExt4(megabytes);
        return;
    }
    const QString mkfs = kind == StickKind::Fat32 ? QStringLiteral("mkfs.vfat") : QStringLiteral("mkfs.exfat");
    const QString mounter = kind == StickKind::Fat32 ? QStringLiteral("fusefat") : QStringLiteral("mount.exfat-fuse");
    const QStringList path{QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin")};
    const QString mkfsPath = QStandardPaths::findExecutable(mkfs, path);
    const QString mounterPath = QStandardPaths::findExecutable(mounter, path);
    if (mkfsPath.isEmpty() || mounterPath.isEmpty()) {
        m_skip = mkfs + QStringLiteral(" or ") + mounter + QStringLiteral(" is not installed");
        return;
    }
    QFile image(m_image);
    // Widened before the shift so that large sizes do not overflow int: 64 becomes 67108864 bytes.
    if (!image.open(QIODevice::WriteOnly) || !image.resize(qint64(megabytes) << 20)) {
        m_skip = QStringLiteral("no room for the image");
        return;
    }
    image.close();
    const QStringList mkfsArgs = kind == StickKind::Fat32
                                     ? QStringList{QStringLiteral("-F"), QStringLiteral("32"), m_image}
                                     : QStringList{m_image};
    if (RunTool(mkfsPath, mkfsArgs) != 0) {
        m_skip = mkfs + QStringLiteral(" failed");
        return;
    }
    QString device = m_image;
    if (kind == StickKind::Exfat) {
        // exfat-fuse wants a block device.
        if (RunTool(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"), m_image}, &m_loop) != 0
            || !m_loop.startsWith(QStringLiteral("/dev/"))) {
            // On failure m_loop holds whatever losetup printed, error text included, so it serves
            // as the reason first and is then cleared to keep the destructor from detaching it.
            m_skip = QStringLiteral("no loop device here: ") + m_loop;
            m_loop.clear();
            return;
        }
        // From here on the destructor detaches the device, even if the mount below fails.
        device = m_loop;
    }
    const QStringList mountArgs = kind == StickKind::Fat32
                                      ? QStringList{QStringLiteral("-o"), QStringLiteral("rw+"), device, m_mount}
                                      : QStringList{device, m_mount};
    if (RunTool(mounterPath, mountArgs) != 0) {
        m_skip = mounter + QStringLiteral(" could not mount the image");
        return;
    }
    m_mounted = true;
}

void MountedStick::mountExt4(int megabytes)
{
    const QStringList path{QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin"),
                           QStringLiteral("/bin")};
    const QString mkfsPath = QStandardPaths::findExecutable(QStringLiteral("mkfs.ext4"), path);
    const QString mountPath = QStandardPaths::findExecutable(QStringLiteral("mount"), path);
    if (mkfsPath.isEmpty() || mountPath.isEmpty()) {
        m_skip = QStringLiteral("mkfs.ext4 or mount is not installed");
        return;
    }
    QFile image(m_image);
    if (!image.open(QIODevice::WriteOnly) || !image.resize(qint64(megabytes) << 20)) {
        m_skip = QStringLiteral("no room for the image");
        return;
    }
    image.close();
    if (RunTool(mkfsPath, {QStringLiteral("-q"), m_image}) != 0) {
        m_skip = QStringLiteral("mkfs.ext4 failed");
        return;
    }
    QString output;
    // mount sets up the loop device itself and umount releases it, so m_loop stays empty on this
    // path.
    if (RunTool(mountPath, {QStringLiteral("-o"), QStringLiteral("loop"), m_image, m_mount}, &output) != 0) {
        m_skip = QStringLiteral("no loop mount here: ") + output;
        return;
    }
    m_mounted = true;
    m_kernelMount = true;
}

MountedStick::~MountedStick()
{
    if (m_mounted && m_kernelMount) {
        RunTool(QStringLiteral("umount"), {m_mount});
    } else if (m_mounted) {
        // Unmounting fails while something still uses the mount, so it is retried up to 50 times
        // with 100 ms pauses, about five seconds of waiting.
        for (int attempt = 0; attempt < 50; ++attempt) {
            if (RunTool(QStringLiteral("fusermount"), {QStringLiteral("-u"), m_mount}) == 0)
                break;
            QThread::msleep(100);
        }
    }
    // Comes after the unmount, because the mounted file system uses the device until then.
    if (!m_loop.isEmpty())
        RunTool(QStringLiteral("losetup"), {QStringLiteral("-d"), m_loop});
}
