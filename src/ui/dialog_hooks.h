#pragma once

struct TSettingsEffects;
class TParvellMainForm;

// Connects the main window to the dialogs it opens through its seams.
void InstallDialogHooks(TParvellMainForm& window);

// What the settings dialog's OK changes on this window besides the settings.
TSettingsEffects SettingsEffectsFor(TParvellMainForm& window);
