/*
 * Builds the whole text in memory and hands it over in one atomic write; the two Save functions
 * differ in how they make a failure known.
 */
#include "engine/list_save.h"

#include "platform/atomic_write.h"
#include "engine/file_copy.h"
#include "engine/job_lines.h"
#include "platform/messages.h"

bool WriteListUtf8(const QStringList& lines, const QString& path, FileAccess access)
{
    // An empty list still gives a three-byte file; one line "a" gives 3 + 1 + 2 = 6 bytes.
    QByteArray data("\xEF\xBB\xBF");
    for (const QString& line : lines) {
        data += line.toUtf8();
        data += "\r\n";
    }
    return AtomicWriteFile(path, data, true, {}, access);
}

bool SaveListUtf8(const QStringList& lines, const QString& path, FileAccess access)
{
    if (WriteListUtf8(lines, path, access))
        return true;
    MessageOK(path + QStringLiteral("\rの書き込みに失敗しました。"));
    return false;
}

bool SaveJobFile(const QStringList& lines, const QString& path, bool jobF)
{
    if (WriteListUtf8(lines, path))
        return true;
    if (jobF) {
        CountJobError();
        ClassifyWriteError(true);
    } else {
        MessageOK(path + QStringLiteral("の書き込みに失敗しました。"));
    }
    return false;
}
