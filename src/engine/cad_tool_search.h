#pragma once

#include <QString>

#include <atomic>

// Finding the CAD tool's file manager, which renames part and assembly
// files together with the references between them.

// The program file looked for (any letter case).
inline const QString CadExplorerFileName = QStringLiteral("solidworksexplorer.exe");
// Only folders whose full path, lower-cased, holds this word are entered;
// below such a folder every sub-folder is.
inline const QString CadFolderWord = QStringLiteral("solidworks");

// Walks startFolder (which ends in "/") entry by entry, all entries including
// hidden ones, and returns the folder of the first file named
// CadExplorerFileName with a trailing "/". Sub-folders are entered only by
// the folder rule above, and a link to a folder is never entered. stop is
// read before every entry; a set stop ends the walk. Empty when stopped or
// when nothing was found.
QString FindCadExplorer(const QString& startFolder, const std::atomic_bool& stop);

// The full path of the tool in folder (which ends in "/"), matched without
// regard to letter case as the search matches it; empty when the folder
// holds no such file.
QString CadExplorerIn(const QString& folder);
