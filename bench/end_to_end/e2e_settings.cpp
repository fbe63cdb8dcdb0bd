/*
 * Fills a ProgramState in memory with one mirroring entry and lets the program's own
 * SaveSystemSettings write it, so the files have the format the program reads.
 */
#include "e2e_settings.h"

#include "app/entry_store.h"
#include "app/program_state.h"
#include "app/process_state.h"
#include "app/system_settings.h"

#include <QDir>
#include <QFileInfo>

bool WriteMirroringSettings(const QString& settingsFolder, const QString& target, const QString& mirror)
{
    if (!QDir().mkpath(settingsFolder))
        return false;
    ProgramState state;
    state.process.folders.settings = settingsFolder;
    state.process.folders.iniPath = settingsFolder + QStringLiteral("Parvell.ini");
    state.settings.SetupDoneF = true;
    state.process.flags.startVisible = true;
    // The entry has to exist at index 0 before EntryAt(0) can give a pointer to fill in.
    state.entries.NewEntry(0, QStringLiteral("ベンチ"), state.settings.GlobalFilters);
    TDataRec* entry = state.entries.EntryAt(0);
    entry->TagetDir = target;
    entry->RevisionCopyF = false;
    entry->MirroringF = true;
    entry->MirrorDelF = true;
    entry->MirrorPath = mirror;
    entry->SubFoldercopyF = true;
    entry->TaskSycF_m = true;
    state.entries.SetCurrent(0);
    SaveSystemSettings(state);
    // Success is judged by the entry file being on disk after the save.
    return QFileInfo::exists(settingsFolder + EntryFileName);
}
