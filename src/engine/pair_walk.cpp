#include "engine/job_thread.h"

#include "engine/copy_workers.h"
#include "engine/pair_folder_copies.h"
#include "engine/dir_reader.h"
#include "engine/file_copy.h"
#include "engine/file_delete.h"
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

#include <memory>
#include <vector>

namespace {

// Gives the copy folder the source folder's last-write time. The source is
// read through its open listing; copyNow, when given, is the copy folder's
// status known to be current (nothing was written into it since it was read).
void keepFolderTime(const DirReader& sourceDir, const QString& source, const QString& copy, const struct stat* copyNow)
{
    struct stat from { };
    struct stat to { };
    const QByteArray nativeCopy = QFile::encodeName(copy);
    if (!sourceDir.folderStatus(from) && ::stat(QFile::encodeName(source).constData(), &from) != 0)
        return;
    if (copyNow)
        to = *copyNow;
    else if (::lstat(nativeCopy.constData(), &to) != 0)
        return;
    if (!S_ISDIR(to.st_mode))
        return;
    if (from.st_mtim.tv_sec == to.st_mtim.tv_sec && from.st_mtim.tv_nsec == to.st_mtim.tv_nsec)
        return;
    const struct timespec times[2] = {{0, UTIME_OMIT}, from.st_mtim};
    ::utimensat(AT_FDCWD, nativeCopy.constData(), times, AT_SYMLINK_NOFOLLOW);
}

bool isFolderKind(DirReader::Kind kind)
{
    return kind == DirReader::Kind::Folder || kind == DirReader::Kind::LinkToFolder;
}

// Files below this size are copied by the copy threads; a larger one is
// copied by the walk itself, with its line shown while it is copied.
constexpr qint64 WorkerFileLimit = 1 << 20;

} // namespace

void TBackUpJobThread::IncrementalStep(int index, const QString& folder)
{
    const TDataRec& e = Entry(index);
    const QString label = e.MirrorDelF ? QStringLiteral("ﾐﾗｰ") : QStringLiteral("増分");
    CopiedSomethingF = false;
    Report(folder + QStringLiteral(" を") + label + QStringLiteral("ｺﾋﾟｰしています... "), LineKind::Always, true);

    TPairWalkOptions options;
    options.itemListMode = e.AddcopyUpdateF ? 1 : 0;
    // Moving belongs to the incremental copy. Under mirroring the next run's
    // deletion walk would remove from the mirror every file moved before
    // (the target no longer has it), so a mirroring never moves.
    options.deleteSourceF = e.ZoubunDelF && !e.MirrorDelF;
    options.dontOverwriteNewerF = false;
    options.arrowF = true;
    options.overwriteNewerF = false;
    options.label = label;
    options.partnerRoot = e.MirrorPath;
    TWalkRules rules;
    rules.extList = e.CopyExt;
    rules.extOnlyListedF = e.ExttaisyoF;
    // The backup walk visits the subfolders itself.
    rules.descendF = false;
    const QString partner = e.MirrorPath + RelativePath(folder, e.TagetDir);
    PairWalk(index, folder, partner, DiskErr2, false, options, rules);

    if (DiskErr2 >= 2)
        Report(folder + QStringLiteral(" の") + label + QStringLiteral("ｺﾋﾟｰを中止しました。"), LineKind::Errors, true);
    else if (!CopiedSomethingF && Shown(LineKind::Progress))
        Report(QStringLiteral("   ") + folder + QStringLiteral(" に") + label
                   + QStringLiteral("ｺﾋﾟｰするﾌｧｲﾙはありませんでした。"),
               LineKind::Progress, false);
}

// One folder of a pair walk under way: what its steps share.
struct TPairWalkFolder {
    int index;
    const QString& walkFolder;
    const QString& partnerFolder;
    quint8& diskState;
    bool deeperF;
    const TPairWalkOptions& options;
    const TWalkRules& rules;
    DirReader& dir;
    const FolderListing& partner;
    TPairFolderCopies& copies;
    const TWalkPolicy& policy;
    // Whether anything may have been written into the partner folder since
    // it was read: its status read then is current only while nothing was.
    bool partnerWritten;
    // On a file system that takes names differing only in letter case for
    // one file, the first name of the folder that folds to it is copied; a
    // later one would overwrite that copy.
    QHash<QString, QString> foldedNames;
};

void TBackUpJobThread::PairWalk(int index, const QString& walkFolder, const QString& partnerFolder, quint8& diskState,
                                bool deeperF, const TPairWalkOptions& options, const TWalkRules& rules)
{
    if (!PartnerFolderUsable(partnerFolder, options, diskState))
        return;
    // The backup walk may have read both folders ahead already.
    std::unique_ptr<TReadAheadUnit> ahead;
    if (!deeperF && FStepUnit && FStepUnit->folder == walkFolder)
        ahead = std::move(FStepUnit);
    bool partnerStale = false;
    const std::shared_ptr<const FolderListing> partnerRead =
        PartnerListing(ahead.get(), walkFolder, partnerFolder, options.partnerRoot, partnerStale);
    if (!partnerRead) {
        diskState |= 1;
        return;
    }
    const FolderListing& partner = *partnerRead;
    if (Shown(LineKind::Progress))
        Report(QStringLiteral("   更新をﾁｪｯｸ... ") + walkFolder, LineKind::Progress, false);

    const TDataRec& e = Entry(index);
    const bool filesShown = Shown(LineKind::Files);
    DirReader dir = ahead && ahead->walk ? DirReader(ahead->walk) : DirReader(walkFolder);
    if (!dir.isOpen()) {
        Report(QStringLiteral("Error:") + walkFolder + QStringLiteral(" にアクセスできません"), LineKind::Errors, true);
        CountError();
        return;
    }
    RemoveStaleTemps(partnerFolder, partner.temps);
    bool partnerWritten = partnerStale || !partner.temps.empty();
    if (!deeperF && SetPairTimeRule(dir, walkFolder, partnerFolder, partner, options.deleteSourceF))
        partnerWritten = true;

    // Whatever way the walk of the folder is left, no copy stays behind
    // unreported (the copies' end comes after the folder's time is set).
    TPairFolderCopies copies(TPairCopyJob(*this), walkFolder, partnerFolder, options, diskState, index, e.TagetDir,
                             filesShown);
    const TWalkPolicy policy(rules);
    TPairWalkFolder folder{index, walkFolder, partnerFolder, diskState, deeperF,        options, rules,
                           dir,   partner,    copies,        policy,    partnerWritten, {}};
    if (PairWalkEntries(folder))
        FinishPairFolder(folder);
}

bool TBackUpJobThread::PartnerFolderUsable(const QString& partnerFolder, const TPairWalkOptions& options,
                                           quint8& diskState)
{
    // Once the destination is full or refuses writes, nothing more is tried
    // in this pass: the folders above stop too.
    if (diskState >= 2)
        return false;
    // The partner's root must still be the folder it was when the pass
    // began: a medium pulled during the run leaves its bare mount point,
    // where the copies would land on the local disk (and moved sources be
    // deleted) without a word.
    if (!options.partnerRoot.isEmpty() && !RootUnchanged(options.partnerRoot)) {
        Report(QStringLiteral("Error:") + options.partnerRoot
                   + QStringLiteral(" が見つからないか、別のﾌｫﾙﾀﾞに替わったため、ｺﾋﾟｰを中止しました"),
               LineKind::Errors, true);
        CountError();
        diskState |= 2;
        return false;
    }
    // A link standing in the partner tree where a folder belongs would lead
    // the copies out of that tree.
    if (FPartnerLinks.linkBelow(options.partnerRoot, partnerFolder)) {
        Report(QStringLiteral("Error:") + partnerFolder + QStringLiteral(" ﾌｫﾙﾀﾞが作成できません(006)"),
               LineKind::Errors, true);
        CountError();
        diskState |= 1;
        return false;
    }
    return true;
}

std::shared_ptr<const FolderListing> TBackUpJobThread::PartnerListing(const TReadAheadUnit* ahead,
                                                                      const QString& walkFolder,
                                                                      const QString& partnerFolder,
                                                                      const QString& partnerRoot, bool& stale)
{
    // The partner folder is read once; every name of the walk folder is then
    // looked up in memory instead of on disk. A partner folder that can be
    // listed is there; only one that cannot is made (and read again).
    std::shared_ptr<const FolderListing> partnerRead = ahead ? ahead->partner : nullptr;
    // Folders may have been made in a partner folder read ahead (for the
    // walk's subfolders): its own status is no longer current.
    stale = partnerRead != nullptr;
    if (!partnerRead) {
        auto fresh = std::make_shared<FolderListing>();
        fresh->timing = FSettings.reading;
        fresh->read(partnerFolder, true);
        partnerRead = std::move(fresh);
    }
    if (!partnerRead->open) {
        // The copy of a folder is no more open to others than the folder.
        if (!EnsureFolder(partnerFolder, walkFolder, partnerRoot))
            return nullptr;
        auto fresh = std::make_shared<FolderListing>();
        fresh->timing = FSettings.reading;
        fresh->read(partnerFolder, true);
        partnerRead = std::move(fresh);
        stale = false;
    }
    return partnerRead;
}

bool TBackUpJobThread::SetPairTimeRule(const DirReader& dir, const QString& walkFolder, const QString& partnerFolder,
                                       const FolderListing& partner, bool deleteSourceF)
{
    // Times are compared within what the coarser of the two file systems
    // keeps, the walk's top folder deciding for the whole walk; copies into
    // the partner leave out what its file system does not need.
    // A file system met for the first time may be probed by writing a file
    // into the partner folder.
    const bool probed = !partner.haveSelf || !FTimeResolutions.knows(quint64(partner.self.st_dev));
    const TFileSystemTraits traits = partner.haveSelf
                                         ? FTimeResolutions.traits(partnerFolder, quint64(partner.self.st_dev))
                                         : FTimeResolutions.traits(partnerFolder);
    struct stat walkSelf { };
    const TFileSystemTraits walkTraits = dir.folderStatus(walkSelf)
                                             ? FTimeResolutions.traits(walkFolder, quint64(walkSelf.st_dev))
                                             : FTimeResolutions.traits(walkFolder);
    FTimeRule = CombineTimeRules(walkTraits, traits);
    FTimeTicks = FTimeRule.ticks;
    FPartnerHints = TCopyHints{};
    FPartnerHints.timesSurviveRename = traits.timesSurviveRename;
    FPartnerHints.noReflink = traits.noReflink;
    FPartnerHints.minTimeNs = traits.minTimeNs;
    FPartnerHints.maxTimeNs = traits.maxTimeNs;
    FPartnerHints.timeTicks = traits.timeTicks;
    // A move deletes sources: their copies go to the medium first.
    FPartnerHints.flush = deleteSourceF;
    // A large file's copy looks at the stop command between its chunks.
    FPartnerHints.stop = &FStop;
    FPartnerFoldsCase = traits.foldsCase;
    return probed;
}

bool TBackUpJobThread::PairWalkEntries(TPairWalkFolder& folder)
{
    while (!StopRequested() && folder.dir.next()) {
        // Our own temporary files are never copied: a killed copy's partial
        // file must not travel on as if it were the user's.
        if (TWalkPolicy::ownTemp(folder.dir))
            continue;
        const DirReader::Kind kind = folder.dir.kind();
        const bool goOn = isFolderKind(kind) ? PairFolderEntry(folder, kind) : PairFileEntry(folder, kind);
        if (!goOn)
            return false;
    }
    return folder.copies.finishListing();
}

bool TBackUpJobThread::PairFolderEntry(TPairWalkFolder& folder, DirReader::Kind kind)
{
    const QString name = folder.dir.name();
    const TWalkVerdict verdict = folder.policy.folder(folder.dir, kind, name);
    if (verdict == TWalkVerdict::Skip)
        return true;
    // What comes next writes lines or walks deeper: the copies before it are
    // reported first.
    if (!folder.copies.settle())
        return false;
    if (verdict != TWalkVerdict::Descend) {
        ReportVerdict(verdict, folder.walkFolder, name + PathDelim);
        return true;
    }
    // A partner folder inside the walk folder would be walked into itself,
    // one level deeper on every pass.
    if (folder.walkFolder + name + PathDelim == folder.partnerFolder)
        return true;
    if (folder.policy.admits(folder.walkFolder, name, folder.deeperF, &folder.dir, false)) {
        folder.partnerWritten = true;
        PairWalk(folder.index, folder.walkFolder + name + PathDelim, folder.partnerFolder + name + PathDelim,
                 folder.diskState, true, folder.options, folder.rules);
        if (folder.diskState >= 2)
            return false;
    }
    return true;
}

bool TBackUpJobThread::PairFileEntry(TPairWalkFolder& folder, DirReader::Kind kind)
{
    const QString name = folder.dir.name();
    struct stat st { };
    const TWalkVerdict verdict = folder.policy.file(folder.dir, kind, name, st);
    if (verdict == TWalkVerdict::Skip)
        return true;
    if (verdict != TWalkVerdict::File) {
        if (!folder.copies.settle())
            return false;
        ReportVerdict(verdict, folder.walkFolder, name);
        return true;
    }
    if (FPartnerFoldsCase) {
        const QString folded = name.toCaseFolded();
        const auto first = folder.foldedNames.constFind(folded);
        if (first != folder.foldedNames.constEnd() && *first != name) {
            if (!folder.copies.settle())
                return false;
            Report(QStringLiteral("Error:") + folder.walkFolder + name + QStringLiteral(" は") + folder.partnerFolder
                       + *first + QStringLiteral(" と大文字・小文字の違いしかないため、同じﾌｧｲﾙになりｺﾋﾟｰできません"),
                   LineKind::Errors, true);
            CountError();
            return true;
        }
        if (first == folder.foldedNames.constEnd())
            folder.foldedNames.insert(folded, name);
    }
    return PairFileDecision(folder, name, st);
}

bool TBackUpJobThread::PairFileDecision(TPairWalkFolder& folder, const QString& name, const struct stat& st)
{
    const FolderListing& partner = folder.partner;
    const TPairWalkOptions& options = folder.options;
    const qint64 sourceTime = StatMtimeNs(st);
    const ListedName there = LookUpName(partner, folder.partnerFolder, folder.dir.rawName());
    const bool partnerFile = there.kind == DirReader::Kind::File && there.haveTime;
    const bool partnerMissing = there.kind == DirReader::Kind::Gone;
    const int order = partnerFile ? CompareFileTimes(there.mtime, sourceTime, FTimeRule) : 0;
    const bool partnerOlder = partnerMissing || (partnerFile && order < 0) || (!partnerFile && !partnerMissing);
    const bool partnerNewer = partnerFile && order > 0;

    TPairFolderCopies::Step step;
    step.name = name;
    step.st = st;
    step.partnerNewer = partnerNewer;
    step.partnerHolds = partnerFile && order == 0;
    const bool copy = partnerOlder || (options.overwriteNewerF && partnerNewer && !options.dontOverwriteNewerF);
    if (!copy)
        return folder.copies.leave(step);
    CopiedSomethingF = true;
    folder.partnerWritten = true;
    TCopyHints hints = FPartnerHints;
    hints.destinationAbsent = partnerMissing && partner.complete;
    // Small files go to the copy threads; their results are taken in order.
    // A large file is copied here, after those before it, with its line
    // shown while it is copied. Moving stays here too: its deletions follow
    // each copy at once.
    if (!options.deleteSourceF && qint64(st.st_size) < WorkerFileLimit)
        return folder.copies.handOver(std::move(step), hints);
    return folder.copies.copyHere(step, hints);
}

void TBackUpJobThread::FinishPairFolder(const TPairWalkFolder& folder)
{
    if (folder.dir.error() != 0 && !StopRequested()) {
        Report(QStringLiteral("Error:") + folder.walkFolder + QStringLiteral(" にアクセスできません"), LineKind::Errors,
               true);
        CountError();
        return;
    }
    // The copy of a folder keeps the folder's own time, as its files do; it
    // is set once the folder's contents are written.
    if (!StopRequested())
        keepFolderTime(folder.dir, folder.walkFolder, folder.partnerFolder,
                       folder.partnerWritten ? nullptr : &folder.partner.self);
}

void TBackUpJobThread::RemoveStaleTemps(const QString& folder, const std::vector<QByteArray>& temps)
{
    if (temps.empty())
        return;
    const QByteArray native = QFile::encodeName(folder);
    for (const QByteArray& name : temps) {
        if (RemoveStaleTempFile(native, name.constData(), FStartNs) && Shown(LineKind::Files))
            Report(QStringLiteral("   [削除] ") + folder + QFile::decodeName(name), LineKind::Files, false);
    }
}

void TBackUpJobThread::ReportUnreadable(const QString& path)
{
    Report(QStringLiteral("Error:") + path + QStringLiteral(" にアクセスできません"), LineKind::Errors, true);
    CountError();
}

void TBackUpJobThread::ReportUnusableName(const QString& folder, const QString& name)
{
    Report(QStringLiteral("Error:") + folder + name + QStringLiteral(" は名前の文字ｺｰﾄﾞが正しくないため扱えません"),
           LineKind::Errors, true);
    CountError();
}
