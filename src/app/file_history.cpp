/*
 * Traces a path back to its working file and gathers the copies kept of it. HistoryWorkingFile
 * settles which file is meant; its path below the target folder then locates the mirror's copy and
 * the folder of snapshots. FindFileHistory lists first and compares afterwards, so the file
 * reading in sameBytes starts once the list is complete. The stop flag is polled in the directory
 * loop, between copies and between blocks.
 */
#include "app/file_history.h"

#include "app/entry_lookups.h"
#include "engine/dir_reader.h"
#include "engine/path_routines.h"
#include "engine/selection_rules.h"

#include <QFile>

#include <algorithm>

#include <sys/stat.h>

namespace {

// Copies larger than this are told apart by size and time only: reading
// gigabytes for a list would keep it from ever showing.
constexpr qint64 CompareLimit = 256LL * 1024 * 1024;

// An entry without a revision path has its snapshots in the target folder itself.
QString revisionFolder(const TDataRec& entry)
{
    return AddBackslash(entry.RevisionPath.isEmpty() ? entry.TagetDir : entry.RevisionPath);
}

// A plain prefix test, so folder must end in "/": "/data/a" would otherwise also hold
// "/data/ab/x". The folder itself and the root "/" do not count.
bool under(const QString& folder, const QString& path)
{
    return folder.size() > 1 && folder.startsWith(PathDelim) && path.size() > folder.size() && path.startsWith(folder);
}

bool statFile(const QString& path, qint64& size, qint64& mtimeNs)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    size = qint64(st.st_size);
    mtimeNs = StatMtimeNs(st);
    return true;
}

// False also when a file cannot be opened or stop is set, so false does not prove that the bytes
// differ.
bool sameBytes(const QString& a, const QString& b, const std::atomic_bool& stop)
{
    QFile fa(a);
    QFile fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 Chunk = 256 * 1024;
    while (!stop.load()) {
        const QByteArray x = fa.read(Chunk);
        const QByteArray y = fb.read(Chunk);
        if (x != y)
            return false;
        // Both reads are empty here. A read that failed is empty too, hence the check that both
        // files are at their end.
        if (x.isEmpty())
            return fa.atEnd() && fb.atEnd();
    }
    return false;
}

void compareWithWorking(const TFileHistory& history, TFileVersion& version, const std::atomic_bool& stop)
{
    // Unequal sizes settle the matter without opening a file.
    if (!history.workingExists || version.size != history.workingSize) {
        version.differs = true;
        return;
    }
    // Times are kept to 100 ns on every target we write.
    if (qAbs(version.mtimeNs - history.workingMtimeNs) < 100) {
        version.differs = false;
        return;
    }
    // The size limit is tested first, so a larger copy is not opened. A comparison cut short by
    // stop leaves the copy marked as differing.
    version.differs = version.size > CompareLimit || !sameBytes(version.path, history.working, stop);
}

} // namespace

// "BackUp 2024_05_17_1" splits into 2024, 05, 17 and 1; "BackUp 2024_02_30" fails because there is
// no such day. With three parts or more, date and suffix are written before the checks, so they
// may change although false is returned.
bool SnapshotDate(const QString& name, QDate& date, int& suffix)
{
    static const QString Prefix = QStringLiteral("BackUp ");
    if (!name.startsWith(Prefix))
        return false;
    const QStringList parts = name.mid(Prefix.size()).split(QLatin1Char('_'));
    if (parts.size() < 3)
        return false;
    // The fourth flag starts true because the suffix may be absent.
    bool ok[4] = {false, false, false, true};
    const int y = parts[0].toInt(&ok[0]);
    const int m = parts[1].toInt(&ok[1]);
    const int d = parts[2].toInt(&ok[2]);
    suffix = parts.size() > 3 ? parts[3].toInt(&ok[3]) : 0;
    date = QDate(y, m, d);
    return ok[0] && ok[1] && ok[2] && ok[3] && parts.size() <= 4 && parts[0].size() == 4 && date.isValid();
}

// The order of the tests matters: snapshots may lie inside the target folder, where the last test
// would take a snapshot copy for a working file. Empty for a path ending in "/" or a target that
// is not absolute.
QString HistoryWorkingFile(const TDataRec& entry, const QString& path)
{
    const QString target = AddBackslash(entry.TagetDir);
    if (!target.startsWith(PathDelim) || path.endsWith(PathDelim))
        return QString();
    // The lookup gets a copy of the entry with the fallback folder filled in, so it searches where
    // revisionFolder points.
    TDataRec withRevision = entry;
    withRevision.RevisionPath = revisionFolder(entry);
    const QString fromSnapshot = SnapshotSourcePath(withRevision, path);
    if (!fromSnapshot.isEmpty())
        return fromSnapshot;
    const QString mirror = AddBackslash(entry.MirrorPath);
    if (mirror != target && under(mirror, path)) {
        const QString relative = RelativePath(path, mirror);
        // A ".." part could lead out of the target folder once appended to it.
        if (!relative.split(PathDelim).contains(QStringLiteral("..")))
            return target + relative;
    }
    if (under(target, path))
        return path;
    return QString();
}

TFileHistory FindFileHistory(const TDataRec& entry, const QString& path, const std::atomic_bool& stop)
{
    TFileHistory history;
    history.working = HistoryWorkingFile(entry, path);
    if (history.working.isEmpty())
        return history;
    const QString target = AddBackslash(entry.TagetDir);
    const QString relative = RelativePath(history.working, target);
    // "docs/a.txt" gives the folder "docs/" and the name "a.txt". For "a.txt" the index is -1,
    // which leaves the folder empty and the name whole.
    const qsizetype slash = relative.lastIndexOf(PathDelim);
    const QString relativeFolder = relative.left(slash + 1);
    const QString name = relative.mid(slash + 1);
    // A missing working file does not end the search: its copies are still listed, all as
    // differing.
    history.workingExists = statFile(history.working, history.workingSize, history.workingMtimeNs);

    const QString mirror = AddBackslash(entry.MirrorPath);
    if (mirror.startsWith(PathDelim) && mirror != target) {
        TFileVersion version;
        version.path = mirror + relative;
        version.mirror = true;
        if (statFile(version.path, version.size, version.mtimeNs))
            history.versions.push_back(version);
    }

    // The folder that holds this folder's snapshots, read once.
    const QString snapshots = revisionFolder(entry) + relativeFolder;
    // Kept apart from history.versions so that sorting leaves the mirror's copy in front.
    std::vector<TFileVersion> found;
    {
        DirReader dir(snapshots);
        while (!stop.load() && dir.next()) {
            if (dir.kind() != DirReader::Kind::Folder)
                continue;
            const QString folderName = dir.name();
            if (!IsRevisionFolderName(folderName))
                continue;
            TFileVersion version;
            version.path = snapshots + folderName + PathDelim + name;
            version.snapshotName = folderName;
            // A snapshot that does not hold this file is passed over.
            if (!statFile(version.path, version.size, version.mtimeNs))
                continue;
            // The result is not needed: a name without a day stays in the list, and the sort puts
            // it last.
            SnapshotDate(folderName, version.date, version.suffix);
            found.push_back(std::move(version));
        }
    }
    // Suffixes compare as numbers, so "_10" comes before "_2" of the same day, and the name
    // without a suffix follows both. The name decides last, which keeps the order fixed.
    std::sort(found.begin(), found.end(), [](const TFileVersion& a, const TFileVersion& b) {
        if (a.date.isValid() != b.date.isValid())
            return a.date.isValid();
        if (a.date != b.date)
            return a.date > b.date;
        if (a.suffix != b.suffix)
            return a.suffix > b.suffix;
        return a.snapshotName > b.snapshotName;
    });
    for (TFileVersion& version : found)
        history.versions.push_back(std::move(version));
    // Copies not reached before a stop keep the initial differs = true.
    for (TFileVersion& version : history.versions) {
        if (stop.load())
            break;
        compareWithWorking(history, version, stop);
    }
    history.complete = !stop.load();
    return history;
}
