/*
 * Judges paths by their text and by the state of the file system, and makes folders on request.
 * IsDriveReady tests the mount folder that DrivePart cuts from a path, and IsWritableFolder writes
 * its probe file only once that test has passed. ConfirmFolder joins asking, creating and the
 * write test. Nothing is remembered between calls, so an answer holds only for the moment it was
 * given.
 */
#include "engine/folder_checks.h"

#include "platform/messages.h"
#include "engine/path_routines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sys/stat.h>

QString DrivePart(const QString& path)
{
    if (!path.startsWith(PathDelim))
        return QString();
    const QStringList parts = path.split(PathDelim, Qt::SkipEmptyParts);
    // Rebuilds the first count parts with a slash at both ends: for /media/u/disk/a/b.txt,
    // prefix(3) gives /media/u/disk/.
    auto prefix = [&](int count) {
        if (parts.size() < count)
            return QString();
        return QLatin1Char('/') + QStringList(parts.mid(0, count)).join(PathDelim) + PathDelim;
    };
    if (!parts.isEmpty() && parts.at(0) == QLatin1String("media") && parts.size() >= 3)
        return prefix(3);
    if (parts.size() >= 4 && parts.at(0) == QLatin1String("run") && parts.at(1) == QLatin1String("media"))
        return prefix(4);
    if (!parts.isEmpty() && parts.at(0) == QLatin1String("mnt") && parts.size() >= 2)
        return prefix(2);
    // Paths with too few parts for a mount folder end here too: /media/u has two, so its drive is
    // the root.
    return QStringLiteral("/");
}

bool IsDriveReady(const QString& path, bool showMessage)
{
    const QString drive = DrivePart(path);
    const bool ready = !drive.isEmpty() && QFileInfo(drive).isDir();
    if (!ready && showMessage)
        MessageOK(QStringLiteral("記録媒体が接続されていないか、ﾄﾞﾗｲﾌﾞの準備ができていません。"));
    return ready;
}

bool IsValidTargetPath(const QString& path, bool showMessage)
{
    const QString lower = path.toLower();
    bool valid = !(lower.contains(QStringLiteral("/nethood")) || lower.contains(QStringLiteral("/local settings"))
                   || lower.contains(QStringLiteral("recycled")));
    // A pair at index 0 is let through: //srv/a passes, while /a//b has its pair at 2 and is
    // refused.
    const qsizetype doubled = path.indexOf(QStringLiteral("//"));
    if (doubled > 0)
        valid = false;
    if (!valid && showMessage)
        MessageOK(path + QStringLiteral("\rの指定が間違っています。"));
    return valid;
}

bool CheckFolderPath(const QString& path, bool showMessage)
{
    // Without a slash lastIndexOf gives -1, so left(0) yields an empty folder and the check fails.
    const QString folder = path.left(path.lastIndexOf(PathDelim) + 1);
    const bool ok = !folder.isEmpty() && QFileInfo(folder).isDir() && IsValidTargetPath(folder, false);
    if (!ok && showMessage)
        MessageOK(FolderPathMessage());
    return ok;
}

QString FolderPathMessage()
{
    return QStringLiteral("対象ﾌｫﾙﾀﾞが見つからないか、指定が間違っています。");
}

bool IsWritableFolder(const QString& folder, bool showMessage)
{
    if (!IsDriveReady(folder, false))
        return false;
    QFile probe(folder + WriteTestFileName);
    bool ok = probe.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (ok) {
        probe.close();
        // The removal decides the answer: a folder where the probe can be made but not deleted
        // counts as not writable.
        ok = probe.remove();
    }
    if (!ok && showMessage)
        MessageOK(folder + QStringLiteral("\rは設定できないか、書き込み禁止です。"));
    return ok;
}

bool MakeFolder(const QString& path)
{
    // A relative path would be made wherever the program happens to run.
    const bool absolute = path.startsWith(PathDelim);
    if (absolute)
        QDir().mkpath(path);
    if (absolute && QFileInfo(path).isDir())
        return true;
    MessageOK(path
              + QStringLiteral("\rは作成できません。\rﾌｫﾙﾀﾞ名として使えない文字を使用しているか、"
                               "\r同名のﾌｧｲﾙが既に存在します。\r\rﾌｫﾙﾀﾞ名に次の文字は使えません。"
                               "\r( / ; * ? \" < > | およびTabなどの制御ｺｰﾄﾞ)"));
    return false;
}

bool MakeLastFolder(const QString& path)
{
    const QString bare = RemoveBackslash(path);
    if (!bare.startsWith(PathDelim))
        return false;
    if (QFileInfo(bare).isDir())
        return true;
    ::mkdir(QFile::encodeName(bare).constData(), 0777);
    // Looking again, instead of testing mkdir's result, also accepts a folder that another process
    // made in between.
    return QFileInfo(bare).isDir();
}

bool ConfirmFolder(const QString& path, QString& folder)
{
    const QString withDelim = AddBackslash(path);
    if (!QFileInfo(withDelim).isDir()) {
        SoundBeep(3);
        if (!ConfirmYesNo(withDelim + QStringLiteral("\rﾌｫﾙﾀﾞは存在しません。新しく作成しますか？")))
            return false;
        if (!MakeFolder(withDelim))
            return false;
    }
    if (!IsWritableFolder(withDelim, true))
        return false;
    // Set only on success; after a refusal or failure the caller's folder is unchanged.
    folder = withDelim;
    return true;
}

bool WaitForFile(const QString& path, bool showMessage)
{
    bool found = false;
    // The pauses lie between the checks, so a missing file costs nine of them, about 1.8 seconds.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (attempt > 0)
            QThread::msleep(200);
        found = QFileInfo::exists(path);
        if (found)
            break;
    }
    if (!found && showMessage)
        MessagePlain(path + QStringLiteral("\rの作成に失敗しました。"));
    return found;
}
