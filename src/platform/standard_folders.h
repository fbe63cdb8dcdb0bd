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
// else /run/user/UID when it is, else "~/.cache/parvell/" (made with mode
// 0700 when missing) when the home and ".cache" are the user's (or root's)
// and no other user can write to them: no other user can make that folder
// first. Empty when none of them can be trusted; never "/".
QString RuntimeFolder();

// The same choice with its inputs spelled out. systemBase ends in "/"
// ("/run/user/" in the program); home is the user's home folder.
QString ChooseRuntimeFolder(const QByteArray& xdgRuntimeDir, const QString& systemBase, const QString& home, uid_t uid);

// home + "/.cache/parvell/" (empty for a relative home or the root): the
// runtime folder of last resort. Short enough that a socket name of a few
// dozen characters still fits a socket address under an ordinary home.
QString OwnRuntimeFolder(const QString& home);

// $HOME, else the home of the user's account; ends in "/", empty when
// neither names one.
QString UserHomeFolder();

// True when folder is a folder (a link to one only with followLink), owned
// by uid or root, that neither its group nor others can write to.
bool NoOtherUserCanWrite(const QString& folder, uid_t uid, bool followLink);

// True when folder is a folder itself (not a link to one), owned by uid, and
// gives group and others no access. With exact0700 its mode must be 0700.
bool IsPrivateFolder(const QString& folder, uid_t uid, bool exact0700 = false);
