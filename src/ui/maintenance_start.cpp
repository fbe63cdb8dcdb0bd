#include "ui/maintenance_start.h"

#include "app/entry_store.h"
#include "app/process_state.h"
#include "app/system_settings.h"
#include "platform/messages.h"
#include "ui/main_window.h"
#include "ui/mente_form.h"

#include <exception>

void MenteActionExecute(TParvellMainForm& window)
{
    bool startedF = false;
    try {
        window.EnableCommands(false);
        TMenteForm form(Process().folders.iniPath, &window);
        form.AlldelF = SystemSettings().AllModeF;
        form.recindex = CurrentEntry();
        if (form.exec() == QDialog::Accepted && form.MenteType == TMenteType::OldFolderDel) {
            window.JobStartCom();
            window.jobLog().WriteJobHeader(QStringLiteral("ﾒﾝﾃﾅﾝｽを実行します"), SystemSettings().AllModeF);
            TDeleteFolderParam& p = window.DeleteFolderParam;
            p.dAlldelF = form.AlldelF;
            p.dRecindex = form.recindex;
            p.dTagetDir = form.tagetdir;
            p.dCurrentpath = form.tagetdir;
            p.dDelTime = form.BackUpDelTime;
            p.dRenamerejF = form.RenameFolderDelRejF;
            window.StartJobThread(TbackUpState::stFileMante, false, false,
                                  [&window](int) { window.JobEndCom(true, true, true); });
            startedF = true;
        }
    } catch (const std::exception&) {
        MessageOK(QStringLiteral("Error:MA015"));
    }
    if (!startedF)
        window.EnableCommands(true);
}
