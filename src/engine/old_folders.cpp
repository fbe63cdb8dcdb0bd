#include "engine/job_thread.h"

#include "engine/dir_reader.h"
#include "engine/file_delete.h"
#include "engine/old_folders_plan.h"
#include "engine/path_routines.h"
#include "engine/selection_rules.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

void TBackUpJobThread::DeleteOldFolders(const TDeleteFolderParam& param)
{
    try {
        const QString folder = AddBackslash(param.dCurrentpath);
        // An entry without a revision path has nothing to delete; an empty or
        // relative path would otherwise search the working folder.
        if (folder.isEmpty() || QDir::isRelativePath(folder))
            return;
        std::vector<TSnapshotCandidate> candidates;
        {
            DirReader dir(folder);
            if (!dir.isOpen())
                ReportUnreadable(folder);
            while (!StopRequested() && dir.next()) {
                // Only real folders: a link is neither searched nor deleted.
                if (dir.kind() != DirReader::Kind::Folder)
                    continue;
                const QString name = dir.name();
                const bool incomplete = IsIncompleteSnapshotName(dir.rawName());
                if (!incomplete && !IsRevisionFolderName(name)) {
                    TDeleteFolderParam deeper = param;
                    deeper.dCurrentpath = folder + name + PathDelim;
                    DeleteOldFolders(deeper);
                    continue;
                }
                struct stat st { };
                if (!dir.status(st))
                    continue;
                candidates.push_back({name, StatMtimeNs(st) / 1000000, incomplete});
            }
        }

        int remaining = 0;
        for (const TSnapshotCandidate& c : candidates)
            remaining += c.incomplete ? 0 : 1;
        int deleted = 0;
        std::vector<bool> goes(candidates.size(), false);
        for (size_t index : OldFoldersToDelete(candidates, param.dDelTime))
            goes[index] = true;
        for (size_t i = candidates.size(); i-- > 0;) {
            const TSnapshotCandidate& c = candidates[i];
            if (goes[i] && DeleteFolderLogged(folder + c.name + PathDelim)) {
                remaining -= c.incomplete ? 0 : 1;
                ++deleted;
                continue;
            }
            if (c.incomplete)
                Report(QStringLiteral("   ** 未完了のﾘﾋﾞｼﾞｮﾝｺﾋﾟｰ ** ") + folder + c.name + PathDelim,
                       LineKind::Warnings, true);
        }
        if (deleted == 0 && Shown(LineKind::Progress))
            Report(QStringLiteral("   ") + folder + QStringLiteral(" に削除するﾌｫﾙﾀﾞはありませんでした。"),
                   LineKind::Progress, false);

        // Without snapshots the next revision copy must take every file anew.
        // A stopped run leaves the data file alone: the folder was not seen whole.
        if ((param.dDelTime == 0 || remaining == 0) && !StopRequested()) {
            const QString dataFile = folder + BackUpDataFileName;
            if (QFileInfo(dataFile).isFile())
                DeleteFileEx(dataFile, false);
        }
    } catch (...) {
        FHost.showMessage(QStringLiteral("Error:MA010"));
    }
}
