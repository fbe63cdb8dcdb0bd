#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>

#include <limits>

// Last-write times are compared in 100-ns units, the finest unit every
// target keeps (NTFS and SMB keep no more). File systems that keep coarser
// times (FAT: 2 seconds) are compared within their own resolution, so a
// second copy onto a USB stick finds every file already there.

// One unit of comparison: 100 ns.
inline constexpr qint64 TimeTickNs = 100;

// The resolution, in 100-ns units, of the last-write times the file system
// of folder keeps: known file systems by their type, a FUSE file system by
// writing a time and reading it back. 1 when it cannot be told.
qint64 TimeResolutionTicks(const QString& folder);

// What a copy may leave out on the file system of a folder. Only file
// systems known for it qualify; FUSE and unknown ones keep every check.
struct TFileSystemTraits {
    // Last-write time resolution, as TimeResolutionTicks.
    qint64 timeTicks = 1;
    // The last-write times the file system can hold (nanoseconds since the
    // epoch): FAT and exFAT keep years 1980 to 2107 only.
    qint64 minTimeNs = std::numeric_limits<qint64>::min();
    qint64 maxTimeNs = std::numeric_limits<qint64>::max();
    // Names that differ only in letter case name one file there (FAT, exFAT,
    // NTFS through Windows, most SMB shares).
    bool foldsCase = false;
    // A time set on a file stays when the file is renamed or linked.
    bool timesSurviveRename = false;
    // Files never share blocks there (no reflink to try).
    bool noReflink = false;
};
TFileSystemTraits FileSystemTraitsOf(const QString& folder);

// Remembers the resolution of each file system met, so a job looks at each
// only once. Held by one job (file systems come and go between jobs).
class TimeResolutionCache final {
public:
    qint64 ticks(const QString& folder) { return traits(folder).timeTicks; }
    TFileSystemTraits traits(const QString& folder);
    // As traits(folder), for a folder whose device is already known (read
    // through an open descriptor); the path is used only for a file system
    // not met before.
    TFileSystemTraits traits(const QString& folder, quint64 device);
    // Whether the file system of device was met already.
    bool knows(quint64 device) const { return m_known.contains(device); }

private:
    QHash<quint64, TFileSystemTraits> m_known;
};

// Compares two last-write times (nanoseconds since the epoch): -1 when a is
// older, 1 when a is newer, 0 when they are equal in 100-ns units or lie
// less than resolutionTicks units apart.
int CompareFileTimes(qint64 aNs, qint64 bNs, qint64 resolutionTicks);

// How the times of a walk's two sides are compared: the coarser resolution
// of the two and the range both sides can hold.
struct TTimeRule {
    qint64 ticks = 1;
    qint64 minNs = std::numeric_limits<qint64>::min();
    qint64 maxNs = std::numeric_limits<qint64>::max();
};
// The rule for two file systems.
TTimeRule CombineTimeRules(const TFileSystemTraits& a, const TFileSystemTraits& b);
// A time brought into the range of the rule.
qint64 ClampFileTime(qint64 ns, const TTimeRule& rule);

// As CompareFileTimes, both times first brought into the rule's range (a
// time before 1980 is kept on FAT as 1980, so a file of 1975 and its copy
// compare equal). A file rewritten within one step of the resolution after
// its copy was made cannot be told from it by times.
int CompareFileTimes(qint64 aNs, qint64 bNs, const TTimeRule& rule);
