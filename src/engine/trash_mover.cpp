#include "engine/trash_mover.h"

#include "engine/file_delete.h"
#include "platform/standard_folders.h"
#include "platform/system_error.h"

#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The times a name is tried with a number added before giving up.
constexpr int MaxNameTries = 1000;

QByteArray withoutSlash(QByteArray path)
{
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

// Makes folder (0700) when it is missing; true when it is now a real folder
// (no link) owned by the user.
bool ensureOwnFolder(const QByteArray& folder)
{
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st { };
    return ::lstat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

// Makes folder and the folders above it (0700) where missing.
bool ensurePath(const QByteArray& folder)
{
    struct stat st { };
    if (::stat(folder.constData(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const qsizetype slash = folder.lastIndexOf('/');
    if (slash > 0 && !ensurePath(folder.left(slash)))
        return false;
    return ::mkdir(folder.constData(), 0700) == 0 || errno == EEXIST;
}

// The highest folder above (and including) folder that is on device: the
// top of its file system.
QByteArray topOf(const QByteArray& folder, dev_t device)
{
    QByteArray top = withoutSlash(folder);
    while (top.size() > 1) {
        const qsizetype slash = top.lastIndexOf('/');
        const QByteArray parent = slash <= 0 ? QByteArray("/") : top.left(slash);
        struct stat st { };
        if (::stat(parent.constData(), &st) != 0 || st.st_dev != device)
            break;
        top = parent;
    }
    return top;
}

// A path as the info file keeps it: every byte but the unreserved ones and
// "/" percent-encoded.
QByteArray infoPath(const QByteArray& path)
{
    return path.toPercentEncoding("/");
}

bool writeAll(int fd, const QByteArray& data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Renames without replacing what may be there already; false with errno
// EEXIST when the name is taken.
bool renameNoReplace(int fromFd, const char* from, int toFd, const char* to)
{
    if (::renameat2(fromFd, from, toFd, to, RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: the name is checked first (the trash
    // folder is the user's own, no one else writes there).
    struct stat st { };
    if (::fstatat(toFd, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(fromFd, from, toFd, to) == 0;
}

} // namespace

TTrashMover::TTrashMover()
{
    m_home = withoutSlash(QFile::encodeName(UserHomeFolder()));
    QByteArray data = qgetenv("XDG_DATA_HOME");
    if (data.isEmpty() || !data.startsWith('/'))
        data = m_home + "/.local/share";
    m_homeTrash = withoutSlash(data) + "/Trash";
}

TTrashMover::~TTrashMover()
{
    for (const Can& can : m_cans) {
        if (can.files >= 0)
            ::close(can.files);
        if (can.info >= 0)
            ::close(can.info);
    }
}

bool TTrashMover::open(Can& can, const QByteArray& trash) const
{
    const QByteArray files = trash + "/files";
    const QByteArray info = trash + "/info";
    if (!ensureOwnFolder(files) || !ensureOwnFolder(info))
        return false;
    can.files = ::open(files.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    can.info = ::open(info.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st { };
    // The entries are renamed into the trash: it must be on their device.
    return can.files >= 0 && can.info >= 0 && ::fstat(can.files, &st) == 0 && st.st_dev == can.device
           && ::fstat(can.info, &st) == 0 && st.st_dev == can.device;
}

TTrashMover::Can& TTrashMover::canFor(dev_t device, const QString& folderPath)
{
    for (Can& can : m_cans) {
        if (can.device == device)
            return can;
    }
    Can can;
    can.device = device;
    struct stat home { };
    if (!m_home.isEmpty() && ::stat(m_home.constData(), &home) == 0 && home.st_dev == device) {
        // The home volume: the home trash, made when missing.
        can.usable = ensurePath(m_homeTrash) && ensureOwnFolder(m_homeTrash) && open(can, m_homeTrash);
    } else {
        // Another volume: its shared ".Trash" (a real folder with the
        // sticky bit) holds one folder per user; else the user's own
        // ".Trash-UID" at its top.
        const QByteArray top = topOf(QFile::encodeName(folderPath), device);
        const QByteArray base = top == "/" ? QByteArray() : top;
        const QByteArray uid = QByteArray::number(uint(::geteuid()));
        can.top = base + "/";
        struct stat shared { };
        const QByteArray sharedTrash = base + "/.Trash";
        if (::lstat(sharedTrash.constData(), &shared) == 0 && S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX)
            && ensureOwnFolder(sharedTrash + "/" + uid) && open(can, sharedTrash + "/" + uid)) {
            can.usable = true;
        } else {
            if (can.files >= 0)
                ::close(can.files);
            if (can.info >= 0)
                ::close(can.info);
            can.files = can.info = -1;
            const QByteArray own = base + "/.Trash-" + uid;
            can.usable = ensureOwnFolder(own) && open(can, own);
        }
    }
    if (!can.usable) {
        if (can.files >= 0)
            ::close(can.files);
        if (can.info >= 0)
            ::close(can.info);
        can.files = can.info = -1;
    }
    m_cans.push_back(can);
    return m_cans.back();
}

TTrashMover::Can& TTrashMover::reopen(Can& stale, const QString& folderPath)
{
    const dev_t device = stale.device;
    if (stale.files >= 0)
        ::close(stale.files);
    if (stale.info >= 0)
        ::close(stale.info);
    for (auto it = m_cans.begin(); it != m_cans.end(); ++it) {
        if (&*it == &stale) {
            m_cans.erase(it);
            break;
        }
    }
    return canFor(device, folderPath);
}

bool TTrashMover::fallback(int folderFd, const QString& folderPath, const char* name) const
{
    // The desktop's routine takes the entry by its path: only while that
    // path still leads into the folder held open.
    struct stat self { };
    struct stat there { };
    if (::fstat(folderFd, &self) != 0 || ::stat(QFile::encodeName(folderPath).constData(), &there) != 0
        || self.st_dev != there.st_dev || self.st_ino != there.st_ino) {
        SetLastSystemError(ENOENT);
        return false;
    }
    return RecycleDelete(folderPath + QFile::decodeName(name));
}

bool TTrashMover::moveAt(int folderFd, const QString& folderPath, const char* name)
{
    struct stat st { };
    if (::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        SetLastSystemError(errno);
        return false;
    }
    // The info file keeps an absolute path; a folder named relatively is
    // left to the desktop's routine.
    if (!folderPath.startsWith(QLatin1Char('/')))
        return fallback(folderFd, folderPath, name);
    Can* can = &canFor(st.st_dev, folderPath);
    if (!can->usable)
        return fallback(folderFd, folderPath, name);
    // A trash emptied whole (its folders removed) since it was opened is
    // made again, once.
    bool reopened = false;

    const QByteArray original = QFile::encodeName(folderPath) + name;
    QByteArray kept = original;
    if (!can->top.isEmpty() && kept.startsWith(can->top))
        kept = kept.mid(can->top.size());
    const QByteArray info = "[Trash Info]\nPath=" + infoPath(kept) + "\nDeletionDate="
                            + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1()
                            + "\n";
    const QByteArray base(name);
    for (int n = 1; n <= MaxNameTries; ++n) {
        const QByteArray trashName = n == 1 ? base : base + "." + QByteArray::number(n);
        const QByteArray infoName = trashName + ".trashinfo";
        // The info file comes first and claims the name: a crash between
        // the two steps leaves an info file without its entry, which the
        // desktop's trash ignores, never an entry nobody can restore.
        const int fd = ::openat(can->info, infoName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            const int error = errno;
            if (error == ENOENT && !reopened) {
                reopened = true;
                can = &reopen(*can, folderPath);
                if (!can->usable)
                    return fallback(folderFd, folderPath, name);
                --n;
                continue;
            }
            if (error == ENOENT || error == ENAMETOOLONG)
                return fallback(folderFd, folderPath, name);
            SetLastSystemError(error);
            return false;
        }
        const bool written = writeAll(fd, info);
        const int closed = ::close(fd);
        if (!written || closed != 0) {
            const int error = errno ? errno : EIO;
            ::unlinkat(can->info, infoName.constData(), 0);
            SetLastSystemError(error);
            return false;
        }
        if (renameNoReplace(folderFd, name, can->files, trashName.constData()))
            return true;
        const int error = errno;
        ::unlinkat(can->info, infoName.constData(), 0);
        if (error == EEXIST)
            continue;
        if (error == EXDEV)
            return fallback(folderFd, folderPath, name);
        SetLastSystemError(error);
        return false;
    }
    SetLastSystemError(EEXIST);
    return false;
}
