#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Replaces path with data in one step: the data goes to a temporary file in
// the same folder, is flushed to disk, and is renamed over the old file. An
// existing file's permission bits are kept. On failure the old file is
// untouched and LastSystemError() holds the errno.
// beforeReplace, when given, runs once the new data is safely on disk and
// just before it takes the file's name; returning false abandons the write.
bool AtomicWriteFile(const QString& path, const QByteArray& data, bool flushToDisk = true,
                     const std::function<bool()>& beforeReplace = {});
