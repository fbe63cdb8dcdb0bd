#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

// A real folder tree in a temporary directory, removed afterwards.
class TempTree final {
public:
    TempTree();

    // The root with a trailing "/".
    QString root() const;
    // root() + relative.
    QString path(const QString& relative) const;

    // Writes a file (creating its folders) and returns its full path.
    QString write(const QString& relative, const QByteArray& content);
    // Creates a folder (and parents) and returns its full path with "/".
    QString mkdir(const QString& relative);
    // Sets a file's last-write time.
    static void setModified(const QString& fullPath, const QDateTime& time);

    static QByteArray read(const QString& fullPath);

private:
    QTemporaryDir m_dir;
};
