#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// The user's folders, as the desktop names them (XDG). Each ends in "/".
// A folder the desktop cannot supply is replaced by the root "/".

// The user's documents folder ($XDG_DOCUMENTS_DIR, else ~/Documents).
QString DocumentsFolder();
// Where applications keep their settings ($XDG_CONFIG_HOME, else ~/.config).
QString RoamingAppDataFolder();

// Per-user runtime folder, private to the user, found the same way whether
// the program was started from the desktop, by cron (no XDG_RUNTIME_DIR) or
// by a systemd timer: $XDG_RUNTIME_DIR when it is the user's and private,
// else /run/user/UID when it is, else "/tmp/parvell-UID" (made with mode
// 0700 when missing). Empty when none of them can be trusted; never "/".
QString RuntimeFolder();

// The same choice with its inputs spelled out. systemBase and fallbackBase
// end in "/" ("/run/user/" and "/tmp/" in the program).
QString ChooseRuntimeFolder(const QByteArray& xdgRuntimeDir, const QString& systemBase,
                            const QString& fallbackBase, uid_t uid);

// True when folder is a folder itself (not a link to one), owned by uid, and
// gives group and others no access. With exact0700 its mode must be 0700.
bool IsPrivateFolder(const QString& folder, uid_t uid, bool exact0700 = false);
