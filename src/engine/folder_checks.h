#pragma once

#include <QString>

// Checks on drives and folders. With showMessage the check reports a failure
// through MessageOK; without, it only answers. Job-thread callers always pass
// false.

// The drive of a path is "/" for ordinary absolute paths and the mount folder
// for removable media (/media/<user>/<label>, /run/media/<user>/<label>,
// /mnt/<name>). True when that folder exists; a relative path has no drive.
bool IsDriveReady(const QString& path, bool showMessage);
// The drive part IsDriveReady looks at ("" for a relative path).
QString DrivePart(const QString& path);

// False for paths into the desktop's special folders (nethood, local
// settings, any "recycled") and for a doubled separator inside the path.
bool IsValidTargetPath(const QString& path, bool showMessage);

// The folder part of the path (up to its last "/") exists and is a valid target.
bool CheckFolderPath(const QString& path, bool showMessage);
// The message of a failed CheckFolderPath, for a check made off the window
// thread and reported on it.
QString FolderPathMessage();

// Creates and deletes "~TmpFile.$$$" inside folder (which ends in "/").
bool IsWritableFolder(const QString& folder, bool showMessage);

// Creates the folder with every missing parent; reports on failure. A
// relative path is refused: it would land in the working folder.
bool MakeFolder(const QString& path);

// Makes the folder (a copy's root) only when its parent is there: never a
// chain of folders, which through a medium that is not mounted would land on
// the local disk. True when the folder is there afterwards.
bool MakeLastFolder(const QString& path);

// Asks to create a missing folder, then checks that it is writable.
// On success folder is the path with a trailing "/".
bool ConfirmFolder(const QString& path, QString& folder);

// Up to ten checks 200 ms apart; the last answer.
bool WaitForFile(const QString& path, bool showMessage);

inline const QString WriteTestFileName = QStringLiteral("~TmpFile.$$$");
