/*
 * Lists a folder's entries one by one from a directory stream, a held descriptor read in blocks,
 * or an earlier record. Each successful next() makes one entry current for rawName, name, kind and
 * status; once it returns false, the error tells a failure from the end. kind often has to stat
 * the entry and leaves the result for status to reuse. TFolderRecord::read runs a live reader and
 * stores what it saw for later replay, and fresh decides, by age and by the folder's change time,
 * whether that record may still be used.
 */
#include "engine/dir_reader.h"

#include "engine/open_folder.h"

#include <QFile>
#include <QUtf8StringView>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// "." and "..", which no listing passes on.
bool IsDotEntry(const char* n)
{
    return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0));
}

// The entries read from a held folder at a time, in bytes.
constexpr size_t BlockSize = 32768;

// Blocks of readers that ended, kept for the next readers of the same
// thread: a walk reads thousands of folders, each with a reader of its own.
// Walks nest (a reader is open on every level), so a few are kept.
constexpr size_t KeptBlocks = 8;
// One list per thread, so taking and giving blocks needs no lock.
thread_local std::vector<std::unique_ptr<char[]>> freeBlocks;

// A reused block still holds old entries; nextRaw reads nothing from it before filling it.
std::unique_ptr<char[]> takeBlock()
{
    if (freeBlocks.empty())
        return std::unique_ptr<char[]>(new char[BlockSize]);
    std::unique_ptr<char[]> block = std::move(freeBlocks.back());
    freeBlocks.pop_back();
    return block;
}

// Readers without a held descriptor pass null here. A block that finds the list full is freed with
// the parameter.
void giveBlock(std::unique_ptr<char[]> block)
{
    if (block && freeBlocks.size() < KeptBlocks)
        freeBlocks.push_back(std::move(block));
}

qint64 monotonicMs()
{
    struct timespec now { };
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // For example, 12 s and 345678901 ns give 12345.
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

DirReader::DirReader(const QString& folder)
{
    const QByteArray native = QFile::encodeName(folder);
    m_dir = ::opendir(native.isEmpty() ? "." : native.constData());
    // m_error must not be 0 after a failed open, hence the fallback.
    if (!m_dir)
        m_error = errno ? errno : EIO;
}

DirReader::DirReader(const TOpenFolder& folder)
{
    if (!folder.isOpen()) {
        m_error = folder.error() ? folder.error() : EBADF;
        return;
    }
    // The entries are read from the folder's own descriptor, from the first
    // one on; the reading position is the descriptor's, shared with its
    // holder (who only opens and looks at names relative to it).
    folder.rewindForReading();
    // Borrowed: the destructor does not close it, so the holder must keep the folder open as long
    // as this reader is used.
    m_heldFd = folder.fd();
    m_block = takeBlock();
}

int DirReader::folderFd() const
{
    return m_dir ? ::dirfd(m_dir) : m_heldFd;
}

bool DirReader::nextRaw()
{
    for (;;) {
        // The block is used up, or none has been read yet.
        if (m_blockAt >= m_blockUsed) {
            const ssize_t got = ::getdents64(m_heldFd, m_block.get(), BlockSize);
            if (got <= 0) {
                // 0 bytes mean the end of the folder, a negative result a failure.
                m_error = got < 0 ? (errno ? errno : EIO) : 0;
                // Keeps next() from reading the descriptor again after the end or an error.
                m_blockDone = true;
                return false;
            }
            m_blockUsed = size_t(got);
            m_blockAt = 0;
        }
        const auto* entry = reinterpret_cast<const struct dirent64*>(m_block.get() + m_blockAt);
        // Records differ in length, so each one tells where the next begins.
        m_blockAt += entry->d_reclen;
        if (IsDotEntry(entry->d_name))
            continue;
        // Points into the block, so the name holds only until the next call of next(), which may
        // refill it.
        m_name = entry->d_name;
        m_type = entry->d_type;
        return true;
    }
}

DirReader::DirReader(std::shared_ptr<const TFolderRecord> record) : m_record(std::move(record))
{
    // The parameter has been moved from, so only the member may be used here; the record must not
    // be null.
    if (!m_record->open)
        m_error = m_record->openError;
}

DirReader::~DirReader()
{
    if (m_dir)
        ::closedir(m_dir);
    giveBlock(std::move(m_block));
}

bool DirReader::isOpen() const
{
    // A reader on a held descriptor has no stream; its block shows that it is open.
    return m_record ? m_record->open : m_dir != nullptr || m_block != nullptr;
}

const char* DirReader::rawName() const
{
    // m_at is one past the current entry: after the first next() it is 1 and entry 0 is meant.
    // Before that there is no valid entry.
    return m_record ? m_record->nameOf(m_record->entries[m_at - 1]) : m_name;
}

bool DirReader::next()
{
    if (m_record) {
        m_haveStat = false;
        m_statusError = 0;
        if (!m_record->open)
            return false;
        if (m_at >= m_record->entries.size()) {
            // A listing that broke off while being recorded reports the same error on replay,
            // after the entries it did get.
            m_error = m_record->readError;
            return false;
        }
        ++m_at;
        return true;
    }
    // Forgets the previous entry's status, which status() would otherwise return for this one.
    m_haveStat = false;
    m_statusError = 0;
    if (!m_dir)
        return m_heldFd >= 0 && !m_blockDone && nextRaw();
    for (;;) {
        // readdir returns null both at the end and on failure, and only errno tells them apart, so
        // an old value must be cleared.
        errno = 0;
        const struct dirent* entry = ::readdir(m_dir);
        if (!entry) {
            m_error = errno;
            return false;
        }
        if (IsDotEntry(entry->d_name))
            continue;
        m_name = entry->d_name;
        m_type = entry->d_type;
        return true;
    }
}

QString DirReader::name() const
{
    const char* n = rawName();
    // Most names are plain ASCII: widened without the UTF-8 decoder.
    const char* c = n;
    // Where char is signed, bytes from 0x80 up are negative and would pass as ASCII without the
    // cast.
    while (*c && static_cast<unsigned char>(*c) < 0x80)
        ++c;
    if (*c == 0)
        return QString::fromLatin1(n, c - n);
    return QFile::decodeName(n);
}

bool DirReader::nameIsText() const
{
    const char* n = rawName();
    // Most names are plain ASCII.
    const char* c = n;
    while (*c && static_cast<unsigned char>(*c) < 0x80)
        ++c;
    return *c == 0 || QUtf8StringView(n).isValidUtf8();
}

bool DirReader::readStatus(bool follow)
{
    // Looked up relative to the descriptor, so the entry is still found if the folder's path
    // changes during the listing.
    if (::fstatat(folderFd(), m_name, &m_stat, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
        m_statusError = errno;
        m_haveStat = false;
        return false;
    }
    // The status of a link itself is not kept for status(), which answers for the link's target.
    // For other entries both are the same.
    m_haveStat = follow || !S_ISLNK(m_stat.st_mode);
    return true;
}

// Uses the recorded status or the recorded error. Entries with neither, such as files recorded
// without statFiles, are looked up now, so their status may be newer than the record.
bool DirReader::replayStatus()
{
    const TFolderRecord::Entry& entry = m_record->entries[m_at - 1];
    if (entry.haveStat) {
        m_stat = entry.st;
        m_haveStat = true;
        return true;
    }
    if (entry.statusError != 0) {
        m_statusError = entry.statusError;
        return false;
    }
    // Folder and name are joined as they stand, so the recorded folder path must end in "/".
    if (::stat(QFile::encodeName(m_record->folder).append(m_record->nameOf(entry)).constData(), &m_stat) != 0) {
        m_statusError = errno;
        return false;
    }
    m_haveStat = true;
    return true;
}

DirReader::Kind DirReader::kind()
{
    if (m_record) {
        const TFolderRecord::Entry& entry = m_record->entries[m_at - 1];
        m_statusError = entry.statusError;
        return entry.kind;
    }
    unsigned char type = m_type;
    // Some file systems do not give the type with the name; the entry itself is then asked,
    // without following a link.
    if (type == DT_UNKNOWN) {
        if (!readStatus(false))
            return Kind::Gone;
        if (S_ISREG(m_stat.st_mode))
            return Kind::File;
        if (S_ISDIR(m_stat.st_mode))
            return Kind::Folder;
        // DT_FIFO stands for whatever is neither file, folder nor link, and ends as Other below.
        type = S_ISLNK(m_stat.st_mode) ? DT_LNK : DT_FIFO;
    }
    switch (type) {
    case DT_REG:
        return Kind::File;
    case DT_DIR:
        return Kind::Folder;
    case DT_LNK:
        if (!readStatus(true)) {
            // A dangling link is a link, not a vanished entry.
            if (m_statusError != ENOENT)
                return Kind::Gone;
            // ENOENT also comes when the link itself has just been removed; looking at it without
            // following tells the two apart.
            struct stat self { };
            if (::fstatat(folderFd(), m_name, &self, AT_SYMLINK_NOFOLLOW) == 0)
                return Kind::Other;
            return Kind::Gone;
        }
        if (S_ISREG(m_stat.st_mode))
            return Kind::File;
        // Kept apart from Folder so that a caller can choose not to enter links, which may lead
        // back up the tree.
        if (S_ISDIR(m_stat.st_mode))
            return Kind::LinkToFolder;
        return Kind::Other;
    default:
        return Kind::Other;
    }
}

bool DirReader::status(struct stat& st)
{
    if (m_record) {
        if (!m_haveStat && !replayStatus())
            return false;
        st = m_stat;
        return true;
    }
    // kind() may have left a usable status already; otherwise it is read now, following links.
    if (!m_haveStat && !readStatus(true))
        return false;
    st = m_stat;
    return true;
}

TKeptFolder DirReader::keepFolder() const
{
    // A replaying reader has no descriptor to duplicate, so it returns an empty TKeptFolder.
    const int fd = m_record ? -1 : folderFd();
    return fd >= 0 ? TKeptFolder(fd) : TKeptFolder();
}

bool DirReader::folderStatus(struct stat& st) const
{
    if (m_record) {
        if (!m_record->haveSelf)
            return false;
        st = m_record->self;
        return true;
    }
    const int fd = folderFd();
    return fd >= 0 && ::fstat(fd, &st) == 0;
}

std::shared_ptr<TFolderRecord> TFolderRecord::read(const QString& folder, bool statFiles, const TOpenFolder* opened,
                                                   const TReadTiming& timing)
{
    auto record = std::make_shared<TFolderRecord>();
    record->folder = folder;
    record->maxAgeMs = timing.maxAgeMs;
    ::clock_gettime(CLOCK_REALTIME, &record->readStart);
    DirReader dir = opened ? DirReader(*opened) : DirReader(folder);
    record->open = dir.isOpen();
    if (!record->open) {
        record->openError = dir.error();
        record->readDoneMs = monotonicMs();
        return record;
    }
    // Taken before the entries are read: a change during the reading then gives the folder a later
    // change time than the recorded one, and fresh() rejects the record.
    record->haveSelf = dir.folderStatus(record->self);
    record->changedJustBefore = record->haveSelf && FolderChangedJustNow(record->self, timing.changeSettleMs);
    record->kept = dir.keepFolder();
    while (dir.next()) {
        Entry entry;
        const char* name = dir.rawName();
        // Counts the closing zero, so each stored name is a complete C string: "a.txt" at 0 puts
        // the next name at 6.
        const size_t length = std::strlen(name) + 1;
        // An offset, because the growing vector may move its contents and would leave pointers
        // dangling.
        entry.nameAt = quint32(record->names.size());
        record->names.insert(record->names.end(), name, name + length);
        // Asked before status(), which can then reuse what kind() read for a link.
        entry.kind = dir.kind();
        const bool wanted = entry.kind == DirReader::Kind::Folder || entry.kind == DirReader::Kind::LinkToFolder
                            || (statFiles && entry.kind == DirReader::Kind::File);
        if (entry.kind == DirReader::Kind::Gone)
            entry.statusError = dir.statusError();
        else if (wanted && !dir.status(entry.st))
            entry.statusError = dir.statusError();
        else
            entry.haveStat = wanted;
        record->entries.push_back(std::move(entry));
    }
    record->readError = dir.error();
    record->readDoneMs = monotonicMs();
    return record;
}

// The clock is compared first, as it needs no look at the folder. A record of an opened folder
// also needs its own status and a change time that was not too recent.
bool TFolderRecord::fresh() const
{
    return monotonicMs() - readDoneMs <= maxAgeMs && (!open || (haveSelf && !changedJustBefore))
           && FolderUnchanged(folder, open, self, kept);
}

namespace {

// Descriptors kept at once, at most.
constexpr int MaxKeptFolders = 300;
// Shared by all threads, hence atomic.
std::atomic<int> keptFolders{0};

bool sameFolderStatus(const struct stat& now, const struct stat& self)
{
    // Adding, removing or renaming an entry sets a folder's change time, as
    // do renaming the folder itself, a new owner or new permissions.
    return now.st_dev == self.st_dev && now.st_ino == self.st_ino && now.st_ctim.tv_sec == self.st_ctim.tv_sec
           && now.st_ctim.tv_nsec == self.st_ctim.tv_nsec;
}

} // namespace

TKeptFolder::TKeptFolder(int folderFd)
{
    // The place is taken before the limit is tested, so two threads cannot both get the last one:
    // at 299 one sees 299 and keeps it, the other sees 300 and gives its place back.
    if (keptFolders.fetch_add(1) >= MaxKeptFolders) {
        keptFolders.fetch_sub(1);
        return;
    }
    // A duplicate stays open after the reader closes its own descriptor, and is not passed on to
    // programs started by exec.
    m_fd = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    if (m_fd < 0)
        keptFolders.fetch_sub(1);
}

TKeptFolder::~TKeptFolder()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        keptFolders.fetch_sub(1);
    }
}

TKeptFolder::TKeptFolder(TKeptFolder&& other) noexcept : m_fd(other.m_fd)
{
    // The descriptor and its place in the count now belong to the new object; the old one must
    // release neither.
    other.m_fd = -1;
}

TKeptFolder& TKeptFolder::operator=(TKeptFolder&& other) noexcept
{
    if (this != &other) {
        // Takes over the old descriptor, and closes it and frees its place at the end of this
        // block.
        TKeptFolder gone(std::move(*this));
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

bool FolderChangedJustNow(const struct stat& self, int settleMs)
{
    // Change times may be taken from a clock that moves in steps of a few
    // milliseconds: a change made in the same step as the one before the
    // reading would leave the time as it was.
    struct timespec now { };
    ::clock_gettime(CLOCK_REALTIME, &now);
    // The nanosecond part may be negative: 10.002 s against 9.995 s gives 1000 - 993 = 7 ms.
    const qint64 sinceMs = (qint64(now.tv_sec) - qint64(self.st_ctim.tv_sec)) * 1000
                           + (qint64(now.tv_nsec) - qint64(self.st_ctim.tv_nsec)) / 1000000;
    // A change time ahead of the clock gives a negative age and so also counts as just now.
    return sinceMs < settleMs;
}

bool TKeptFolder::unchangedSince(const struct stat& self) const
{
    // Asks the descriptor, not the path. While it is open, the inode number cannot pass to a new
    // folder.
    struct stat now { };
    // A removed folder has no links left.
    return m_fd >= 0 && ::fstat(m_fd, &now) == 0 && now.st_nlink > 0 && sameFolderStatus(now, self);
}

bool FolderUnchanged(const QString& folder, bool wasOpen, const struct stat& self, const TKeptFolder& kept)
{
    // Without a kept descriptor, as when the limit was reached, the path is looked up instead.
    if (wasOpen && kept.kept())
        return kept.unchangedSince(self);
    struct stat now { };
    // A folder that could not be opened counts as unchanged only while it does not exist; after
    // any other failure it must be read again.
    if (::stat(QFile::encodeName(folder).constData(), &now) != 0)
        return !wasOpen && errno == ENOENT;
    return wasOpen && sameFolderStatus(now, self);
}
