#include "platform/standard_folders.h"

#include <QStandardPaths>

namespace {

QString withDelim(const QString& folder)
{
    if (folder.isEmpty())
        return QStringLiteral("/");
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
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

QString RuntimeFolder()
{
    return withDelim(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
}
