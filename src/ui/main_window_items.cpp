// The item commands of the main window: open, copy, paste, copy as,
// rename, remove from the list, delete, the preview image, and the files
// dropped on the item list.

#include "ui/file_run_question.h"
#include "ui/main_window.h"
#include "ui/window_copy_run.h"

#include "app/program_state.h"
#include "app/item_list_ops.h"
#include "app/item_target_folder.h"
#include "engine/file_copy.h"
#include "engine/file_delete.h"
#include "engine/file_time.h"
#include "engine/folder_checks.h"
#include "engine/path_routines.h"
#include "engine/selection_rules.h"
#include "engine/shell_routines.h"
#include "platform/messages.h"
#include "ui/cad_explorer.h"
#include "ui/file_history_form.h"
#include "ui/item_list_view.h"
#include "ui/main_commands.h"
#include "ui/named_copy_form.h"
#include "ui/widget_routines.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QTimer>

#include <exception>

// Ties the list's signals and the command actions to the handlers below. Two slots answer a
// selection change, and Qt runs them in the order they were connected: first the commands are
// enabled or disabled, then the preview is drawn. The actions are shared with the context menu, so
// an action's enabled state shows there as well.
void TParvellMainForm::setupItemCommands()
{
    MainCommands* c = m_commands;
    connect(m_list, &TItemListView::sortRequested, this, &TParvellMainForm::sortList);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this,
            [this] { EnableItemCommands(m_list->firstSelectedRow() >= 0); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { openItems(); });
    connect(m_list, &QTreeWidget::itemChanged, this, &TParvellMainForm::itemEdited);
    // During a job the preview is left as it is; previewIcon itself would hide it.
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!m_job.JobRunningF)
            previewIcon();
    });
    m_itemMenu = new QMenu(this);
    m_itemMenu->addAction(c->FileOpenAction);
    m_itemMenu->addAction(c->FolderOpenAction);
    m_itemMenu->addAction(c->OpenExplolerAction);
    m_itemMenu->addSeparator();
    m_itemMenu->addAction(c->FileCopyAction);
    m_itemMenu->addAction(c->PasteAction);
    m_itemMenu->addAction(c->CopyAction);
    m_itemMenu->addAction(c->RenameAction);
    m_itemMenu->addSeparator();
    m_itemMenu->addAction(c->DellistAction);
    m_itemMenu->addAction(c->DelFileAction);
    m_itemMenu->addSeparator();
    m_itemMenu->addAction(c->FileHistoryAction);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The state is worked out again right before the popup, so the menu fits the selection at
        // that moment even if no selection change came first.
        EnableItemCommands(m_list->firstSelectedRow() >= 0);
        m_itemMenu->popup(m_list->viewport()->mapToGlobal(at));
    });
    // Every key press starts this single-shot timer anew, so the preview follows only once the
    // keys have rested. Presses at 0, 200 and 400 ms give one timeout, at 1000 ms.
    m_previewTimer.setSingleShot(true);
    m_previewTimer.setInterval(600);
    connect(&m_previewTimer, &QTimer::timeout, this, &TParvellMainForm::previewIcon);
    // A callback and not a stored flag: the answer is worked out from the window's state whenever
    // the list asks, so a job that has just started is already counted.
    m_list->dropsAccepted = [this] { return isEnabled() && !m_job.JobRunningF && m_commands->commandsEnabledF(); };
    m_list->jobRunning = [this] { return bool(m_job.JobRunningF); };
    connect(m_list, &TItemListView::filesDropped, this, [this](const QStringList& paths) {
        activateWindow();
        raise();
        if (const TDataRec* entry = currentEntry())
            dropFiles(entry->TagetDir, paths);
    });
    // A press on the rows drops a preview still waiting from the keyboard and gives back the
    // shortcuts that a name edit had suspended.
    connect(m_list, &TItemListView::rowsPressed, this, [this] {
        m_previewTimer.stop();
        if (m_editf)
            EditShortcutsOff(false);
    });
    connect(m_list, &TItemListView::leftAtTop, this, [this] { m_tabs->setFocus(); });
    connect(m_list, &TItemListView::keyPressed, &m_previewTimer, qOverload<>(&QTimer::start));
    // A refill takes the edited row away with its editor.
    connect(m_list->model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_renameItem = nullptr; });
    // m_renameItem is a bare pointer to an item the list owns. Left set after the row is gone, it
    // would make startRename refuse every later rename, and itemEdited could match a new item at
    // the same address. Removing whichever row clears it.
    connect(m_list->model(), &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { m_renameItem = nullptr; });
    // A cancelled edit (Esc) leaves no rename pending.
    connect(m_list, &TItemListView::editorClosed, this, [this] {
        m_renameItem = nullptr;
        if (m_editf)
            EditShortcutsOff(false);
    });
    // These two only give the shortcuts back. m_renameItem stays set, because an edit that ends by
    // losing the focus still has to reach itemEdited as a rename.
    for (auto ended : {&TItemListView::focusLeft, &TItemListView::escapeReleased}) {
        connect(m_list, ended, this, [this] {
            if (m_editf)
                EditShortcutsOff(false);
        });
    }
    connect(c->CopyAction, &QAction::triggered, this, &TParvellMainForm::copyItemAs);
    connect(c->RenameAction, &QAction::triggered, this, &TParvellMainForm::startRename);
    connect(m_addListBox, &QCheckBox::toggled, this, [this](bool on) { m_addlistF = on; });
    connect(c->FileOpenAction, &QAction::triggered, this, &TParvellMainForm::openItems);
    connect(c->DellistAction, &QAction::triggered, this, &TParvellMainForm::removeFromList);
    connect(c->DelFileAction, &QAction::triggered, this, &TParvellMainForm::deleteFiles);
    connect(c->FileCopyAction, &QAction::triggered, this, &TParvellMainForm::copyItems);
    connect(c->PasteAction, &QAction::triggered, this, &TParvellMainForm::pasteItems);
    connect(c->FileHistoryAction, &QAction::triggered, this, &TParvellMainForm::showFileHistory);
    // Nothing has been copied yet; copyItems and itemClipboardChanged turn the command on once the
    // item clipboard holds a path.
    c->PasteAction->setEnabled(false);
}

// Opens each selected file and, with the add-to-list box on, lists the ones that did open as new
// items. Does nothing while a job runs or without a selection.
void TParvellMainForm::openItems()
{
    TDataRec* entry = currentEntry();
    if (m_job.JobRunningF || !entry || m_list->firstSelectedRow() < 0)
        return;
    // The paths are taken before the trim below, so a selected file is still opened even when the
    // trim drops its row.
    const QStringList paths = m_list->selectedPaths(entry->TagetDir, false);
    if (m_sorttype == timesort && !m_sortFlipF)
        TrimItemList(entry->FileList, entry->maxlistc);
    bool listed = false;
    for (const QString& path : paths) {
        const bool opened = OpenWithApp(QString(), path);
        const QFileInfo info(path);
        // Only regular files that really opened are listed; a folder opens but gets no item.
        if (m_addlistF && opened && info.isFile()) {
            // The item carries the present time, not the file's own modification time, so in time
            // order it counts as just used.
            TItemRec item{RelativePath(path, entry->TagetDir), info.size(),
                          LocalTimeToFileTime(QDateTime::currentDateTime())};
            // AddItemTo stands on the left of the || on purpose: the other way round, the first
            // success would short-circuit the call and later files would not be added.
            listed = AddItemTo(entry->FileList, item, QString()) || listed;
        }
    }
    if (m_addlistF && listed)
        refillList(0);
}

// Takes the selected rows out of the entry's list; the files on disk are not touched. The row
// number is read before the removal, so the refill can select the same position again.
void TParvellMainForm::removeFromList()
{
    TDataRec* entry = currentEntry();
    const int row = m_list->firstSelectedRow();
    if (!entry || row < 0)
        return;
    for (const QString& path : m_list->selectedPaths(entry->TagetDir, false))
        RemoveItemByPath(*entry, path);
    refillList(row);
}

void TParvellMainForm::deleteFiles()
{
    TDataRec* entry = currentEntry();
    const int row = m_list->firstSelectedRow();
    if (!entry || row < 0)
        return;
    const QStringList paths = m_list->selectedPaths(entry->TagetDir, false);
    // Declared outside the loop and handed to each question, so its value lasts from one file to
    // the next within this command but not into the next command.
    bool all = false;
    for (const QString& path : paths) {
        const FileRunStep step =
            AskForEachFile(path + QStringLiteral("\rを削除します。よろしいですか?"), paths.size() > 1, all);
        if (step == FileRunStep::Stop)
            break;
        if (step == FileRunStep::Skip)
            continue;
        // The file may have gone while the question was open. It is passed over without a message,
        // and its row stays in the list.
        if (!QFileInfo::exists(path))
            continue;
        // The row goes only after the file itself has gone to the trash, so a file that could not
        // be moved stays listed.
        if (RecycleDelete(path))
            RemoveItemByPath(*entry, path);
        else // no trash takes it: the file stays and the user hears why
            MessageOK(path + QStringLiteral("\rをごみ箱に移動できませんでした。"));
    }
    refillList(row);
}

void TParvellMainForm::copyItems()
{
    TDataRec* entry = currentEntry();
    if (m_job.JobRunningF || !entry || m_list->firstSelectedRow() < 0)
        return;
    // Full paths are kept, not row numbers, so the clipboard stays usable after the list is
    // sorted, refilled or switched to another entry.
    m_itemClipboard = m_list->selectedPaths(entry->TagetDir, false);
    m_commands->PasteAction->setEnabled(!m_itemClipboard.isEmpty());
}

// Callers change the clipboard through the reference from itemClipboard(), which this window
// cannot notice by itself; this call brings the paste command back in line with it.
void TParvellMainForm::itemClipboardChanged()
{
    m_commands->PasteAction->setEnabled(!m_itemClipboard.isEmpty());
}

// Copies the clipboard's files into the folder of the selected row, or into the entry's target
// folder when no row is selected. A second paste is refused while m_copyRun is set.
void TParvellMainForm::pasteItems()
{
    TDataRec* entry = currentEntry();
    if (m_job.JobRunningF || m_copyRun || !entry)
        return;
    const int row = m_list->firstSelectedRow();
    const QString folder = row >= 0 ? rowFolder(row) : entry->TagetDir;
    // The run works on the clipboard as it was when the paste began.
    const QStringList sources = m_itemClipboard;
    // Folder and sources are captured by value because the loop runs on a worker, while the window
    // stays in use and may change its selection or clipboard.
    runWindowCopy([this, folder, sources](TWindowCopyRun& run) {
        // The folder is checked once for the whole run, and only when there is something to paste;
        // a refusal ends the run before the first copy.
        if (!sources.isEmpty() && !CheckItemTargetFolder(folder))
            return;
        bool all = false;
        for (int k = 0; k < sources.size() && !run.stopRequested(); ++k) {
            run.progress(k + 1, int(sources.size()));
            const QString& source = sources[k];
            const QString destination = folder + QFileInfo(source).fileName();
            // Pasting into the folder a file came from would copy it onto itself, so that file is
            // skipped. The comparison ignores case.
            if (destination.compare(source, Qt::CaseInsensitive) == 0)
                continue;
            if (QFileInfo::exists(destination)) {
                const FileRunStep step = AskForEachFile(
                    QFileInfo(source).fileName() + QStringLiteral("\rと同名のﾌｧｲﾙが存在します。上書きしますか？"),
                    sources.size() > 1, all);
                if (step == FileRunStep::Stop)
                    break;
                if (step == FileRunStep::Skip)
                    continue;
            }
            // A file that cannot be pasted is reported and the run goes on
            // with the next one.
            pasteOneFile(run, source, destination);
        }
    });
}

void TParvellMainForm::pasteOneFile(TWindowCopyRun& run, const QString& source, const QString& destination)
{
    // The clipboard holds only paths, so a source may have been moved or deleted since it was
    // copied.
    if (!QFileInfo::exists(source)) {
        MessageOK(source + QStringLiteral("\rが存在しません。"));
        return;
    }
    // Must be read before the copy, since afterwards the destination exists in either case. It
    // tells listPastedFile whether an older row for this path has to go.
    const bool existed = QFileInfo::exists(destination);
    if (!CopyFileOver(source, destination, run.stopFlag())) {
        // A copy broken off by the user's stop also returns false; only a real failure gets the
        // message.
        if (!run.stopRequested())
            MessageOK(
                QFileInfo(source).fileName()
                + QStringLiteral("\rのｺﾋﾟｰに失敗しました。ﾌｧｲﾙが使用中か、ﾃﾞｨｽｸの空きが足りない可能性があります。"));
        return;
    }
    const bool found = WaitForFile(destination, true);
    const QFileInfo info(destination);
    const bool isFile = found && info.isFile();
    // The path is left empty here: it is relative to the entry's folder, and the entry is only
    // looked up on the window thread. listPastedFile fills it in.
    const TItemRec item{QString(), info.size(), isFile ? LocalTimeToFileTime(info.lastModified()) : 0};
    // Each pasted file goes right below the selected row, and the selection
    // then moves onto it: several files keep their clipboard order.
    run.onWindow([&] {
        // Looked up inside the window step instead of being carried over from pasteItems, because
        // the current entry can change or go while the worker copies.
        TDataRec* entry = currentEntry();
        if (!entry)
            return;
        const int row = m_list->firstSelectedRow();
        if (found && !listPastedFile(*entry, destination, isFile, item, existed, row))
            MessageOK(QStringLiteral("Error:MA_NamedCopy"));
        refillList(row + 1);
    });
}

// Puts the pasted file below the given row, where -1 means no selection and puts it first. An
// exception while listing becomes false, which the caller turns into a message, so it does not
// escape into the copy run.
bool TParvellMainForm::listPastedFile(TDataRec& entry, const QString& path, bool isFile, const TItemRec& record,
                                      bool existed, int row)
{
    try {
        if (!isFile)
            return false;
        // The overwritten file may already be listed; its old row goes first, so the path does not
        // appear twice.
        if (existed)
            RemoveItemByPath(entry, path);
        TItemRec item{RelativePath(path, entry.TagetDir), record.size, record.lastWrite};
        // Kept signed so that the comparison below works for row -1. With 5 items, row 1 inserts
        // at index 2 and row 4 appends; an empty list with row -1 gives -1 < -1, which is false,
        // and appends too.
        const qsizetype count = qsizetype(entry.FileList.size());
        if (row < count - 1)
            entry.FileList.insert(entry.FileList.begin() + (row + 1), item);
        else
            entry.FileList.push_back(item);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Copies one item under a name asked for in a dialog, into the same folder, and lists the copy
// below it. Needs exactly one selected row; the copy itself runs on a worker after the dialog has
// closed.
void TParvellMainForm::copyItemAs()
{
    TDataRec* entry = currentEntry();
    const QList<int> rows = m_list->selectedRows();
    if (m_job.JobRunningF || m_copyRun || !entry || rows.size() != 1)
        return;
    const int row = rows.first();
    const QString folder = rowFolder(row);
    const QString caption = m_list->topLevelItem(row)->text(0);
    QString newName;
    try {
        // The tray menu is off while the dialog is open. Each way out, whether accepted, cancelled
        // or by exception, has to pass trayAfterDialog, or the menu would stay off.
        TrayEnable(Ttrayopenmode::disable);
        TNamedCopyForm form(folder + caption, this);
        const bool accepted = form.exec() == QDialog::Accepted;
        trayAfterDialog();
        if (!accepted)
            return;
        newName = form.newName();
    } catch (const std::exception&) {
        trayAfterDialog();
        MessageOK(QStringLiteral("Error:MA018"));
        return;
    }
    runWindowCopy([this, folder, caption, newName, row](TWindowCopyRun& run) {
        run.progress(1, 1);
        // The chosen name may be another file of the folder: never replace
        // it without asking.
        if (QFileInfo::exists(folder + newName)) {
            SoundBeep(3);
            if (!ConfirmYesNo(newName + QStringLiteral("\rと同名のﾌｧｲﾙが存在します。上書きしますか？")))
                return;
        }
        if (!CopyFileOver(folder + caption, folder + newName, run.stopFlag())) {
            if (!run.stopRequested())
                MessageOK(
                    QStringLiteral("ｺﾋﾟｰに失敗しました。ﾌｧｲﾙが使用中か、ﾃﾞｨｽｸの空きが足りない可能性があります。"));
            return;
        }
        const bool found = WaitForFile(folder + newName, true);
        const QFileInfo info(folder + newName);
        // Size and time are read here on the worker, so that a slow disk does not hold up the
        // window thread.
        const qint64 size = info.size();
        const qint64 lastWrite = found ? LocalTimeToFileTime(info.lastModified()) : 0;
        run.onWindow([&] {
            TDataRec* entry = currentEntry();
            if (found && entry) {
                try {
                    TItemRec item{RelativePath(folder + newName, entry->TagetDir), size, lastWrite};
                    // An overwritten file loses its old row first. The list's size is tested only
                    // after this, because the removal may have shortened it.
                    RemoveItemByPath(*entry, folder + newName);
                    // The cast keeps the comparison unsigned on both sides. With 5 items left, row
                    // 4 gives 5 >= 5 and appends, while row 1 inserts at index 2.
                    if (size_t(row) + 1 >= entry->FileList.size())
                        entry->FileList.push_back(item);
                    else
                        entry->FileList.insert(entry->FileList.begin() + row + 1, item);
                } catch (const std::exception&) {
                    MessageOK(QStringLiteral("Error:MA019"));
                }
            }
            refillList(row + 1);
        });
    });
}

// Opens the name editor on the single selected row. The rename itself happens in itemEdited, which
// relies on the folder, old name and item stored here.
void TParvellMainForm::startRename()
{
    // F2 while a name is edited leaves the edit alone.
    if (m_renameItem)
        return;
    TDataRec* entry = currentEntry();
    const QList<int> rows = m_list->selectedRows();
    m_list->setFocus();
    if (m_editf || m_job.JobRunningF || !entry || rows.size() != 1)
        return;
    QTreeWidgetItem* item = m_list->topLevelItem(rows.first());
    m_editFolder = rowFolder(rows.first());
    // The old name has to be kept apart: by the time itemEdited runs, the item's text is already
    // the typed one.
    m_editOldName = item->text(0);
    if (!QFileInfo::exists(m_editFolder + m_editOldName)) {
        MessageOK(QStringLiteral("対象ﾌｧｲﾙが存在しません。"));
        return;
    }
    // Part and assembly files keep their references only when the CAD
    // tool's own file manager renames them.
    if (IsSolidWorksFile(m_editOldName)) {
        SWRenameActionExecute();
        return;
    }
    // The shortcuts go off before the editor opens, so keys typed into the name do not set off the
    // copy, paste, remove or delete commands on the row.
    EditShortcutsOff(true);
    // Set before editItem, as itemEdited takes a change for a rename only when it comes from this
    // very item.
    m_renameItem = item;
    m_list->editItem(item, 0);
}

// Also runs without a selected row; the path is then empty and the file manager is still started.
void TParvellMainForm::SWRenameActionExecute()
{
    const TDataRec* entry = currentEntry();
    const int row = m_list->firstSelectedRow();
    QString path;
    if (entry && row >= 0)
        path = rowFolder(row) + m_list->topLevelItem(row)->text(0);
    StartCadExplorer(this, m_state.settings, path);
}

void TParvellMainForm::itemEdited(QTreeWidgetItem* item, int column)
{
    // Only the edit started by the rename command renames a file; the edit
    // counts whether it ended with Enter or by the focus moving elsewhere.
    if (!item || item != m_renameItem || column != 0)
        return;
    // Cleared before anything else, so later changes to the item's text are not taken for a second
    // rename.
    m_renameItem = nullptr;
    if (m_editf)
        EditShortcutsOff(false);
    const QString typed = item->text(0);
    if (typed == m_editOldName)
        return;
    // RenameItem gives back the text the row is to show, which need not be what was typed.
    const QString result = RenameItem(currentEntry(), typed, m_editFolder, m_editOldName);
    // setText would emit itemChanged and call this method again. Blocking the widget's signals
    // stops that, while the row still repaints because the model's own signals are not blocked.
    const QSignalBlocker block(m_list);
    item->setText(0, result);
}

// Switches name-edit mode, keeping the four commands' shortcuts in m_suspendedShortcuts until it
// ends. Several signals can end one edit; switching off again with nothing stored changes no
// shortcut.
void TParvellMainForm::EditShortcutsOff(bool on)
{
    m_editf = on;
    MainCommands* c = m_commands;
    if (on) {
        // Already suspended: saving again would record the emptied shortcuts, and the real ones
        // would be lost.
        if (!m_suspendedShortcuts.isEmpty())
            return;
        for (QAction* action : {c->FileCopyAction, c->PasteAction, c->DellistAction, c->DelFileAction}) {
            m_suspendedShortcuts.append({action, action->shortcut()});
            action->setShortcut(QKeySequence());
        }
    } else {
        for (const auto& [action, key] : std::as_const(m_suspendedShortcuts))
            action->setShortcut(key);
        m_suspendedShortcuts.clear();
    }
}

void TParvellMainForm::previewIcon()
{
    TDataRec* entry = currentEntry();
    const int row = m_list->firstSelectedRow();
    if (m_job.JobRunningF || !entry || row < 0) {
        m_preview->hide();
        return;
    }
    // A preview drawn by a selection change makes the one waiting on the key timer needless.
    m_previewTimer.stop();
    const QString path = m_list->selectedPaths(entry->TagetDir, false).value(0);
    // The desktop's icon for the file, or nothing where the theme has none.
    const QIcon icon = GetShellIcon(path);
    if (icon.isNull()) {
        m_preview->hide();
        return;
    }
    m_preview->setPixmap(icon.pixmap(48, 48));
    m_preview->show();
}

// Copies dropped files into the folder on a worker and lists each one as soon as it is there. A
// file that fails is passed over and the loop goes on with the next.
void TParvellMainForm::dropFiles(const QString& folder, const QStringList& paths)
{
    TDataRec* entry = currentEntry();
    if (!entry || m_copyRun)
        return;
    runWindowCopy([this, folder, paths](TWindowCopyRun& run) {
        if (!paths.isEmpty() && !CheckItemTargetFolder(folder))
            return;
        // Trimmed once, before the first file is listed, and only while the newest items are shown
        // first; in other orders the list keeps its length.
        run.onWindow([this] {
            TDataRec* entry = currentEntry();
            if (entry && timeOrderShown())
                TrimItemList(entry->FileList, entry->maxlistc);
        });
        bool copied = false;
        for (int k = 0; k < paths.size() && !run.stopRequested(); ++k) {
            run.progress(k + 1, int(paths.size()));
            const QString& source = paths[k];
            const QString destination = folder + QFileInfo(source).fileName();
            if (destination.compare(source, Qt::CaseInsensitive) == 0)
                continue;
            if (!CopyFileOver(source, destination, run.stopFlag()) || !QFileInfo::exists(destination))
                continue;
            const QFileInfo info(destination);
            const qint64 size = info.size();
            const qint64 lastWrite = LocalTimeToFileTime(info.lastModified());
            copied = true;
            run.onWindow([&] {
                // The entry is fetched afresh for each file. If none is current any more, the copy
                // stays on disk without being listed.
                if (TDataRec* entry = currentEntry()) {
                    AddItemTo(entry->FileList, TItemRec{RelativePath(destination, entry->TagetDir), size, lastWrite},
                              QString());
                    refillList(0);
                }
            });
        }
        // A drop given up is no failed copy.
        if (!copied && !run.stopRequested())
            MessageOK(QStringLiteral("1つ以上のｺﾋﾟｰに失敗しました。ﾌｧｲﾙが使用中か、ﾃﾞｨｽｸの空きがありません。"));
    });
}

// Column 1 of a row holds its subfolder. Empty gives the entry's target folder, while "parts" is
// given its trailing separator and joined to that folder. Callers append a file name directly, so
// the result, TagetDir included, has to end in a separator. A row that does not exist, such as -1,
// gives an empty string.
QString TParvellMainForm::rowFolder(int row) const
{
    const TDataRec* entry = currentEntry();
    const QTreeWidgetItem* item = m_list->topLevelItem(row);
    if (!entry || !item)
        return QString();
    const QString sub = item->text(1);
    return sub.isEmpty() ? entry->TagetDir : AbsolutePath(entry->TagetDir, AddBackslash(sub));
}

void TParvellMainForm::showFileHistory()
{
    TDataRec* entry = currentEntry();
    if (m_job.JobRunningF || !entry || m_list->firstSelectedRow() < 0)
        return;
    const QStringList paths = m_list->selectedPaths(entry->TagetDir, false);
    if (paths.isEmpty())
        return;
    // The index is kept for the callback instead of the entry pointer, so the entry is looked up
    // again each time a file is restored.
    const int index = m_entries.Current();
    // Declared before the form, so it is destroyed after it: the commands come back only once the
    // dialog is gone.
    DialogScope scope(*this);
    TFileHistoryForm form(*entry, paths.first(), this);
    form.restored = [this, index](const TItemRec& item) {
        // The entry cannot go while the window is held by the dialog.
        if (TDataRec* e = m_entries.EntryAt(index)) {
            AddItemTo(e->FileList, item, QString());
            // The restored item is stored in its own entry in any case; the visible list is
            // redrawn only when that entry is the one shown.
            if (index == m_entries.Current())
                updateFileList();
        }
    };
    form.exec();
}
