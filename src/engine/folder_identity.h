#pragma once

#include <QString>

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
