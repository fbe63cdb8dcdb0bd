#include "engine/file_delete.h"

#include "engine/messages.h"
#include "engine/path_routines.h"
#include "engine/system_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <exception>
#include <sys/stat.h>
#include <unistd.h>

bool RecycleDelete(const QString& path)
{
    if (path.isEmpty())
        return false;
    return QFile::moveToTrash(RemoveBackslash(path));
}

bool DeleteFileEx(const QString& path, bool recycle)
{
    if (path.size() > PATH_MAX) {
        SetLastSystemError(ENAMETOOLONG);
        return false;
    }
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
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
        if (entry.isSymLink() || !entry.isDir()) {
            ::unlink(native.constData());
            continue;
        }
        if (subfolders && subOk)
            subOk = deleteAll(AddBackslash(entry.absoluteFilePath()), true);
    }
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
