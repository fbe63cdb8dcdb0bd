#include "engine/job_thread.h"

#include "platform/atomic_write.h"
#include "engine/backup_data_file.h"
#include "engine/dir_reader.h"
#include "engine/file_copy.h"
#include "engine/file_time.h"
#include "engine/folder_chain.h"
#include "engine/folder_create.h"
#include "engine/path_routines.h"
#include "engine/selection_rules.h"
#include "engine/tree_read_ahead.h"
#include "engine/walk_policy.h"
#include "platform/system_error.h"
#include "platform/temp_file.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char16_t WaveDash = u'\uFF5E';

bool startsWithWaveDash(const QString& text)
{
    return !text.isEmpty() && text.at(0).unicode() == WaveDash;
}

// The data file is rewritten on every run; it needs no flush to disk: a data
// file lost in a crash only makes the next run take a full snapshot.
bool saveDataFile(const QString& path, const QByteArray& data)
{
    if (AtomicWriteFile(path, data, false))
        return true;
    CountJobError();
    ClassifyWriteError(true);
    return false;
}

// Renames a folder unless the new name is taken (by anything, an empty
// folder too): errno EEXIST then. File systems that cannot refuse in the
// rename itself are asked first.
bool renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    struct stat st { };
    if (::lstat(to.constData(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    if (errno != ENOENT)
        return false;
    return ::rename(from.constData(), to.constData()) == 0;
}

// Removes a snapshot folder of this run that was not finished, with the
// files copied into it so far. It was made under a fresh name of our own,
// so all it holds is this run's copies.
void removeUnfinishedSnapshot(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        if (DIR* dir = ::fdopendir(fd)) {
            while (const struct dirent* entry = ::readdir(dir)) {
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    ::unlinkat(fd, entry->d_name, 0);
            }
            ::closedir(dir);
        } else {
            ::close(fd);
        }
    }
    ::rmdir(path.constData());
}

} // namespace

// One folder of the backup walk under way: what its steps share, and what
// its listing found.
struct TBackupWalkFolder {
    int index;
    const QString& folder;
    bool deeperF;
    bool firstOnlyListedF;
    bool mirrorF;
    bool revisionF;
    const QString& deeperList;
    const QString& firstList;
    const TDataRec& e;
    // The folder below the target folder.
    const QString& relative;
    const TBackUpDataFile& old;
    const TWalkPolicy& policy;
    // The data file's lines to be: names and times.
    QStringList newList;
    // The selected files, for the snapshot.
    QStringList names;
    bool changed = false;
    bool complete = true;
    // Files whose names the data file cannot hold were seen.
    bool hasUnlistable = false;
};

void TBackUpJobThread::BackupWalk(int index, const QString& folder, bool deeperF, bool firstOnlyListedF, bool mirrorF,
                                  bool revisionF, const QString& deeperList, const QString& firstList)
{
    try {
        const TDataRec& e = Entry(index);
        const QString relative = RelativePath(folder, e.TagetDir);
        if (Shown(LineKind::Progress))
            Report(QStringLiteral("   更新をﾁｪｯｸ... ") + folder, LineKind::Progress, false);

        TBackUpDataFile old;
        if (revisionF && !old.load(folder + BackUpDataFileName) && (old.tooLarge() || old.notRegular())) {
            Report(QStringLiteral("Error:") + folder + QStringLiteral("のﾁｪｯｸ中にｴﾗｰが発生しました。"),
                   LineKind::Errors, true);
            CountError();
        }
        // The walk's folders are read ahead on another thread; the pair walk
        // of the incremental step then uses the same reading.
        const TReadAheadScope aheadScope(FReadAhead, deeperF ? nullptr
                                                             : startReadAhead(index, folder, firstOnlyListedF, mirrorF,
                                                                              revisionF, deeperList, firstList));
        std::unique_ptr<TReadAheadUnit> unit = FReadAhead ? FReadAhead->take(folder) : nullptr;
        // The look at the folder starts when it is read.
        struct timespec lookStart { };
        if (unit && unit->walk)
            lookStart = unit->walk->readStart;
        else
            ::clock_gettime(CLOCK_REALTIME, &lookStart);

        const TWalkPolicy policy(BackupRules(e, firstOnlyListedF, deeperList, firstList), mirrorF);
        TBackupWalkFolder walk{index, folder,   deeperF, firstOnlyListedF, mirrorF, revisionF, deeperList, firstList,
                               e,     relative, old,     policy,           {},      {},        false,      true,
                               false};
        BackupWalkEntries(walk, unit.get());
        if (StopRequested())
            return;
        if (revisionF && DiskErr1 < 2)
            BackupRevisionStep(walk);
        const bool dataFileWritten = SaveBackupDataFile(walk, lookStart);
        if (mirrorF && DiskErr2 < 2) {
            // The incremental step uses the same reading unless the folder
            // changed since (a data file written just now gives it a new
            // time) or the reading is old (the subfolders took long).
            if (unit && (dataFileWritten || !unit->fresh()))
                unit.reset();
            FStepUnit = std::move(unit);
            IncrementalStep(index, folder);
            FStepUnit.reset();
        }
    } catch (...) {
        FHost.showMessage(QStringLiteral("Error:MA013 "));
    }
}

void TBackUpJobThread::BackupWalkEntries(TBackupWalkFolder& walk, const TReadAheadUnit* unit)
{
    const QString& folder = walk.folder;
    DirReader dir = unit && unit->walk ? DirReader(unit->walk) : DirReader(folder);
    if (!dir.isOpen())
        ReportUnreadable(folder);
    while (!StopRequested() && dir.next()) {
        if (TWalkPolicy::ownTemp(dir))
            continue;
        const DirReader::Kind kind = dir.kind();
        if (kind == DirReader::Kind::Folder || kind == DirReader::Kind::LinkToFolder) {
            const QString name = dir.name();
            const TWalkVerdict verdict = walk.policy.folder(dir, kind, name);
            if (verdict == TWalkVerdict::Descend) {
                if (walk.policy.admits(folder, name, walk.deeperF, &dir, false))
                    BackupWalk(walk.index, folder + name + PathDelim, true, walk.firstOnlyListedF, walk.mirrorF,
                               walk.revisionF, walk.deeperList, walk.firstList);
            } else {
                ReportVerdict(verdict, folder, name + PathDelim);
            }
            continue;
        }
        if (!walk.revisionF)
            continue;
        const QString name = dir.name();
        struct stat st { };
        const TWalkVerdict verdict = walk.policy.file(dir, kind, name, st);
        if (verdict != TWalkVerdict::File) {
            ReportVerdict(verdict, folder, name);
            continue;
        }
        BackupFileSeen(walk, name, st);
    }
    if (dir.isOpen() && dir.error() != 0 && !StopRequested()) {
        // The listing broke off: what was seen is not the whole folder.
        walk.complete = false;
        ReportUnreadable(folder);
    }
}

void TBackUpJobThread::BackupFileSeen(TBackupWalkFolder& walk, const QString& name, const struct stat& st)
{
    // A name with a line break cannot stand in the data file, whose lines
    // are names and times. Such a file counts as changed when it was written
    // after the data file was: the data file is then rewritten even when its
    // text stays the same, so the next run does not take it again.
    if (name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r'))) {
        walk.hasUnlistable = true;
        if (!walk.old.exists() || StatMtimeNs(st) >= walk.old.writtenNs()) {
            walk.changed = true;
            if (walk.e.UpdateListF)
                FHost.addItem(walk.index, TItemRec{name, qint64(st.st_size), StatMtimeNs(st)}, walk.relative);
        }
        walk.names.append(name);
        return;
    }
    const double now = FileTimeToDayNumber(StatMtimeNs(st));
    bool fileChanged = false;
    QString timeLine;
    bool hasTime = false;
    if (!walk.old.find(name, timeLine, hasTime)) {
        fileChanged = true;
    } else {
        double stored = 0;
        if (!hasTime || !ParseStoredDayNumber(timeLine, stored)) {
            Report(QStringLiteral("Error:") + walk.folder + QStringLiteral("のﾁｪｯｸ中にｴﾗｰが発生しました。"),
                   LineKind::Errors, true);
            CountError();
        } else if (DayNumberMillis(stored) < DayNumberMillis(now)) {
            fileChanged = true;
        }
    }
    if (fileChanged) {
        walk.changed = true;
        if (walk.e.UpdateListF)
            FHost.addItem(walk.index, TItemRec{name, qint64(st.st_size), StatMtimeNs(st)}, walk.relative);
    }
    walk.newList.append(name);
    walk.newList.append(FormatDayNumber(now));
    walk.names.append(name);
}

void TBackUpJobThread::BackupRevisionStep(const TBackupWalkFolder& walk)
{
    const QString& folder = walk.folder;
    if (walk.changed && !startsWithWaveDash(walk.relative)) {
        Report(folder + QStringLiteral(" のﾘﾋﾞｼﾞｮﾝｺﾋﾟｰを実行しています... "), LineKind::Always, true);
        DiskErr1 = quint8(MakeSnapshot(walk.index, folder, walk.names));
        if (DiskErr1 == 2)
            Report(folder + QStringLiteral(" のﾘﾋﾞｼﾞｮﾝｺﾋﾟｰを中止しました。"), LineKind::Warnings, true);
    } else if (Shown(LineKind::Progress)) {
        Report(QStringLiteral("   ") + folder + QStringLiteral(" にﾘﾋﾞｼﾞｮﾝｺﾋﾟｰするﾌｧｲﾙはありませんでした。"),
               LineKind::Progress, false);
    }
}

bool TBackUpJobThread::SaveBackupDataFile(const TBackupWalkFolder& walk, const struct timespec& lookStart)
{
    // A snapshot cut short by a stop must not be recorded as done.
    // Something else standing under the data file's name is left alone.
    if ((walk.newList.isEmpty() && !walk.hasUnlistable) || DiskErr1 != 0 || !walk.complete || walk.old.notRegular()
        || StopRequested())
        return false;
    const QByteArray data = EncodeDataFileLines(walk.newList);
    const bool dataFileWritten = data != walk.old.raw() || walk.hasUnlistable;
    if (dataFileWritten && saveDataFile(walk.folder + BackUpDataFileName, data) && walk.hasUnlistable) {
        // Dated to the start of this folder's look, so a file written while
        // the snapshot was made counts as changed.
        const struct timespec times[2] = {{0, UTIME_OMIT}, lookStart};
        ::utimensat(AT_FDCWD, QFile::encodeName(walk.folder + BackUpDataFileName).constData(), times, 0);
    }
    return dataFileWritten;
}

TWalkRules TBackUpJobThread::BackupRules(const TDataRec& e, bool firstOnlyListedF, const QString& deeperList,
                                         const QString& firstList)
{
    TWalkRules rules;
    rules.extList = e.CopyExt;
    rules.extOnlyListedF = e.ExttaisyoF;
    rules.descendF = e.SubFoldercopyF;
    rules.firstOnlyListedF = firstOnlyListedF;
    rules.deeperList = deeperList;
    rules.firstList = firstList;
    return rules;
}

void TBackUpJobThread::ReportVerdict(TWalkVerdict verdict, const QString& folder, const QString& name)
{
    switch (verdict) {
    case TWalkVerdict::FolderLink:
        ReportFolderLink(folder + name);
        break;
    case TWalkVerdict::UnusableName:
        ReportUnusableName(folder, name);
        break;
    case TWalkVerdict::Unreadable:
        ReportUnreadable(folder + name);
        break;
    case TWalkVerdict::NotAFile:
        ReportNotAFile(folder + name);
        break;
    case TWalkVerdict::Skip:
    case TWalkVerdict::Descend:
    case TWalkVerdict::File:
        break;
    }
}

void TBackUpJobThread::ReportFolderLink(const QString& folder)
{
    Report(QStringLiteral("   ** 対象から除外 ** ") + folder + QStringLiteral(" (ﾘﾝｸ)"), LineKind::Warnings, true);
}

void TBackUpJobThread::ReportNotAFile(const QString& path)
{
    struct stat st { };
    const bool link = ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
    Report(QStringLiteral("   ** 対象から除外 ** ") + path
               + (link ? QStringLiteral(" (ﾘﾝｸ先がありません)") : QStringLiteral(" (通常のﾌｧｲﾙではありません)")),
           LineKind::Warnings, true);
}

std::unique_ptr<TTreeReadAhead> TBackUpJobThread::startReadAhead(int index, const QString& root, bool firstOnlyListedF,
                                                                 bool mirrorF, bool revisionF,
                                                                 const QString& deeperList, const QString& firstList)
{
    const TDataRec& e = Entry(index);
    const bool subfoldersF = e.SubFoldercopyF;
    const QString target = e.TagetDir;
    const QString mirror = e.MirrorPath;
    const TWalkPolicy policy(BackupRules(e, firstOnlyListedF, deeperList, firstList), mirrorF);
    // Runs on the reading thread: reads only, and decides the way down as
    // the walk does.
    // Each folder is opened relative to its parent, held open by the chain.
    auto chain = std::make_shared<TFolderChain>(root);
    const TReadTiming timing = FSettings.reading;
    auto reader = [=](const QString& folder, TReadAheadUnit& unit, std::vector<QString>& subfolders) {
        unit.walk = TFolderRecord::read(folder, revisionF || mirrorF, chain->open(folder), timing);
        if (!subfoldersF)
            return;
        DirReader dir(unit.walk);
        while (dir.next()) {
            if (policy.goesDown(dir, folder, folder != root))
                subfolders.push_back(folder + dir.name() + PathDelim);
        }
    };
    // The mirror folders are read side by side with the target's.
    TTreeReadAhead::PartnerReader partnerReader;
    if (mirrorF)
        partnerReader = PartnerListingReader(mirror + RelativePath(root, target), target, mirror, true, timing);
    return std::make_unique<TTreeReadAhead>(root, reader, partnerReader);
}

int TBackUpJobThread::MakeSnapshot(int index, const QString& folder, const QStringList& names)
{
    const TDataRec& e = Entry(index);
    if (!EnsureFolder(e.RevisionPath))
        return 1;

    // The snapshot folder: "BackUp yyyy_mm_dd", then "_1", "_2", ... for the
    // first name not taken.
    const QString parent = e.RevisionPath + RelativePath(folder, e.TagetDir);
    const QString date = QDate::currentDate().toString(QStringLiteral("yyyy_MM_dd"));
    const QString base = parent + QStringLiteral("BackUp ") + date;
    // A link standing in the revision tree where a folder belongs would put
    // the snapshot somewhere else entirely.
    if (FRevisionLinks.linkBelow(e.RevisionPath, parent)) {
        Report(QStringLiteral("Error:") + parent + QStringLiteral(" ﾌｫﾙﾀﾞが作成できません(006)"), LineKind::Errors,
               true);
        CountError();
        return 1;
    }
    // Snapshot folders and the folders above them in the revision tree are
    // no more open to others than the folders they copy.
    if (!QFileInfo(parent).isDir())
        MakeFolderLike(parent, folder);
    const unsigned snapshotMode = FolderModeOf(folder);

    // The files go into a folder of a temporary name of our own, which takes
    // the snapshot's name only when every file is in: a snapshot cut short
    // (a stop, a full disk, a killed run) never stands among the complete
    // ones, where restoring or the count of days would take it for one.
    const QByteArray nativeParent = QFile::encodeName(parent);
    QByteArray building;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QByteArray candidate = nativeParent + IncompleteSnapshotName(date);
        if (::mkdir(candidate.constData(), mode_t(snapshotMode)) == 0) {
            ::chmod(candidate.constData(), mode_t(snapshotMode));
            building = candidate;
            break;
        }
        if (errno != EEXIST)
            break;
    }
    if (building.isEmpty()) {
        Report(QStringLiteral("Error:") + base + PathDelim + QStringLiteral(" ﾌｫﾙﾀﾞが作成できません(006)"),
               LineKind::Errors, true);
        CountError();
        return 1;
    }
    const QString into = QFile::decodeName(building) + PathDelim;

    int result = 0;
    const bool filesShown = Shown(LineKind::Files);
    for (const QString& name : names) {
        if (StopRequested())
            break;
        if (filesShown)
            Report(QStringLiteral("   [ﾘﾋﾞｼﾞｮﾝｺﾋﾟｰ] ") + name, LineKind::Files, false);
        const QString source = folder + name;
        if (CopyFileOver(source, into + name, &FStop)) {
            if (filesShown)
                ReportEnd(QStringLiteral(" <OK>"), LineKind::Files, false);
            ++FJob.CopiedCount;
            continue;
        }
        const int error = LastSystemError();
        // Given up at the stop command: no copy is left and nothing failed.
        if (error == ECANCELED && StopRequested()) {
            if (filesShown)
                ReportEnd(StoppedCopyEnd(), LineKind::Files, false);
            break;
        }
        if (filesShown)
            ReportEnd(QStringLiteral(" <NG>"), LineKind::Files, false);
        CountError();
        result = SourceStillReadable(QFile::encodeName(source)) ? ClassifyWriteErrorCode(error) : 1;
        if (result == 2) {
            Report(QStringLiteral("Error:ｺﾋﾟｰ先の容量がいっぱいか、書込できません(004)"), LineKind::Errors, true);
            break;
        }
        Report(QStringLiteral("Error:") + folder + name + QStringLiteral(" のﾘﾋﾞｼﾞｮﾝｺﾋﾟｰができません(005)"),
               LineKind::Errors, true);
    }

    // Cut short: the copies made so far are of files the folder still holds,
    // and the next run takes the folder again (no data file is written).
    if (StopRequested() || result == 2) {
        removeUnfinishedSnapshot(building);
        return result;
    }

    // Named as the first name not taken; an existing snapshot is never
    // replaced, not even an empty one.
    QString snapshot;
    for (int n = 0; n < 100000; ++n) {
        const QString candidate = n == 0 ? base : base + QLatin1Char('_') + QString::number(n);
        if (renameNoReplace(building, QFile::encodeName(candidate))) {
            snapshot = candidate + PathDelim;
            break;
        }
        if (errno != EEXIST && errno != ENOTEMPTY)
            break;
    }
    if (snapshot.isEmpty()) {
        Report(QStringLiteral("Error:") + base + PathDelim + QStringLiteral(" ﾌｫﾙﾀﾞが作成できません(006)"),
               LineKind::Errors, true);
        CountError();
        removeUnfinishedSnapshot(building);
        return 1;
    }
    Report(QStringLiteral("   ") + snapshot + QStringLiteral(" ﾌｫﾙﾀﾞを作成しました。"), LineKind::ProgressOrFiles,
           false);
    return result;
}
