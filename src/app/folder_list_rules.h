#pragma once

#include <QString>

// The folder-list chooser's rules: which folders a click may pick and how a
// picked name enters or leaves the "|"-separated list.

// Whether folder (ending in "/") may be picked: any folder with freeSelect;
// otherwise only a folder directly below root1 or root2 (letters compared
// without case, roots taken as given, so a root without its trailing "/"
// admits nothing), never a root itself.
bool IsPickableFolder(const QString& folder, const QString& root1, const QString& root2, bool freeSelect);

// Adds name in front of the list when the list does not hold it (compared
// without case), else takes it out. The list is normalised first.
QString ToggleFolderName(const QString& list, const QString& name);
