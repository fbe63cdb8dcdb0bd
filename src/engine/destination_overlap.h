#pragma once

#include "engine/data_rec.h"

// What a mirroring (which deletes from its mirror folder whatever the target
// folder lacks) would delete besides its own copies. Folders are judged by
// identity, as CompareFolders judges them, never by the text of the paths.

// Whether entry's snapshots lie where its mirroring deletes: its revision
// path is its mirror folder or lies inside it (with the revision copy and a
// mirroring both set up).
bool RevisionPathInMirror(const TDataRec& entry);

// Whether the mirroring of deleting would delete other's copies: other's
// mirror folder (other's incremental copy or mirroring set up) is deleting's
// mirror folder or lies inside it.
bool MirrorInMirroring(const TDataRec& deleting, const TDataRec& other);
