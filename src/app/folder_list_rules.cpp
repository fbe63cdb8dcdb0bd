#include "app/folder_list_rules.h"

#include "engine/path_routines.h"

namespace {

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

bool sameFolder(const QString& a, const QString& b) { return !b.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0; }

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
    QString normal = NormalizeFolderList(list);
    const QString wrapped = (QLatin1Char('|') + normal + QLatin1Char('|')).toLower();
    const qsizetype at = wrapped.indexOf(QLatin1Char('|') + name.toLower() + QLatin1Char('|'));
    if (at < 0)
        return normal.isEmpty() ? name : name + QLatin1Char('|') + normal;
    if (at == 0)
        return normal.remove(0, qMin(normal.size(), name.size() + 1));
    // at is where "|" + name starts in the wrapped text, so the "|" before the
    // name sits at at - 1 in the list.
    return normal.remove(at - 1, name.size() + 1);
}
