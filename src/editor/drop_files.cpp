/*
 * Collects local paths from dropped URLs; a null or URL-less drop leaves the list empty.
 */
#include "editor/drop_files.h"

#include <QMimeData>
#include <QUrl>

void GetDropFiles(const QMimeData* data, QStringList& list)
{
    list.clear();
    if (!data || !data->hasUrls())
        return;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            list << url.toLocalFile();
    }
}
