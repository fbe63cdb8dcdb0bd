#include "ui/sync_dialog_start.h"

#include "app/entry_store.h"
#include "app/item_list_ops.h"
#include "app/system_settings.h"
#include "engine/sync_copy.h"
#include "platform/messages.h"
#include "ui/main_window.h"
#include "ui/sub_copy_form.h"

#include <exception>

void StartSyncDialog(TParvellMainForm& window, int recindex, int copyNo)
{
    try {
        TSubCopyForm form(&window);
        form.OpcopyNo = copyNo;
        form.recindex = recindex;
        form.dataload();
        form.loadIcon();
        if (form.exec() == QDialog::Accepted && !form.path1.isEmpty()
            && CheckSyncPaths(form.path1, form.path2, window.jobState(), window.jobLog())) {
            window.JobStartCom();
            if (TDataRec* entry = EntryAt(recindex); entry && window.timeOrderShown())
                TrimItemList(entry->FileList, entry->maxlistc);

            TSycCopyParam& p = window.SycCopyParam;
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
            if (form.OnewayCopyF) {
                // The dialog already asked.
                window.jobState().YesToAllF = true;
                p.cDelFileF = form.DelFileF;
                p.cbattonCopyF = form.BattoncopyF;
                p.cDontNewWriteF = form.DontNewWriteF;
            } else {
                p.cDelFileF = false;
                p.cbattonCopyF = false;
                p.cDontNewWriteF = false;
            }
            // A hand-over was offered when the dialog opened; the copy chosen
            // there replaces it.
            DeleteHandOverFile(form.path1);
            DeleteHandOverFile(form.path2);

            const TSycCopyParam started = p;
            window.StartJobThread(TbackUpState::stManualSycCopy, false, false, [&window, started](int result) {
                SyncJobEnded(window, started, result);
            });
        }
        window.UpdateCopyCommands();
    } catch (const std::exception&) {
        MessageOK(QStringLiteral("Error:MA016"));
    }
}

void SyncJobEnded(TParvellMainForm& window, const TSycCopyParam& param, int syncResult)
{
    WriteHandOverAtJobEnd(param, syncResult != 0, window.jobState(), window.jobLog(), SystemSettings().PrintLev4F);
    window.updateFileList();
    window.JobEndCom(true, false, true);
}
