/*
 * Owns one directory descriptor and closes it when the object goes. A walk starts with openPath,
 * goes down through openIn on the parent's descriptor, and removes entries through the folder
 * holding them. A failed open keeps its errno in the object; a failed removal passes it to
 * SetLastSystemError.
 */
#include "engine/open_folder.h"

#include "platform/system_error.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

TOpenFolder::~TOpenFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

TOpenFolder::TOpenFolder(TOpenFolder&& other) noexcept
    : m_fd(other.m_fd), m_error(other.m_error), m_readFrom(other.m_readFrom)
{
    // Otherwise both destructors would close the same descriptor number.
    other.m_fd = -1;
    other.m_readFrom = false;
}

TOpenFolder& TOpenFolder::operator=(TOpenFolder&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        m_error = other.m_error;
        m_readFrom = other.m_readFrom;
        other.m_fd = -1;
        other.m_readFrom = false;
    }
    return *this;
}

void TOpenFolder::rewindForReading() const
{
    // A file system that cannot move the position back is read from where
    // it stands, as a directory stream would be.
    if (m_readFrom)
        ::lseek(m_fd, 0, SEEK_SET);
    // Set on the first call too: the reader that follows moves the position, so the second call
    // seeks.
    m_readFrom = true;
}

TOpenFolder TOpenFolder::openPath(const QString& folder)
{
    TOpenFolder f;
    const QByteArray native = QFile::encodeName(folder);
    // open fails with ENOENT on an empty name, so an empty path becomes the current directory.
    f.m_fd = ::open(native.isEmpty() ? "." : native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (f.m_fd < 0)
        f.m_error = errno ? errno : EIO;
    return f;
}

TOpenFolder TOpenFolder::openIn(const TOpenFolder& parent, const char* name)
{
    TOpenFolder f;
    if (!parent.isOpen()) {
        f.m_error = EBADF;
        return f;
    }
    f.m_fd = ::openat(parent.m_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (f.m_fd < 0)
        f.m_error = errno ? errno : EIO;
    return f;
}

bool TOpenFolder::status(struct stat& st) const
{
    return m_fd >= 0 && ::fstat(m_fd, &st) == 0;
}

bool TOpenFolder::isAt(const QString& path) const
{
    struct stat self { };
    struct stat there { };
    // An inode number can recur on another file system, so the device must match too.
    return status(self) && ::stat(QFile::encodeName(path).constData(), &there) == 0 && self.st_dev == there.st_dev
           && self.st_ino == there.st_ino;
}

bool TOpenFolder::removeFile(const char* name) const
{
    if (::unlinkat(m_fd, name, 0) == 0)
        return true;
    SetLastSystemError(errno);
    return false;
}

bool TOpenFolder::removeFolder(const char* name) const
{
    // AT_REMOVEDIR makes this an rmdir: a folder that still has entries stays, and the call fails.
    if (::unlinkat(m_fd, name, AT_REMOVEDIR) == 0)
        return true;
    SetLastSystemError(errno);
    return false;
}
