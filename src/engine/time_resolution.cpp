#include "engine/time_resolution.h"

#include "platform/temp_file.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

constexpr qint64 TicksPerSecond = 10000000;

// File-system type numbers as statfs reports them.
constexpr long MsdosMagic = 0x4d44;     // FAT12/16/32 (vfat, msdos)
constexpr long ExfatMagic = 0x2011BAB0; // the kernel's exFAT
constexpr long FuseMagic = 0x65735546;  // any FUSE file system, fuseblk too
constexpr long ExtMagic = 0xEF53;       // ext2, ext3, ext4
constexpr long XfsMagic = 0x58465342;
constexpr long BtrfsMagic = 0x9123683E;
constexpr long TmpfsMagic = 0x01021994;
constexpr long F2fsMagic = 0xF2F52010;

// Times FAT and exFAT can hold: 1980-01-01 00:00:00 to 2107-12-31 23:59:58,
// both local time.
void limitToFatYears(TFileSystemTraits& traits)
{
    traits.minTimeNs = QDateTime(QDate(1980, 1, 1), QTime(0, 0)).toMSecsSinceEpoch() * 1000000LL;
    traits.maxTimeNs = QDateTime(QDate(2107, 12, 31), QTime(23, 59, 58)).toMSecsSinceEpoch() * 1000000LL;
}

qint64 statNs(const struct stat& st)
{
    return qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// Learns by trying on a file in folder what a FUSE or unknown file system
// keeps. With times, a known odd time is written and read back: the loss
// tells the resolution; a time before 1980
// that comes back as another tells a FAT-like range. The probe's name in
// capitals tells whether names fold case. A probe that cannot be written
// tells nothing: the traits stay as they are.
void measure(const QString& folder, bool times, TFileSystemTraits& traits)
{
    const QByteArray name = OwnTempName("parvell-probe");
    const QByteArray native = QFile::encodeName(folder) + '/';
    const QByteArray path = native + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // An odd second with the largest fraction: a 2-second file system loses
    // more than one second of it, a 1-second one almost a second.
    const struct timespec written {
        1700000001, 999999900
    };
    const struct timespec writtenTimes[2] = {written, written};
    struct stat st { };
    bool ok = !times || (::futimens(fd, writtenTimes) == 0 && ::fstat(fd, &st) == 0);
    // 1975 comes back as something else where it cannot be held (fusefat
    // makes 2103 of it).
    const struct timespec early {
        165000000, 0
    };
    const struct timespec earlyTimes[2] = {early, early};
    struct stat earlySt { };
    const bool earlyOk = times && ok && ::futimens(fd, earlyTimes) == 0 && ::fstat(fd, &earlySt) == 0;
    ok = ::close(fd) == 0 && ok;
    struct stat folded { };
    const bool foldsCase = ::lstat((native + name.toUpper()).constData(), &folded) == 0;
    ::unlink(path.constData());
    if (!ok)
        return;
    traits.foldsCase = foldsCase;
    if (!times)
        return;
    const qint64 wrote = qint64(written.tv_sec) * 1000000000LL + written.tv_nsec;
    const qint64 read = statNs(st);
    const qint64 lost = (wrote > read ? wrote - read : read - wrote) / TimeTickNs;
    traits.timeTicks = 1;
    if (lost != 0) {
        traits.timeTicks = 2 * TicksPerSecond;
        for (qint64 step : {qint64(10), qint64(10000), qint64(100000), TicksPerSecond, 2 * TicksPerSecond}) {
            if (lost < step) {
                traits.timeTicks = step;
                break;
            }
        }
    }
    if (earlyOk && qAbs(statNs(earlySt) - qint64(early.tv_sec) * 1000000000LL) / TimeTickNs >= traits.timeTicks)
        limitToFatYears(traits);
}

} // namespace

TFileSystemTraits FileSystemTraitsOf(const QString& folder)
{
    TFileSystemTraits traits;
    struct statfs fs { };
    if (folder.isEmpty() || ::statfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return traits;
    const long type = long(fs.f_type);
    switch (type) {
    case MsdosMagic:
        traits.timeTicks = 2 * TicksPerSecond;
        traits.foldsCase = true;
        limitToFatYears(traits);
        break;
    case ExfatMagic:
        traits.timeTicks = 100000; // 10 ms
        traits.foldsCase = true;
        limitToFatYears(traits);
        break;
    case FuseMagic:
        measure(folder, true, traits);
        break;
    case ExtMagic:
    case XfsMagic:
    case BtrfsMagic:
    case TmpfsMagic:
    case F2fsMagic:
        break;
    default:
        // Network shares and the rest: only whether names fold case is
        // learnt; their times are taken as they come.
        measure(folder, false, traits);
        break;
    }
    traits.timesSurviveRename =
        type == ExtMagic || type == XfsMagic || type == BtrfsMagic || type == TmpfsMagic || type == F2fsMagic;
    traits.noReflink = type == ExtMagic || type == TmpfsMagic || type == MsdosMagic || type == ExfatMagic;
    return traits;
}

qint64 TimeResolutionTicks(const QString& folder)
{
    return FileSystemTraitsOf(folder).timeTicks;
}

TFileSystemTraits TimeResolutionCache::traits(const QString& folder)
{
    struct stat st { };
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

TTimeRule CombineTimeRules(const TFileSystemTraits& a, const TFileSystemTraits& b)
{
    TTimeRule rule;
    rule.ticks = qMax(a.timeTicks, b.timeTicks);
    rule.minNs = qMax(a.minTimeNs, b.minTimeNs);
    rule.maxNs = qMin(a.maxTimeNs, b.maxTimeNs);
    return rule;
}

qint64 ClampFileTime(qint64 ns, const TTimeRule& rule)
{
    return qBound(rule.minNs, ns, rule.maxNs);
}

int CompareFileTimes(qint64 aNs, qint64 bNs, const TTimeRule& rule)
{
    return CompareFileTimes(ClampFileTime(aNs, rule), ClampFileTime(bNs, rule), rule.ticks);
}
