/*
 * Keeps an INI file as a list of lines, each holding its raw text beside the lower-cased section
 * and key and the unquoted value that lookups use. load passes the bytes to parse, reads go
 * through findKey, writes change or insert one line, and serialize joins the raw texts again, so
 * untouched lines keep their spelling and place. Changes stay in memory until save or saveAs, and
 * both write the whole list.
 */
#include "app/ini_file.h"

#include "app/legacy_text.h"
#include "platform/stored_file.h"
#include "platform/atomic_write.h"

#include <QFile>

#include <climits>

namespace {

// Blanks are trimmed before the quotes go, so blanks inside the quotes survive. The size check
// keeps a lone quote from counting as both ends.
QString unquote(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return value.mid(1, value.size() - 2);
    return value;
}

// Leaves out untouched on failure. Empty text fails the conversion and so counts as no number.
bool parseInteger(const QString& text, int& out)
{
    const QString t = text.trimmed();
    bool ok = false;
    qlonglong v = 0;
    if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    // The range runs from the smallest signed to the largest unsigned 32-bit value, so numbers
    // stored either way are accepted.
    if (!ok || v < INT_MIN || v > qlonglong(UINT_MAX))
        return false;
    // Values above INT_MAX wrap to negative: "$FFFFFFFF" parses as 4294967295 and becomes -1,
    // while -5 stays -5.
    out = int(qint32(quint32(v)));
    return true;
}

} // namespace

// The path is kept even when the file is missing, so a later save creates it. After a false return
// the list is empty; saving then would replace the file with nothing, so callers must stop there.
bool IniFile::load(const QString& path)
{
    m_path = path;
    m_lines.clear();
    QFile file(path);
    if (!file.exists())
        return true;
    QByteArray bytes;
    if (!ReadStoredFile(path, bytes))
        return false;
    parse(bytes);
    return true;
}

void IniFile::parse(const QByteArray& bytes)
{
    m_lines.clear();
    // Files from the desktop's own profile routines may be UTF-16 or in the
    // ANSI code page; ours are UTF-8.
    const QString text = DecodeStoredText(bytes);
    QString section;
    const QStringList rows = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QString row = rows.at(i);
        if (row.endsWith(QLatin1Char('\r')))
            row.chop(1);
        // Text that ends in a line break splits into one extra empty row. Dropping it keeps each
        // load and save from adding a blank line: "a=1\r\n" yields one line, not two.
        if (i == rows.size() - 1 && row.isEmpty())
            break;
        Line line;
        line.text = row;
        const QString trimmed = row.trimmed();
        // A header sets the section for the rows below it; "[ Main ]" becomes "main". Rows above
        // the first header belong to the empty section.
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            section = trimmed.mid(1, trimmed.size() - 2).trimmed().toLower();
            line.section = section;
        } else {
            line.section = section;
            const qsizetype eq = row.indexOf(QLatin1Char('='));
            // A row that starts with "=" or ";" gets no key, so it is kept as text only. The first
            // "=" divides the row: "a=b=c" has the value "b=c".
            if (eq > 0 && !trimmed.startsWith(QLatin1Char(';'))) {
                line.key = row.left(eq).trimmed().toLower();
                line.value = unquote(row.mid(eq + 1));
            }
        }
        m_lines.push_back(line);
    }
}

QByteArray IniFile::serialize() const
{
    QByteArray out;
    for (const Line& line : m_lines) {
        out += line.text.toUtf8();
        out += "\r\n";
    }
    return out;
}

bool IniFile::save() const
{
    return saveAs(m_path);
}

bool IniFile::saveAs(const QString& path) const
{
    // Only the program's settings files are ini files.
    return AtomicWriteFile(path, serialize(), true, {}, FileAccess::Private);
}

// The first match wins when a key occurs twice in a section. Returns -1 when there is none.
qsizetype IniFile::findKey(const QString& section, const QString& key) const
{
    const QString s = section.toLower();
    const QString k = key.toLower();
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].section == s && m_lines[i].key == k)
            return qsizetype(i);
    }
    return -1;
}

bool IniFile::hasKey(const QString& section, const QString& key) const
{
    return findKey(section, key) >= 0;
}

// The fallback stands for a missing key only; a key with nothing after its "=" yields an empty
// string.
QString IniFile::readString(const QString& section, const QString& key, const QString& fallback) const
{
    const qsizetype i = findKey(section, key);
    return i < 0 ? fallback : m_lines[size_t(i)].value;
}

int IniFile::readInteger(const QString& section, const QString& key, int fallback) const
{
    const qsizetype i = findKey(section, key);
    int v = 0;
    if (i < 0 || !parseInteger(m_lines[size_t(i)].value, v))
        return fallback;
    return v;
}

// Text that is no integer, such as "true", yields the fallback, just like a missing key.
bool IniFile::readBool(const QString& section, const QString& key, bool fallback) const
{
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    QString stored = value;
    // A value that begins and ends in quotes would lose them on reading.
    if (stored.size() >= 2 && stored.startsWith(QLatin1Char('"')) && stored.endsWith(QLatin1Char('"')))
        stored = QLatin1Char('"') + stored + QLatin1Char('"');
    // A raw line break would split the value over two rows at the next load, so each CR and LF
    // becomes a blank.
    stored.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString text = key + QLatin1Char('=') + stored;
    const qsizetype i = findKey(section, key);
    if (i >= 0) {
        m_lines[size_t(i)].text = text;
        // Holds what a reload would give, so reading straight after writing agrees with reading
        // after a save.
        m_lines[size_t(i)].value = unquote(stored);
        return;
    }
    const QString s = section.toLower();
    Line line{text, s, key.toLower(), unquote(stored)};
    // After the section's last key, or a new section at the end.
    qsizetype insertAt = -1;
    // Blank lines and comments after the last key don't move the insertion point. With "[A]",
    // "x=1", a blank line and "[B]" at 0 to 3, a new key for A goes in at 2, above the blank line.
    for (size_t j = 0; j < m_lines.size(); ++j) {
        if (m_lines[j].section == s
            && (!m_lines[j].key.isEmpty() || m_lines[j].text.trimmed().startsWith(QLatin1Char('['))))
            insertAt = qsizetype(j) + 1;
    }
    if (insertAt < 0) {
        m_lines.push_back(Line{QLatin1Char('[') + section + QLatin1Char(']'), s, QString(), QString()});
        m_lines.push_back(line);
    } else {
        m_lines.insert(m_lines.begin() + insertAt, line);
    }
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Removes the first match only, and leaves the section's header even when no key remains under it.
void IniFile::eraseKey(const QString& section, const QString& key)
{
    const qsizetype i = findKey(section, key);
    if (i >= 0)
        m_lines.erase(m_lines.begin() + i);
}
