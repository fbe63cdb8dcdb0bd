#include "app/startup.h"

#include "app/command_line.h"
#include "app/ini_file.h"
#include "app/settings_access.h"
#include "engine/file_delete.h"
#include "platform/messages.h"
#include "engine/path_routines.h"
#include "engine/shell_routines.h"
#include "platform/atomic_write.h"
#include "platform/desktop_open.h"
#include "platform/stored_file.h"
#include "platform/standard_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>
#include <stdexcept>

QStringList MigratedFileNames()
{
    return {IniFileName, QStringLiteral("Parvell_data.ini"), QStringLiteral("FilterList.ini"),
            QStringLiteral("BackUpFileList.ini")};
}

namespace {

// Copies a settings file and reads the copy back: true only when it holds
// what the original holds.
bool copyAndCompare(const QString& from, const QString& to)
{
    QByteArray data;
    if (!ReadStoredFile(from, data))
        return false;
    if (!AtomicWriteFile(to, data, true, {}, FileAccess::Private))
        return false;
    QByteArray back;
    return ReadStoredFile(to, back) && back == data;
}

} // namespace

QString MakeSettingsFolder(const QString& roaming)
{
    const QString folder = roaming + SettingsSubfolder;
    const QFileInfo info(RemoveBackslash(folder));
    bool ok = false;
    if (!(info.exists() && !info.isDir())) {
        QDir().mkpath(folder);
        ok = QFileInfo(folder).isDir();
    }
    if (ok) {
        // Made or not, the folder is made private here (a failure leaves it
        // as it is: the program still runs from it).
        MakeSettingsFolderPrivate(AddBackslash(folder));
        return AddBackslash(folder);
    }
    MessageOK(QStringLiteral("Error:ｼｽﾃﾑﾌｧｲﾙの保存先を作成できません。"));
    return AddBackslash(QStringLiteral("/") + SettingsSubfolder);
}

AppFolders ResolveFolders()
{
    AppFolders f;
    f.documents = DocumentsFolder();
    f.roaming = RoamingAppDataFolder();
    f.program = GetInstallPath();
    f.settings = MakeSettingsFolder(f.roaming);
    f.iniPath = f.settings + IniFileName;
    try {
        f.explorer = ExplorerProgram();
    } catch (const std::exception&) {
        MessageOK(QStringLiteral("Error:SL014"));
    }
    return f;
}

bool MigrateFormerSettings(const QString& documents, const QString& settingsFolder)
{
    const QString former = documents + FormerSettingsSubfolder;
    if (!QFileInfo(former).isDir())
        return false;
    // The former folder holds the only copy of the user's entries until each
    // file is in the settings folder and reads back the same: a full or
    // read-only settings file system leaves it where it is (and the next
    // start tries again). A failed copy is not reported.
    bool allCopied = true;
    for (const QString& name : MigratedFileNames()) {
        if (QFileInfo(former + name).isFile())
            allCopied = copyAndCompare(former + name, settingsFolder + name) && allCopied;
    }
    if (!allCopied)
        return false;
    DeleteAllFile(former, true);
    // The vendor folder goes only when nothing else is left in it.
    QDir().rmdir(documents + FormerVendorFolder);
    return true;
}

void ReadStartFlags(const QString& iniPath, bool migrated, ProcessFlags& flags)
{
    try {
        IniFile ini;
        if (!ini.load(iniPath))
            throw std::runtime_error("unreadable");
        flags.trayModeF = ini.readBool(SystemSection, QStringLiteral("TrayModeF"), false);
        flags.startVisible = ini.readBool(SystemSection, QStringLiteral("StartVisible"), true);
        flags.appOpenAutoExecF = ini.readBool(SystemSection, QStringLiteral("AppOpenAutoExecF"), false);
        if (migrated) {
            ini.writeInteger(SystemSection, QStringLiteral("OpenC"), 1);
            if (!ini.save())
                throw std::runtime_error("unwritable");
        }
    } catch (const std::exception&) {
        MessageOK(QStringLiteral("Error:AP001"));
    }
}

bool IsTaskArgument(const QStringList& arguments)
{
    return ReadCommandLine(arguments) == TCommandLine::Task;
}
