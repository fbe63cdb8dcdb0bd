#pragma once

#include "engine/data_rec.h"

#include <QDate>
#include <QString>

#include <atomic>
#include <vector>

// One kept copy of a working file: in a snapshot folder of the entry's
// revision path, or in its mirror.
struct TFileVersion {
    QString path;         // the copy itself
    QString snapshotName; // "BackUp 2024_05_17_1"; empty for the mirror's copy
    QDate date;           // the snapshot's day from its name; invalid when the name holds none
    int suffix = 0;       // the "_n" of the snapshot's name, 0 without
    bool mirror = false;
    qint64 size = 0;
    qint64 mtimeNs = 0;  // last-write time, nanoseconds since the epoch
    bool differs = true; // its contents are not the working file's (true when there is none)
};

struct TFileHistory {
    QString working; // the working file the copies are of
    bool workingExists = false;
    qint64 workingSize = 0;
    qint64 workingMtimeNs = 0;
    // The mirror's copy first, then the snapshots from the newest.
    std::vector<TFileVersion> versions;
    bool complete = true; // false when the search was stopped
};

// The working file that a path stands for in the entry: a copy in a snapshot
// folder or in the mirror leads back to its file in the target folder, a
// file of the target folder is itself. Empty when the path is none of these.
QString HistoryWorkingFile(const TDataRec& entry, const QString& path);

// Every kept copy of the working file behind path. Snapshots are made per
// folder, "<revision path>/<folder below the target>/BackUp yyyy_mm_dd[_n]/",
// so one reading of the folder that holds the file's snapshots finds them
// all; nothing else of the revision tree is read. A copy compares equal to
// the working file when size and time agree, or, with the same size and
// another time, when the bytes do.
TFileHistory FindFileHistory(const TDataRec& entry, const QString& path, const std::atomic_bool& stop);

// The day and the "_n" of a snapshot folder's name ("BackUp 2024_05_17_1");
// false when the name holds no valid day.
bool SnapshotDate(const QString& name, QDate& date, int& suffix);
