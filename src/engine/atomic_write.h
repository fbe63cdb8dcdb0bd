#pragma once

#include <QByteArray>
#include <QString>

// Replaces path with data in one step: the data goes to a temporary file in
// the same folder, is flushed to disk, and is renamed over the old file. An
// existing file's permission bits are kept. On failure the old file is
// untouched and LastSystemError() holds the errno.
bool AtomicWriteFile(const QString& path, const QByteArray& data, bool flushToDisk = true);
