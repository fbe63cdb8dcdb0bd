/*
 * Asks the desktop to start programs or open files, finds the running program's folder and fills
 * the clipboard, turning failures into messages for the user.
 */
#include "engine/shell_routines.h"

#include "platform/messages.h"
#include "engine/path_routines.h"
#include "platform/clipboard.h"
#include "platform/desktop_open.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <exception>

// A true result is not final: the callback may still report a failure after this function has
// returned, which is why it holds its own copy of the text.
bool OpenWithApp(const QString& program, const QString& file)
{
    const QString text = file + QStringLiteral("\rは関連づけされていないか、\r指定したｱﾌﾟﾘｹｰｼｮﾝで開けませんでした。");
    // The desktop's opener tells only by its exit status, a moment later,
    // that nothing could open the file: the same message then, with the
    // reason.
    const LaunchFailed failed = [text](const QString& reason) {
        MessageOK(text + QStringLiteral("\r\r(") + reason + QLatin1Char(')'));
    };
    const bool ok =
        program.isEmpty() ? OpenWithAssociatedApp(file, failed) : StartProgramWithFile(program, file, failed);
    if (!ok)
        MessageOK(text);
    return ok;
}

QString GetInstallPath()
{
    QString path;
    try {
        path = AddBackslash(QCoreApplication::applicationDirPath());
    } catch (const std::exception&) {
        MessageOK(QStringLiteral("Error:SB007"));
    }
    // When the lookup throws, path is still empty, so this message follows Error:SB007 and the
    // caller gets an empty string.
    if (path.isEmpty())
        MessageOK(QStringLiteral("Parvellが正しくｲﾝｽﾄｰﾙされていません。"));
    return path;
}

void CopyTextToClipboard(const QString& text)
{
    switch (SetClipboardText(text)) {
    case ClipboardResult::Done:
        break;
    case ClipboardResult::Unavailable:
        MessageOK(QStringLiteral("Error:CLP1"));
        break;
    case ClipboardResult::Failed:
        MessagePlain(QStringLiteral("Error:CLP2"));
        break;
    }
}
