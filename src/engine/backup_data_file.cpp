/*
 * Turns a folder's data file into lines that can be looked up by name, and lines back into bytes.
 * Loading reads the whole file, decodes and splits it, then indexes each line's position twice, as
 * written and case-folded. Lookups use only those indexes, so before a successful load they find
 * nothing. Encoding always writes UTF-8, whichever encoding was read.
 */
#include "engine/backup_data_file.h"

#include "platform/stored_file.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString decode(const QByteArray& data)
{
    if (data.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(data.constData() + 3, data.size() - 3);
    if (data.startsWith("\xFF\xFE"))
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(data.constData() + 2), (data.size() - 2) / 2);
    if (data.startsWith("\xFE\xFF")) {
        QByteArray swapped = data.mid(2);
        // Big-endian text is swapped pair by pair into little-endian order; an odd last byte is
        // left out by the halved length.
        for (qsizetype i = 0; i + 1 < swapped.size(); i += 2)
            std::swap(swapped[i], swapped[i + 1]);
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(swapped.constData()), swapped.size() / 2);
    }
    return QString::fromLocal8Bit(data);
}

// Line breaks are CR LF, a lone CR or a lone LF; a final break ends the last
// line instead of starting an empty one.
QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        // CR LF counts as one break: "a\r\nb\r\n" gives "a" and "b", and start then equals n, so
        // no empty third line follows.
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

} // namespace

bool TBackUpDataFile::load(const QString& path)
{
    // Everything is reset first, so a failed load leaves no lines or flags from an earlier one.
    m_exists = false;
    m_tooLarge = false;
    m_notRegular = false;
    m_writtenNs = 0;
    m_raw.clear();
    m_lines.clear();
    m_exact.clear();
    m_folded.clear();
    const int fd = OpenStoredFile(path);
    if (fd < 0) {
        m_notRegular = errno == EINVAL;
        return false;
    }
    QFile file;
    // QFile takes over the descriptor only when open succeeds; on failure it must be closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    struct stat st { };
    if (::fstat(file.handle(), &st) == 0)
        m_writtenNs = qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    // A data file larger than any folder could need is damaged: it is
    // treated as missing (the folder is taken whole once) rather than read.
    m_raw = file.read(StoredFileLimit + 1);
    // Reading one byte past the limit tells a file of exactly the limit, which is accepted, from a
    // larger one.
    if (file.error() != QFileDevice::NoError || m_raw.size() > StoredFileLimit) {
        m_tooLarge = m_raw.size() > StoredFileLimit;
        m_raw.clear();
        return false;
    }
    m_exists = true;
    m_lines = splitLines(decode(m_raw));
    m_exact.reserve(m_lines.size());
    m_folded.reserve(m_lines.size());
    // The first occurrence wins: walk backwards so earlier lines overwrite.
    for (int i = int(m_lines.size()) - 1; i >= 0; --i) {
        m_exact.insert(m_lines.at(i), i);
        m_folded.insert(m_lines.at(i).toCaseFolded(), i);
    }
    return true;
}

bool TBackUpDataFile::find(const QString& name, QString& timeLine, bool& hasTime) const
{
    int at = m_exact.value(name, -1);
    if (at < 0)
        at = m_folded.value(name.toCaseFolded(), -1);
    if (at < 0)
        return false;
    // A match on the last line still returns true, with an empty timeLine.
    hasTime = at + 1 < m_lines.size();
    timeLine = hasTime ? m_lines.at(at + 1) : QString();
    return true;
}

QByteArray EncodeDataFileLines(const QStringList& lines)
{
    // An empty list yields just the three mark bytes.
    QByteArray data("\xEF\xBB\xBF");
    for (const QString& line : lines) {
        data += line.toUtf8();
        data += "\r\n";
    }
    return data;
}
