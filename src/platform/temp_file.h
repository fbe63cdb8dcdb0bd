#pragma once

#include <QByteArray>

// A file under construction in the folder of its final name. It is invisible
// (an anonymous O_TMPFILE file where the file system offers it, else a hidden
// file named by OwnTempName) until commit() renames it over the final path,
// and is removed when dropped before that.
class PendingFile final {
public:
    explicit PendingFile(const QByteArray& finalPath);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Opens the temporary file; false with errno set on failure.
    bool open();
    int fd() const { return m_fd; }
    // Gives the file a name if needed, closes it (close errors count) and
    // renames it over the final path. false with errno set on failure.
    bool commit();
    // For a final path that was found free: an anonymous file is linked
    // there directly, which saves the temporary name and the rename. When
    // the name was taken meanwhile (or the file is not anonymous) it goes
    // the way of commit(), so an existing file is still replaced whole. A
    // close error after the direct link removes the file again.
    bool commitToFreeName();

    // Drops the file at once for a copy given up: its name goes now, its
    // data is freed in the background.
    void abandon();

private:
    bool nameAnonymous();
    void discard();

    QByteArray m_final;
    QByteArray m_folder;
    QByteArray m_name;
    QByteArray m_temp;
    int m_fd = -1;
    bool m_anonymous = false;
};

// Mode bits for a new file: 0666 less the process umask.
unsigned NewFileMode();

// Gives the open file these permission bits. File systems that keep no Unix
// modes (FAT, exFAT, NTFS without permissions, SMB without Unix extensions)
// refuse with EPERM, ENOSYS or EOPNOTSUPP: the file then keeps the file
// system's own mode and that counts as success. False with errno set on any
// other failure.
bool SetFileModeWherePossible(int fd, unsigned mode);

// A fresh temporary name of our own for name: ".NAME.pvtmp-" followed by six
// random base-36 digits and six check digits computed from NAME and the
// random ones. Only such names count as ours: a user's file that merely
// looks like one (".budget.pvtmp-2024") fails the check and stays the
// user's. The check never changes, so names left by older runs are known.
QByteArray OwnTempName(const QByteArray& name);

// Whether a bare name is one of our own temporary names (OwnTempName, check
// digits included). Such entries are never copied, moved, snapshotted or
// mirrored; a later run removes the files among them left behind by a
// killed one.
bool IsOwnTempName(const char* rawName);

// Removes our own temporary file folder + rawName when it is a regular file
// (not a link) whose status last changed before notAfterNs (nanoseconds
// since the epoch): a file of a copy still under way is never touched.
// True when it was removed.
bool RemoveStaleTempFile(const QByteArray& folder, const char* rawName, qint64 notAfterNs);
