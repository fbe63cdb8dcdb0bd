/*
 * Builds a random tree of folders and files from a seed and reads the command-line options that
 * set its size. Folders are made first, parents before children; files are then scattered over
 * them, with contents cut from one random block. One random generator feeds all choices in
 * sequence, so adding or moving a draw changes everything generated after it.
 */
#include "tree_generator.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

const char* const Extensions[] = {".dwg",  ".sldprt", ".sldasm", ".pdf", ".docx",
                                  ".xlsx", ".txt",    ".jpg",    ".dxf", ".step"};

// Writes the block from its start as often as the size needs. A short write counts as failure, and
// so does an error reported only by close.
bool writeFile(const QByteArray& path, const QByteArray& block, long long size)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    long long left = size;
    bool ok = true;
    while (left > 0 && ok) {
        const ssize_t chunk = ssize_t(std::min<long long>(left, block.size()));
        ok = ::write(fd, block.constData(), size_t(chunk)) == chunk;
        left -= chunk;
    }
    return ::close(fd) == 0 && ok;
}

} // namespace

bool GenerateTree(const QString& root, const TreeShape& shape, TreeStats& stats)
{
    std::mt19937_64 rng(shape.seed);
    // Folders: each new folder goes under a random earlier one, which gives a
    // bushy tree a few levels deep.
    std::vector<QString> folders{root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/')};
    // Runs parallel to folders: the same index gives a folder's level, with the root at 0.
    std::vector<int> depth{0};
    if (!QDir().mkpath(folders[0]))
        return false;
    for (int i = 1; i < shape.folders; ++i) {
        int parent = int(rng() % folders.size());
        // Draws again until the parent is above level 6, so no folder lies deeper than 6. The root
        // is always eligible, so the loop ends.
        while (depth[size_t(parent)] >= 6)
            parent = int(rng() % folders.size());
        const QString path = folders[size_t(parent)] + QStringLiteral("folder_%1/").arg(i);
        if (!QDir().mkdir(path))
            return false;
        folders.push_back(path);
        depth.push_back(depth[size_t(parent)] + 1);
    }
    // The root is included in the count.
    stats.folders = qint64(folders.size());

    QByteArray block(1 << 20, Qt::Uninitialized);
    for (char& c : block)
        c = char(rng());
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < shape.files; ++i) {
        const QString& folder = folders[size_t(rng() % folders.size())];
        // About 80 % of files get 200 to 8199 bytes, 18 % get 8192 to 65535, and the rest 65536 to
        // 1048575, which still fits in one block.
        const double pick = unit(rng);
        long long size;
        if (pick < 0.80)
            size = 200 + static_cast<long long>(rng() % 8000);
        else if (pick < 0.98)
            size = 8192 + static_cast<long long>(rng() % 57344);
        else
            size = 65536 + static_cast<long long>(rng() % 983040);
        // The 10 must match the length of Extensions.
        const QString name = QStringLiteral("file_%1%2").arg(i).arg(QLatin1String(Extensions[rng() % 10]));
        if (!writeFile(QFile::encodeName(folder + name), block, size))
            return false;
        ++stats.files;
        stats.bytes += size;
    }
    return true;
}

void ParseTreeArguments(int argc, char** argv, TreeShape& shape, bool& keep)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--files") == 0 && i + 1 < argc)
            shape.files = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--folders") == 0 && i + 1 < argc)
            shape.folders = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--keep") == 0)
            keep = true;
    }
}
