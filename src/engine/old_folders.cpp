#include "engine/job_thread.h"

#include "engine/dir_reader.h"
#include "engine/file_delete.h"
#include "engine/path_routines.h"
#include "engine/selection_rules.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

namespace {

constexpr qint64 MillisPerDay = 24LL * 60 * 60 * 1000;

struct Candidate {
    QString name;
    qint64 millis; // last-write time in milliseconds
};

} // namespace

void TBackUpJobThread::DeleteOldFolders(const TDeleteFolderParam& param)
{
    try {
        const QString folder = AddBackslash(param.dCurrentpath);
        // An entry without a revision path has nothing to delete; an empty or
        // relative path would otherwise search the working folder.
        if (folder.isEmpty() || QDir::isRelativePath(folder))
            return;
        std::vector<Candidate> candidates;
        int newest = -1;
        {
            DirReader dir(folder);
            if (!dir.isOpen()) {
                Report(QStringLiteral("Error:") + folder + QStringLiteral(" にアクセスできません"), LineKind::Errors, true);
                CountError();
            }
            while (!StopRequested() && dir.next()) {
                // Only real folders: a link is neither searched nor deleted.
                if (dir.kind() != DirReader::Kind::Folder)
                    continue;
                const QString name = dir.name();
                if (!IsRevisionFolderName(name)) {
                    TDeleteFolderParam deeper = param;
                    deeper.dCurrentpath = folder + name + PathDelim;
                    DeleteOldFolders(deeper);
                    continue;
                }
                struct stat st {};
                if (!dir.status(st))
                    continue;
                candidates.push_back({name, StatMtimeNs(st) / 1000000});
                if (newest < 0 || candidates.back().millis > candidates[size_t(newest)].millis)
                    newest = int(candidates.size()) - 1;
            }
        }

        int remaining = int(candidates.size());
        int deleted = 0;
        if (newest >= 0) {
            const qint64 limit = candidates[size_t(newest)].millis - MillisPerDay * param.dDelTime;
            const QString newestName = candidates[size_t(newest)].name;
            for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
                const bool old = param.dDelTime == 0 || (it->millis <= limit && it->name != newestName);
                if (!old)
                    continue;
                if (DeleteFolderLogged(folder + it->name + PathDelim)) {
                    --remaining;
                    ++deleted;
                }
            }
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
