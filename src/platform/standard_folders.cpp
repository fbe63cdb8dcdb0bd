#include "platform/standard_folders.h"

#include <QFile>
#include <QStandardPaths>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString withDelim(const QString& folder)
{
    if (folder.isEmpty())
        return QStringLiteral("/");
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString withoutDelim(QString folder)
{
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

} // namespace

QString DocumentsFolder()
{
    return withDelim(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString RoamingAppDataFolder()
{
    return withDelim(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

bool IsPrivateFolder(const QString& folder, uid_t uid, bool exact0700)
{
    const QString path = withoutDelim(folder);
    // A relative path or the root is never a user's private folder.
    if (!path.startsWith(QLatin1Char('/')) || path == QLatin1String("/"))
        return false;
    struct stat st { };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != uid)
        return false;
    const mode_t mode = st.st_mode & 07777;
    return exact0700 ? mode == 0700 : (mode & 077) == 0;
}

QString OwnRuntimeFolder(const QString& home)
{
    const QString base = withoutDelim(home);
    if (!base.startsWith(QLatin1Char('/')) || base == QLatin1String("/"))
        return QString();
    return base + QStringLiteral("/.cache/parvell/");
}

bool NoOtherUserCanWrite(const QString& folder, uid_t uid, bool followLink)
{
    struct stat st { };
    const QByteArray native = QFile::encodeName(withoutDelim(folder));
    if ((followLink ? ::stat(native.constData(), &st) : ::lstat(native.constData(), &st)) != 0)
        return false;
    if (!S_ISDIR(st.st_mode) || (st.st_uid != uid && st.st_uid != 0))
        return false;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QString ChooseRuntimeFolder(const QByteArray& xdgRuntimeDir, const QString& systemBase, const QString& home, uid_t uid)
{
    const QString xdg = QFile::decodeName(xdgRuntimeDir);
    if (!xdg.isEmpty() && IsPrivateFolder(xdg, uid))
        return withoutDelim(xdg) + QLatin1Char('/');

    const QString system = systemBase + QString::number(uid);
    if (IsPrivateFolder(system, uid))
        return system + QLatin1Char('/');

    // Our own folder in the user's home. A folder in the shared temporary
    // folder could be made first by another user, who would then decide
    // whether copies find each other; in a home no other user can write to,
    // nobody but the user makes ".cache" or the folder in it. Both are made
    // 0700 when missing, and the check after the creation still decides.
    const QString own = OwnRuntimeFolder(home);
    if (own.isEmpty())
        return QString();
    const QString cache = withoutDelim(home) + QStringLiteral("/.cache");
    if (!NoOtherUserCanWrite(home, uid, true))
        return QString();
    ::mkdir(QFile::encodeName(cache).constData(), 0700); // already there is fine: the checks decide
    if (!NoOtherUserCanWrite(cache, uid, false))
        return QString();
    ::mkdir(QFile::encodeName(withoutDelim(own)).constData(), 0700);
    if (IsPrivateFolder(own, uid, true))
        return own;
    return QString();
}

QString RuntimeFolder()
{
    return ChooseRuntimeFolder(qgetenv("XDG_RUNTIME_DIR"), QStringLiteral("/run/user/"), UserHomeFolder(), ::getuid());
}

QString UserHomeFolder()
{
    QString home = QFile::decodeName(qgetenv("HOME"));
    if (home.isEmpty()) {
        if (const struct passwd* pw = ::getpwuid(::getuid()))
            home = QFile::decodeName(pw->pw_dir);
    }
    return home.isEmpty() ? QString() : withDelim(home);
}
