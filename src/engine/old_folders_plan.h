#pragma once

#include <QString>

#include <atomic>
#include <vector>

// One snapshot folder found in a folder under a revision path.
struct TSnapshotCandidate {
    QString name;
    qint64 millis = 0; // its own last-write time in milliseconds
    // A snapshot a run left unfinished (see IsIncompleteSnapshotName): it
    // is never the newest, never protects itself, and does not count as a
    // snapshot the folder still has.
    bool incomplete = false;
};

// The candidates of one folder that a deletion keeping days days removes,
// as indexes in the order they are deleted (the last found first).
// Retention counts back from the newest complete candidate, which always
// stays unless days is 0.
std::vector<size_t> OldFoldersToDelete(const std::vector<TSnapshotCandidate>& candidates, int days);

// What a deletion of old snapshot folders removes: folders, the files in
// them (links and other non-folders included) and the bytes of the plain
// files.
struct TOldFolderCounts {
    qint64 folders = 0;
    qint64 files = 0;
    qint64 bytes = 0;
};

// Counts what the deletion of old snapshot folders below root would remove,
// walking the tree exactly as the deletion does: real folders only, links
// never followed, retention per folder. Folders that cannot be read add
// nothing. False when stop was set before the count was complete.
bool CountOldFolders(const QString& root, int days, const std::atomic_bool& stop, TOldFolderCounts& counts);

// A size for people: "3.4 MB (3,456,789 バイト)"; below 1 KB only the bytes.
QString ByteSizeText(qint64 bytes);
