#pragma once

#include <QString>

#include <cstdint>

// A reproducible folder tree of mostly small files, like a designer's
// working folders: a few levels of folders, mixed extensions, sizes from a
// few hundred bytes to about a megabyte.
struct TreeShape {
    int files = 100000;
    int folders = 5000;
    std::uint64_t seed = 20240517;
};

struct TreeStats {
    long long files = 0;
    long long folders = 0;
    long long bytes = 0;
};

// Builds the tree under root (which must not exist yet); false on a write
// failure.
bool GenerateTree(const QString& root, const TreeShape& shape, TreeStats& stats);

// Reads --files N, --folders M and --keep from a benchmark's command line.
void ParseTreeArguments(int argc, char** argv, TreeShape& shape, bool& keep);
