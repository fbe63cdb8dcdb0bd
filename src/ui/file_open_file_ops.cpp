// The browse dialog's file operations on the folder its list shows: copy to
// the item clipboard, paste, dropped files, copy under a new name, rename in
// place and delete to the trash.

#include "ui/file_run_question.h"
#include "ui/file_open_form.h"

#include "app/program_state.h"
#include "app/item_list_ops.h"
#include "engine/file_copy.h"
#include "engine/file_delete.h"
#include "engine/file_time.h"
#include "engine/folder_checks.h"
#include "engine/path_routines.h"
#include "engine/selection_rules.h"
#include "engine/shell_routines.h"
#include "platform/messages.h"
#include "editor/drop_files.h"
#include "ui/file_list_model.h"
#include "ui/named_copy_form.h"
#include "ui/window_copy_run.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTreeView>

#include <exception>

namespace {

// Files of the system's own folders are never copied in by a drop.
const QString SystemFolder = QStringLiteral("/usr/");

// Without a delimiter lastIndexOf gives -1 and mid(0) returns the whole text; "/a/b.txt" gives
// "b.txt".
QString fileNameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(PathDelim) + 1);
}

// The same file under two spellings (a link on the way counts): copying it
// onto itself is nothing to do. Names that differ only in letter case are
// different files here.
bool sameFile(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    // canonicalFilePath resolves links and is empty for a path that does not exist. The empty
    // check keeps two missing files from counting as one, and a destination that is not there yet
    // compares as different.
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// Reads size and time from the disk at the moment of the call, so it belongs after the copy has
// ended.
TItemRec recordOf(const QString& path)
{
    const QFileInfo info(path);
    return TItemRec{info.fileName(), info.size(), LocalTimeToFileTime(info.lastModified())};
}

} // namespace

void TFileOpenForm::enablePaste()
{
    // The list's and the tree's paste follow the same item clipboard. The constructor calls this
    // too, since the caller hands the clipboard in and it may already hold paths.
    const bool any = !m_itemClipboard.isEmpty();
    PasteAction->setEnabled(any);
    PasteAction2->setEnabled(any);
}

// Copy and paste -------------------------------------------------------------

void TFileOpenForm::copyCommand()
{
    // While a name is being edited only the name's text goes to the desktop clipboard and the item
    // clipboard stays as it was. Otherwise the full paths of the selected rows are kept for
    // pasteCommand.
    const int row = firstSelectedRow();
    if (row < 0)
        return;
    if (m_editF) {
        CopyTextToClipboard(m_model->item(row).name);
        return;
    }
    m_itemClipboard = selectedPaths(false);
    enablePaste();
}

void TFileOpenForm::pasteCommand()
{
    // The target is the folder chosen in the tree, which may be ahead of the rows shown. Folder
    // and sources are copied into the loop, so choosing another folder or copying other files
    // during the run does not redirect it.
    const QString folder = m_currentFolder;
    if (m_editF || m_copyRun || folder.isEmpty())
        return;
    const QStringList sources = m_itemClipboard;
    runCopy([this, folder, sources](TWindowCopyRun& run) {
        bool all = false;
        for (int k = 0; k < sources.size() && !run.stopRequested(); ++k) {
            run.progress(k + 1, int(sources.size()));
            const QString& source = sources[k];
            const QString name = fileNameOf(source);
            const QString destination = folder + name;
            // Tested before the overwrite question; otherwise pasting into the folder the files
            // came from would ask to replace each file with itself.
            if (sameFile(source, destination))
                continue;
            if (QFileInfo::exists(destination)) {
                const FileRunStep step = AskForEachFile(
                    name + QStringLiteral("\rと同名のﾌｧｲﾙが存在します。上書きしますか？"), sources.size() > 1, all);
                if (step == FileRunStep::Stop)
                    break;
                if (step == FileRunStep::Skip)
                    continue;
            }
            copyOneFile(run, source, destination);
        }
    });
}

// Copies one file and then shows its row; shared by pasteCommand and copyAsCommand. It runs inside
// a runCopy loop, so it reaches the list and its model through onWindow only. The caller has to
// ask about overwriting beforehand, because nothing here does.
void TFileOpenForm::copyOneFile(TWindowCopyRun& run, const QString& source, const QString& destination)
{
    if (!QFileInfo::exists(source)) {
        MessageOK(source + QStringLiteral("\rが存在しません。"));
        return;
    }
    // Noted before the copy, since afterwards the destination exists either way. An overwritten
    // file may already have a row, which has to go before the new one comes.
    const bool existed = QFileInfo::exists(destination);
    // A copy cut short by the user also returns false, so the stop request is looked at before a
    // failure is reported.
    if (!CopyFileOver(source, destination, run.stopFlag())) {
        if (!run.stopRequested())
            MessageOK(
                fileNameOf(source)
                + QStringLiteral("\rのｺﾋﾟｰに失敗しました。ﾌｧｲﾙが使用中か、ﾃﾞｨｽｸの空きが足りない可能性があります。"));
        return;
    }
    WaitForFile(destination, true);
    if (!QFileInfo::exists(destination))
        return;
    const TItemRec record = recordOf(destination);
    // The lambda refers to locals of this call, so it has to have run by the time onWindow
    // returns.
    run.onWindow([&] {
        int anchor = firstSelectedRow();
        // Pasted into the folder chosen in the tree before its files were
        // listed: the listing shows the copy.
        if (destination.left(destination.lastIndexOf(PathDelim) + 1) != m_model->folder()) {
            listNewest();
            return;
        }
        // The copy's row goes right below the selected row, whatever the order.
        if (existed) {
            // With row 5 selected and the old row at 2, the removal moves the selected row to 4;
            // the anchor follows and the copy lands at 5, right below it. With nothing selected
            // the anchor is -1 and the copy goes to row 0.
            const int old = m_model->rowOfPath(destination);
            if (old >= 0) {
                m_model->removeItem(old);
                if (old < anchor)
                    --anchor;
            }
        }
        const int row = std::min(anchor + 1, m_model->rowCount());
        m_model->insertItem(row, record);
        selectListRow(row);
        enableCommands();
    });
}

// Dropped files ---------------------------------------------------------------

namespace {

bool overList(QWidget* dialog, QTreeView* list, const QPoint& at)
{
    // The drop position is in the dialog's coordinates, so the viewport's rectangle is mapped
    // there. The viewport leaves out the column headers, and a drop on them is refused.
    QWidget* client = list->viewport();
    return QRect(client->mapTo(dialog, QPoint(0, 0)), client->size()).contains(at);
}

} // namespace

void TFileOpenForm::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt sends move events only after the enter event was accepted. Whether the spot will do is
    // decided in dragMoveEvent, and dropEvent then takes URLs only.
    const QMimeData* data = event->mimeData();
    if (data && (data->hasUrls() || data->hasText()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TFileOpenForm::dragMoveEvent(QDragMoveEvent* event)
{
    if (isEnabled() && overList(this, m_list, event->position().toPoint())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TFileOpenForm::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (!isEnabled() || !data || !data->hasUrls() || !overList(this, m_list, event->position().toPoint())) {
        event->ignore();
        return;
    }
    // Reporting a copy, whatever the source proposed, keeps the source from removing its originals
    // as it would after a move.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    QStringList paths;
    GetDropFiles(data, paths);
    dropFiles(paths);
}

void TFileOpenForm::dropFiles(const QStringList& paths)
{
    activateWindow();
    raise();
    // The folder of the rows shown counts here, not the tree's choice as in pasteCommand: files
    // dropped on a listing go where that listing is.
    const QString folder = m_model->folder();
    if (folder.isEmpty() || m_copyRun)
        return;
    runCopy([this, folder, paths](TWindowCopyRun& run) {
        bool all = false;
        // Failures are gathered and told once after the loop, and the list is read anew once if at
        // least one file arrived. A stop by the user does not count as a failure.
        bool success = true;
        bool copied = false;
        for (int k = 0; k < paths.size() && !run.stopRequested(); ++k) {
            run.progress(k + 1, int(paths.size()));
            const QString& source = paths[k];
            const QString destination = folder + fileNameOf(source);
            if (sameFile(source, destination))
                continue;
            if (source.startsWith(SystemFolder, Qt::CaseInsensitive)) {
                MessageOK(source + QStringLiteral(" はｺﾋﾟｰできません。"));
                continue;
            }
            if (QFileInfo::exists(destination)) {
                const FileRunStep step = AskForEachFile(
                    destination + QStringLiteral("\rと同名のファイルが存在します。上書きしてよろしいですか?"), true,
                    all);
                if (step == FileRunStep::Stop)
                    break;
                if (step == FileRunStep::Skip)
                    continue;
            }
            if (CopyFileOver(source, destination, run.stopFlag()))
                copied = true;
            else if (!run.stopRequested())
                success = false;
        }
        if (copied)
            run.onWindow([this] { listNewest(); });
        if (!success)
            MessageOK(QStringLiteral("ｺﾋﾟｰに失敗しました。ﾌｧｲﾙが使用中か、ﾃﾞｨｽｸの空きがありません。"));
    });
}

// Copy under a new name -------------------------------------------------------

void TFileOpenForm::copyAsCommand()
{
    // One name can be given at a time, so exactly one row must be selected.
    const QList<int> rows = selectedRows();
    if (m_editF || m_copyRun || rows.size() != 1)
        return;
    const QString source = m_model->path(rows.first());
    QString newName;
    try {
        TNamedCopyForm form(source, this);
        if (form.exec() != QDialog::Accepted)
            return;
        newName = form.newName();
    } catch (const std::exception&) {
        MessageOK(QStringLiteral("Error:FO004"));
        return;
    }
    if (newName.isEmpty())
        return;
    const QString destination = m_model->folder() + newName;
    runCopy([this, source, destination, newName](TWindowCopyRun& run) {
        run.progress(1, 1);
        // The typed name may be another file of the folder: it is not
        // replaced without asking.
        if (QFileInfo::exists(destination) && !sameFile(source, destination)) {
            SoundBeep(3);
            if (!ConfirmYesNo(newName + QStringLiteral("\rと同名のﾌｧｲﾙが存在します。上書きしますか？")))
                return;
        }
        copyOneFile(run, source, destination);
    });
}

// Rename in place -------------------------------------------------------------

void TFileOpenForm::startRename()
{
    m_list->setFocus();
    if (m_editF)
        return;
    const QList<int> rows = selectedRows();
    if (rows.size() != 1)
        return;
    // The current row need not be part of the selection; when it is not, the one selected row is
    // renamed.
    int row = m_list->currentIndex().row();
    if (row < 0 || !rows.contains(row))
        row = rows.first();
    const QString name = m_model->item(row).name;
    if (IsSolidWorksFile(name)) {
        // CAD files keep their references only when the CAD tool renames them.
        if (openWithCadExplorer)
            openWithCadExplorer(m_model->path(row));
        return;
    }
    // The edit state is set before the editor opens, because renameAccepted drops a name that
    // arrives without m_editF or for another row.
    EditShortcutsOff(true);
    m_editRow = row;
    m_editOldName = name;
    const QModelIndex index = m_model->index(row, TFileListModel::NameColumn);
    m_list->setCurrentIndex(index);
    m_list->edit(index);
    // indexWidget also returns an index's open editor. Null means that none opened, and without
    // editEnded the shortcuts would stay off.
    if (!m_list->indexWidget(index))
        editEnded();
}

void TFileOpenForm::renameAccepted(int row, const QString& text)
{
    if (!m_editF || row != m_editRow)
        return;
    // The edit ends before the checks below, so the shortcuts are back whichever way the method
    // returns.
    const QString oldName = m_editOldName;
    editEnded();
    m_listChangedF = true;
    // The row must still hold the old name: the rows may have changed since the editor opened, and
    // the number alone could then point at another file.
    if (text == oldName || row >= m_model->rowCount() || m_model->item(row).name != oldName)
        return;
    const QString result = RenameItem(entry(), text, m_model->folder(), oldName);
    // The row takes the name RenameItem returned, not the text that was typed.
    m_model->renameItem(row, result);
    m_list->setFocus();
}

void TFileOpenForm::editEnded()
{
    // One edit can lead here several times, from the accepted name, the delegate's end signal, a
    // model reset or the closing dialog. Only the first call finds m_editF set and restores the
    // shortcuts.
    if (m_editF)
        EditShortcutsOff(false);
    m_editRow = -1;
}

void TFileOpenForm::EditShortcutsOff(bool on)
{
    m_editF = on;
    if (on) {
        // A second switch-off would save the empty sequences set by the first one and lose the
        // real keys.
        if (!m_suspendedShortcuts.isEmpty())
            return;
        for (QAction* action : {CutAction, CopyAction, PasteAction, Delete1}) {
            m_suspendedShortcuts.append({action, action->shortcut()});
            action->setShortcut(QKeySequence());
        }
    } else {
        for (const auto& [action, key] : std::as_const(m_suspendedShortcuts))
            action->setShortcut(key);
        m_suspendedShortcuts.clear();
    }
}

// Delete ----------------------------------------------------------------------

void TFileOpenForm::deleteCommand()
{
    // Kept for the new listing, where selectListRow clamps it: deleting rows 3 and 4 of five
    // leaves three rows and selects row 2.
    const int anchor = firstSelectedRow();
    TDataRec* e = entry();
    if (m_editF || anchor < 0)
        return;
    // The paths are taken before the first question, so the loop does not depend on the rows
    // staying as they are.
    const QStringList paths = selectedPaths(false);
    bool all = false;
    for (const QString& path : paths) {
        const FileRunStep step =
            AskForEachFile(path + QStringLiteral("\rを削除します。よろしいですか?"), paths.size() > 1, all);
        if (step == FileRunStep::Stop)
            break;
        if (step == FileRunStep::Skip)
            continue;
        if (!QFileInfo::exists(path))
            continue;
        if (RecycleDelete(path)) {
            // The item leaves the entry's list only after the trash has taken the file; a skipped,
            // missing or refused file keeps its item.
            if (e)
                RemoveItemByPath(*e, path);
        } else {
            // No trash takes it: the file stays, and the user hears why.
            MessageOK(path + QStringLiteral("\rをごみ箱に移動できませんでした。"));
        }
    }
    m_listChangedF = true;
    listNewest(anchor);
}
