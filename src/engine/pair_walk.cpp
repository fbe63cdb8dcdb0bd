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

bool sourceStillReadable(const QString& source)
{
    const int fd = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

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
// Copies handed over and not yet reported, at most.
constexpr size_t MaxPendingCopies = 32;

// One selected file of a pair walk between its decision and its report.
struct PendingStep {
    QString name;
    struct stat st { };
    bool partnerNewer = false;
    // The partner holds an equal copy already.
    bool partnerHolds = false;
    // Moving: the file this step's copy wrote.
    TWrittenFile written;
    std::shared_ptr<TCopyWorkers::Copy> copy;
};

// A moved file whose source goes once the folder's copies are on the medium.
struct PendingMove {
    QString name;
    struct stat seen { };
    // Found in place rather than written by this run.
    bool foundInPlace = false;
    TWrittenFile written;
};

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

void TBackUpJobThread::PairWalk(int index, const QString& walkFolder, const QString& partnerFolder, quint8& diskState,
                                bool deeperF, const TPairWalkOptions& options, const TWalkRules& rules)
{
    // Once the destination is full or refuses writes, nothing more is tried
    // in this pass: the folders above stop too.
    if (diskState >= 2)
        return;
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
        return;
    }
    // A link standing in the partner tree where a folder belongs would lead
    // the copies out of that tree.
    if (FPartnerLinks.linkBelow(options.partnerRoot, partnerFolder)) {
        Report(QStringLiteral("Error:") + partnerFolder + QStringLiteral(" ﾌｫﾙﾀﾞが作成できません(006)"),
               LineKind::Errors, true);
        CountError();
        diskState |= 1;
        return;
    }
    // The partner folder is read once; every name of the walk folder is then
    // looked up in memory instead of on disk. A partner folder that can be
    // listed is there; only one that cannot is made (and read again).
    // The backup walk may have read both folders ahead already.
    std::unique_ptr<TReadAheadUnit> ahead;
    if (!deeperF && FStepUnit && FStepUnit->folder == walkFolder)
        ahead = std::move(FStepUnit);
    std::shared_ptr<const FolderListing> partnerRead = ahead ? ahead->partner : nullptr;
    // Folders may have been made in a partner folder read ahead (for the
    // walk's subfolders): its own status is no longer current.
    bool partnerStale = partnerRead != nullptr;
    if (!partnerRead) {
        auto fresh = std::make_shared<FolderListing>();
        fresh->timing = FSettings.reading;
        fresh->read(partnerFolder, true);
        partnerRead = std::move(fresh);
    }
    if (!partnerRead->open) {
        // The copy of a folder is no more open to others than the folder.
        if (!EnsureFolder(partnerFolder, walkFolder, options.partnerRoot)) {
            diskState |= 1;
            return;
        }
        auto fresh = std::make_shared<FolderListing>();
        fresh->timing = FSettings.reading;
        fresh->read(partnerFolder, true);
        partnerRead = std::move(fresh);
        partnerStale = false;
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
    // Whether anything may have been written into the partner folder since
    // it was read: its status read then is current only while nothing was.
    bool partnerWritten = partnerStale || !partner.temps.empty();

    // Times are compared within what the coarser of the two file systems
    // keeps, the walk's top folder deciding for the whole walk; copies into
    // the partner leave out what its file system does not need.
    if (!deeperF) {
        // A file system met for the first time may be probed by writing a
        // file into the partner folder.
        partnerWritten = partnerWritten || !partner.haveSelf || !FTimeResolutions.knows(quint64(partner.self.st_dev));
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
        FPartnerHints.flush = options.deleteSourceF;
        // A large file's copy looks at the stop command between its chunks.
        FPartnerHints.stop = &FStop;
        FPartnerFoldsCase = traits.foldsCase;
    }

    auto fileLine = [&](const QString& name) {
        return QStringLiteral("   [") + options.label + QStringLiteral("ｺﾋﾟｰ] ") + name
               + (options.arrowF ? QStringLiteral(" -> ") + partnerFolder : QStringLiteral(" <- ") + walkFolder);
    };
    // The rest of one file's step once its copy (if any) is done: its lines,
    // counts and item, a full destination, and moving. False when the walk
    // of this folder ends here.
    std::vector<PendingMove> moves;
    auto finishStep = [&](const PendingStep& step, bool copied, bool ok, int error, bool sourceReadable,
                          bool lineFirst) {
        const QString& name = step.name;
        bool copyFailed = false;
        bool partnerHolds = step.partnerHolds;
        if (copied) {
            if (lineFirst && filesShown)
                Report(fileLine(name), LineKind::Files, false);
            // Given up at the stop command: the partner keeps what it had.
            if (!ok && error == ECANCELED && StopRequested()) {
                if (filesShown)
                    ReportEnd(StoppedCopyEnd(), LineKind::Files, false);
                return false;
            }
            if (ok) {
                if (filesShown)
                    ReportEnd(QStringLiteral(" <OK>"), LineKind::Files, false);
                ++FJob.CopiedCount;
                partnerHolds = true;
                if (options.itemListMode == 1 || options.itemListMode == 2) {
                    const QString place = options.itemListMode == 1 ? walkFolder : partnerFolder;
                    if (PathPrefixEqual(place, e.TagetDir, true))
                        FHost.addItem(index, TItemRec{name, qint64(step.st.st_size), StatMtimeNs(step.st)},
                                      RelativePath(place, e.TagetDir));
                }
            } else {
                copyFailed = true;
                partnerHolds = false;
                if (filesShown)
                    ReportEnd(QStringLiteral(" <NG>"), LineKind::Files, false);
                CountError();
                diskState |= quint8(sourceReadable ? ClassifyWriteErrorCode(error) : 1);
                if (diskState >= 2) {
                    Report(QStringLiteral("Error:ｺﾋﾟｰ先の容量がいっぱいか、書込できません(001) ") + walkFolder + name,
                           LineKind::Errors, true);
                    return false;
                }
                Report(QStringLiteral("Error:") + walkFolder + name + QStringLiteral(" が") + QStringLiteral("\r\n")
                           + partnerFolder + QStringLiteral(" に書込できません(002)"),
                       LineKind::Errors, true);
            }
        }
        // Moving: the source goes only when the partner now holds a copy of
        // it (written just now, or found with the same contents). Its
        // deletion waits until the folder is done: a later name of the
        // folder may still land on the same copy.
        if (options.deleteSourceF && !copyFailed && !step.partnerNewer && partnerHolds && !IsDataFileName(name))
            moves.push_back(PendingMove{name, step.st, !copied, step.written});
        return true;
    };
    // The sources of the folder's moved files go once the copies are on
    // the medium and each copy is still the file this run wrote (or the one
    // found equal), and each source is as it was seen.
    auto finishMoves = [&] {
        if (moves.empty())
            return;
        const bool flushed = FlushFolder(QFile::encodeName(partnerFolder));
        for (const PendingMove& move : moves) {
            const QString source = walkFolder + move.name;
            const QByteArray nativeSource = QFile::encodeName(source);
            const QByteArray nativeCopy = QFile::encodeName(partnerFolder + move.name);
            if (!flushed) {
                Report(QStringLiteral("Error:") + source + QStringLiteral(" を削除できませんでした"), LineKind::Errors,
                       true);
                CountError();
                continue;
            }
            // A copy found in place is trusted for neither its time nor its
            // size (a file rewritten within the time the partner's file
            // system can tell apart, a look-alike put there by someone
            // else): it must be the user's own and hold the same contents.
            const bool copyHolds = move.foundInPlace ? CopyHoldsSource(nativeSource, nativeCopy, move.seen)
                                                     : CopyIsOwnWrite(nativeCopy, move.written);
            if (!copyHolds || !SourceUnchanged(nativeSource, move.seen)) {
                Report(QStringLiteral("Error:") + source
                           + QStringLiteral(" はｺﾋﾟｰ先のﾌｧｲﾙと一致しないため削除しませんでした"),
                       LineKind::Errors, true);
                CountError();
            } else if (DeleteWalkFile(source, qint64(move.seen.st_size))) {
                ++FJob.DeletedFileCount;
            } else {
                Report(QStringLiteral("Error:") + source + QStringLiteral(" を削除できませんでした"), LineKind::Errors,
                       true);
                CountError();
            }
        }
        moves.clear();
    };
    // Copies handed to the copy threads, in the walk's order.
    std::deque<PendingStep> pending;
    // Once the walk of this folder ends early (a full destination), copies
    // not yet started are taken back; one already made is reported as made,
    // one that failed as well is left unsaid (the full destination is).
    auto dropPending = [&] {
        while (!pending.empty()) {
            PendingStep step = std::move(pending.front());
            pending.pop_front();
            if (FCopyWorkers->withdraw(*step.copy) || !step.copy->ok)
                continue;
            finishStep(step, true, true, 0, true, true);
        }
    };
    // Takes the oldest copy's result; false when the walk of this folder
    // ends here.
    auto finishPending = [&]() -> bool {
        PendingStep step = std::move(pending.front());
        pending.pop_front();
        FCopyWorkers->wait(*step.copy);
        const TCopyWorkers::Copy& c = *step.copy;
        if (finishStep(step, true, c.ok, c.error, c.sourceReadable, true))
            return true;
        dropPending();
        return false;
    };
    // Takes every copy's result, so what comes next is in order.
    auto settle = [&]() -> bool {
        while (!pending.empty()) {
            if (!finishPending())
                return false;
        }
        return true;
    };
    // Whatever way the loop is left, no copy stays behind unreported.
    struct Settler {
        std::function<void()> run;
        ~Settler() { run(); }
    } settler{[&] {
        if (!pending.empty())
            dropPending();
        finishMoves();
    }};
    // On a file system that takes names differing only in letter case for
    // one file, the first name of the folder that folds to it is copied; a
    // later one would overwrite that copy.
    QHash<QString, QString> foldedNames;

    const TWalkPolicy policy(rules);
    while (!StopRequested() && dir.next()) {
        // Our own temporary files are never copied: a killed copy's partial
        // file must not travel on as if it were the user's.
        if (TWalkPolicy::ownTemp(dir))
            continue;
        const DirReader::Kind kind = dir.kind();
        if (isFolderKind(kind)) {
            const QString name = dir.name();
            const TWalkVerdict verdict = policy.folder(dir, kind, name);
            if (verdict == TWalkVerdict::Skip)
                continue;
            // What comes next writes lines or walks deeper: the copies
            // before it are reported first.
            if (!settle())
                return;
            if (verdict != TWalkVerdict::Descend) {
                ReportVerdict(verdict, walkFolder, name + PathDelim);
                continue;
            }
            // A partner folder inside the walk folder would be walked into
            // itself, one level deeper on every pass.
            if (walkFolder + name + PathDelim == partnerFolder)
                continue;
            if (policy.admits(walkFolder, name, deeperF, &dir, false)) {
                partnerWritten = true;
                PairWalk(index, walkFolder + name + PathDelim, partnerFolder + name + PathDelim, diskState, true,
                         options, rules);
                if (diskState >= 2)
                    return;
            }
            continue;
        }
        const QString name = dir.name();
        struct stat st { };
        const TWalkVerdict verdict = policy.file(dir, kind, name, st);
        if (verdict == TWalkVerdict::Skip)
            continue;
        if (verdict != TWalkVerdict::File) {
            if (!settle())
                return;
            ReportVerdict(verdict, walkFolder, name);
            continue;
        }
        if (FPartnerFoldsCase) {
            const QString folded = name.toCaseFolded();
            const auto first = foldedNames.constFind(folded);
            if (first != foldedNames.constEnd() && *first != name) {
                if (!settle())
                    return;
                Report(QStringLiteral("Error:") + walkFolder + name + QStringLiteral(" は") + partnerFolder + *first
                           + QStringLiteral(" と大文字・小文字の違いしかないため、同じﾌｧｲﾙになりｺﾋﾟｰできません"),
                       LineKind::Errors, true);
                CountError();
                continue;
            }
            if (first == foldedNames.constEnd())
                foldedNames.insert(folded, name);
        }
        const qint64 sourceTime = StatMtimeNs(st);
        const ListedName there = LookUpName(partner, partnerFolder, dir.rawName());
        const bool partnerFile = there.kind == DirReader::Kind::File && there.haveTime;
        const bool partnerMissing = there.kind == DirReader::Kind::Gone;
        const int order = partnerFile ? CompareFileTimes(there.mtime, sourceTime, FTimeRule) : 0;
        const bool partnerOlder = partnerMissing || (partnerFile && order < 0) || (!partnerFile && !partnerMissing);
        const bool partnerNewer = partnerFile && order > 0;

        PendingStep step;
        step.name = name;
        step.st = st;
        step.partnerNewer = partnerNewer;
        step.partnerHolds = partnerFile && order == 0;
        const bool copy = partnerOlder || (options.overwriteNewerF && partnerNewer && !options.dontOverwriteNewerF);
        if (copy) {
            CopiedSomethingF = true;
            partnerWritten = true;
            TCopyHints hints = FPartnerHints;
            hints.destinationAbsent = partnerMissing && partner.complete;
            // Small files go to the copy threads; their results are taken
            // in order below. A large file is copied here, after those before
            // it, with its line shown while it is copied. Moving stays here
            // too: its deletions follow each copy at once.
            if (!options.deleteSourceF && qint64(st.st_size) < WorkerFileLimit) {
                if (!FCopyWorkers)
                    FCopyWorkers = std::make_unique<TCopyWorkers>(TCopyWorkers::DefaultThreads());
                step.copy = std::make_shared<TCopyWorkers::Copy>();
                step.copy->source = QFile::encodeName(walkFolder + name);
                step.copy->destination = QFile::encodeName(partnerFolder + name);
                step.copy->hints = hints;
                FCopyWorkers->submit(step.copy);
                pending.push_back(std::move(step));
                // Results are taken as they come in; a bounded number waits.
                while (!pending.empty()
                       && (pending.size() > MaxPendingCopies || FCopyWorkers->done(*pending.front().copy))) {
                    if (!finishPending())
                        return;
                }
                continue;
            }
            if (!settle())
                return;
            if (filesShown)
                Report(fileLine(name), LineKind::Files, false);
            const bool ok = CopyFileOver(QFile::encodeName(walkFolder + name), QFile::encodeName(partnerFolder + name),
                                         hints, options.deleteSourceF ? &step.written : nullptr);
            const int error = ok ? 0 : LastSystemError();
            if (!finishStep(step, true, ok, error, ok || sourceStillReadable(walkFolder + name), false))
                return;
            continue;
        }
        if (!settle())
            return;
        if (!finishStep(step, false, false, 0, true, false))
            return;
    }
    // A stop lets the copies under way finish and reports them; those not
    // started are taken back. Otherwise every result is taken in order.
    if (StopRequested()) {
        while (!pending.empty()) {
            PendingStep step = std::move(pending.front());
            pending.pop_front();
            if (FCopyWorkers->withdraw(*step.copy))
                continue;
            const TCopyWorkers::Copy& c = *step.copy;
            if (!finishStep(step, true, c.ok, c.error, c.sourceReadable, true)) {
                dropPending();
                return;
            }
        }
    } else if (!settle()) {
        return;
    }
    if (dir.error() != 0 && !StopRequested()) {
        Report(QStringLiteral("Error:") + walkFolder + QStringLiteral(" にアクセスできません"), LineKind::Errors, true);
        CountError();
        return;
    }
    // The copy of a folder keeps the folder's own time, as its files do; it
    // is set once the folder's contents are written.
    if (!StopRequested())
        keepFolderTime(dir, walkFolder, partnerFolder, partnerWritten ? nullptr : &partner.self);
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
