#pragma once

#include "engine/data_rec.h"

#include <QStringList>

#include <functional>

// Opening files from a list of paths (the selection buffer) and listing them
// in an entry's item list, as the main window's open command and the browse
// dialog do.

// Opens the file with the application the desktop associates with it;
// reports its own failure.
using FileOpener = std::function<bool(const QString& path)>;

// With trimF (the item list is shown in time order, not reversed) the list is
// first trimmed to the entry's maxlistc. Then each path is opened with open
// unless addOnlyF; with moveF, each path that was opened (or every path with
// addOnlyF) and is a file is put at the top of the entry's items, named
// relative to the target folder, with the time of opening as its date.
// Returns whether an item was listed; a failure on the way ends the run
// quietly, keeping what was listed so far.
bool OpenAndListItems(TDataRec& entry, const QStringList& paths, bool moveF, bool addOnlyF, bool trimF,
                      const FileOpener& open);
