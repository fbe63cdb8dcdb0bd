#pragma once

class TParvellMainForm;

// The copy at program close: shows the close-time dialog modally over the
// (hidden) main window, with the job log drawn into the dialog's pane while
// it is open. An unexpected failure is reported as "Error:MA002_endjob".
void RunCloseTimeCopy(TParvellMainForm& window);
