#pragma once

class TParvellMainForm;

// Connects the main window to the dialogs it opens through its seams.
void InstallDialogHooks(TParvellMainForm& window);
