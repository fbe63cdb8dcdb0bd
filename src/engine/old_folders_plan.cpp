/*
 * Works out which snapshot folders are old enough to go and adds up what deleting them would
 * remove. countFolder walks down from the root, gathers the snapshots of each folder, lets
 * OldFoldersToDelete choose among them and has countTree total the chosen ones. Each folder is
 * judged by its own newest snapshot. DeleteOldFolders uses the same choice, which keeps count and
 * deletion in step.
 */
#include "engine/old_folders_plan.h"

#include "engine/dir_reader.h"
#include "engine/path_routines.h"
#include "engine/selection_rules.h"

#include <QDir>

namespace {

// Being 64 bits wide, it also makes the product with an int of days 64-bit: 30 days are 2592000000
// ms, too many for 32 bits.
constexpr qint64 MillisPerDay = 24LL * 60 * 60 * 1000;

// Everything below a folder that goes, counted as the tree deletion removes
// it: real folders entered, everything else one file.
void countTree(const QString& folder, const std::atomic_bool& stop, TOldFolderCounts& counts)
{
    DirReader dir(folder);
    while (!stop.load() && dir.next()) {
        const DirReader::Kind kind = dir.kind();
        if (kind == DirReader::Kind::Gone)
            continue;
        if (kind == DirReader::Kind::Folder) {
            countTree(folder + dir.name() + PathDelim, stop, counts);
            continue;
        }
        ++counts.files;
        struct stat st { };
        if (kind == DirReader::Kind::File && dir.status(st))
            counts.bytes += qint64(st.st_size);
    }
}

void countFolder(const QString& folder, int days, const std::atomic_bool& stop, TOldFolderCounts& counts)
{
    std::vector<TSnapshotCandidate> candidates;
    {
        DirReader dir(folder);
        while (!stop.load() && dir.next()) {
            if (dir.kind() != DirReader::Kind::Folder)
                continue;
            const QString name = dir.name();
            const bool incomplete = IsIncompleteSnapshotName(dir.rawName());
            if (!incomplete && !IsRevisionFolderName(name)) {
                // A folder that is no snapshot may hold some deeper down, so it is searched as a
                // group of its own.
                countFolder(folder + name + PathDelim, days, stop, counts);
                continue;
            }
            // Without a time a snapshot cannot be judged, so it is left out of the choice.
            struct stat st { };
            if (!dir.status(st))
                continue;
            candidates.push_back({name, StatMtimeNs(st) / 1000000, incomplete});
        }
    }
    for (size_t index : OldFoldersToDelete(candidates, days)) {
        if (stop.load())
            return;
        ++counts.folders;
        countTree(folder + candidates[index].name + PathDelim, stop, counts);
    }
}

} // namespace

std::vector<size_t> OldFoldersToDelete(const std::vector<TSnapshotCandidate>& candidates, int days)
{
    // The newest complete snapshot: the latest time, the first found on a tie.
    int newest = -1;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (!candidates[i].incomplete && (newest < 0 || candidates[i].millis > candidates[size_t(newest)].millis))
            newest = int(i);
    }
    // Without a complete snapshot there is nothing to count days back
    // from: an unfinished one then stays, unless every snapshot goes.
    const qint64 limit = newest >= 0 ? candidates[size_t(newest)].millis - MillisPerDay * days : 0;
    const QString newestName = newest >= 0 ? candidates[size_t(newest)].name : QString();
    std::vector<size_t> result;
    for (size_t i = candidates.size(); i-- > 0;) {
        const TSnapshotCandidate& c = candidates[i];
        // With the newest at 864000000 ms and 3 days, the limit is 604800000: a snapshot of
        // exactly that time goes, one a millisecond later stays. Zero days takes everything, the
        // newest and unfinished ones included. The name test spares the newest even if days is
        // negative.
        if (days == 0 || (newest >= 0 && c.millis <= limit && c.name != newestName))
            result.push_back(i);
    }
    return result;
}

// Adds to counts without clearing them first. False means the count was stopped and the totals may
// be partial.
bool CountOldFolders(const QString& root, int days, const std::atomic_bool& stop, TOldFolderCounts& counts)
{
    const QString folder = AddBackslash(root);
    // The deletion searches nothing for an empty or relative path.
    if (!folder.isEmpty() && !QDir::isRelativePath(folder))
        countFolder(folder, days, stop, counts);
    return !stop.load();
}

QString ByteSizeText(qint64 bytes)
{
    QString exact = QString::number(bytes);
    // Works from the right so that earlier positions stay valid: 1234567 becomes 1234,567, then
    // 1,234,567. The bound of 1 for a negative number prevents a comma right after the sign.
    for (qsizetype at = exact.size() - 3; at > (exact.startsWith(QLatin1Char('-')) ? 1 : 0); at -= 3)
        exact.insert(at, QLatin1Char(','));
    exact += QStringLiteral(" バイト");
    if (bytes < 1024)
        return exact;
    static const char* const Units[] = {"KB", "MB", "GB", "TB", "PB"};
    double value = double(bytes) / 1024.0;
    int unit = 0;
    // Stopping at unit 4 keeps the index within Units, so larger values stay in PB. 1536 bytes
    // give 1.5 KB, followed by the exact count.
    while (value >= 1024.0 && unit < 4) {
        value /= 1024.0;
        ++unit;
    }
    return QString::number(value, 'f', 1) + QLatin1Char(' ') + QLatin1String(Units[unit]) + QStringLiteral(" (") + exact
           + QLatin1Char(')');
}
