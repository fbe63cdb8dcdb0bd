/*
 * Shows the maintenance dialog and, if it is accepted for deleting old folders, hands its answers
 * to the window's job controller as a job.
 */
#include "ui/maintenance_start.h"

#include "app/program_state.h"
#include "app/job_controller.h"
#include "platform/messages.h"
#include "ui/main_window.h"
#include "ui/mente_form.h"

#include <exception>
#include <optional>

void MenteActionExecute(TParvellMainForm& window)
{
    TJobController& jobs = window.jobs();
    // A running job turns the command away with a log line before the dialog is built.
    if (jobs.running()) {
        jobs.log().StatusDraw(JobRefusedLine(), true);
        return;
    }
    try {
        // Stays empty on cancel or any other maintenance type, and then no job starts.
        std::optional<TJobRequest> request;
        {
            // The form and this scope end with the block, before the job starts, so the answers
            // must be in the request by then.
            TParvellMainForm::DialogScope scope(window);
            TMenteForm form(window.state(), window.state().process.folders.iniPath, &window);
            form.AlldelF = window.state().settings.AllModeF;
            form.recindex = window.state().entries.Current();
            if (form.exec() == QDialog::Accepted && form.MenteType == TMenteType::OldFolderDel) {
                request.emplace();
                request->State = TbackUpState::stFileMante;
                request->settings = window.jobSettings();
                TDeleteFolderParam& p = request->deletion;
                p.dAlldelF = form.AlldelF;
                p.dRecindex = form.recindex;
                p.dTagetDir = form.tagetdir;
                p.dCurrentpath = form.tagetdir;
                p.dDelTime = form.BackUpDelTime;
                p.dRenamerejF = form.RenameFolderDelRejF;
            }
        }
        // The end goes straight to JobEndCom in maintenance mode, bypassing JobEnded with its list
        // refresh and scheduled-task handling.
        if (request)
            jobs.Start(
                *request,
                [&] {
                    jobs.log().WriteJobHeader(QStringLiteral("ﾒﾝﾃﾅﾝｽを実行します"), window.state().settings.AllModeF);
                },
                [&window](int) { window.JobEndCom(true, true, true); });
    } catch (const std::exception&) {
        MessageOK(QStringLiteral("Error:MA015"));
    }
}
