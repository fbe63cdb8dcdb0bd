#include "ui/dialog_hooks.h"

#include "app/process_state.h"
#include "ui/file_open_form.h"
#include "ui/main_commands.h"
#include "ui/main_window.h"
#include "ui/property_form.h"

void InstallDialogHooks(TParvellMainForm& window)
{
    window.propertiesDialog = [&window](int index) {
        // A scheduled run has nobody to fill in the dialog: an entry that
        // needs setting up counts as cancelled rather than waiting forever.
        if (Process().flags.taskModeF)
            return false;
        return RunPropertiesDialog(&window, index);
    };
    window.browseDialog = [&window](const QString& folder) {
        TFileOpenHooks hooks;
        hooks.itemListChanged = [&window] { window.refreshItemList(); };
        hooks.itemListInTimeOrder = [&window] { return window.timeOrderShown(); };
        RunFileOpenDialog(&window, folder, window.itemClipboard(), hooks);
        window.commands()->PasteAction->setEnabled(!window.itemClipboard().isEmpty());
    };
}
