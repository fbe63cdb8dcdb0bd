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

// The names of one folder with what is known of each, looked up by their
// bytes. The names are kept one after the other in one buffer and found
// through an open-addressing index: a folder's names cost a few allocations,
// not one or two each.
class TNameTable final {
public:
    // Adds name (length bytes), or replaces what is known of it.
    void insert(const char* name, size_t length, const ListedName& value);
    // What is known of name, null when the table lacks it.
    const ListedName* find(const char* name, size_t length) const;
    const ListedName* find(const char* name) const;
    size_t size() const { return m_slots.size(); }
    bool empty() const { return m_slots.empty(); }

private:
    struct Slot {
        quint32 nameAt = 0;
        quint32 length = 0;
        size_t hash = 0;
        ListedName value;
    };
    size_t lookUp(const char* name, size_t length, size_t hash) const;
    void growIndex();

    std::vector<char> m_bytes;
    std::vector<Slot> m_slots;
    // Slot numbers plus one, 0 for a free place; a power of two in size.
    std::vector<quint32> m_index;
};

// A folder read once: its names with their kind and, for files, their
// last-write time, for looking names up in memory instead of on disk. A
// listing that broke off is marked incomplete, so a name missing from it
// proves nothing.
struct FolderListing {
    TNameTable names;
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
