/*
 * Deletes files and folders, either through GIO's trash or directly with unlink and rmdir. The two
 * single-item calls share the trash path and otherwise leave the errno of a failed system call as
 * the last system error. Emptying a folder is a separate recursive walk that never uses the trash
 * and judges success by the final rmdir alone.
 */
#include "engine/file_delete.h"

#include "platform/messages.h"
#include "engine/path_routines.h"
#include "platform/system_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <exception>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The errno that best describes why GIO could not trash a file.
int trashErrno(const GError* error)
{
    // GIO codes are numbered per domain, so a code from another domain could match one of these
    // cases by accident.
    if (!error || error->domain != G_IO_ERROR)
        return EIO;
    switch (error->code) {
    case G_IO_ERROR_NOT_FOUND:
        return ENOENT;
    case G_IO_ERROR_PERMISSION_DENIED:
        return EACCES;
    case G_IO_ERROR_NOT_SUPPORTED:
        return ENOTSUP;
    case G_IO_ERROR_NO_SPACE:
        return ENOSPC;
    case G_IO_ERROR_READ_ONLY:
        return EROFS;
    default:
        return EIO;
    }
}

} // namespace

bool RecycleDelete(const QString& path)
{
    if (path.isEmpty())
        return false;
    // GIO picks the home trash (creating it when missing) for files on the
    // home volume and the volume's own ".Trash-UID" elsewhere. When no trash
    // can take the file it stays where it is: the user asked for the trash,
    // not for a deletion.
    const QByteArray native = QFile::encodeName(RemoveBackslash(path));
    GFile* file = g_file_new_for_path(native.constData());
    GError* error = nullptr;
    const bool trashed = g_file_trash(file, nullptr, &error);
    if (!trashed) {
        // The error must be translated before it is cleared, since trashErrno reads its domain and
        // code.
        SetLastSystemError(trashErrno(error));
        g_clear_error(&error);
    }
    g_object_unref(file);
    return trashed;
}

bool DeleteFileEx(const QString& path, bool recycle)
{
    if (path.size() > PATH_MAX) {
        SetLastSystemError(ENAMETOOLONG);
        return false;
    }
    const QByteArray native = QFile::encodeName(path);
    struct stat st { };
    // lstat looks at the link itself, so a dangling link still counts as present and can be
    // removed.
    if (::lstat(native.constData(), &st) != 0) {
        SetLastSystemError(errno);
        return false;
    }
    if (recycle)
        return RecycleDelete(path);
    if (::unlink(native.constData()) != 0) {
        SetLastSystemError(errno);
        return false;
    }
    return true;
}

bool DeleteFolderEx(const QString& path, bool recycle)
{
    if (recycle)
        return RecycleDelete(path);
    const QByteArray native = QFile::encodeName(RemoveBackslash(path));
    if (::rmdir(native.constData()) != 0) {
        SetLastSystemError(errno);
        return false;
    }
    return true;
}

namespace {

bool deleteAll(const QString& folder, bool subfolders)
{
    const QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    bool subOk = true;
    for (const QFileInfo& entry : entries) {
        const QByteArray native = QFile::encodeName(entry.absoluteFilePath());
        // The link test comes first because isDir() follows links: without it, a link to a folder
        // would be descended and its target emptied.
        if (entry.isSymLink() || !entry.isDir()) {
            ::unlink(native.constData());
            continue;
        }
        // With subfolders a, b, c listed in that order, a failure in b leaves c unentered, yet
        // files listed later are still unlinked.
        if (subfolders && subOk)
            subOk = deleteAll(AddBackslash(entry.absoluteFilePath()), true);
    }
    // Ignored failures surface here: rmdir refuses a folder that still holds anything, including a
    // subfolder skipped because subfolders is false.
    return ::rmdir(QFile::encodeName(RemoveBackslash(folder)).constData()) == 0;
}

} // namespace

bool DeleteAllFile(const QString& folder, bool subfolders)
{
    try {
        return deleteAll(folder, subfolders);
    } catch (const std::exception&) {
        MessageOK(QStringLiteral("Error:DeleteAllFile"));
        return false;
    }
}
