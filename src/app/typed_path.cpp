/*
 * Expands typed home paths and tests paths for a leading slash.
 */
#include "app/typed_path.h"

#include <QDir>

QString TypedPath(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed == QLatin1String("~"))
        return QDir::homePath() + QLatin1Char('/');
    // The slash survives mid(1), so "~/docs" becomes the home folder plus "/docs".
    if (trimmed.startsWith(QLatin1String("~/")))
        return QDir::homePath() + trimmed.mid(1);
    return trimmed;
}

bool IsAbsoluteFolder(const QString& path)
{
    return path.startsWith(QLatin1Char('/'));
}
