#include "platform/stored_file.h"

#include "platform/system_error.h"

#include <QFile>

#include <cerrno>

bool ReadStoredFile(const QString& path, QByteArray& data, qint64 limit)
{
    data.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        SetLastSystemError(ENOENT);
        return false;
    }
    // Read one byte past the limit, so a file that grows while it is read is
    // caught too.
    data = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError) {
        data.clear();
        SetLastSystemError(EIO);
        return false;
    }
    if (data.size() > limit) {
        data.clear();
        SetLastSystemError(EFBIG);
        return false;
    }
    return true;
}
