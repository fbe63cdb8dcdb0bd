#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// No file the program stores grows anywhere near this: a settings file holds
// a few lines per entry, a folder's data file two lines per file of one
// folder. A larger one is damaged, and reading it whole would only cost
// memory (a 300 MB data file once took 1.5 GB).
inline constexpr qint64 StoredFileLimit = qint64(64) << 20;

// Opens a stored file for reading, only when it is a regular file (a link to
// one counts). Nothing else under the name is opened at all: a pipe would
// wait for a writer for ever, a device may act on being opened. Returns the
// descriptor, or -1 with errno set (EISDIR for a folder, EINVAL for
// anything else that is not a regular file).
int OpenStoredFile(const QString& path);

// Reads a whole stored file (see OpenStoredFile). False when it cannot be opened or read, or when
// it is larger than limit (errno EFBIG in LastSystemError()).
bool ReadStoredFile(const QString& path, QByteArray& data, qint64 limit = StoredFileLimit);
