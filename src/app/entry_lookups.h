#pragma once

#include "engine/data_rec.h"

#include <QString>

// Questions about the backup entries and the sorting of item lists. None of
// these keeps state; they run on the window thread.

// Sort key of an item list.
enum Tsorttype2 { sizesort, namesort, foldersort, timesort, noSort };

// True when some entry's target folder begins with path (letters compared
// without ASCII case), so a folder above or equal to a target is found.
bool IsAnyTargetUnder(const TEntryList& entries, const QString& path);

// True when an entry other than exceptIndex carries this name (ASCII case
// ignored).
bool EntryNameUsed(const TEntryList& entries, int exceptIndex, const QString& name);

// True when both folders of synchronised copy 1 or 2 are set.
bool HasSyncPaths(const TDataRec& entry, int copyNumber);

// Where a file of a snapshot folder lives in the entry's target folder. The
// file must lie directly in a folder named "BackUp yyyy_mm_dd" (or with
// "_n") at its place under the entry's revision path: <revision path>
// <sub folder>/BackUp 2024_05_17_1/plan.dwg comes back to <target folder>
// <sub folder>/plan.dwg. Empty for any other path; the result always lies
// inside the target folder.
QString SnapshotSourcePath(const TDataRec& entry, const QString& path);

// Sorts the list in place by the key; flipF reverses every comparison, tie
// breaks included. Names compare without letter case in the user's locale.
// noSort and an empty list leave the list as it is. A failure is reported
// with MessageOK.
void FileSort2(TItemList& list, Tsorttype2 sortType, bool flipF);
// The same sort without the message, safe on any thread: false on failure
// (the list is then left as it was).
bool SortItemList(TItemList& list, Tsorttype2 sortType, bool flipF);

// The last component of a stored item name.
QString ItemFileName(const QString& storedName);
