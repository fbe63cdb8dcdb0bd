#pragma once

#include "engine/timing.h"

#include <QByteArray>
#include <QString>

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <memory>
#include <vector>

struct TFolderRecord;
class TKeptFolder;
class TOpenFolder;

// Streams the entries of one folder as the kernel delivers them, without
// collecting them first. "." and ".." are never delivered. The entry's kind
// comes from the directory record where the file system provides it; the
// status is read (relative to the open folder) only when asked for.
class DirReader final {
public:
    enum class Kind {
        File,         // a plain file, or a link to one
        Folder,       // a real folder (links to folders are LinkToFolder)
        LinkToFolder, // a symbolic link that ends at a folder: never descended
        Other,        // devices, pipes, sockets, dangling links
        Gone,         // vanished between the listing and the look
    };

    explicit DirReader(const QString& folder);
    // Delivers a folder read earlier (see TFolderRecord) as if it were read
    // now: the same entries in the same order, with their kinds and statuses
    // as they were then. A status not recorded is read by the entry's path.
    explicit DirReader(std::shared_ptr<const TFolderRecord> record);
    // Reads a folder held open (from its first entry); the entries' statuses
    // are read relative to it. The folder must stay open while it is read.
    explicit DirReader(const TOpenFolder& folder);
    ~DirReader();
    DirReader(const DirReader&) = delete;
    DirReader& operator=(const DirReader&) = delete;

    bool isOpen() const;
    // errno of a failed open or a failed read.
    int error() const { return m_error; }

    // Moves to the next entry; false at the end or on a read error (error()
    // tells which).
    bool next();

    const char* rawName() const;
    QString name() const;
    // Whether name() stands for the entry's exact bytes. Linux names are
    // bytes; one that is not valid UTF-8 has no text form that leads back
    // to the file, so it cannot be copied or deleted by name.
    bool nameIsText() const;
    // The entry's kind; reads its status when the directory record cannot
    // tell. A link is followed to decide between file and folder. Gone also
    // stands for an entry whose status cannot be read: statusError() tells
    // which (ENOENT for one really gone).
    Kind kind();
    // The status of the entry (links followed) as read by kind() or now.
    // False with errno in statusError() when it cannot be read.
    bool status(struct stat& st);
    int statusError() const { return m_statusError; }
    // The status of the open folder itself, read through its descriptor
    // (no path lookup). False when the folder is not open or cannot be read.
    bool folderStatus(struct stat& st) const;
    // A descriptor of the open folder kept for later checks (none for a
    // recorded folder, or when none may be kept).
    TKeptFolder keepFolder() const;

private:
    bool readStatus(bool follow);
    bool replayStatus();
    // The descriptor the entries are read from and looked at relative to.
    int folderFd() const;
    bool nextRaw();

    std::shared_ptr<const TFolderRecord> m_record;
    size_t m_at = 0;
    DIR* m_dir = nullptr;
    // A folder held open by someone else is read straight from its
    // descriptor (not owned), a block of entries at a time.
    int m_heldFd = -1;
    std::unique_ptr<char[]> m_block;
    size_t m_blockUsed = 0;
    size_t m_blockAt = 0;
    bool m_blockDone = false;
    // The entry under way.
    const char* m_name = nullptr;
    unsigned char m_type = DT_UNKNOWN;
    struct stat m_stat { };
    bool m_haveStat = false;
    int m_error = 0;
    int m_statusError = 0;
};

// A descriptor of a folder read ahead, kept so that whether the folder
// changed since can be told without looking its path up again. At most a
// few hundred are kept at once, so the walks never run short of
// descriptors; past that none is kept.
class TKeptFolder final {
public:
    TKeptFolder() = default;
    // Keeps a duplicate of the open folder's descriptor when one may be kept.
    explicit TKeptFolder(int folderFd);
    ~TKeptFolder();
    TKeptFolder(TKeptFolder&& other) noexcept;
    TKeptFolder& operator=(TKeptFolder&& other) noexcept;
    TKeptFolder(const TKeptFolder&) = delete;
    TKeptFolder& operator=(const TKeptFolder&) = delete;

    bool kept() const { return m_fd >= 0; }
    // Whether the kept folder still has the status self had: not removed,
    // not renamed, no entry added, removed or renamed in it.
    bool unchangedSince(const struct stat& self) const;

private:
    int m_fd = -1;
};

// Whether a folder with status self (read just now) changed less than
// settleMs ago, so recently that a further change might not move its change
// time.
bool FolderChangedJustNow(const struct stat& self, int settleMs = TReadTiming().changeSettleMs);

// Whether folder is still the folder whose status was self when it was read
// (wasOpen), with no entry added, removed or renamed since; or, when it could
// not be read then, whether it is still not there. Asks the kept descriptor
// when there is one, the path otherwise.
bool FolderUnchanged(const QString& folder, bool wasOpen, const struct stat& self, const TKeptFolder& kept);

// One folder read whole, with what the walks ask of each entry: its kind, and
// the status of folders, links and (when asked) files. Read on one thread and
// delivered on another through DirReader.
struct TFolderRecord {
    struct Entry {
        // Where the entry's name (ended by a zero byte) begins in names.
        quint32 nameAt = 0;
        DirReader::Kind kind = DirReader::Kind::Other;
        bool haveStat = false;
        int statusError = 0;
        struct stat st { };
    };

    // Reads folder (ends in "/"); statFiles also reads the status of files.
    // opened, when given, is the folder held open (read from it, not by the
    // path); timing says how far the reading is trusted.
    static std::shared_ptr<TFolderRecord> read(const QString& folder, bool statFiles,
                                               const TOpenFolder* opened = nullptr, const TReadTiming& timing = {});
    // Whether the reading still stands for the folder as it is now: it is
    // recent (what a walk decides and copies from it must not rest on an old
    // look at the folder), and the folder is the same one with no entry
    // added, removed or renamed since (its change time is the same) or is
    // still not there.
    bool fresh() const;

    QString folder;
    // When the reading began (the wall clock), and when it ended (the
    // monotonic clock, milliseconds).
    struct timespec readStart { };
    qint64 readDoneMs = 0;
    qint64 maxAgeMs = TReadTiming().maxAgeMs;
    std::vector<Entry> entries;
    // The names of all entries, one after the other, each ended by a zero
    // byte: one allocation for the folder instead of one a name.
    std::vector<char> names;
    const char* nameOf(const Entry& entry) const { return names.data() + entry.nameAt; }
    bool open = false;
    // errno of a failed open, or of a read that broke off.
    int openError = 0;
    int readError = 0;
    struct stat self { };
    bool haveSelf = false;
    // The folder changed just before it was read (see FolderChangedJustNow):
    // whether it changed again since cannot be told.
    bool changedJustBefore = false;
    TKeptFolder kept;
};

// Nanoseconds since the epoch of a status' last-write time.
inline qint64 StatMtimeNs(const struct stat& st)
{
    return qint64(st.st_mtim.tv_sec) * 1000000000LL + qint64(st.st_mtim.tv_nsec);
}
