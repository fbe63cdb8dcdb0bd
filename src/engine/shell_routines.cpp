#include "engine/shell_routines.h"

#include "platform/messages.h"
#include "engine/path_routines.h"
#include "platform/clipboard.h"
#include "platform/desktop_open.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <exception>

bool OpenWithApp(const QString& program, const QString& file)
{
    const bool ok = program.isEmpty() ? OpenWithAssociatedApp(file) : StartProgramWithFile(program, file);
    if (!ok)
        MessageOK(file + QStringLiteral("\rは関連づけされていないか、\r指定したｱﾌﾟﾘｹｰｼｮﾝで開けませんでした。"));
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
