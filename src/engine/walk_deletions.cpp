/*
 * Deletes single files and whole folder trees for the job thread, either into the trash or
 * outright, as RecycleF and the file's size decide. Calls that take a path split it, open the
 * parent folder and go on with a descriptor and a bare name, as the "At" calls do from the start.
 * Tree deletion calls itself for subfolders and passes each file to the same per-file routine as
 * the walk. Trash moves share one TTrashMover, and results go into the counters of FJob.
 */
#include "engine/job_thread.h"

#include "engine/copy_workers.h"
#include "engine/dir_reader.h"
#include "engine/file_copy.h"
#include "engine/file_delete.h"
#include "engine/move_checks.h"
#include "engine/name_listing.h"
#include "engine/folder_create.h"
#include "engine/folder_chain.h"
#include "engine/open_folder.h"
#include "engine/folder_identity.h"
#include "engine/path_routines.h"
#include "engine/selection_rules.h"
#include "platform/system_error.h"
#include "platform/temp_file.h"
#include "engine/time_resolution.h"
#include "engine/trash_mover.h"
#include "engine/tree_read_ahead.h"
#include "engine/walk_policy.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Files at least this large never go to the trash: the trash would have to
// copy them when it lies on another file system.
constexpr qint64 RecycleSizeLimit = 1000000000;

} // namespace

bool TBackUpJobThread::DeleteWalkFile(const QString& path, qint64 size)
{
    // The limit itself is excluded: a file of 999999999 bytes goes to the trash, one of 1000000000
    // is deleted outright.
    if (!(RecycleF && size < RecycleSizeLimit))
        return DeleteFileEx(path, false);
    if (path.size() > PATH_MAX) {
        SetLastSystemError(ENAMETOOLONG);
        return false;
    }
    // Splits after the last delimiter, so "/a/b.txt" gives the folder "/a/", with the trailing
    // slash moveAt needs to join folder and name, and the name "b.txt".
    const qsizetype slash = path.lastIndexOf(PathDelim);
    const QString folderPath = path.left(slash + 1);
    const TOpenFolder folder = TOpenFolder::openPath(folderPath);
    if (!folder.isOpen()) {
        SetLastSystemError(folder.error());
        return false;
    }
    // The encoded name is a temporary that lives until the whole call has returned, so the pointer
    // stays valid inside moveAt.
    return Trash().moveAt(folder.fd(), folderPath, QFile::encodeName(path.mid(slash + 1)).constData());
}

bool TBackUpJobThread::DeleteWalkFileAt(const TOpenFolder& folder, const QString& folderPath, const char* name,
                                        qint64 size)
{
    // Paths the file routines refuse are refused here too.
    if (folderPath.size() + QFile::decodeName(name).size() > PATH_MAX) {
        SetLastSystemError(ENAMETOOLONG);
        return false;
    }
    if (RecycleF && size < RecycleSizeLimit)
        return Trash().moveAt(folder.fd(), folderPath, name);
    return folder.removeFile(name);
}

TTrashMover& TBackUpJobThread::Trash()
{
    // Made at the first use and then kept, so the trash folders it holds open serve later
    // deletions too.
    if (!FTrash)
        FTrash = std::make_unique<TTrashMover>();
    return *FTrash;
}

namespace {

// The folder holding folder (ends in "/"), with its "/", and folder's own
// name.
void splitLast(const QString& folder, QString& parent, QByteArray& name)
{
    // The trailing delimiter must go first, or the name would come out empty: "/a/b/" becomes the
    // parent "/a/" and the name "b".
    const QString bare = RemoveBackslash(folder);
    const qsizetype slash = bare.lastIndexOf(PathDelim);
    parent = bare.left(slash + 1);
    name = QFile::encodeName(bare.mid(slash + 1));
}

} // namespace

bool TBackUpJobThread::DeleteFolderLogged(const QString& folder)
{
    QString parentPath;
    QByteArray name;
    splitLast(folder, parentPath, name);
    const TOpenFolder parent = TOpenFolder::openPath(parentPath);
    return DeleteFolderLoggedAt(parent, parentPath, name.constData());
}

bool TBackUpJobThread::DeleteFolderLoggedAt(const TOpenFolder& parent, const QString& parentPath, const char* name)
{
    const QString folder = parentPath + QFile::decodeName(name) + PathDelim;
    // Asked once, so that the opening text and its <OK> or <NG> ending are either both written or
    // both left out.
    const bool filesShown = Shown(LineKind::Files);
    if (filesShown)
        Report(QStringLiteral("   [削除] ") + folder, LineKind::Files, false);
    // The trash takes the folder by its path: only while that path still
    // leads into the folder held open.
    const bool ok =
        RecycleF ? Trash().moveAt(parent.fd(), parentPath, name) : DeleteTreeAt(parent, parentPath, name, true);
    if (ok) {
        // Counts this folder alone. Subfolders deleted with it are not added, and when it goes to
        // the trash whole, the files inside are not counted either.
        ++FJob.DeletedFolderCount;
        if (filesShown)
            ReportEnd(QStringLiteral(" <OK>"), LineKind::Files, false);
        return true;
    }
    if (filesShown)
        ReportEnd(QStringLiteral(" <NG>"), LineKind::Files, false);
    Report(QStringLiteral("Error:") + folder + QStringLiteral(" を削除できませんでした(012)"), LineKind::Errors, true);
    CountError();
    return false;
}

bool TBackUpJobThread::DeleteTree(const QString& folder, bool subfolders)
{
    QString parentPath;
    QByteArray name;
    splitLast(folder, parentPath, name);
    const TOpenFolder parent = TOpenFolder::openPath(parentPath);
    return DeleteTreeAt(parent, parentPath, name.constData(), subfolders);
}

bool TBackUpJobThread::DeleteTreeAt(const TOpenFolder& parent, const QString& parentPath, const char* name,
                                    bool subfolders)
{
    try {
        const QString folder = parentPath + QFile::decodeName(name) + PathDelim;
        const TOpenFolder here = TOpenFolder::openIn(parent, name);
        // A link (or a file) that took the folder's place since it was found
        // is removed as what it is; what a link points to is never entered.
        if (!here.isOpen() && (here.error() == ELOOP || here.error() == ENOTDIR))
            return parent.removeFile(name);

        // Cleared only by a subfolder that failed. A file that could not be deleted leaves it true
        // and is merely not counted.
        bool result = true;
        {
            // The inner block ends the reader's life before the folder itself is removed below.
            DirReader dir(here);
            if (!dir.isOpen())
                ReportUnreadable(folder);
            while (!StopRequested() && dir.next()) {
                const DirReader::Kind kind = dir.kind();
                if (kind == DirReader::Kind::Gone)
                    continue;
                if (kind == DirReader::Kind::Folder) {
                    // After one subfolder fails, its later siblings are not entered, while files
                    // in this folder are still deleted.
                    if (subfolders && result)
                        result = DeleteTreeAt(here, folder, dir.rawName(), true);
                    continue;
                }
                // Files, links and anything else that is not a real folder.
                qint64 size = 0;
                // The size stays 0 for links and for files whose status cannot be read, so they
                // count as below the trash limit and add no bytes.
                struct stat st { };
                if (kind == DirReader::Kind::File && dir.status(st))
                    size = qint64(st.st_size);
                if (DeleteWalkFileAt(here, folder, dir.rawName(), size)) {
                    ++FJob.DeletedFileCount;
                    FJob.DeletedByteCount += size;
                }
            }
        }
        // The folder comes after its contents; with RecycleF it becomes a trash entry of its own,
        // beside those of the files moved before it.
        const bool removed = RecycleF ? Trash().moveAt(parent.fd(), parentPath, name) : parent.removeFolder(name);
        return removed && result;
    } catch (...) {
        // Each level catches its own exceptions, so a failure deep in the tree reaches the level
        // above as a plain false.
        FHost.showMessage(QStringLiteral("Error:MA011"));
        return false;
    }
}
