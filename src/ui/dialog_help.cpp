#include "ui/dialog_help.h"

#include "engine/shell_routines.h"

#include <QFileInfo>

void ShowDialogHelp(int topic)
{
    Q_UNUSED(topic);
    const QString helpFile = GetInstallPath() + QStringLiteral("Parvell.chm");
    if (QFileInfo::exists(helpFile))
        OpenWithApp(QString(), helpFile);
}
