#pragma once

#include "engine/job_model.h"

class TParvellMainForm;

// The window side of a synchronised copy started by hand: the dialog, the
// job it starts and the end of that job.

// Shows the synchronised copy dialog for copy copyNo of the entry. When a
// copy button closed it and both folders pass their checks, the copy runs
// as a job of its own; hand-over files in either folder are deleted first,
// since the dialog already offered them.
void StartSyncDialog(TParvellMainForm& window, int recindex, int copyNo);

// The end of that job, on the window thread: a one-way copy with the
// hand-over option that succeeded and was not stopped leaves the hand-over
// file in its destination folder; then the item list is shown again and the
// job's end procedure runs.
void SyncJobEnded(TParvellMainForm& window, const TSycCopyParam& param, int syncResult);
