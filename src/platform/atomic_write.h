#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Who may read a new file: Usual gives it 0666 less the umask, as any
// program's new file; Private gives it 0600 (the program's settings and
// logs, which name every file of the user's backups).
enum class FileAccess { Usual, Private };

// Replaces path with data in one step: the data goes to a temporary file in
// the same folder, is flushed to disk, and is renamed over the old file. An
// existing file's permission bits are kept; a new file gets those of access.
// On failure the old file is untouched and LastSystemError() holds the errno.
// beforeReplace, when given, runs once the new data is safely on disk and
// just before it takes the file's name; returning false abandons the write.
bool AtomicWriteFile(const QString& path, const QByteArray& data, bool flushToDisk = true,
                     const std::function<bool()>& beforeReplace = {}, FileAccess access = FileAccess::Usual);
