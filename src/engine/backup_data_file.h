#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// The "BackUpData.dat" of one folder: for every selected file two lines, the
// bare name and its last-write time as a local day number.
class TBackUpDataFile final {
public:
    // Reads the file; the byte-order mark decides the encoding (without one,
    // the system code page). False when it does not exist or cannot be read;
    // only a regular file is ever opened, and never in a way that waits.
    bool load(const QString& path);
    // Whether the file was read, and when it was last written (nanoseconds
    // since the epoch).
    bool exists() const { return m_exists; }
    // Whether it was not read because it is far larger than any data file.
    bool tooLarge() const { return m_tooLarge; }
    // Whether the name holds something other than a regular file or a
    // folder (a pipe, a device, a socket): it is neither read nor replaced.
    // (A folder cannot be replaced by a file anyway.)
    bool notRegular() const { return m_notRegular; }
    qint64 writtenNs() const { return m_writtenNs; }
    // The bytes as read, for telling whether a rewrite would change them.
    const QByteArray& raw() const { return m_raw; }
    const QStringList& lines() const { return m_lines; }

    // The line after the name's first match. Names are matched exactly first
    // (so two names that differ only in case keep their own times), then
    // without letter case. False when the name is not listed; hasTime is
    // false when the match is the last line.
    bool find(const QString& name, QString& timeLine, bool& hasTime) const;

private:
    bool m_exists = false;
    bool m_tooLarge = false;
    bool m_notRegular = false;
    qint64 m_writtenNs = 0;
    QByteArray m_raw;
    QStringList m_lines;
    QHash<QString, int> m_exact;
    QHash<QString, int> m_folded;
};

// The bytes of a data file with these lines: UTF-8 with a byte-order mark,
// "\r\n" after every line.
QByteArray EncodeDataFileLines(const QStringList& lines);
