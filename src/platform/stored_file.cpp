#include "platform/stored_file.h"

#include "platform/system_error.h"

#include <QFile>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenStoredFile(const QString& path)
{
    // A path descriptor opens nothing: the kind is read from it before the
    // file is opened for reading.
    const int pathFd = ::open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC);
    if (pathFd < 0)
        return -1;
    struct stat st { };
    if (::fstat(pathFd, &st) != 0) {
        const int saved = errno;
        ::close(pathFd);
        errno = saved;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(pathFd);
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    // The same file opened again through its descriptor, so nothing swapped
    // in under the name meanwhile is opened; without /proc the name is
    // opened, never waiting, and must still be that file.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(pathFd);
    int fd = ::open(self.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0 && errno == ENOENT)
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    int saved = errno;
    ::close(pathFd);
    if (fd < 0) {
        errno = saved;
        return -1;
    }
    struct stat now { };
    if (::fstat(fd, &now) != 0 || !S_ISREG(now.st_mode) || now.st_dev != st.st_dev || now.st_ino != st.st_ino) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool ReadStoredFile(const QString& path, QByteArray& data, qint64 limit)
{
    data.clear();
    const int fd = OpenStoredFile(path);
    if (fd < 0) {
        SetLastSystemError(errno == EINVAL || errno == EISDIR ? errno : ENOENT);
        return false;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        SetLastSystemError(EIO);
        return false;
    }
    // Read one byte past the limit, so a file that grows while it is read is
    // caught too; in steps, since a read of the whole limit at once sets the
    // limit aside in memory however small the file is.
    constexpr qint64 Step = qint64(1) << 16;
    data.reserve(qsizetype(std::min(limit + 1, std::max<qint64>(file.size(), 0) + 1)));
    while (data.size() <= limit) {
        const QByteArray chunk = file.read(std::min(Step, limit + 1 - data.size()));
        if (file.error() != QFileDevice::NoError) {
            data.clear();
            SetLastSystemError(EIO);
            return false;
        }
        if (chunk.isEmpty())
            break;
        data += chunk;
    }
    if (data.size() > limit) {
        data.clear();
        SetLastSystemError(EFBIG);
        return false;
    }
    return true;
}
