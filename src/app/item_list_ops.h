#pragma once

#include "engine/data_rec.h"

#include <QString>

// Operations on an entry's item list that do not need the window.

inline constexpr int MaxItemCount = 1000;
inline constexpr int ShownItemLimit = 300;

// Adds a copy of record named prefix + record.name at the top. An equal name
// (without letter case) among the first 51 items is removed first. Nothing is
// added once the list holds 1000 items. True when the item was added.
bool AddItemTo(TItemList& list, const TItemRec& record, const QString& prefix);

// The marker image of an item name: every group's first text is tried before
// any group's second text; "bit2" ... "bit8", or empty when none matches.
QString ItemMarkerName(const Tfilttext& filters, const QString& name);

// Removes items from the end until at most maxCount remain.
void TrimItemList(TItemList& list, int maxCount);

// The full path of an item: its name joined to the target folder unless the
// name is already absolute.
QString ItemFullPath(const TDataRec& entry, const TItemRec& item);

// Removes the first item whose full path equals path (without letter case).
bool RemoveItemByPath(TDataRec& entry, const QString& path);
// Gives the item at oldPath the name of newPath, relative to the target folder.
bool RenameItemPath(TDataRec& entry, const QString& oldPath, const QString& newPath);

// Renames folder/oldName to newName and returns the name the file has
// afterwards. A new ".exe" extension is asked about first; a name that
// differs in more than letter case is numbered when taken; on success the
// entry's item is renamed too. On failure "ﾘﾈｰﾑに失敗しました。" is shown and
// the old name returned.
QString RenameItem(TDataRec* entry, const QString& newName, const QString& folder, const QString& oldName);
