#include "engine/file_copy.h"

#include "engine/job_lines.h"
#include "engine/time_resolution.h"
#include "platform/system_error.h"
#include "platform/temp_file.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Fd final {
public:
    explicit Fd(int fd = -1) : m_fd(fd) { }
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    // Closes and reports the close error, which network file systems use to
    // tell of a failed write.
    int closeChecked()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd >= 0 ? ::close(fd) : 0;
    }

private:
    int m_fd;
};

bool fail(int error)
{
    SetLastSystemError(error ? error : EIO);
    return false;
}

bool stopped(const std::atomic<bool>* stop)
{
    return stop && stop->load(std::memory_order_relaxed);
}

// Plain read/write loop for file systems that refuse in-kernel copies. The
// stop flag is looked at after every buffer; a file of one buffer is
// always finished.
bool copyByBuffer(int in, int out, const std::atomic<bool>* stop)
{
    static thread_local QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (bool first = true;; first = false) {
        if (!first && stopped(stop))
            return fail(ECANCELED);
        const ssize_t got = ::read(in, buffer.data(), size_t(buffer.size()));
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        ssize_t done = 0;
        while (done < got) {
            const ssize_t put = ::write(out, buffer.constData() + done, size_t(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return fail(errno);
            }
            done += put;
        }
    }
}

// The size of the next in-kernel chunk: about 25 ms at the speed of the
// chunks so far, between 1 MB and 16 MB (a disk that starts to hold back the
// writes cached so far makes a chunk slower than the last). A copy that
// nobody may stop goes in one call.
class ChunkSizer final {
public:
    explicit ChunkSizer(bool stoppable) : m_stoppable(stoppable) { }
    size_t next(size_t rest) const { return m_stoppable ? std::min(rest, m_chunk) : rest; }
    void started() { m_start = std::chrono::steady_clock::now(); }
    void copied(qint64 bytes)
    {
        if (!m_stoppable || bytes <= 0)
            return;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
        const double rate = double(bytes) / std::max(seconds, 1e-4);
        m_chunk = size_t(std::clamp(rate * 0.025, double(MinChunk), double(MaxChunk)));
    }

private:
    static constexpr size_t MinChunk = size_t(1) << 20;
    static constexpr size_t MaxChunk = size_t(16) << 20;
    bool m_stoppable;
    size_t m_chunk = size_t(4) << 20;
    std::chrono::steady_clock::time_point m_start;
};

bool copyData(int in, int out, off_t size, bool tryReflink, const std::atomic<bool>* stop)
{
    if (size > 0 && tryReflink && ::ioctl(out, FICLONE, in) == 0)
        return true;
    // The copy takes the size the source had when it was opened (no call is
    // spent on finding the end); it carries the time read then, so a source
    // that grows meanwhile is newer than its copy and is taken again on the
    // next run. A file that says it is empty is read to its end: some file
    // systems give no sizes.
    const bool sized = size > 0;
    off_t copied = 0;
    ChunkSizer sizer(stop != nullptr);
    // A copy once begun moves its first chunk whatever happens: a file
    // smaller than that is always finished, as the walks expect of a copy
    // they have started.
    while (!sized || copied < size) {
        if (copied > 0 && stopped(stop))
            return fail(ECANCELED);
        const size_t chunk = sizer.next(sized ? size_t(size - copied) : size_t(1) << 30);
        sizer.started();
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, chunk, 0);
        if (n == 0)
            return true;
        if (n > 0) {
            copied += n;
            sizer.copied(n);
            continue;
        }
        if (errno == EINTR)
            continue;
        const int e = errno;
        if (copied == 0 && (e == EXDEV || e == EINVAL || e == ENOSYS || e == EOPNOTSUPP || e == EBADF))
            return copyByBuffer(in, out, stop);
        return fail(e);
    }
    return true;
}

qint64 nsOf(const struct timespec& t)
{
    return qint64(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

struct timespec timespecOf(qint64 ns)
{
    qint64 seconds = ns / 1000000000LL;
    qint64 rest = ns % 1000000000LL;
    if (rest < 0) {
        rest += 1000000000LL;
        --seconds;
    }
    return {time_t(seconds), long(rest)};
}

bool copyOnce(const QByteArray& src, const QByteArray& dst, const TCopyHints& hints, TWrittenFile* written)
{
    Fd in(::open(src.constData(), O_RDONLY | O_CLOEXEC));
    if (!in.valid())
        return fail(errno);
    struct stat st { };
    if (::fstat(in.get(), &st) != 0)
        return fail(errno);
    if (!S_ISREG(st.st_mode))
        return fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);

    PendingFile out(dst);
    if (!out.open())
        return fail(errno);
    if (!copyData(in.get(), out.fd(), st.st_size, !hints.noReflink, hints.stop)) {
        // A stop does not wait for the part copied so far to be freed.
        if (LastSystemError() == ECANCELED)
            out.abandon();
        return false;
    }
    // Only the permission bits: a set-user-ID program of another user must
    // not become one that runs as whoever made the copy.
    if (!SetFileModeWherePossible(out.fd(), st.st_mode & 0777))
        return fail(errno);
    // A time the destination cannot hold would be stored as another one
    // (FAT wraps 1975 round to 2103, newer than every later edit): it is set
    // as the nearest time there.
    const qint64 wantNs = qBound(hints.minTimeNs, nsOf(st.st_mtim), hints.maxTimeNs);
    const qint64 accessNs = qBound(hints.minTimeNs, nsOf(st.st_atim), hints.maxTimeNs);
    const struct timespec times[2] = {timespecOf(accessNs), timespecOf(wantNs)};
    if (::futimens(out.fd(), times) != 0)
        return fail(errno);
    if (hints.flush && ::fsync(out.fd()) != 0)
        return fail(errno);
    if (!(hints.destinationAbsent ? out.commitToFreeName() : out.commit()))
        return fail(errno);
    // Some file systems stamp a renamed file with the time of the rename
    // (FAT through fusefat does): the copy would then look newer than its
    // source for ever. Its time is set once more under its final name.
    const bool limited =
        hints.minTimeNs != std::numeric_limits<qint64>::min() || hints.maxTimeNs != std::numeric_limits<qint64>::max();
    if (hints.timesSurviveRename && !limited && !written && hints.timeTicks <= 1)
        return true;
    struct stat done { };
    if (::lstat(dst.constData(), &done) != 0)
        return fail(errno);
    if (!hints.timesSurviveRename && nsOf(done.st_mtim) != wantNs) {
        if (::utimensat(AT_FDCWD, dst.constData(), times, AT_SYMLINK_NOFOLLOW) != 0
            || ::lstat(dst.constData(), &done) != 0)
            return fail(errno);
    }
    // The time read back must be the time set: one the file system changed
    // beyond its resolution would make the copy look newer or older than
    // its source on every later run.
    if (hints.timeTicks > 0 && CompareFileTimes(nsOf(done.st_mtim), wantNs, hints.timeTicks) != 0) {
        ::unlink(dst.constData());
        return fail(ERANGE);
    }
    if (written) {
        written->device = quint64(done.st_dev);
        written->inode = quint64(done.st_ino);
        written->owner = quint32(done.st_uid);
        written->size = qint64(done.st_size);
        written->mtimeNs = nsOf(done.st_mtim);
    }
    return true;
}

} // namespace

bool CopyFileOver(const QString& source, const QString& destination)
{
    return CopyFileOver(QFile::encodeName(source), QFile::encodeName(destination), TCopyHints{});
}

bool CopyFileOver(const QString& source, const QString& destination, const std::atomic<bool>* stop)
{
    TCopyHints hints;
    hints.stop = stop;
    return CopyFileOver(QFile::encodeName(source), QFile::encodeName(destination), hints);
}

bool CopyFileOver(const QByteArray& src, const QByteArray& dst, const TCopyHints& hints, TWrittenFile* written)
{
    if (copyOnce(src, dst, hints, written))
        return true;
    const int firstError = LastSystemError();
    // A copy given up is not tried again.
    if (firstError == ECANCELED && stopped(hints.stop))
        return false;
    struct stat st { };
    if (::lstat(dst.constData(), &st) != 0) {
        SetLastSystemError(firstError);
        return false;
    }
    if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))
        ::chmod(dst.constData(), (st.st_mode & 07777) | S_IWUSR);
    return copyOnce(src, dst, hints, written);
}

bool SourceStillReadable(const QByteArray& source)
{
    const int fd = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

int ClassifyWriteErrorCode(int error)
{
    switch (error) {
    // Only a destination that cannot take any more stops the pass. A refused
    // permission belongs to one folder or file: it is reported and the walk
    // goes on with the next one.
    case ENOSPC:
    case EDQUOT:
    case EROFS:
        return 2;
    default:
        return 1;
    }
}

int ClassifyWriteError(bool report)
{
    const int error = LastSystemError();
    if (report)
        ReportErrorLine(QStringLiteral("Error:ｺﾋﾟｰ先の容量がいっぱいか、書込できません。(code:%1)").arg(error));
    return ClassifyWriteErrorCode(error);
}

QString StoppedCopyEnd()
{
    return QStringLiteral(" <中止>");
}
