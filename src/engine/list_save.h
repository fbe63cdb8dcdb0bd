#pragma once

#include "platform/atomic_write.h"

#include <QString>
#include <QStringList>

// Writes the lines as UTF-8 with a byte-order mark, "\r\n" after each line.
// The file is replaced whole: a failed write leaves the old file as it was.
// A new file is made readable as access says.
bool WriteListUtf8(const QStringList& lines, const QString& path, FileAccess access = FileAccess::Usual);

// As WriteListUtf8; on failure MessageOK path + "\rの書き込みに失敗しました。".
bool SaveListUtf8(const QStringList& lines, const QString& path, FileAccess access = FileAccess::Usual);

// As WriteListUtf8. On failure during a job (jobF) the job's error count goes
// up and the write error is classified and reported in the job log; outside a
// job MessageOK path + "の書き込みに失敗しました。".
bool SaveJobFile(const QStringList& lines, const QString& path, bool jobF);
