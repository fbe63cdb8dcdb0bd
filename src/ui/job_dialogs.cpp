/*
 * Gives the window two dialog callbacks that hold it by reference; the current entry is looked up
 * at each call.
 */
#include "ui/job_dialogs.h"

#include "app/program_state.h"
#include "ui/maintenance_start.h"
#include "ui/main_window.h"
#include "ui/sync_dialog_start.h"

void InstallJobDialogs(TParvellMainForm& window)
{
    window.syncCopyDialog = [&window](int copyNo) {
        StartSyncDialog(window, window.state().entries.Current(), copyNo);
    };
    window.maintenanceDialog = [&window] { MenteActionExecute(window); };
}
