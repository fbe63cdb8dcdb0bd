#pragma once

#include <QByteArray>

// A file under construction in the folder of its final name. It is invisible
// (an anonymous O_TMPFILE file where the file system offers it, else a hidden
// ".name.pvtmp-XXXX" file) until commit() renames it over the final path, and
// is removed when dropped before that.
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
