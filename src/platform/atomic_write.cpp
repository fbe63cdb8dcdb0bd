/*
 * Writes the new content to a pending file first and gives it the target's name only as the last
 * step, so each earlier failure returns with the target as it was. The order is write, mode,
 * flush, beforeReplace, commit.
 */
#include "platform/atomic_write.h"

#include "platform/system_error.h"
#include "platform/temp_file.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

bool AtomicWriteFile(const QString& path, const QByteArray& data, bool flushToDisk,
                     const std::function<bool()>& beforeReplace, FileAccess access)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat old { };
    const unsigned newMode = access == FileAccess::Private ? 0600u : NewFileMode();
    // An existing target's mode wins over access: a 0640 file stays 0640 even with Private. stat()
    // follows a link, so the bits are those of the file it points to.
    const unsigned mode = ::stat(native.constData(), &old) == 0 ? unsigned(old.st_mode & 07777) : newMode;

    PendingFile file(native);
    // Reads errno, so it must run straight after the failing call; EIO stands in when errno is 0.
    // For a refusing beforeReplace, whatever errno holds then is what gets reported.
    auto failed = [] {
        SetLastSystemError(errno ? errno : EIO);
        return false;
    };
    if (!file.open())
        return failed();
    qsizetype done = 0;
    // write() may take less than asked: if 4 of 10 bytes go, done is 4 and the next round asks for
    // 6. Empty data skips the loop and leaves an empty file.
    while (done < data.size()) {
        const ssize_t put = ::write(file.fd(), data.constData() + done, size_t(data.size() - done));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return failed();
        }
        done += put;
    }
    // Set through the descriptor before the rename, so the new content doesn't appear under path
    // with other permission bits first.
    if (!SetFileModeWherePossible(file.fd(), mode))
        return failed();
    if (flushToDisk && ::fdatasync(file.fd()) != 0)
        return failed();
    if (beforeReplace && !beforeReplace())
        return failed();
    if (!file.commit())
        return failed();
    return true;
}
