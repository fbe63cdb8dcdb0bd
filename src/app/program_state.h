#pragma once

#include "app/display_scale.h"
#include "app/entry_store.h"
#include "app/process_state.h"
#include "app/system_settings.h"
#include "engine/timing.h"

// Everything the run keeps: the folders and flags of the process, the
// program-wide settings, the entries and the display scale they are stored
// and shown with. Start-up creates one and hands it
// to the window, which hands it to its dialogs; tests make their own.
struct ProgramState {
    ProgramState() = default;
    ProgramState(const ProgramState&) = delete;
    ProgramState& operator=(const ProgramState&) = delete;

    ProcessState process;
    TSystemSettings settings;
    TEntryStore entries;
    TDisplayScale display;
    // The fixed delays of the run.
    TTiming timing;

    // Paths of the settings files in the settings folder of the process.
    QString SettingsFilePath(const QString& name) const { return process.folders.settings + name; }
};
