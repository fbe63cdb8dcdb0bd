/*
 * Decides which folders may be picked and toggles names in a "|"-separated list, both without
 * regard to letter case.
 */
#include "app/folder_list_rules.h"

#include <QStringList>

#include "engine/path_routines.h"

namespace {

// With root "/data/", "/data/docs/" leaves "docs" and passes, while "/data/docs/old/" leaves
// "docs/old" and fails.
bool directlyBelow(const QString& folder, const QString& root)
{
    if (root.isEmpty() || folder.size() <= root.size())
        return false;
    if (folder.left(root.size()).compare(root, Qt::CaseInsensitive) != 0)
        return false;
    // The rest is one folder name with its trailing "/".
    const QString rest = RemoveBackslash(folder.mid(root.size()));
    return !rest.isEmpty() && !rest.contains(PathDelim);
}

bool sameFolder(const QString& a, const QString& b)
{
    // An unset root matches nothing, not even an empty folder.
    return !b.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

bool IsPickableFolder(const QString& folder, const QString& root1, const QString& root2, bool freeSelect)
{
    if (freeSelect)
        return true;
    if (sameFolder(folder, root1) || sameFolder(folder, root2))
        return false;
    return directlyBelow(folder, root1) || directlyBelow(folder, root2);
}

QString ToggleFolderName(const QString& list, const QString& name)
{
    // With "docs|img", toggling "IMG" gives "docs" and toggling "new" gives "new|docs|img". Empty
    // parts are dropped, so an empty list yields just the name.
    QStringList names = NormalizeFolderList(list).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0) {
            names.removeAt(i);
            return names.join(QLatin1Char('|'));
        }
    }
    names.prepend(name);
    return names.join(QLatin1Char('|'));
}
