#pragma once

#include <QString>

// Creates folder (no trailing "/" needed; missing parents are made with the
// usual modes) with the permission bits mode: the new folder is never wider
// than mode, not even for a moment, and gets exactly mode where the file
// system keeps modes. A folder already there is left as it is. True when
// the folder exists afterwards.
bool MakeFolderWithMode(const QString& folder, unsigned mode);

// Creates folder and the folders missing above it; each takes the
// permission bits of the folder at the same place above likeFolder (the
// folder it copies and those above it). True when folder exists afterwards.
bool MakeFolderLike(const QString& folder, const QString& likeFolder);

// The permission bits of folder, or 0777 when it cannot be read.
unsigned FolderModeOf(const QString& folder);
