#pragma once

#include <QString>

#include <sys/types.h>

#include <vector>

// How two folders lie to each other, judged by the device and inode of the
// real folders, never by the text of their paths: a link to a folder, a bind
// mount, "a/./", "a//" and "b/../a/" all name the same folder.
enum class FolderOverlap {
    Apart,        // neither holds the other
    Same,         // one folder under two names
    FirstInside,  // the first lies inside the second
    SecondInside, // the second lies inside the first
};

// Compares two absolute folder paths. A folder that does not exist yet is
// judged by its nearest existing parent (it would be made there); a path of
// which no part exists is Apart.
FolderOverlap CompareFolders(const QString& first, const QString& second);

// Whether a copy from one folder to the other would write into its own
// source or read its own output: the same folder, or one inside the other.
inline bool FoldersOverlap(const QString& first, const QString& second)
{
    return CompareFolders(first, second) != FolderOverlap::Apart;
}

// A folder's device and inode: the same for every name of the folder.
struct TFolderId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const TFolderId& other) const { return device == other.device && inode == other.inode; }
};

// The identity of an existing folder (links followed); false when it cannot
// be looked at.
bool FolderIdOf(const QString& path, TFolderId& id);

// The identities of a folder and of every folder above it up to the root,
// its own first; empty when the folder does not exist.
std::vector<TFolderId> FolderChain(const QString& path);
