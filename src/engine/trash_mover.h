#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <vector>

// Moves the entries a walk deletes into the freedesktop.org trash, relative
// to the folder the walk holds open: one info file written and one rename
// per entry, the trash folders found once per file system and held open.
// Each entry keeps its own ".trashinfo" (its original path and the time), so
// the desktop's trash restores every deleted thing where it was.
//
// The trash is the one the desktop picks: the home trash for entries on the
// home volume, the volume's own ".Trash/UID" or ".Trash-UID" elsewhere. When
// neither can be used here (a bind mount, a trash folder that is not the
// user's), the desktop's own routine (RecycleDelete) is asked instead, by
// path, and only while that path still leads into the folder held open.
class TTrashMover final {
public:
    TTrashMover();
    ~TTrashMover();
    TTrashMover(const TTrashMover&) = delete;
    TTrashMover& operator=(const TTrashMover&) = delete;

    // Moves name (a file, a link as a link, or a folder with its contents)
    // of the open folder folderFd, which is at folderPath (ends in "/").
    // False, with the entry left in place and LastSystemError set, when no
    // trash takes it.
    bool moveAt(int folderFd, const QString& folderPath, const char* name);

private:
    // The trash of one file system.
    struct Can {
        dev_t device = 0;
        bool usable = false;
        int files = -1;
        int info = -1;
        // The folder that info paths are relative to ("" for the home
        // trash, whose paths are absolute), with its "/".
        QByteArray top;
    };

    Can& canFor(dev_t device, const QString& folderPath);
    // Forgets the trash stale (its folders are gone) and finds it again.
    Can& reopen(Can& stale, const QString& folderPath);
    bool open(Can& can, const QByteArray& trash) const;
    bool fallback(int folderFd, const QString& folderPath, const char* name) const;

    QByteArray m_home;
    QByteArray m_homeTrash;
    std::vector<Can> m_cans;
};
