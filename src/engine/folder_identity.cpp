#include "engine/folder_identity.h"

#include <QByteArray>
#include <QFile>

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

#include <vector>

namespace {

using Identity = TFolderId;

// The identities of a folder and of every folder above it up to the root,
// the folder's own first. For a path that does not exist, the chain starts
// at its nearest existing parent and existsWhole is false.
std::vector<Identity> chainOf(const QString& path, bool& existsWhole)
{
    std::vector<Identity> chain;
    existsWhole = true;
    QByteArray native = QFile::encodeName(path);
    while (native.size() > 1 && native.endsWith('/'))
        native.chop(1);
    char resolved[PATH_MAX];
    // Cut missing parts off the end until what is left resolves.
    while (::realpath(native.constData(), resolved) == nullptr) {
        existsWhole = false;
        const qsizetype slash = native.lastIndexOf('/');
        if (native == "/" || slash < 0)
            return chain;
        native = slash == 0 ? QByteArray("/") : native.left(slash);
    }
    // Each prefix of the resolved path is a real folder; its status names it
    // whichever way it is reached (a bind mount shows its source's identity).
    QByteArray real(resolved);
    for (;;) {
        struct stat st { };
        if (::stat(real.constData(), &st) == 0)
            chain.push_back(TFolderId{st.st_dev, st.st_ino});
        if (real == "/")
            break;
        const qsizetype slash = real.lastIndexOf('/');
        real = slash <= 0 ? QByteArray("/") : real.left(slash);
    }
    return chain;
}

bool holds(const std::vector<Identity>& chain, const Identity& id)
{
    for (const Identity& each : chain) {
        if (each == id)
            return true;
    }
    return false;
}

} // namespace

FolderOverlap CompareFolders(const QString& first, const QString& second)
{
    bool firstWhole = false;
    bool secondWhole = false;
    const std::vector<Identity> a = chainOf(first, firstWhole);
    const std::vector<Identity> b = chainOf(second, secondWhole);
    if (a.empty() || b.empty())
        return FolderOverlap::Apart;
    // A missing folder would be made inside its nearest existing parent: it
    // is inside every folder of that parent's chain, the parent included.
    if (firstWhole && secondWhole && a.front() == b.front())
        return FolderOverlap::Same;
    if (secondWhole && holds(a, b.front()))
        return FolderOverlap::FirstInside;
    if (firstWhole && holds(b, a.front()))
        return FolderOverlap::SecondInside;
    if (!firstWhole && !secondWhole && a.front() == b.front())
        return first == second ? FolderOverlap::Same : FolderOverlap::Apart;
    return FolderOverlap::Apart;
}

bool FolderIdOf(const QString& path, TFolderId& id)
{
    struct stat st { };
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    id = TFolderId{st.st_dev, st.st_ino};
    return true;
}

std::vector<TFolderId> FolderChain(const QString& path)
{
    bool whole = false;
    std::vector<TFolderId> chain = chainOf(path, whole);
    if (!whole)
        chain.clear();
    return chain;
}
