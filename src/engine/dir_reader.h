#pragma once

#include <QByteArray>
#include <QString>

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <memory>
#include <vector>

struct TFolderRecord;

// Streams the entries of one folder as the kernel delivers them, without
// collecting them first. "." and ".." are never delivered. The entry's kind
// comes from the directory record where the file system provides it; the
// status is read (relative to the open folder) only when asked for.
class DirReader final {
public:
    enum class Kind {
        File,          // a plain file, or a link to one
        Folder,        // a real folder (links to folders are LinkToFolder)
        LinkToFolder,  // a symbolic link that ends at a folder: never descended
        Other,         // devices, pipes, sockets, dangling links
        Gone,          // vanished between the listing and the look
    };

    explicit DirReader(const QString& folder);
    // Delivers a folder read earlier (see TFolderRecord) as if it were read
    // now: the same entries in the same order, with their kinds and statuses
    // as they were then. A status not recorded is read by the entry's path.
    explicit DirReader(std::shared_ptr<const TFolderRecord> record);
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

private:
    bool readStatus(bool follow);
    bool replayStatus();

    std::shared_ptr<const TFolderRecord> m_record;
    size_t m_at = 0;
    DIR* m_dir = nullptr;
    struct dirent* m_entry = nullptr;
    struct stat m_stat {};
    bool m_haveStat = false;
    int m_error = 0;
    int m_statusError = 0;
};

// One folder read whole, with what the walks ask of each entry: its kind, and
// the status of folders, links and (when asked) files. Read on one thread and
// delivered on another through DirReader.
struct TFolderRecord {
    struct Entry {
        QByteArray name;
        DirReader::Kind kind = DirReader::Kind::Other;
        bool haveStat = false;
        int statusError = 0;
        struct stat st {};
    };

    // Reads folder (ends in "/"); statFiles also reads the status of files.
    static std::shared_ptr<TFolderRecord> read(const QString& folder, bool statFiles);
    // Whether the reading is recent enough to stand for the folder as it is
    // now: what a walk decides and copies from it must not rest on an old
    // look at the folder.
    bool fresh() const;

    QString folder;
    // When the reading began (the wall clock), and when it ended (the
    // monotonic clock, milliseconds).
    struct timespec readStart {};
    qint64 readDoneMs = 0;
    std::vector<Entry> entries;
    bool open = false;
    // errno of a failed open, or of a read that broke off.
    int openError = 0;
    int readError = 0;
    struct stat self {};
    bool haveSelf = false;
};

// Nanoseconds since the epoch of a status' last-write time.
inline qint64 StatMtimeNs(const struct stat& st)
{
    return qint64(st.st_mtim.tv_sec) * 1000000000LL + qint64(st.st_mtim.tv_nsec);
}
