#include "engine/dir_reader.h"

#include <QFile>
#include <QUtf8StringView>

#include <cerrno>
#include <cstring>
#include <fcntl.h>

DirReader::DirReader(const QString& folder)
{
    const QByteArray native = QFile::encodeName(folder);
    m_dir = ::opendir(native.isEmpty() ? "." : native.constData());
    if (!m_dir)
        m_error = errno ? errno : EIO;
}

DirReader::~DirReader()
{
    if (m_dir)
        ::closedir(m_dir);
}

bool DirReader::next()
{
    if (!m_dir)
        return false;
    for (;;) {
        errno = 0;
        m_entry = ::readdir(m_dir);
        m_haveStat = false;
        m_statusError = 0;
        if (!m_entry) {
            m_error = errno;
            return false;
        }
        const char* n = m_entry->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        return true;
    }
}

QString DirReader::name() const { return QFile::decodeName(m_entry->d_name); }

bool DirReader::nameIsText() const
{
    const char* n = m_entry->d_name;
    // Most names are plain ASCII.
    const char* c = n;
    while (*c && static_cast<unsigned char>(*c) < 0x80)
        ++c;
    return *c == 0 || QUtf8StringView(n).isValidUtf8();
}

bool DirReader::readStatus(bool follow)
{
    if (::fstatat(::dirfd(m_dir), m_entry->d_name, &m_stat, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
        m_statusError = errno;
        m_haveStat = false;
        return false;
    }
    m_haveStat = follow || !S_ISLNK(m_stat.st_mode);
    return true;
}

DirReader::Kind DirReader::kind()
{
    unsigned char type = m_entry->d_type;
    if (type == DT_UNKNOWN) {
        if (!readStatus(false))
            return Kind::Gone;
        if (S_ISREG(m_stat.st_mode))
            return Kind::File;
        if (S_ISDIR(m_stat.st_mode))
            return Kind::Folder;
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
            struct stat self {};
            if (::fstatat(::dirfd(m_dir), m_entry->d_name, &self, AT_SYMLINK_NOFOLLOW) == 0)
                return Kind::Other;
            return Kind::Gone;
        }
        if (S_ISREG(m_stat.st_mode))
            return Kind::File;
        if (S_ISDIR(m_stat.st_mode))
            return Kind::LinkToFolder;
        return Kind::Other;
    default:
        return Kind::Other;
    }
}

bool DirReader::status(struct stat& st)
{
    if (!m_haveStat && !readStatus(true))
        return false;
    st = m_stat;
    return true;
}

bool DirReader::folderStatus(struct stat& st) const
{
    return m_dir && ::fstat(::dirfd(m_dir), &st) == 0;
}
