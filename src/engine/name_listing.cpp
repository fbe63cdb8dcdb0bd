/*
 * Reads a folder once into memory and answers later questions about its names from there.
 * FolderListing::read notes the folder's status, then sorts what DirReader yields into own
 * temporary files and a hash table of names. LookUpName asks that table first and goes to the disk
 * only when the listing broke off. The table keeps name bytes, slots and index apart, linked by
 * numbers rather than pointers, so each can grow freely.
 */
#include "engine/name_listing.h"

#include "platform/temp_file.h"

#include <QFile>
#include <QHashFunctions>

#include <cstring>

// Gives the place holding name, or the free place where it belongs, by stepping on from the hash:
// with 64 places, hash 130 starts at 2, then tries 3. The index must not be empty and needs a free
// place, or the search would not end.
size_t TNameTable::lookUp(const char* name, size_t length, size_t hash) const
{
    const size_t mask = m_index.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const quint32 held = m_index[at];
        if (held == 0)
            return at;
        const Slot& slot = m_slots[held - 1];
        if (slot.hash == hash && slot.length == length && std::memcmp(m_bytes.data() + slot.nameAt, name, length) == 0)
            return at;
    }
}

void TNameTable::growIndex()
{
    std::vector<quint32> index(m_index.empty() ? 64 : m_index.size() * 2, 0);
    const size_t mask = index.size() - 1;
    // A larger mask moves the names, so all are placed anew: hash 70 sits at 6 among 64 places but
    // at 70 among 128. The slots hold distinct names, so no bytes need comparing.
    for (size_t i = 0; i < m_slots.size(); ++i) {
        size_t at = m_slots[i].hash & mask;
        while (index[at] != 0)
            at = (at + 1) & mask;
        index[at] = quint32(i + 1);
    }
    m_index = std::move(index);
}

// Growing comes before the search, since it would make a found place stale. The 33rd name is the
// first to double an index of 64.
void TNameTable::insert(const char* name, size_t length, const ListedName& value)
{
    // At most half the places are taken, so every search ends soon.
    if ((m_slots.size() + 1) * 2 > m_index.size())
        growIndex();
    const size_t hash = qHashBits(name, length);
    const size_t at = lookUp(name, length, hash);
    if (m_index[at] != 0) {
        m_slots[m_index[at] - 1].value = value;
        return;
    }
    Slot slot;
    slot.nameAt = quint32(m_bytes.size());
    slot.length = quint32(length);
    slot.hash = hash;
    slot.value = value;
    m_bytes.insert(m_bytes.end(), name, name + length);
    m_slots.push_back(slot);
    // Taken after push_back, the size is the new slot's number plus one, which keeps 0 for free
    // places.
    m_index[at] = quint32(m_slots.size());
}

// The pointer leads into m_slots, so it may dangle once another name is inserted. The empty test
// also keeps lookUp away from an index without places.
const ListedName* TNameTable::find(const char* name, size_t length) const
{
    if (m_slots.empty())
        return nullptr;
    const quint32 held = m_index[lookUp(name, length, qHashBits(name, length))];
    return held == 0 ? nullptr : &m_slots[held - 1].value;
}

const ListedName* TNameTable::find(const char* name) const
{
    return find(name, std::strlen(name));
}

void FolderListing::read(const QString& path, bool wantTimes, bool keepFolder, const TOpenFolder* opened)
{
    folder = path;
    DirReader dir = opened ? DirReader(*opened) : DirReader(path);
    if (keepFolder)
        kept = dir.keepFolder();
    read(dir, wantTimes);
}

// A listing filled straight from a DirReader has no folder path and is not current. A folder that
// failed to open has no status to judge, so FolderUnchanged alone decides.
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
    // Taken before the first name, so self describes the folder as it was when the reading began.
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
            // When the status cannot be read, the name is still listed, with haveTime left false.
            if (dir.status(st)) {
                entry.mtime = StatMtimeNs(st);
                entry.haveTime = true;
            }
        }
        if (entry.kind != DirReader::Kind::Gone)
            names.insert(dir.rawName(), std::strlen(dir.rawName()), entry);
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
    // A link to a file counts as a file with its target's time. A dangling link is Other, not
    // Gone, because the name is still taken.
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
    if (const ListedName* found = listing.names.find(rawName))
        return *found;
    if (listing.complete) {
        ListedName missing;
        missing.kind = DirReader::Kind::Gone;
        return missing;
    }
    // The two parts are joined as they are, so folder must end with a separator.
    return probe(folder + QFile::decodeName(rawName));
}
