#pragma once

#include "engine/dir_reader.h"

#include <QString>

#include <sys/stat.h>

// The selection settings a walk applies: the extension list and its mode,
// whether subfolders are visited, and the folder lists of the first level
// (in its mode) and of deeper levels.
struct TWalkRules {
    QString extList;
    bool extOnlyListedF = true;
    bool descendF = false;
    bool firstOnlyListedF = false;
    QString deeperList;
    QString firstList;
};

// What a walk does with one entry of a folder it lists.
enum class TWalkVerdict {
    Skip,         // left out without a word
    Descend,      // a subfolder the walk may go down into (see admits)
    FolderLink,   // a link to a folder: said, never followed
    UnusableName, // a name that is not text: said and counted
    Unreadable,   // its status cannot be read: said and counted
    NotAFile,     // selected by its name, but no plain file: said
    File,         // a selected plain file, its status read
};

// The one triage every walk and the reading ahead of it apply to the entries
// of a folder: our own temporary files, folders against links, names that
// are not text, entries gone since the listing, the selection rules and the
// status. The walks decide what to do with each verdict (copy, compare,
// delete, report); the reading ahead asks the same policy where the walk
// will go down, so the two never disagree.
class TWalkPolicy final {
public:
    // waveDashF: subfolders whose names begin with "～" are walked too.
    explicit TWalkPolicy(TWalkRules rules, bool waveDashF = true);

    const TWalkRules& rules() const { return m_rules; }

    // Our own temporary files are no entries of the user's.
    static bool ownTemp(const DirReader& dir);
    // Whether subfolders are visited and name is no snapshot folder's.
    bool visits(const QString& name) const;
    // A folder entry (kind Folder or LinkToFolder): Skip when subfolders are
    // not visited or the name is a snapshot folder's, FolderLink,
    // UnusableName, else Descend (still to be admitted).
    TWalkVerdict folder(const DirReader& dir, DirReader::Kind kind, const QString& name) const;
    // Whether the folder lists and the wave-dash rule admit parent + name
    // (may say why not in a line unless quiet).
    bool admits(const QString& parent, const QString& name, bool deeperF, DirReader* dir, bool quiet) const;
    // For the reading ahead: whether the walk goes down into this entry of
    // parent. Never says anything.
    bool goesDown(DirReader& dir, const QString& parent, bool deeperF) const;
    // Whether the rules select a file of this name.
    bool selects(const QString& name) const;
    // An entry that is no folder: Skip, Unreadable, NotAFile, UnusableName,
    // or File with its status in st.
    TWalkVerdict file(DirReader& dir, DirReader::Kind kind, const QString& name, struct stat& st) const;

private:
    TWalkRules m_rules;
    bool m_waveDashF;
};
