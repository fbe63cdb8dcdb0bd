/*
 * Builds a file beside its destination and puts it in place by a link or a rename. A caller opens
 * a PendingFile, writes through its descriptor and then commits; a file not committed when the
 * object goes is closed and unlinked. Two members carry the state: m_fd is -1 when nothing is
 * open, and m_temp is empty when no name has to be removed. Temporary names carry a checksum, by
 * which a later cleanup tells them from other files.
 */
#include "platform/temp_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

QByteArray randomSuffix()
{
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    return QByteArray::number(qulonglong(rng()), 36);
}

unsigned readUmask()
{
    // umask() returns the old mask only while setting a new one, so 022 is in force until the next
    // line puts the old one back.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return unsigned(mask);
}

// Read once during static initialisation; a umask set later does not change NewFileMode().
const unsigned g_umask = readUmask();

} // namespace

unsigned NewFileMode()
{
    return 0666u & ~g_umask;
}

bool SetFileModeWherePossible(int fd, unsigned mode)
{
    if (::fchmod(fd, mode_t(mode)) == 0)
        return true;
    return errno == EPERM || errno == ENOSYS || errno == EOPNOTSUPP;
}

namespace {

constexpr char Marker[] = ".pvtmp-";
// sizeof counts the closing zero byte, hence the -1: the marker is 7 bytes long.
constexpr size_t MarkerSize = sizeof(Marker) - 1;
constexpr int RandomDigits = 6;
constexpr int CheckDigits = 6;

bool isBase36Digit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
}

// Six base-36 digits from the name and the random digits (FNV-1a, 64 bits).
QByteArray checkDigits(const char* name, size_t nameSize, const char* random)
{
    quint64 hash = 14695981039346656037ULL;
    auto mix = [&hash](unsigned char c) {
        hash ^= c;
        hash *= 1099511628211ULL;
    };
    for (size_t i = 0; i < nameSize; ++i)
        mix(static_cast<unsigned char>(name[i]));
    // A slash cannot occur in a file name, so it marks the end of the name in the hash.
    mix('/');
    for (int i = 0; i < RandomDigits; ++i)
        mix(static_cast<unsigned char>(random[i]));
    static constexpr char Digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QByteArray out(CheckDigits, '0');
    // Filled from the last digit backwards, so the text reads as an ordinary number: the hash
    // modulo 36^6.
    for (int i = CheckDigits - 1; i >= 0; --i) {
        out[i] = Digits[hash % 36];
        hash /= 36;
    }
    return out;
}

} // namespace

QByteArray OwnTempName(const QByteArray& name)
{
    QByteArray random = randomSuffix().right(RandomDigits);
    // A small random number has fewer than six digits and is padded: "1a" becomes "00001a".
    // IsOwnTempName relies on the fixed width.
    random = QByteArray(RandomDigits - random.size(), '0') + random;
    return '.' + name + Marker + random + checkDigits(name.constData(), size_t(name.size()), random.constData());
}

bool IsOwnTempName(const char* rawName)
{
    // "." + at least one character + ".pvtmp-" + random digits + check digits.
    if (rawName[0] != '.')
        return false;
    const size_t size = std::strlen(rawName);
    constexpr size_t tail = MarkerSize + RandomDigits + CheckDigits;
    // The tail is 7 + 6 + 6 = 19 bytes, so the shortest name has 21. This test also keeps the
    // marker pointer inside the string.
    if (size < 2 + tail)
        return false;
    const char* marker = rawName + size - tail;
    if (std::memcmp(marker, Marker, MarkerSize) != 0)
        return false;
    const char* digits = marker + MarkerSize;
    for (int i = 0; i < RandomDigits + CheckDigits; ++i) {
        if (!isBase36Digit(digits[i]))
            return false;
    }
    // The check is computed again over the part between the leading dot and the marker, the same
    // bytes OwnTempName hashed.
    return checkDigits(rawName + 1, size_t(marker - rawName - 1), digits)
           == QByteArray::fromRawData(digits + RandomDigits, CheckDigits);
}

bool RemoveStaleTempFile(const QByteArray& folder, const char* rawName, qint64 notAfterNs)
{
    if (!IsOwnTempName(rawName))
        return false;
    const QByteArray path = folder.endsWith('/') ? folder + rawName : folder + '/' + rawName;
    struct stat st { };
    if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // The status change time is used because, unlike the modification time, it cannot be set to an
    // old date by a copy that preserves times.
    const qint64 changed = qint64(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    if (changed >= notAfterNs)
        return false;
    return ::unlink(path.constData()) == 0;
}

PendingFile::PendingFile(const QByteArray& finalPath) : m_final(finalPath)
{
    const qsizetype slash = finalPath.lastIndexOf('/');
    // "/a/b" gives "/a", "/b" gives "/", and a bare "b" gives ".", the current folder.
    m_folder = slash > 0 ? finalPath.left(slash) : (slash == 0 ? QByteArray("/") : QByteArray("."));
    m_name = finalPath.mid(slash + 1);
}

PendingFile::~PendingFile()
{
    discard();
}

void PendingFile::abandon()
{
    // The name goes at once; the blocks of a large file are given back on a
    // thread of their own, as that can take a while.
    const int saved = errno;
    if (!m_temp.isEmpty())
        ::unlink(m_temp.constData());
    m_temp.clear();
    if (m_fd >= 0) {
        const int fd = m_fd;
        // Cleared before the close is handed over, so the destructor cannot close the same number
        // again.
        m_fd = -1;
        try {
            std::thread([fd] { ::close(fd); }).detach();
        } catch (...) {
            ::close(fd);
        }
    }
    errno = saved;
}

void PendingFile::discard()
{
    // Callers discard after a failed call and then return false; errno must still hold that first
    // error.
    const int saved = errno;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temp.isEmpty())
        ::unlink(m_temp.constData());
    m_temp.clear();
    errno = saved;
}

bool PendingFile::open()
{
    m_fd = ::open(m_folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (m_fd >= 0) {
        m_anonymous = true;
        return true;
    }
    // These errors mean that anonymous files are not supported here, so a named one is tried;
    // others, such as a missing folder, are final.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return false;
    m_anonymous = false;
    for (int attempt = 0; attempt < 16; ++attempt) {
        // The name is cut to 120 bytes: with the dot and the 19-byte tail that makes at most 140,
        // below the usual limit of 255.
        m_temp = m_folder + '/' + OwnTempName(m_name.left(120));
        m_fd = ::open(m_temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (m_fd >= 0)
            return true;
        // The name was not created here; left set, it would make discard() unlink somebody else's
        // file.
        m_temp.clear();
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool PendingFile::nameAnonymous()
{
    const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(m_fd);
    for (int attempt = 0; attempt < 16; ++attempt) {
        QByteArray candidate = m_folder + '/' + OwnTempName(m_name.left(120));
        // Following the /proc link reaches the unnamed file itself, which gets its first name this
        // way.
        if (::linkat(AT_FDCWD, procPath.constData(), AT_FDCWD, candidate.constData(), AT_SYMLINK_FOLLOW) == 0) {
            m_temp = candidate;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

bool PendingFile::commitToFreeName()
{
    if (m_fd < 0 || !m_anonymous)
        return commit();
    const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(m_fd);
    // linkat never replaces an existing file, so EEXIST reports a name taken meanwhile, and
    // commit() then goes through the rename.
    if (::linkat(AT_FDCWD, procPath.constData(), AT_FDCWD, m_final.constData(), AT_SYMLINK_FOLLOW) != 0) {
        if (errno == EEXIST)
            return commit();
        discard();
        return false;
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        const int saved = errno;
        ::unlink(m_final.constData());
        errno = saved;
        return false;
    }
    return true;
}

bool PendingFile::commit()
{
    // Also reached by a second commit, since the first one leaves m_fd at -1.
    if (m_fd < 0) {
        errno = EBADF;
        return false;
    }
    if (m_anonymous && !nameAnonymous()) {
        discard();
        return false;
    }
    const int fd = m_fd;
    m_fd = -1;
    // A delayed write error may show up only here, so the close comes before the rename: a failed
    // file never replaces the old one.
    if (::close(fd) != 0) {
        discard();
        return false;
    }
    if (::rename(m_temp.constData(), m_final.constData()) != 0) {
        discard();
        return false;
    }
    // The temporary name no longer exists, so the destructor has nothing to unlink.
    m_temp.clear();
    return true;
}
