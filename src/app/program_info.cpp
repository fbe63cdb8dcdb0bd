#include "app/program_info.h"

#ifndef PARVELL_VERSION
#define PARVELL_VERSION "0"
#endif
#ifndef PARVELL_WEBSITE
#define PARVELL_WEBSITE ""
#endif

QString ProgramVersion() { return QStringLiteral(PARVELL_VERSION); }

QString BuildText() { return QStringLiteral("(build ") + ProgramVersion() + QLatin1Char(')'); }

QString MakerWebSite() { return QStringLiteral(PARVELL_WEBSITE); }
