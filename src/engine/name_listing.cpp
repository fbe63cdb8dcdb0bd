#include "engine/name_listing.h"

#include "platform/temp_file.h"

#include <QFile>

#include <cstring>

void FolderListing::read(const QString& path, bool wantTimes, bool keepFolder, const TOpenFolder* opened)
{
    folder = path;
    DirReader dir = opened ? DirReader(*opened) : DirReader(path);
    if (keepFolder)
        kept = dir.keepFolder();
    read(dir, wantTimes);
}

bool FolderListing::current() const
{
    return !folder.isEmpty() && (!open || (haveSelf && !changedJustBefore))
           && FolderUnchanged(folder, open, self, kept);
}

void FolderListing::read(DirReader& dir, bool wantTimes)
{
    open = dir.isOpen();
    if (!open) {
        error = dir.error();
        return;
    }
    haveSelf = dir.folderStatus(self);
    changedJustBefore = haveSelf && FolderChangedJustNow(self, timing.changeSettleMs);
    while (dir.next()) {
        if (IsOwnTempName(dir.rawName())) {
            temps.emplace_back(dir.rawName());
            continue;
        }
        ListedName entry;
        entry.kind = dir.kind();
        if (wantTimes && entry.kind == DirReader::Kind::File) {
            struct stat st { };
            if (dir.status(st)) {
                entry.mtime = StatMtimeNs(st);
                entry.haveTime = true;
            }
        }
        if (entry.kind != DirReader::Kind::Gone)
            names.insert(QByteArray(dir.rawName()), entry);
    }
    error = dir.error();
    complete = error == 0;
}

namespace {

// The kind and time of one name, looked up by itself (when the folder could
// not be listed whole).
ListedName probe(const QString& path)
{
    ListedName entry;
    struct stat st { };
    const QByteArray native = QFile::encodeName(path);
    if (::lstat(native.constData(), &st) != 0) {
        entry.kind = DirReader::Kind::Gone;
        return entry;
    }
    if (S_ISLNK(st.st_mode)) {
        struct stat target { };
        if (::stat(native.constData(), &target) != 0) {
            entry.kind = DirReader::Kind::Other;
            return entry;
        }
        entry.kind = S_ISDIR(target.st_mode)   ? DirReader::Kind::LinkToFolder
                     : S_ISREG(target.st_mode) ? DirReader::Kind::File
                                               : DirReader::Kind::Other;
        st = target;
    } else {
        entry.kind = S_ISDIR(st.st_mode)   ? DirReader::Kind::Folder
                     : S_ISREG(st.st_mode) ? DirReader::Kind::File
                                           : DirReader::Kind::Other;
    }
    if (entry.kind == DirReader::Kind::File) {
        entry.mtime = StatMtimeNs(st);
        entry.haveTime = true;
    }
    return entry;
}

} // namespace

ListedName LookUpName(const FolderListing& listing, const QString& folder, const char* rawName)
{
    const auto it = listing.names.constFind(QByteArray::fromRawData(rawName, qsizetype(std::strlen(rawName))));
    if (it != listing.names.constEnd())
        return *it;
    if (listing.complete) {
        ListedName missing;
        missing.kind = DirReader::Kind::Gone;
        return missing;
    }
    return probe(folder + QFile::decodeName(rawName));
}
