/*
 * Builds the file trees to be copied and changes them between runs. The Generate functions reset
 * an E2eTree and record each file they write in it; ChangeOnePercent, DeleteTenAddOnePercent and
 * UndoChurn then work from that list instead of reading the disk again. Contents come from one
 * random block per call, written from varying offsets, which is far cheaper than fresh random
 * bytes for each file. Generators are seeded from an argument, the round or a constant, so choices
 * can be repeated.
 */
#include "e2e_trees.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace {

// fillFolders picks an index with rng() % 10, so the table's length and that modulus must change
// together.
const char* const Extensions[] = {".dwg",  ".sldprt", ".sldasm", ".pdf", ".docx",
                                  ".xlsx", ".txt",    ".jpg",    ".dxf", ".step"};

// Draws one number from rng per byte, so changing a block's size also shifts every later choice
// made with the same generator.
QByteArray randomBlock(std::mt19937_64& rng, int size)
{
    QByteArray block(size, Qt::Uninitialized);
    for (char& c : block)
        c = char(rng());
    return block;
}

// Writes size bytes taken from block starting at a given offset (so files
// of the same size still differ).
bool writeFile(const QString& path, const QByteArray& block, long long size, long long offset)
{
    // O_TRUNC makes this serve both for new files and for rewriting existing ones in place.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = true;
    long long left = size;
    // The block is read as a ring. With a block of 1048576 bytes, offset 1048000 and size 1000,
    // the first chunk is 576 bytes up to the end and the second is 424 bytes from the start.
    long long at = offset % block.size();
    while (left > 0 && ok) {
        const long long chunk = std::min<long long>(left, block.size() - at);
        // A short write counts as a failure and ends the loop.
        ok = ::write(fd, block.constData() + at, size_t(chunk)) == ssize_t(chunk);
        left -= chunk;
        at = 0;
    }
    // close comes first in the condition so that it runs even after a failed write, and its own
    // error also makes the result false.
    return ::close(fd) == 0 && ok;
}

// Needs at least one folder, each path ending in "/", because the file name is appended directly.
// On failure tree still lists the files finished so far.
bool fillFolders(const std::vector<QString>& folders, int files, std::mt19937_64& rng, E2eTree& tree)
{
    const QByteArray block = randomBlock(rng, 1 << 20);
    for (int i = 0; i < files; ++i) {
        const QString& folder = folders[size_t(rng() % folders.size())];
        // The remainder runs from 0 to 20380, giving sizes from 100 to 20480 bytes, both ends
        // included.
        const long long size = 100 + static_cast<long long>(rng() % (20 * 1024 - 100 + 1));
        // The running number i keeps names unique across the whole tree, whatever folder and
        // extension are drawn.
        const QString path = folder + QStringLiteral("file_%1%2").arg(i).arg(QLatin1String(Extensions[rng() % 10]));
        if (!writeFile(path, block, size, static_cast<long long>(rng() % (1 << 20))))
            return false;
        tree.files.push_back(path);
        tree.bytes += size;
    }
    return true;
}

} // namespace

bool GenerateSmallTree(const QString& root, int files, std::uint64_t seed, E2eTree& tree)
{
    std::mt19937_64 rng(seed);
    tree = E2eTree{root, {}, 0, 0};
    std::vector<QString> folders{root};
    std::vector<int> depth{0};
    if (!QDir().mkpath(root))
        return false;
    // The count includes the root, so 1000 files give 50 folders: the root and 49 made below,
    // starting at i = 1.
    const int count = std::max(1, files / 20);
    for (int i = 1; i < count; ++i) {
        int parent = int(rng() % folders.size());
        // Draws again until the parent is less than five levels down, so no folder lies deeper
        // than level 5. The root has depth 0 and always qualifies, so a valid parent can always be
        // drawn.
        while (depth[size_t(parent)] >= 5)
            parent = int(rng() % folders.size());
        const QString path = folders[size_t(parent)] + QStringLiteral("folder_%1/").arg(i);
        // mkdir returns false for a folder that already exists, so the root must not hold the
        // folders of an earlier run.
        if (!QDir().mkdir(path))
            return false;
        folders.push_back(path);
        depth.push_back(depth[size_t(parent)] + 1);
    }
    tree.folders = int(folders.size());
    return fillFolders(folders, files, rng, tree);
}

bool GenerateDeepTree(const QString& root, int files, std::uint64_t seed, E2eTree& tree)
{
    std::mt19937_64 rng(seed);
    tree = E2eTree{root, {}, 0, 0};
    std::vector<QString> folders;
    if (!QDir().mkpath(root))
        return false;
    // Chains of 20 folders below the root; the files lie along them.
    const int chains = std::max(1, files / 400);
    // 1000 files give two chains, hence 40 folders to spread the files over.
    for (int c = 0; c < chains; ++c) {
        QString path = root;
        for (int level = 1; level <= 20; ++level) {
            // path keeps growing, so each level is made inside the one before it and mkdir always
            // finds its parent.
            path += QStringLiteral("branch_%1_level_%2/").arg(c).arg(level, 2, 10, QLatin1Char('0'));
            if (!QDir().mkdir(path))
                return false;
            folders.push_back(path);
        }
    }
    // The extra one is the root, which is not in folders and so receives no files.
    tree.folders = int(folders.size()) + 1;
    return fillFolders(folders, files, rng, tree);
}

bool GenerateLargeTree(const QString& root, int count, int megabytes, std::uint64_t seed, E2eTree& tree)
{
    std::mt19937_64 rng(seed);
    tree = E2eTree{root, {}, 0, 1};
    if (!QDir().mkpath(root))
        return false;
    const QByteArray block = randomBlock(rng, 4 << 20);
    for (int i = 0; i < count; ++i) {
        const QString path = root + QStringLiteral("model_%1.sldasm").arg(i);
        // Widened before the shift, since 2048 MB is already 2^31 bytes and would not fit an int.
        const long long size = static_cast<long long>(megabytes) << 20;
        // The block repeats every 4 MB inside a file; the random starting offset is what sets
        // equally large files apart.
        if (!writeFile(path, block, size, static_cast<long long>(rng() % (4 << 20))))
            return false;
        tree.files.push_back(path);
        tree.bytes += size;
    }
    return true;
}

int ChangeOnePercent(const E2eTree& tree, int round)
{
    // Seeding from the round makes the same round pick the same positions again for a list of the
    // same length.
    std::mt19937_64 rng(0x5eed0000ULL + std::uint64_t(round));
    const QByteArray block = randomBlock(rng, 1 << 20);
    const size_t count = std::max<size_t>(1, tree.files.size() / 100);
    std::vector<size_t> picks(tree.files.size());
    for (size_t i = 0; i < picks.size(); ++i)
        picks[i] = i;
    // Shuffling the indexes and taking the first count of them gives distinct files; a tree of 250
    // files has 2 rewritten.
    std::shuffle(picks.begin(), picks.end(), rng);
    int changed = 0;
    for (size_t i = 0; i < count; ++i) {
        const QString& path = tree.files[picks[i]];
        const long long size = QFile(path).size();
        if (writeFile(path, block, size, static_cast<long long>(rng() % (1 << 20))))
            ++changed;
    }
    return changed;
}

bool GenerateSystemTree(const QString& root, const QString& from, int files, E2eTree& tree)
{
    tree = E2eTree{root, {}, 0, 1};
    if (!QDir().mkpath(root))
        return false;
    QString base = from;
    // With the slash included in base, cutting base.size() characters below leaves a path without
    // a leading slash: from "/usr", "/usr/share/a.txt" becomes "share/a.txt".
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    QDirIterator it(base, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    QSet<QString> made;
    // Only files really copied count towards the limit. Running out of entries earlier is no
    // failure as long as one file was copied.
    while (it.hasNext() && int(tree.files.size()) < files) {
        const QFileInfo info = it.nextFileInfo();
        if (!info.isFile() || info.isSymLink() || !info.isReadable())
            continue;
        const QString relative = info.filePath().mid(base.size());
        // Hidden folders (a name beginning with a full stop) are left out:
        // the program refuses them by its selection rules, and every program
        // is to copy the same tree.
        const QString folderPart = QLatin1Char('/') + relative.left(relative.lastIndexOf(QLatin1Char('/')) + 1);
        // Only the folder part is tested: "share/.cache/x" is skipped through "/share/.cache/",
        // while a hidden file such as "share/.x" is kept.
        if (folderPart.contains(QStringLiteral("/.")))
            continue;
        const QString target = root + relative;
        const QString folder = QFileInfo(target).path();
        // Remembers folders already made, which spares a mkpath for every further file in them.
        if (!made.contains(folder)) {
            if (!QDir().mkpath(folder))
                return false;
            made.insert(folder);
        }
        if (!QFile::copy(info.filePath(), target))
            continue;
        // The copy takes over the source's permissions, which may be read-only; owner write access
        // lets ChangeOnePercent open it for rewriting.
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        tree.files.push_back(target);
        tree.bytes += info.size();
    }
    // Counts the folders that files were copied into directly, so a folder holding only subfolders
    // is not included.
    tree.folders = int(made.size());
    return !tree.files.empty();
}

E2eChurn DeleteTenAddOnePercent(E2eTree& tree, int round)
{
    std::mt19937_64 rng(0xde1e7e00ULL + std::uint64_t(round));
    E2eChurn churn;
    std::vector<QString> kept;
    kept.reserve(tree.files.size());
    for (const QString& path : tree.files) {
        // Each file has its own chance of one in ten, so the number deleted varies around a tenth.
        // A file that could not be removed stays in the list.
        if (rng() % 10 == 0 && QFile::remove(path))
            churn.deleted.push_back(path);
        else
            kept.push_back(path);
    }
    const QByteArray block = randomBlock(rng, 1 << 16);
    const size_t adds = std::max<size_t>(1, kept.size() / 100);
    for (size_t i = 0; i < adds && !kept.empty(); ++i) {
        // Taking the folder of a random surviving file favours folders with many files and
        // guarantees that the folder exists.
        const QString folder = QFileInfo(kept[size_t(rng() % kept.size())]).path();
        const QString path = folder + QStringLiteral("/added_%1_%2.dwg").arg(round).arg(i);
        if (writeFile(path, block, 100 + static_cast<long long>(rng() % 20000), static_cast<long long>(rng() % 65536)))
            churn.added.push_back(path);
    }
    // The added files join the list only after the loop, so new files are placed beside old ones
    // and not by each other's position.
    kept.insert(kept.end(), churn.added.begin(), churn.added.end());
    tree.files = std::move(kept);
    return churn;
}

void UndoChurn(E2eTree& tree, const E2eChurn& churn)
{
    std::mt19937_64 rng(0x0dd0ULL);
    const QByteArray block = randomBlock(rng, 1 << 16);
    // A set keeps the lookup quick for each path of the tree.
    const QSet<QString> added(churn.added.begin(), churn.added.end());
    std::vector<QString> files;
    for (const QString& path : tree.files) {
        if (added.contains(path))
            QFile::remove(path);
        else
            files.push_back(path);
    }
    // Deletion removed files but no folders, so the paths can be written directly. Restored files
    // go to the end of the list, which changes the positions later rounds pick from.
    for (const QString& path : churn.deleted) {
        if (writeFile(path, block, 100 + static_cast<long long>(rng() % 20000), static_cast<long long>(rng() % 65536)))
            files.push_back(path);
    }
    tree.files = std::move(files);
}
