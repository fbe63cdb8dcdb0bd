/*
 * Runs the two folder choosers as modal dialogs and keeps, for each, a replaceable function
 * through which the rest of the program asks for folders. A caller invokes what ChooseFolder or
 * ChooseFolderList returns.
 */
#include "ui/folder_choice.h"

#include "engine/path_routines.h"
#include "engine/selection_rules.h"
#include "platform/messages.h"
#include "ui/dir_select_form.h"
#include "ui/folder_select_form.h"

#include <QStringList>

namespace {

QString ProgramFolderDialog(QWidget* parent, const ProgramState& state, const QString& start, int colourEntry)
{
    TDirSelectForm form(state, start, parent);
    form.ActiveColorIndex = colourEntry;
    if (form.exec() != QDialog::Accepted)
        return QString();
    return AddBackslash(form.chosenFolder());
}

bool ProgramFolderListDialog(QWidget* parent, const ProgramState& state, const QString& root1, const QString& root2,
                             bool freeSelectF, int colourEntry, QString& list)
{
    TFolderSelectForm form(state, root1, root2, list, parent);
    // Set before exec, because the form reads both fields while it is open.
    form.ActiveColorIndex = colourEntry;
    form.freeselectF = freeSelectF;
    if (form.exec() != QDialog::Accepted)
        return false;
    list = form.folderList();
    return true;
}

} // namespace

FolderChooser& ChooseFolder()
{
    // Returned by reference: a function assigned to it answers later calls too.
    static FolderChooser chooser = ProgramFolderDialog;
    return chooser;
}

FolderListChooser& ChooseFolderList()
{
    static FolderListChooser chooser = ProgramFolderListDialog;
    return chooser;
}
