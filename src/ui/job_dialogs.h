#pragma once

class TParvellMainForm;

// Connects the main window's dialog seams of the synchronised copy and of
// maintenance to their dialogs and the jobs they start.
void InstallJobDialogs(TParvellMainForm& window);
