#pragma once

class TParvellMainForm;

// "ﾒﾝﾃﾅﾝｽ(&M)...": shows the maintenance dialog and, when the deletion was
// started there, runs it as a job that deletes for good. The job commands
// stay off while the dialog is open, and until the job's end when one
// started.
void MenteActionExecute(TParvellMainForm& window);
