#pragma once

#include <QString>

#include <sys/stat.h>

// A folder held open for a walk that deletes. Every name below it is opened,
// looked at and removed relative to this descriptor, never by a path from the
// root again: a name that another user swaps for a link after the walk looked
// at it can lead neither the walk nor a deletion anywhere else.
class TOpenFolder final {
public:
    TOpenFolder() = default;
    ~TOpenFolder();
    TOpenFolder(TOpenFolder&& other) noexcept;
    TOpenFolder& operator=(TOpenFolder&& other) noexcept;
    TOpenFolder(const TOpenFolder&) = delete;
    TOpenFolder& operator=(const TOpenFolder&) = delete;

    // Opens a folder by its path: the root of a walk, named by the user (a
    // link there is the user's choice and is followed).
    static TOpenFolder openPath(const QString& folder);
    // Opens the subfolder name of parent without following a link: fails
    // (ELOOP or ENOTDIR) when name is no longer a real folder.
    static TOpenFolder openIn(const TOpenFolder& parent, const char* name);

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    // errno of a failed open.
    int error() const { return m_error; }
    // The open folder's own status.
    bool status(struct stat& st) const;
    // Moves the reading position back to the first entry when the folder has
    // been read from before (a descriptor just opened stands there already),
    // for a reader that starts now.
    void rewindForReading() const;
    // Whether path names this very folder now.
    bool isAt(const QString& path) const;

    // Removes the file (or link, as a link) name in this folder. Sets
    // LastSystemError on failure.
    bool removeFile(const char* name) const;
    // Removes the empty subfolder name of this folder.
    bool removeFolder(const char* name) const;

private:
    int m_fd = -1;
    int m_error = 0;
    // Whether a reader may have moved the reading position.
    mutable bool m_readFrom = false;
};
