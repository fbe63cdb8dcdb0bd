#include "engine/folder_create.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace {

bool isFolder(const QByteArray& native)
{
    struct stat st { };
    return ::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

bool MakeFolderWithMode(const QString& folder, unsigned mode)
{
    QString path = folder;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QByteArray native = QFile::encodeName(path);
    if (isFolder(native))
        return true;
    const QString parent = QFileInfo(path).path();
    if (!parent.isEmpty() && !QFileInfo(parent).isDir() && !QDir().mkpath(parent))
        return false;
    // The umask may narrow the mode at creation, never widen it; the bits it
    // took away are given back once the folder is there.
    if (::mkdir(native.constData(), mode_t(mode & 0777)) == 0) {
        struct stat st { };
        if (::stat(native.constData(), &st) == 0 && (st.st_mode & 0777) != (mode & 0777))
            ::chmod(native.constData(), mode_t(mode & 0777));
        return true;
    }
    return errno == EEXIST && isFolder(native);
}

bool MakeFolderLike(const QString& folder, const QString& likeFolder)
{
    // The missing folders from the bottom up, each with the folder at the
    // same place above likeFolder.
    QStringList missing;
    QStringList like;
    QString path = folder;
    QString model = likeFolder;
    auto chop = [](QString& p) {
        while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
            p.chop(1);
    };
    chop(path);
    chop(model);
    while (path.size() > 1 && !QFileInfo(path).isDir()) {
        missing.prepend(path);
        like.prepend(model);
        path = QFileInfo(path).path();
        model = model.size() > 1 ? QFileInfo(model).path() : model;
    }
    for (qsizetype i = 0; i < missing.size(); ++i) {
        if (!MakeFolderWithMode(missing[i], FolderModeOf(like[i])))
            return false;
    }
    return QFileInfo(folder).isDir();
}

unsigned FolderModeOf(const QString& folder)
{
    struct stat st { };
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return 0777;
    return unsigned(st.st_mode & 0777);
}
