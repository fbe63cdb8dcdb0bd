#pragma once

#include "engine/dir_reader.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <sys/stat.h>

#include <vector>

// One name of a folder listing, as far as the walks need it.
struct ListedName {
    DirReader::Kind kind = DirReader::Kind::Other;
    qint64 mtime = 0;
    bool haveTime = false;
};

// A folder read once: its names with their kind and, for files, their
// last-write time, for looking names up in memory instead of on disk. A
// listing that broke off is marked incomplete, so a name missing from it
// proves nothing.
struct FolderListing {
    QHash<QByteArray, ListedName> names;
    // Our own temporary files found in the folder: never names of it.
    std::vector<QByteArray> temps;
    bool open = false;
    bool complete = false;
    int error = 0;
    // The folder's own status as it was read (through the open folder).
    struct stat self { };
    bool haveSelf = false;
    bool changedJustBefore = false;
    // The folder read, when it was read by its path, and its descriptor
    // when kept.
    QString folder;
    TKeptFolder kept;
    // How recent a change may be for the listing to stand for the folder;
    // set before the reading.
    TReadTiming timing;

    // keepFolder keeps a descriptor of the folder for current(). opened,
    // when given, is the folder held open (read from it, not by the path).
    void read(const QString& folder, bool wantTimes, bool keepFolder = false, const TOpenFolder* opened = nullptr);
    // The same from a listing under way (or a recorded one).
    void read(DirReader& dir, bool wantTimes);
    // Whether the listing still stands for the folder (see FolderUnchanged).
    bool current() const;
};

// Looks a name up in a listing; when the listing is not whole, a name it
// lacks is looked up on its own in folder.
ListedName LookUpName(const FolderListing& listing, const QString& folder, const char* rawName);
