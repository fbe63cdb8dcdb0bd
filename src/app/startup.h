#pragma once

#include "app/process_state.h"

#include <QString>
#include <QStringList>

// The start sequence, step by step, so each step can be run and tested alone.

inline const QString SettingsSubfolder = QStringLiteral("Corvane_Ridge SoftWare/Parvell/");
inline const QString FormerVendorFolder = QStringLiteral("VaskelSoftWare");
inline const QString FormerSettingsSubfolder = QStringLiteral("VaskelSoftWare/Parvell/");
inline const QString IniFileName = QStringLiteral("Parvell.ini");
inline const QString SystemSection = QStringLiteral("System");

// The four settings files that move from the former folder.
QStringList MigratedFileNames();

// Documents, roaming, program and settings folders; creates the settings
// folder (reporting and falling back to the root when that is impossible)
// and resolves the folder opener.
AppFolders ResolveFolders();

// Settings folder under roaming, made private to the user (see
// MakeSettingsFolderPrivate); falls back to "/" + the subfolder (not
// created) when a file stands in the way or the folder cannot be made.
QString MakeSettingsFolder(const QString& roaming);

// Moves the former settings folder's files into settingsFolder and removes
// the former folder, but only once every file is copied and reads back the
// same; otherwise the former folder stays for the next start. True when a
// migration took place.
bool MigrateFormerSettings(const QString& documents, const QString& settingsFolder);

// Reads the three start flags from the ini file; after a migration writes
// OpenC = 1. A failure reports "Error:AP001" and leaves unread flags false.
void ReadStartFlags(const QString& iniPath, bool migrated, ProcessFlags& flags);

// True when the first argument (after the program name) is "/t" in any case.
bool IsTaskArgument(const QStringList& arguments);
