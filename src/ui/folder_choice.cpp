#include "ui/folder_choice.h"

#include "engine/path_routines.h"
#include "engine/selection_rules.h"
#include "platform/messages.h"

#include <QFileDialog>
#include <QStringList>

namespace {

QString DesktopFolderDialog(QWidget* parent, const QString& start)
{
    const QString chosen = QFileDialog::getExistingDirectory(parent, QStringLiteral("フォルダを参照"), start);
    return chosen.isEmpty() ? QString() : AddBackslash(chosen);
}

// Whether folder lies directly below root (and is not root itself).
bool DirectlyBelow(const QString& folder, const QString& root)
{
    const QString base = AddBackslash(root);
    if (base.isEmpty() || folder.size() <= base.size() || !folder.startsWith(base))
        return false;
    return !RemoveBackslash(folder.mid(base.size())).contains(PathDelim);
}

bool DesktopFolderListDialog(QWidget* parent, const QString& root1, const QString& root2, bool freeSelectF,
                             QString& list)
{
    const QString chosen = QFileDialog::getExistingDirectory(parent, QStringLiteral("フォルダを選択"), root1);
    if (chosen.isEmpty())
        return false;
    const QString folder = AddBackslash(chosen);
    if (!freeSelectF && !DirectlyBelow(folder, root1) && !DirectlyBelow(folder, root2)) {
        MessageOK(QStringLiteral("対象の直下以外は選択できません。"));
        return false;
    }
    const QString name = LastFolderName(folder);
    if (IsRevisionFolderName(name))
        return false;
    list = ToggleFolderName(list, name);
    return true;
}

} // namespace

FolderChooser& ChooseFolder()
{
    static FolderChooser chooser = DesktopFolderDialog;
    return chooser;
}

FolderListChooser& ChooseFolderList()
{
    static FolderListChooser chooser = DesktopFolderListDialog;
    return chooser;
}

QString ToggleFolderName(const QString& list, const QString& name)
{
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
