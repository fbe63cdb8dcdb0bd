#include "engine/time_resolution.h"

#include "platform/temp_file.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

constexpr qint64 TicksPerSecond = 10000000;

// File-system type numbers as statfs reports them.
constexpr long MsdosMagic = 0x4d44;       // FAT12/16/32 (vfat, msdos)
constexpr long ExfatMagic = 0x2011BAB0;   // the kernel's exFAT
constexpr long FuseMagic = 0x65735546;    // any FUSE file system, fuseblk too
constexpr long ExtMagic = 0xEF53;         // ext2, ext3, ext4
constexpr long XfsMagic = 0x58465342;
constexpr long BtrfsMagic = 0x9123683E;
constexpr long TmpfsMagic = 0x01021994;
constexpr long F2fsMagic = 0xF2F52010;

// Writes a file with a known odd time into folder and reads the time back;
// the loss tells the resolution. A probe that cannot be written tells
// nothing (1).
qint64 measure(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder) + '/' + OwnTempName("parvell-time");
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return 1;
    // An odd second with the largest fraction: a 2-second file system loses
    // more than one second of it, a 1-second one almost a second.
    const struct timespec written {1700000001, 999999900};
    const struct timespec times[2] = {written, written};
    struct stat st {};
    const bool ok = ::futimens(fd, times) == 0 && ::close(fd) == 0 && ::stat(path.constData(), &st) == 0;
    ::unlink(path.constData());
    if (!ok)
        return 1;
    const qint64 wrote = qint64(written.tv_sec) * 1000000000LL + written.tv_nsec;
    const qint64 read = qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    const qint64 lost = (wrote > read ? wrote - read : read - wrote) / TimeTickNs;
    if (lost == 0)
        return 1;
    for (qint64 step : {qint64(10), qint64(10000), qint64(100000), TicksPerSecond, 2 * TicksPerSecond}) {
        if (lost < step)
            return step;
    }
    return 2 * TicksPerSecond;
}

qint64 byType(const QString& folder, long type)
{
    switch (type) {
    case MsdosMagic:
        return 2 * TicksPerSecond;
    case ExfatMagic:
        return 100000; // 10 ms
    case FuseMagic:
        return measure(folder);
    default:
        return 1;
    }
}

} // namespace

TFileSystemTraits FileSystemTraitsOf(const QString& folder)
{
    TFileSystemTraits traits;
    struct statfs fs {};
    if (folder.isEmpty() || ::statfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return traits;
    const long type = long(fs.f_type);
    traits.timeTicks = byType(folder, type);
    traits.timesSurviveRename
        = type == ExtMagic || type == XfsMagic || type == BtrfsMagic || type == TmpfsMagic || type == F2fsMagic;
    traits.noReflink = type == ExtMagic || type == TmpfsMagic || type == MsdosMagic || type == ExfatMagic;
    return traits;
}

qint64 TimeResolutionTicks(const QString& folder)
{
    struct statfs fs {};
    if (folder.isEmpty() || ::statfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return 1;
    return byType(folder, long(fs.f_type));
}

TFileSystemTraits TimeResolutionCache::traits(const QString& folder)
{
    struct stat st {};
    if (folder.isEmpty() || ::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return TFileSystemTraits{};
    return traits(folder, quint64(st.st_dev));
}

TFileSystemTraits TimeResolutionCache::traits(const QString& folder, quint64 device)
{
    const auto it = m_known.constFind(device);
    if (it != m_known.constEnd())
        return *it;
    const TFileSystemTraits found = FileSystemTraitsOf(folder);
    m_known.insert(device, found);
    return found;
}

int CompareFileTimes(qint64 aNs, qint64 bNs, qint64 resolutionTicks)
{
    // Floor division keeps times before 1970 in the right unit.
    auto ticks = [](qint64 ns) { return ns >= 0 ? ns / TimeTickNs : -((-ns + TimeTickNs - 1) / TimeTickNs); };
    const qint64 a = ticks(aNs);
    const qint64 b = ticks(bNs);
    const qint64 difference = a - b;
    if (difference == 0 || (resolutionTicks > 1 && difference > -resolutionTicks && difference < resolutionTicks))
        return 0;
    return difference < 0 ? -1 : 1;
}
