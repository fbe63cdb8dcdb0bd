#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <limits>

// Copies source over destination. The copy is written under a temporary name
// in the destination folder, gets the source's permission bits (read, write
// and execute only: set-user-ID, set-group-ID and sticky bits never travel,
// as the copy belongs to whoever runs the copy) and its access
// and last-write times to the nanosecond (a file system that keeps no Unix
// modes keeps its own mode; that is no failure), and only then replaces the
// destination by a rename: an interrupted copy never leaves a truncated file
// that looks complete. Data moves inside the kernel (reflink where the file
// system shares blocks, else copy_file_range). A link to a file is copied as
// the file it points to. When the copy fails and the destination exists, a
// cleared write bit on the destination is set again and the copy is tried
// once more. On failure LastSystemError() holds the errno of the failing call.
bool CopyFileOver(const QString& source, const QString& destination);
// The same, giving up when stop is set: the flag is looked at between the
// chunks of the copy (a chunk is at most 16 MB and takes about 25 ms at the
// speed measured so far, so a stop is seen within about 100 ms even on a
// slow disk; the first chunk is always copied, so a small file is always
// finished). A copy given up removes its temporary file, leaves the
// destination as it was and fails with ECANCELED.
bool CopyFileOver(const QString& source, const QString& destination, const std::atomic<bool>* stop);

// What a walk already knows about a copy's destination, so the copy can
// leave out calls that cannot change its outcome.
struct TCopyHints {
    // No file of that name was found at the destination: the finished copy
    // is linked under its name directly (one found there meanwhile is still
    // replaced whole, by a rename).
    bool destinationAbsent = false;
    // The destination's file system keeps the time set on a file across a
    // rename: the time need not be read back.
    bool timesSurviveRename = false;
    // The destination's file system shares no blocks between files: no
    // reflink is tried.
    bool noReflink = false;
    // The times the destination's file system can hold: a time outside is
    // set as the nearest one it can (FAT keeps no time before 1980).
    qint64 minTimeNs = std::numeric_limits<qint64>::min();
    qint64 maxTimeNs = std::numeric_limits<qint64>::max();
    // Its time resolution in 100-ns units, 0 when not known: when known, the
    // last-write time read back from the finished copy must be the time set,
    // within it; a copy whose time did not hold is removed and fails
    // (ERANGE).
    qint64 timeTicks = 0;
    // The copy's data is flushed to the medium before it gets its name (a
    // move deletes its source once the folder's names are flushed too).
    bool flush = false;
    // Set by whoever may want the copy given up (the job's stop flag); see
    // the stop overload above.
    const std::atomic<bool>* stop = nullptr;
};

// The file a copy wrote, as found under its final name once done.
struct TWrittenFile {
    quint64 device = 0;
    quint64 inode = 0;
    quint32 owner = 0;
    qint64 size = -1;
    // Last-write time read back, nanoseconds since the epoch.
    qint64 mtimeNs = 0;
};

// As above; the encoded paths may be used from any thread. written, when
// given, receives the file written.
bool CopyFileOver(const QByteArray& source, const QByteArray& destination, const TCopyHints& hints,
                  TWrittenFile* written = nullptr);

// 2 for a destination that can take nothing more (ENOSPC, EDQUOT, EROFS),
// else 1 (a refused permission is an ordinary error of that file), judged
// from LastSystemError(). With report the job error line
// "Error:ｺﾋﾟｰ先の容量がいっぱいか、書込できません。(code:N)" is written.
int ClassifyWriteError(bool report);
int ClassifyWriteErrorCode(int error);

// Whether the source of a failed copy can still be opened for reading: when
// it cannot, the failure is the source's and says nothing about the
// destination.
bool SourceStillReadable(const QByteArray& source);

// The end of a file's line in the log when its copy was given up at the
// stop command.
QString StoppedCopyEnd();
