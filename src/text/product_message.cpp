/*
 * Answers version and name queries about the running program from its application object, and
 * shows messages. ProductName asks ReadVersionInfo about the program's own path and uses the file
 * name if no name comes back.
 */
#include "text/product_message.h"

#include "platform/messages.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

QString RunningExecutable()
{
    const QString path = QCoreApplication::applicationFilePath();
    if (!path.isEmpty())
        return path;
    const QStringList args = QCoreApplication::arguments();
    return args.isEmpty() ? QString() : args.front();
}

} // namespace

TMyFileVersionInfo ReadVersionInfo(const QString& fileName)
{
    TMyFileVersionInfo info;
    if (!QCoreApplication::instance() || fileName.isEmpty())
        return info;
    // Canonical paths resolve links and relative parts, so the program is recognised under another
    // spelling of its path.
    if (QFileInfo(fileName).canonicalFilePath() != QFileInfo(RunningExecutable()).canonicalFilePath())
        return info;
    info.ProductName = QCoreApplication::applicationName();
    info.ProductVersion = QCoreApplication::applicationVersion();
    info.FileVersion = QCoreApplication::applicationVersion();
    info.CompanyName = QCoreApplication::organizationName();
    info.OriginalFilename = QFileInfo(fileName).fileName();
    return info;
}

QString ProductName()
{
    const QString exe = RunningExecutable();
    const QString name = ReadVersionInfo(exe).ProductName;
    if (!name.isEmpty())
        return name;
    // Only the last suffix is cut: "tool.2.bin" gives "tool.2".
    return QFileInfo(exe).completeBaseName();
}

void ShowProductMessage(const QString& text)
{
    MessageOK(text);
}
