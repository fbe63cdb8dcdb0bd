/*
 * Turns the version and web-site macros of the build into strings; a macro the build leaves
 * undefined counts as "0" or as an empty site.
 */
#include "app/program_info.h"

#include <QUrl>

#ifndef PARVELL_VERSION
#define PARVELL_VERSION "0"
#endif
#ifndef PARVELL_WEBSITE
#define PARVELL_WEBSITE ""
#endif

QString ProgramVersion()
{
    return QStringLiteral(PARVELL_VERSION);
}

QString BuildText()
{
    return QStringLiteral("(build ") + ProgramVersion() + QLatin1Char(')');
}

QString MakerWebSite()
{
    // A reserved ".invalid" name stands for no site at all.
    const QString site = QStringLiteral(PARVELL_WEBSITE);
    // Only the end of the host counts.
    return QUrl(site).host().endsWith(QLatin1String(".invalid")) ? QString() : site;
}
