#include "engine/destination_overlap.h"

#include "engine/folder_identity.h"
#include "engine/path_routines.h"

namespace {

bool mirroring(const TDataRec& entry)
{
    return entry.MirroringF && entry.MirrorDelF && !entry.MirrorPath.isEmpty();
}

// The folder is the mirror folder or lies inside it: by identity, or, while
// the folders are still to be made, by their names.
bool inMirror(const QString& folder, const TDataRec& entry)
{
    if (folder.isEmpty())
        return false;
    if (AddBackslash(folder).startsWith(AddBackslash(entry.MirrorPath)))
        return true;
    const FolderOverlap overlap = CompareFolders(folder, entry.MirrorPath);
    return overlap == FolderOverlap::Same || overlap == FolderOverlap::FirstInside;
}

} // namespace

bool RevisionPathInMirror(const TDataRec& entry)
{
    return mirroring(entry) && entry.RevisionCopyF && inMirror(entry.RevisionPath, entry);
}

bool MirrorInMirroring(const TDataRec& deleting, const TDataRec& other)
{
    return mirroring(deleting) && other.MirroringF && inMirror(other.MirrorPath, deleting);
}
