#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// A standard INI file held in memory: sections and keys are found without
// letter case, values are trimmed, a value in double quotes loses them.
// Integers are decimal (a "$" prefix reads hexadecimal); Booleans are written
// as "1" or "0" and any non-zero integer reads as true. Lines the file had
// (comments, other sections) are kept in place when it is saved. Saving
// replaces the file in one step.
class IniFile final {
public:
    IniFile() = default;
    explicit IniFile(const QString& path) { load(path); }

    // Reads the file; a missing file is an empty one. False only when an
    // existing file cannot be read. A byte-order mark selects UTF-8 or
    // UTF-16; without one the text is UTF-8 when valid, else Shift-JIS.
    bool load(const QString& path);
    // Writes the file back whole (UTF-8, "\r\n" line ends). False on failure.
    bool save() const;
    bool saveAs(const QString& path) const;

    const QString& path() const { return m_path; }

    bool hasKey(const QString& section, const QString& key) const;
    QString readString(const QString& section, const QString& key, const QString& fallback) const;
    int readInteger(const QString& section, const QString& key, int fallback) const;
    bool readBool(const QString& section, const QString& key, bool fallback) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);
    void eraseKey(const QString& section, const QString& key);

    // The file's text as it would be saved.
    QByteArray serialize() const;
    void parse(const QByteArray& bytes);

private:
    struct Line {
        QString text;    // the line as read or written
        QString section; // lower-cased section it belongs to
        QString key;     // lower-cased key, empty for other lines
        QString value;
    };
    qsizetype findKey(const QString& section, const QString& key) const;

    QString m_path;
    std::vector<Line> m_lines;
};
