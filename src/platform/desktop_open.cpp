#include "platform/desktop_open.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

bool OpenWithAssociatedApp(const QString& path)
{
    if (path.isEmpty())
        return false;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    return StartProgramWithFile(ExplorerProgram(), path);
}

bool StartProgramWithFile(const QString& program, const QString& path)
{
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, {path});
}

QString ExplorerProgram()
{
    const QString found = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    return found.isEmpty() ? QStringLiteral("/usr/bin/xdg-open") : found;
}
