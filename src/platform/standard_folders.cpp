#include "platform/standard_folders.h"

#include <QFile>
#include <QStandardPaths>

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
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != uid)
        return false;
    const mode_t mode = st.st_mode & 07777;
    return exact0700 ? mode == 0700 : (mode & 077) == 0;
}

QString ChooseRuntimeFolder(const QByteArray& xdgRuntimeDir, const QString& systemBase,
                            const QString& fallbackBase, uid_t uid)
{
    const QString xdg = QFile::decodeName(xdgRuntimeDir);
    if (!xdg.isEmpty() && IsPrivateFolder(xdg, uid))
        return withoutDelim(xdg) + QLatin1Char('/');

    const QString system = systemBase + QString::number(uid);
    if (IsPrivateFolder(system, uid))
        return system + QLatin1Char('/');

    // Our own folder in the shared temporary folder. Another user may have
    // made it first (or planted a link there): it is used only when the
    // check after the creation finds it ours, a real folder and 0700.
    const QString own = fallbackBase + QStringLiteral("parvell-") + QString::number(uid);
    const QByteArray native = QFile::encodeName(own);
    ::mkdir(native.constData(), 0700); // already there is fine: the check decides
    if (IsPrivateFolder(own, uid, true))
        return own + QLatin1Char('/');
    return QString();
}

QString RuntimeFolder()
{
    return ChooseRuntimeFolder(qgetenv("XDG_RUNTIME_DIR"), QStringLiteral("/run/user/"), QStringLiteral("/tmp/"),
                               ::getuid());
}
