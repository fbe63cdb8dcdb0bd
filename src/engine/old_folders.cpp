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
    // A snapshot a run left unfinished (see IsIncompleteSnapshotName): it
    // is never the newest, never protects itself, and does not count as a
    // snapshot the folder still has.
    bool incomplete = false;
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
                const bool incomplete = IsIncompleteSnapshotName(dir.rawName());
                if (!incomplete && !IsRevisionFolderName(name)) {
                    TDeleteFolderParam deeper = param;
                    deeper.dCurrentpath = folder + name + PathDelim;
                    DeleteOldFolders(deeper);
                    continue;
                }
                struct stat st {};
                if (!dir.status(st))
                    continue;
                candidates.push_back({name, StatMtimeNs(st) / 1000000, incomplete});
                if (!incomplete && (newest < 0 || candidates.back().millis > candidates[size_t(newest)].millis))
                    newest = int(candidates.size()) - 1;
            }
        }

        int remaining = 0;
        for (const Candidate& c : candidates)
            remaining += c.incomplete ? 0 : 1;
        int deleted = 0;
        // Without a complete snapshot there is nothing to count days back
        // from: an unfinished one then stays, unless every snapshot goes.
        const qint64 limit = newest >= 0 ? candidates[size_t(newest)].millis - MillisPerDay * param.dDelTime : 0;
        const QString newestName = newest >= 0 ? candidates[size_t(newest)].name : QString();
        for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
            const bool old = param.dDelTime == 0 || (newest >= 0 && it->millis <= limit && it->name != newestName);
            if (old && DeleteFolderLogged(folder + it->name + PathDelim)) {
                remaining -= it->incomplete ? 0 : 1;
                ++deleted;
                continue;
            }
            if (it->incomplete)
                Report(QStringLiteral("   ** 未完了のﾘﾋﾞｼﾞｮﾝｺﾋﾟｰ ** ") + folder + it->name + PathDelim, LineKind::Warnings,
                       true);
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
