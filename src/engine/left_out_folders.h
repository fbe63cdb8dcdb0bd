#pragma once

#include <QString>

// What a pass that stays in one folder (subfolders not copied) finds there.
struct TTopLevelSelection {
    bool readF = false;      // the folder was read to its end
    bool fileF = false;      // at least one file is selected
    bool subfolderF = false; // a subfolder that a pass with subfolders would enter
};

// The first-level view of folder (ends in "/") under the extension and
// first-level folder rules of a pass.
TTopLevelSelection ReadTopLevelSelection(const QString& folder, const QString& extList, bool extOnlyListedF,
                                         bool firstOnlyListedF, const QString& firstList, const QString& deeperList);

// Whether such a pass selects no file in folder while the folder has
// subfolders it leaves out: the files the user meant are all below. A folder
// that cannot be read answers false (its own error line says why).
bool OnlyLeftOutFoldersHold(const QString& folder, const QString& extList, bool extOnlyListedF, bool firstOnlyListedF,
                            const QString& firstList, const QString& deeperList);
