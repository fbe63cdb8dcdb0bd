#pragma once

#include <QString>

// Deletion routines. None of them follows a symbolic link: a link is removed
// as a link.

// Refuses paths longer than PATH_MAX. Fails (LastSystemError ENOENT) when the
// file no longer exists. With recycle the file goes to the desktop trash.
bool DeleteFileEx(const QString& path, bool recycle);
// With recycle the folder and its contents go to the trash; without, the
// folder is removed only when it is empty.
bool DeleteFolderEx(const QString& path, bool recycle);
// Moves one file or folder to the freedesktop.org trash; no questions asked.
// False, with the file left in place and LastSystemError set, when no trash
// can take it.
bool RecycleDelete(const QString& path);
// Deletes every file of folder (ends in "/"), failures ignored; with
// subfolders, each subfolder the same way until one fails; then the folder
// itself. True when the folder is gone.
bool DeleteAllFile(const QString& folder, bool subfolders);
