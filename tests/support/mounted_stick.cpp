#include "support/mounted_stick.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

int RunTool(const QString& program, const QStringList& arguments, QString* output)
{
QProcess p;
p.setProcessChannelMode(QProcess::MergedChannels);
p.start(program, arguments);
if (!p.waitForFinished(60000))
    return -1;
if (output)
    *output = QString::fromLocal8Bit(p.readAll()).trimmed();
return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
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
    if (!image.open(QIODevice::WriteOnly) || !image.resize(qint64(megabytes) << 20)) {
        m_skip = QStringLiteral("no room for the image");
        return;
    }
    image.close();
    const QStringList mkfsArgs = kind == StickKind::Fat32 ? QStringList{QStringLiteral("-F"), QStringLiteral("32"), m_image}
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
            m_skip = QStringLiteral("no loop device here: ") + m_loop;
            m_loop.clear();
            return;
        }
        device = m_loop;
    }
    const QStringList mountArgs = kind == StickKind::Fat32 ? QStringList{QStringLiteral("-o"), QStringLiteral("rw+"), device, m_mount}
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
        for (int attempt = 0; attempt < 50; ++attempt) {
            if (RunTool(QStringLiteral("fusermount"), {QStringLiteral("-u"), m_mount}) == 0)
                break;
            QThread::msleep(100);
        }
    }
    if (!m_loop.isEmpty())
        RunTool(QStringLiteral("losetup"), {QStringLiteral("-d"), m_loop});
}
