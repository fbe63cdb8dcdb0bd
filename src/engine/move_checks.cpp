/*
 * Tells whether a move may count on its copy, by comparing file status and, for a copy that was
 * there before, the bytes themselves. CopyHoldsSource opens both files once and does every later
 * check through those descriptors, so a name swapped in the meantime cannot change what is
 * compared. A failed open, stat or read answers false, whereas some refused flushes still count as
 * done.
 */
#include "engine/move_checks.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

qint64 mtimeNs(const struct stat& st)
{
    return qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

class Fd final {
public:
    explicit Fd(int fd) : m_fd(fd) { }
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Reads up to size bytes; the count read, -1 on an error.
ssize_t readFull(int fd, char* data, size_t size)
{
    // One read may return fewer bytes than asked for, even in mid-file. Filling the whole chunk
    // lets sameContents take differing counts as differing lengths.
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, data + done, size - done);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        done += size_t(n);
    }
    return ssize_t(done);
}

bool sameContents(int a, int b)
{
    constexpr size_t Chunk = 1 << 18;
    // Each thread allocates its two buffers once and reuses them for later files, so only the
    // first na bytes hold current data.
    static thread_local QByteArray left(Chunk, Qt::Uninitialized);
    static thread_local QByteArray right(Chunk, Qt::Uninitialized);
    for (;;) {
        const ssize_t na = readFull(a, left.data(), Chunk);
        const ssize_t nb = readFull(b, right.data(), Chunk);
        if (na < 0 || nb < 0 || na != nb)
            return false;
        // Both files ended together with no difference found: 600000 bytes are compared as 262144,
        // 262144 and 75712, then both reads give 0.
        if (na == 0)
            return true;
        if (std::memcmp(left.constData(), right.constData(), size_t(na)) != 0)
            return false;
    }
}

} // namespace

bool CopyIsOwnWrite(const QByteArray& copy, const TWrittenFile& written)
{
    struct stat there { };
    // lstat does not follow a link, so a symbolic link now standing at the copy's name fails the
    // regular-file test.
    if (::lstat(copy.constData(), &there) != 0 || !S_ISREG(there.st_mode))
        return false;
    return quint64(there.st_dev) == written.device && quint64(there.st_ino) == written.inode
           && quint32(there.st_uid) == written.owner && qint64(there.st_size) == written.size
           && mtimeNs(there) == written.mtimeNs;
}

bool CopyHoldsSource(const QByteArray& source, const QByteArray& copy, const struct stat& seen)
{
    Fd in(::open(source.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    // O_NONBLOCK keeps the open from waiting for a writer when the name is a FIFO; the S_ISREG
    // test below then turns it down.
    Fd out(::open(copy.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (in.get() < 0 || out.get() < 0)
        return false;
    struct stat now { };
    struct stat there { };
    if (::fstat(in.get(), &now) != 0 || ::fstat(out.get(), &there) != 0)
        return false;
    // Another user's file is no copy of the user's: it may change or go at
    // any time.
    if (!S_ISREG(there.st_mode) || there.st_uid != ::geteuid())
        return false;
    if (there.st_dev == now.st_dev && there.st_ino == now.st_ino)
        return false;
    // Ties the opened source to the file seen earlier, and spares reading the contents when the
    // sizes already differ.
    if (now.st_dev != seen.st_dev || now.st_ino != seen.st_ino || there.st_size != now.st_size)
        return false;
    if (!sameContents(in.get(), out.get()))
        return false;
    return ::fsync(out.get()) == 0 || errno == EINVAL || errno == EBADF;
}

bool SourceUnchanged(const QByteArray& source, const struct stat& seen)
{
    struct stat now { };
    if (::lstat(source.constData(), &now) != 0)
        return false;
    return now.st_dev == seen.st_dev && now.st_ino == seen.st_ino && now.st_size == seen.st_size
           && mtimeNs(now) == mtimeNs(seen);
}

bool FlushFolder(const QByteArray& folder)
{
    Fd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0)
        return false;
    return ::fsync(dir.get()) == 0 || errno == EINVAL;
}
