#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// The trees the end-to-end benchmark copies. Every file's path is kept so a
// scenario can change a part of them.
struct E2eTree {
    QString root; // ends in "/"
    std::vector<QString> files;
    long long bytes = 0;
    int folders = 0;
};

// Small files of 100 B to 20 KB in files / 20 folders, a few levels deep.
bool GenerateSmallTree(const QString& root, int files, std::uint64_t seed, E2eTree& tree);
// The same number of files in chains of folders 20 levels deep.
bool GenerateDeepTree(const QString& root, int files, std::uint64_t seed, E2eTree& tree);
// count files of megabytes MB each.
bool GenerateLargeTree(const QString& root, int count, int megabytes, std::uint64_t seed, E2eTree& tree);

// Up to files plain files taken from a folder of the system (/usr), in its
// own folder layout; links and other entries are left out.
bool GenerateSystemTree(const QString& root, const QString& from, int files, E2eTree& tree);

// What a deletion round changed, so the tree can be made whole again.
struct E2eChurn {
    std::vector<QString> deleted;
    std::vector<QString> added;
};

// Deletes one file in ten of the tree (picked by round) and adds one new
// small file for every hundred, in folders picked the same way. tree.files
// then lists what is there.
E2eChurn DeleteTenAddOnePercent(E2eTree& tree, int round);
// Writes the deleted files again (new contents) and removes the added ones.
void UndoChurn(E2eTree& tree, const E2eChurn& churn);

// Rewrites one file in a hundred (at least one), picked by round, with new
// content of the same size: each has a new last-write time afterwards.
// Returns how many were changed.
int ChangeOnePercent(const E2eTree& tree, int round);
