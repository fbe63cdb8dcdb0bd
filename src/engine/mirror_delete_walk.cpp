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

#include <functional>
#include <memory>
#include <vector>

namespace {

// The source root of the mirror deletion walk under way on this thread and
// the identities of it and of every folder above it; cleared when a walk
// starts.
thread_local QString walkSourceRoot;
thread_local std::vector<TFolderId> walkSourceChain;

// Whether folder is the source root or holds it (both end in "/"), under
// whatever name: a copy tree that holds its own source, also through a bind
// mount, must never lose that folder to a deletion. One status read a folder,
// relative to the listing that found it.
bool holdsSource(const QString& folder, const QString& sourceRoot, DirReader& entry)
{
    if (sourceRoot.startsWith(folder))
        return true;
    if (walkSourceRoot != sourceRoot) {
        walkSourceRoot = sourceRoot;
        walkSourceChain = FolderChain(sourceRoot);
    }
    struct stat st { };
    if (!entry.status(st))
        return false;
    const TFolderId id{st.st_dev, st.st_ino};
    for (const TFolderId& each : walkSourceChain) {
        if (each == id)
            return true;
    }
    return false;
}

bool isFolderKind(DirReader::Kind kind)
{
    return kind == DirReader::Kind::Folder || kind == DirReader::Kind::LinkToFolder;
}

} // namespace

void TBackUpJobThread::MirrorDeleteWalk(int index)
{
    const TDataRec& e = Entry(index);
    const TWalkRules rules = BackupRules(e, e.FoldertaisyoF, e.AllRejectPath, e.RejectPath);
    MirrorDeleteTree(index, e.MirrorPath, e.TagetDir, e.MirrorPath, false, rules);
}

namespace {

// What was read ahead stands for the folder only when it is the very folder
// held open now.
std::shared_ptr<const TFolderRecord> currentRecord(const TReadAheadUnit* unit, const TOpenFolder& folder)
{
    std::shared_ptr<const TFolderRecord> record = unit ? unit->walk : nullptr;
    if (record) {
        struct stat self { };
        if (!record->open || !record->haveSelf || !folder.status(self) || self.st_dev != record->self.st_dev
            || self.st_ino != record->self.st_ino)
            record.reset();
    }
    return record;
}

// The source folder's listing, read ahead or read now.
std::shared_ptr<const FolderListing> sourceListing(const TReadAheadUnit* unit, const QString& sourceFolder,
                                                   const TReadTiming& timing)
{
    std::shared_ptr<const FolderListing> sourceRead = unit ? unit->partner : nullptr;
    if (!sourceRead) {
        auto fresh = std::make_shared<FolderListing>();
        fresh->timing = timing;
        fresh->read(sourceFolder, false);
        sourceRead = std::move(fresh);
    }
    return sourceRead;
}

} // namespace

// One folder of the mirror deletion walk under way: what its steps share.
struct TMirrorDeleteFolder {
    int index;
    const QString& copyRoot;
    const QString& sourceRoot;
    const QString& walkFolder;
    bool deeperF;
    const TWalkRules& rules;
    const TOpenFolder& folder;
    DirReader& dir;
    const FolderListing& source;
    const TWalkPolicy& policy;
    bool filesShown;
    const QByteArray& nativeFolder;
};

void TBackUpJobThread::MirrorDeleteTree(int index, const QString& copyRoot, const QString& sourceRoot,
                                        const QString& walkFolder, bool deeperF, const TWalkRules& rules,
                                        const TOpenFolder* folder)
{
    try {
        if (!deeperF)
            BeginDeletionPass(sourceRoot);
        if (!DeletionsMayGo(sourceRoot, copyRoot))
            return;
        const QString sourceFolder = sourceRoot + RelativePath(walkFolder, copyRoot);
        const bool atRoot = walkFolder == copyRoot;
        // The copy tree and its source folders are read ahead on another
        // thread.
        const TReadAheadScope aheadScope(FReadAhead,
                                         deeperF ? nullptr : startDeletionReadAhead(copyRoot, sourceRoot, rules));
        const std::unique_ptr<TReadAheadUnit> unit = FReadAhead ? FReadAhead->take(walkFolder) : nullptr;
        TOpenFolder opened;
        if (!folder) {
            opened = TOpenFolder::openPath(walkFolder);
            folder = &opened;
        }
        if (!folder->isOpen()) {
            ReportUnreadable(walkFolder);
            return;
        }
        const std::shared_ptr<const TFolderRecord> record = currentRecord(unit.get(), *folder);
        DirReader dir = record ? DirReader(record) : DirReader(*folder);
        if (!dir.isOpen()) {
            ReportUnreadable(walkFolder);
            return;
        }
        const std::shared_ptr<const FolderListing> sourceRead =
            sourceListing(unit.get(), sourceFolder, FSettings.reading);
        const FolderListing& source = *sourceRead;
        if (!DeletionSourceComplete(source, sourceFolder, atRoot, sourceRoot, copyRoot))
            return;
        if (!deeperF && !StopRequested() && SourceLooksUnplugged(sourceRoot, copyRoot, rules))
            return;

        const TWalkPolicy policy(rules);
        const bool filesShown = Shown(LineKind::Files);
        const QByteArray nativeFolder = QFile::encodeName(walkFolder);
        TMirrorDeleteFolder walk{index,   copyRoot, sourceRoot, walkFolder, deeperF,    rules,
                                 *folder, dir,      source,     policy,     filesShown, nativeFolder};
        MirrorDeleteEntries(walk);
    } catch (...) {
        FHost.showMessage(QStringLiteral("Error:MA012"));
    }
}

void TBackUpJobThread::BeginDeletionPass(const QString& sourceRoot)
{
    walkSourceRoot.clear();
    // The source root is fixed as the pass begins: a medium pulled or a
    // share lost during the pass leaves another folder (an empty mount
    // point) under the same name.
    FDeletionPass = TDeletionPass{};
    FDeletionPass.haveSourceRoot = FolderIdOf(sourceRoot, FDeletionPass.sourceRootId);
}

bool TBackUpJobThread::DeletionSourceComplete(const FolderListing& source, const QString& sourceFolder, bool atRoot,
                                              const QString& sourceRoot, const QString& copyRoot)
{
    if (source.complete)
        return true;
    // The walk comes here only when the source folder was there as its
    // parent was read. Gone now, it vanished during the pass; or it cannot
    // be read (no permission, a listing that broke off). Either way a name
    // missing from the source proves nothing any more, here or further on:
    // the pass deletes nothing more.
    if (atRoot || source.open || source.error != ENOENT)
        ReportUnreadable(sourceFolder);
    if (!atRoot)
        StopDeletions(sourceRoot, copyRoot);
    return false;
}

bool TBackUpJobThread::SourceLooksUnplugged(const QString& sourceRoot, const QString& copyRoot, const TWalkRules& rules)
{
    // A source that selects no file at all while the copy still holds
    // selected files is far more likely an unplugged drive's empty mount
    // point or a share that is not mounted than a folder the user emptied:
    // deleting would wipe the whole copy.
    if (SelectsAnyFile(sourceRoot, false, rules) || !SelectsAnyFile(copyRoot, false, rules))
        return false;
    Report(QStringLiteral("Error:") + sourceRoot + QStringLiteral(" に対象のﾌｧｲﾙが1つもないため、") + copyRoot
               + QStringLiteral(" のﾌｧｲﾙを削除しませんでした"),
           LineKind::Errors, true);
    CountError();
    return true;
}

void TBackUpJobThread::MirrorDeleteEntries(TMirrorDeleteFolder& walk)
{
    DirReader& dir = walk.dir;
    while (!StopRequested() && !FDeletionPass.stopped && dir.next()) {
        // Our own temporary files are no copies of anything: those left by a
        // killed run go, one being written now stays.
        if (TWalkPolicy::ownTemp(dir)) {
            RemoveStaleTempFile(walk.nativeFolder, dir.rawName(), FStartNs);
            continue;
        }
        const DirReader::Kind kind = dir.kind();
        if (isFolderKind(kind))
            MirrorDeleteFolderEntry(walk, kind);
        else
            MirrorDeleteFileEntry(walk, kind);
    }
}

// A link to a folder counts as a subfolder of the copy tree; it is never
// entered, and when it goes, it goes as a link.
void TBackUpJobThread::MirrorDeleteFolderEntry(TMirrorDeleteFolder& walk, DirReader::Kind kind)
{
    if (!walk.rules.descendF)
        return;
    DirReader& dir = walk.dir;
    const QString& walkFolder = walk.walkFolder;
    const QString name = dir.name();
    if (!walk.policy.visits(name) || holdsSource(walkFolder + name + PathDelim, walk.sourceRoot, dir)
        || !walk.policy.admits(walkFolder, name, walk.deeperF, &dir, false))
        return;
    const ListedName* there = walk.source.names.find(dir.rawName());
    if (!there && !dir.nameIsText()) {
        ReportUnusableName(walkFolder, name + PathDelim);
        return;
    }
    if (there && isFolderKind(there->kind)) {
        if (kind == DirReader::Kind::LinkToFolder)
            return;
        // Entered relative to this folder: a link swapped in for it since it
        // was listed is not followed.
        const TOpenFolder sub = TOpenFolder::openIn(walk.folder, dir.rawName());
        if (!sub.isOpen()) {
            ReportUnreadable(walkFolder + name + PathDelim);
            return;
        }
        MirrorDeleteTree(walk.index, walk.copyRoot, walk.sourceRoot, walkFolder + name + PathDelim, true, walk.rules,
                         &sub);
    } else if (!there || there->kind == DirReader::Kind::File) {
        // Gone from the source, or a file took its place there: the copy
        // folder goes, so the file can be copied.
        if (DeletionsMayGo(walk.sourceRoot, walk.copyRoot))
            DeleteFolderLoggedAt(walk.folder, walkFolder, dir.rawName());
    }
}

// Files and links to files: a link is judged by its own name and removed as
// a link.
void TBackUpJobThread::MirrorDeleteFileEntry(TMirrorDeleteFolder& walk, DirReader::Kind kind)
{
    DirReader& dir = walk.dir;
    if (kind != DirReader::Kind::File) {
        if (kind == DirReader::Kind::Gone && dir.statusError() != ENOENT)
            ReportUnreadable(walk.walkFolder + dir.name());
        return;
    }
    // A source entry of that name keeps the copy, unless it is a folder now:
    // the copy file then goes, so the folder can be made.
    const ListedName* there = walk.source.names.find(dir.rawName());
    if (there && there->kind != DirReader::Kind::Folder)
        return;
    const QString name = dir.name();
    if (!walk.policy.selects(name))
        return;
    if (!dir.nameIsText()) {
        ReportUnusableName(walk.walkFolder, name);
        return;
    }
    DeleteMirrorFile(walk, name);
}

void TBackUpJobThread::DeleteMirrorFile(const TMirrorDeleteFolder& walk, const QString& name)
{
    const QString& walkFolder = walk.walkFolder;
    const char* rawName = walk.dir.rawName();
    // The size (which decides between the trash and a deletion for good) is
    // read relative to the folder held open.
    qint64 size = 0;
    struct stat st { };
    if (::fstatat(walk.folder.fd(), rawName, &st, 0) == 0)
        size = qint64(st.st_size);
    if (walk.filesShown)
        Report(QStringLiteral("   [削除] ") + walkFolder + name, LineKind::Files, false);
    if (DeleteWalkFileAt(walk.folder, walkFolder, rawName, size)) {
        if (walk.filesShown)
            ReportEnd(QStringLiteral(" <OK>"), LineKind::Files, false);
        ++FJob.DeletedFileCount;
    } else {
        if (walk.filesShown)
            ReportEnd(QStringLiteral(" <NG>"), LineKind::Files, false);
        Report(QStringLiteral("Error:") + walkFolder + QStringLiteral("\r\n")
                   + QStringLiteral("は削除できませんでした(007)"),
               LineKind::Errors, true);
        CountError();
    }
}

bool TBackUpJobThread::DeletionsMayGo(const QString& sourceRoot, const QString& copyRoot)
{
    if (FDeletionPass.stopped)
        return false;
    TFolderId now;
    if (!FDeletionPass.haveSourceRoot || (FolderIdOf(sourceRoot, now) && now == FDeletionPass.sourceRootId))
        return true;
    StopDeletions(sourceRoot, copyRoot);
    return false;
}

void TBackUpJobThread::StopDeletions(const QString& sourceRoot, const QString& copyRoot)
{
    if (FDeletionPass.stopped)
        return;
    FDeletionPass.stopped = true;
    Report(QStringLiteral("Error:") + sourceRoot + QStringLiteral(" を最後まで読めなかったため、") + copyRoot
               + QStringLiteral(" のﾌｧｲﾙの削除を中止しました"),
           LineKind::Errors, true);
    CountError();
}

std::unique_ptr<TTreeReadAhead>
TBackUpJobThread::startDeletionReadAhead(const QString& copyRoot, const QString& sourceRoot, const TWalkRules& rules)
{
    // Runs on the reading thread: reads only, and goes down where the
    // deletion walk will: copy folders whose source folder is there.
    // Folders are opened relative to their parents, held open by a chain
    // for each tree and thread.
    auto chain = std::make_shared<TFolderChain>(copyRoot);
    auto sourceLooks = std::make_shared<TFolderChain>(sourceRoot);
    const TWalkPolicy policy(rules);
    const TReadTiming timing = FSettings.reading;
    auto reader = [=](const QString& folder, TReadAheadUnit& unit, std::vector<QString>& subfolders) {
        unit.walk = TFolderRecord::read(folder, false, chain->open(folder), timing);
        if (!rules.descendF)
            return;
        const QString sourcePath = sourceRoot + RelativePath(folder, copyRoot);
        const QByteArray sourceFolder = QFile::encodeName(sourcePath);
        const TOpenFolder* source = sourceLooks->open(sourcePath);
        DirReader dir(unit.walk);
        while (dir.next()) {
            if (TWalkPolicy::ownTemp(dir) || dir.kind() != DirReader::Kind::Folder)
                continue;
            struct stat there { };
            const int looked = source && source->isOpen() ? ::fstatat(source->fd(), dir.rawName(), &there, 0)
                                                          : ::stat((sourceFolder + dir.rawName()).constData(), &there);
            if (looked != 0 || !S_ISDIR(there.st_mode))
                continue;
            const QString name = dir.name();
            if (policy.visits(name) && !holdsSource(folder + name + PathDelim, sourceRoot, dir)
                && policy.admits(folder, name, folder != copyRoot, &dir, true))
                subfolders.push_back(folder + name + PathDelim);
        }
    };
    // The source folders are read side by side with the copy's.
    return std::make_unique<TTreeReadAhead>(copyRoot, reader,
                                            PartnerListingReader(sourceRoot, copyRoot, sourceRoot, false, timing));
}

bool TBackUpJobThread::SelectsAnyFile(const QString& folder, bool deeperF, const TWalkRules& rules)
{
    DirReader dir(folder);
    // A folder that cannot be read might hold anything.
    if (!dir.isOpen())
        return dir.error() != ENOENT;
    const TWalkPolicy policy(rules);
    while (!StopRequested() && dir.next()) {
        if (TWalkPolicy::ownTemp(dir))
            continue;
        const DirReader::Kind kind = dir.kind();
        const QString name = dir.name();
        if (kind == DirReader::Kind::File) {
            if (!IsDataFileName(name) && policy.selects(name))
                return true;
        } else if (kind == DirReader::Kind::Folder && policy.visits(name)
                   && policy.admits(folder, name, deeperF, &dir, true)
                   && SelectsAnyFile(folder + name + PathDelim, true, rules)) {
            return true;
        }
    }
    return dir.error() != 0 || StopRequested();
}
