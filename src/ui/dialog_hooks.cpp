#include "ui/dialog_hooks.h"

#include "app/program_state.h"
#include "ui/cad_explorer.h"
#include "ui/close_time_copy.h"
#include "ui/file_open_form.h"
#include "ui/main_commands.h"
#include "ui/main_window.h"
#include "ui/property_form.h"
#include "ui/system_settings_form.h"
#include "ui/version_form.h"

#include <QApplication>

TSettingsEffects SettingsEffectsFor(TParvellMainForm& window)
{
    TSettingsEffects effects;
    // A key the desktop does not take is not reported: another program may
    // hold it, or the desktop has no system-wide keys.
    effects.HotKeySet = [&window] { window.HotKeySet(); };
    effects.setTrayIconVisible = [&window](bool visible) { window.SetTrayIconVisible(visible); };
    effects.setDeleteImage = [&window](bool recycleF) { window.setDeleteImage(recycleF); };
    return effects;
}

void InstallDialogHooks(TParvellMainForm& window)
{
    window.propertiesDialog = [&window](int index) {
        // A scheduled run has nobody to fill in the dialog: an entry that
        // needs setting up counts as cancelled rather than waiting forever.
        if (window.state().process.flags.taskModeF)
            return false;
        return RunPropertiesDialog(&window, window.state(), index);
    };
    window.systemSettingsDialog = [&window] {
        RunSystemSettingsDialog(&window, window.state(), SettingsEffectsFor(window));
    };
    window.versionDialog = [&window] {
        TverForm form(window.state(), &window);
        form.exec();
    };
    window.closeTimeCopyDialog = [&window] { RunCloseTimeCopy(window); };
    window.browseDialog = [&window](const QString& folder) {
        TFileOpenHooks hooks;
        // Part and assembly files are renamed by the CAD tool's own file
        // manager, over the browse dialog that asked for it.
        hooks.openWithCadExplorer = [&window](const QString& path) {
            QWidget* over = QApplication::activeModalWidget();
            StartCadExplorer(over ? over : &window, window.state().settings, path);
        };
        hooks.itemListChanged = [&window] { window.refreshItemList(); };
        hooks.itemListInTimeOrder = [&window] { return window.timeOrderShown(); };
        hooks.reportResult = [&window](const QString& line) {
            window.StatusDraw(line, true);
            window.flushLogPane();
        };
        RunFileOpenDialog(&window, window.state(), folder, window.itemClipboard(), hooks);
        window.commands()->PasteAction->setEnabled(!window.itemClipboard().isEmpty());
    };
}
