#include "e2e_settings.h"

#include "app/entry_store.h"
#include "app/process_state.h"
#include "app/system_settings.h"

#include <QDir>
#include <QFileInfo>

bool WriteMirroringSettings(const QString& settingsFolder, const QString& target, const QString& mirror)
{
    if (!QDir().mkpath(settingsFolder))
        return false;
    Process().folders.settings = settingsFolder;
    Process().folders.iniPath = settingsFolder + QStringLiteral("Parvell.ini");
    ResetSystemSettings();
    SystemSettings().SetupDoneF = true;
    Process().flags.startVisible = true;
    FreeAllEntries();
    NewEntry(0, QStringLiteral("ベンチ"));
    TDataRec* entry = EntryAt(0);
    entry->TagetDir = target;
    entry->RevisionCopyF = false;
    entry->MirroringF = true;
    entry->MirrorDelF = true;
    entry->MirrorPath = mirror;
    entry->SubFoldercopyF = true;
    entry->TaskSycF_m = true;
    CurrentEntry() = 0;
    SaveSystemSettings();
    FreeAllEntries();
    return QFileInfo::exists(settingsFolder + EntryFileName);
}
