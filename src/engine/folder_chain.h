#pragma once

#include "engine/open_folder.h"

#include <QString>

#include <vector>

// Opens the folders of a depth-first walk each relative to its parent, held
// open from the last folder asked for: a folder twenty levels down is one
// name looked up in its parent, not twenty from the root. Only the root is
// opened by its path (a link there is the user's choice); below it a name
// that is a link, or no folder, is not followed. Used by one thread at a
// time; holds one descriptor per level of the folder last opened.
class TFolderChain final {
public:
    // root ends in "/".
    explicit TFolderChain(QString root);
    TFolderChain(const TFolderChain&) = delete;
    TFolderChain& operator=(const TFolderChain&) = delete;

    // folder (ends in "/", at or below the root) held open, or a folder that
    // failed to open with the errno that says why (as opening it by its path
    // would); null where the caller reads it by its path instead: outside
    // the root, deeper than the chain goes, or where a name on the way is a
    // link or no folder. Valid until the next call.
    const TOpenFolder* open(const QString& folder);

private:
    struct Level {
        QString path;
        TOpenFolder folder;
    };
    QString m_root;
    std::vector<Level> m_levels;
    TOpenFolder m_failed;
};
