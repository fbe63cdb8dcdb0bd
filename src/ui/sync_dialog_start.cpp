/*
 * Carries a hand-started synchronised copy from its dialog to the end of its job. StartSyncDialog
 * turns the accepted dialog's public fields into a TJobRequest, and hands the job controller that
 * request with two callbacks. The second callback passes the finished job's parameters and result
 * to SyncJobEnded, which closes the run on the window.
 */
#include "ui/sync_dialog_start.h"

#include "app/program_state.h"
#include "app/job_controller.h"
#include "app/item_list_ops.h"
#include "engine/sync_copy.h"
#include "platform/messages.h"
#include "ui/main_window.h"
#include "ui/sub_copy_form.h"

#include <exception>
#include <optional>

void StartSyncDialog(TParvellMainForm& window, int recindex, int copyNo)
{
    TJobController& jobs = window.jobs();
    if (jobs.running()) {
        jobs.log().StatusDraw(JobRefusedLine(), true);
        return;
    }
    try {
        // Filled only when the dialog was accepted and the folders passed. It lives outside the
        // block so that the form and the dialog scope are gone before the job starts.
        std::optional<TJobRequest> request;
        {
            TParvellMainForm::DialogScope scope(window);
            TSubCopyForm form(window.state(), &window);
            // Both numbers must be set before dataload(), which uses them to find the settings to
            // show: copyNo 2 fills the controls from the entry's second copy.
            form.OpcopyNo = copyNo;
            form.recindex = recindex;
            form.dataload();
            form.loadIcon();
            // The folder checks count their errors in the job state: never
            // in a running job's.
            if (form.exec() == QDialog::Accepted && !form.path1.isEmpty() && !jobs.running()
                && CheckSyncPaths(form.path1, form.path2, jobs.state(), jobs.log())) {
                request.emplace();
                request->State = TbackUpState::stManualSycCopy;
                request->settings = window.jobSettings();
                TSycCopyParam& p = request->sync;
                p.cRecindex = recindex;
                p.cOpcopyNo = copyNo;
                p.cPath1 = form.path1;
                p.cPath2 = form.path2;
                p.cBackUpExt = form.BackUpext;
                p.cRejpath = form.rejpath;
                p.callRejpath = form.allrejpath;
                p.cSubFolderCopyF = form.sSubFolderCopyF;
                p.cExttaisyoF = form.sExttaisyoF;
                p.cFolderTaisyoF = form.sFolderTaisyoF;
                p.cUpdateListF = form.sUpdateListF;
                p.cOnewaycopyF = form.OnewayCopyF;
                // For a both-ways copy these fields keep the request's defaults, whatever the form
                // holds.
                if (form.OnewayCopyF) {
                    // The dialog already asked.
                    request->yesToAllF = true;
                    p.cDelFileF = form.DelFileF;
                    p.cbattonCopyF = form.BattoncopyF;
                    p.cDontNewWriteF = form.DontNewWriteF;
                }
                // A hand-over was offered when the dialog opened; the copy
                // chosen there replaces it.
                DeleteHandOverFile(form.path1);
                DeleteHandOverFile(form.path2);
            }
        }
        if (request) {
            // The end callback holds its own copy of the parameters, because request is a local of
            // this function.
            const TSycCopyParam started = request->sync;
            jobs.Start(
                *request,
                [&window, recindex] {
                    // Its log file begins as every job's does: what ran, and when.
                    window.jobLog().WriteJobHeader(JobKindText(TbackUpState::stManualSycCopy), false);
                    if (TDataRec* entry = window.state().entries.EntryAt(recindex); entry && window.timeOrderShown())
                        TrimItemList(entry->FileList, entry->maxlistc);
                },
                [&window, started](int result) { SyncJobEnded(window, started, result); });
        }
        // Reached after a cancelled dialog too, but not after the early return above or an
        // exception.
        window.UpdateCopyCommands();
    } catch (const std::exception&) {
        MessageOK(QStringLiteral("Error:MA016"));
    }
}

void SyncJobEnded(TParvellMainForm& window, const TSycCopyParam& param, int syncResult)
{
    // Any result other than 0 counts as success here. The hand-over is settled before JobEndCom
    // runs the job's end procedure.
    WriteHandOverAtJobEnd(param, syncResult != 0, window.jobState(), window.jobLog(),
                          window.state().settings.PrintLev4F);
    window.updateFileList();
    window.JobEndCom(true, false, true);
}
