/*
 * Opens the given files and, with moveF, lists them through AddItemTo. Each goes to the top, so
 * the last path listed ends up first.
 */
#include "app/open_items.h"

#include "app/item_list_ops.h"
#include "engine/file_time.h"
#include "engine/path_routines.h"

#include <QDateTime>
#include <QFileInfo>

#include <exception>

bool OpenAndListItems(TDataRec& entry, const QStringList& paths, bool moveF, bool addOnlyF, bool trimF,
                      const FileOpener& open)
{
    bool listed = false;
    try {
        // Trimming comes before adding, so the list can end up longer than maxlistc.
        if (trimF)
            TrimItemList(entry.FileList, entry.maxlistc);
        for (const QString& path : paths) {
            // With addOnlyF open is not called; an empty open counts as not opened.
            const bool opened = !addOnlyF && open && open(path);
            if (!moveF || !(addOnlyF || opened))
                continue;
            const QFileInfo info(path);
            if (!info.isFile())
                continue;
            const TItemRec item{RelativePath(path, entry.TagetDir), info.size(),
                                LocalTimeToFileTime(QDateTime::currentDateTime())};
            AddItemTo(entry.FileList, item, QString());
            listed = true;
        }
    } catch (const std::exception&) {
        // Items listed so far stay.
    }
    return listed;
}
