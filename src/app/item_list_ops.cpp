/*
 * Changes an entry's item list, with new items at the front and trimming at the end. Items are
 * matched to files by full path: removing and renaming both go through findByPath, which builds
 * each path with ItemFullPath. RenameItem renames the file on disk first and the listed item after
 * it, so a failed rename leaves the list as it was.
 */
#include "app/item_list_ops.h"

#include "platform/messages.h"
#include "engine/path_routines.h"

#include <QFile>

#include <algorithm>

// The limit is checked before the search for an equal name, so a full list refuses even an item it
// already holds.
bool AddItemTo(TItemList& list, const TItemRec& record, const QString& prefix)
{
    if (list.size() >= size_t(MaxItemCount))
        return false;
    TItemRec item = record;
    item.name = prefix + record.name;
    const size_t window = std::min<size_t>(list.size(), 51);
    for (size_t i = 0; i < window; ++i) {
        if (list[i].name.compare(item.name, Qt::CaseInsensitive) == 0) {
            list.erase(list.begin() + qsizetype(i));
            break;
        }
    }
    list.insert(list.begin(), item);
    return true;
}

QString ItemMarkerName(const Tfilttext& filters, const QString& name)
{
    const QString lower = name.toLower();
    for (int column = 0; column < 3; ++column) {
        for (int group = 0; group < 7; ++group) {
            // The texts lie in one row, three to a group: group 2, column 1 is index 7 and yields
            // "bit4". Only the name is lower-cased here, so a filter text must be lower case to
            // match.
            const QString& text = filters[size_t(3 * group + column)];
            if (!text.isEmpty() && lower.contains(text))
                return QStringLiteral("bit%1").arg(group + 2);
        }
    }
    return QString();
}

// A negative maxCount leaves the list alone; 0 empties it.
void TrimItemList(TItemList& list, int maxCount)
{
    if (maxCount >= 0 && list.size() > size_t(maxCount))
        list.resize(size_t(maxCount));
}

QString ItemFullPath(const TDataRec& entry, const TItemRec& item)
{
    return AbsolutePath(entry.TagetDir, item.name);
}

namespace {

TItemList::iterator findByPath(TDataRec& entry, const QString& path)
{
    return std::find_if(entry.FileList.begin(), entry.FileList.end(), [&](const TItemRec& item) {
        return ItemFullPath(entry, item).compare(path, Qt::CaseInsensitive) == 0;
    });
}

} // namespace

bool RemoveItemByPath(TDataRec& entry, const QString& path)
{
    const auto it = findByPath(entry, path);
    if (it == entry.FileList.end())
        return false;
    entry.FileList.erase(it);
    return true;
}

// Only the name changes; the item keeps its place, size and time.
bool RenameItemPath(TDataRec& entry, const QString& oldPath, const QString& newPath)
{
    const auto it = findByPath(entry, oldPath);
    if (it == entry.FileList.end())
        return false;
    it->name = RelativePath(newPath, entry.TagetDir);
    return true;
}

QString RenameItem(TDataRec* entry, const QString& newName, const QString& folder, const QString& oldName)
{
    const QString base = AddBackslash(folder);
    // A name that is empty or reaches into another folder is no new name for
    // the file: an empty one would become "_(001)", a "/" would move it away.
    if (newName.isEmpty() || newName.contains(PathDelim) || newName == QLatin1String(".")
        || newName == QLatin1String("..")) {
        MessageOK(QStringLiteral("ﾘﾈｰﾑに失敗しました。"));
        return oldName;
    }
    QString result = newName;
    const qsizetype dot = newName.lastIndexOf(QLatin1Char('.'));
    // Looks at the part from the last dot on, so "a.exe" and "a.exe1" both ask, while "a.exe.txt"
    // does not.
    if (dot >= 0 && newName.mid(dot).toLower().contains(QStringLiteral(".exe"))) {
        SoundBeep(3);
        if (!ConfirmYesNo(
                QStringLiteral("このﾌｧｲﾙをﾘﾈｰﾑすると動作に支障をきたす恐れがあります。\r本当にﾘﾈｰﾑしますか？")))
            return oldName;
    }
    // A change of letter case alone skips the numbering, as the file's own old name could count as
    // taken.
    if (AsciiLower(newName) != AsciiLower(oldName))
        result = UniqueFileName(base, newName);
    // QFile::rename refuses a target that exists, so an unchanged name would otherwise be reported
    // as a failure.
    if (result == oldName)
        return oldName;
    if (!QFile::rename(base + oldName, base + result)) {
        MessageOK(QStringLiteral("ﾘﾈｰﾑに失敗しました。"));
        return oldName;
    }
    // Without an entry the file is still renamed; there is just no list to update.
    if (entry)
        RenameItemPath(*entry, base + oldName, base + result);
    return result;
}
