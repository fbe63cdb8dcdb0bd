#pragma once

#include <QString>

// The settings folder is the user's alone: its files (entries, item lists,
// logs) name every file the user backs up. The stores and the job log make
// their new files 0600 and the log folder 0700; this keeps the folder itself
// that way.

// Makes folder (the settings folder, ending in "/") 0700 when it still lets
// others in - just made, or made by an earlier version or by hand - and then
// takes group and other rights from every file in it and in its "log"
// folder, which becomes 0700 too. Links are left alone; so is a folder that
// is not the user's own. False when the folder could not be made private.
bool MakeSettingsFolderPrivate(const QString& folder);
