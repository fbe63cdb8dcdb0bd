#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// No file the program stores grows anywhere near this: a settings file holds
// a few lines per entry, a folder's data file two lines per file of one
// folder. A larger one is damaged, and reading it whole would only cost
// memory (a 300 MB data file once took 1.5 GB).
inline constexpr qint64 StoredFileLimit = qint64(64) << 20;

// Reads a whole stored file. False when it cannot be opened or read, or when
// it is larger than limit (errno EFBIG in LastSystemError()).
bool ReadStoredFile(const QString& path, QByteArray& data, qint64 limit = StoredFileLimit);
