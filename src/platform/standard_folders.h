#pragma once

#include <QString>

// The user's folders, as the desktop names them (XDG). Each ends in "/".
// A folder the desktop cannot supply is replaced by the root "/".

// The user's documents folder ($XDG_DOCUMENTS_DIR, else ~/Documents).
QString DocumentsFolder();
// Where applications keep their settings ($XDG_CONFIG_HOME, else ~/.config).
QString RoamingAppDataFolder();
// Per-user runtime folder, private to the user ($XDG_RUNTIME_DIR or a
// fallback Qt creates with mode 0700).
QString RuntimeFolder();
