#pragma once

#include "app/entry_lookups.h"
#include "app/file_open_settings.h"
#include "app/open_items.h"

#include <QDialog>
#include <QKeySequence>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTreeView;
class TBackgroundTasks;
class TFileHistoryForm;
struct ProgramState;
class TFileListModel;
class TFolderTreeModel;
class TNameEditDelegate;
struct TDataRec;
struct TFolderListing;

// "ファイルを開く": browses a folder of the current entry (its target
// folder, a snapshot "BackUp yyyy_mm_dd", any other folder), opens files with
// their applications, lists them in the entry's items, restores files of a
// snapshot into the target folder, and copies, pastes, renames and deletes
// files of the folder it shows. Folders are read off the window thread; a
// listing that a newer one has overtaken is dropped. Commands on rows act on
// the folder the rows came from.
class TFileOpenForm final : public QDialog {
    Q_OBJECT
public:
    // startFolder: the folder shown first; itemClipboard: the program's item
    // clipboard, shared with the main window.
    // Lists and edits the items of state's current entry.
    TFileOpenForm(ProgramState& state, const QString& startFolder, QStringList& itemClipboard,
                  QWidget* parent = nullptr);
    ~TFileOpenForm() override;

    // What the dialog asks of the window that opened it. Unset hooks do nothing.
    // A CAD file is renamed by the CAD tool's explorer, not in place.
    std::function<void(const QString& path)> openWithCadExplorer;
    // The current entry's item list changed: the window shows it again.
    std::function<void()> itemListChanged;
    // The window shows the item list newest first (it is trimmed before opening).
    std::function<bool()> itemListInTimeOrder;
    // A restore's result line for the window's log pane.
    std::function<void(const QString& line)> reportResult;
    // Opening a file with its application (default: the desktop's opener)
    // and a folder with the file explorer.
    FileOpener openFile;
    std::function<void(const QString& folder)> openFolder;

    // The name filter: with SeikihF str is a regular expression, else a
    // plain text matched literally. False (the caption then shows the
    // compiler's message and the filter stays) when str is not valid.
    bool AWKFilterSet(const QString& str, bool SeikihF);
    const QString& findchar() const { return m_findchar; }

    // The folder selected in the tree and the folder the file list shows.
    const QString& currentFolder() const { return m_currentFolder; }
    const QString& listedFolder() const { return m_lastListed; }
    // A folder listing is under way.
    bool listingPending() const { return m_startPending || m_pendingGeneration != 0; }
    bool editing() const { return m_editF; }
    bool listChanged() const { return m_listChangedF; }

    QTreeView* fileList() const { return m_list; }
    TFileListModel* fileModel() const { return m_model; }
    QTreeView* folderTree() const { return m_tree; }
    TFolderTreeModel* folderModel() const { return m_treeModel; }
    QComboBox* filterBox() const { return m_filterBox; }
    QCheckBox* afterCloseBox() const { return m_afterCloseChk; }
    QCheckBox* addListBox() const { return m_addListChk; }
    QProgressBar* progressBar() const { return m_progress; }
    QPushButton* copyCancelButton() const { return m_copyCancel; }
    // A copy started here is under way.
    bool copyRunning() const { return m_copyRun != nullptr; }
    QTimer* treeTimer() { return &m_treeTimer; }
    QLabel* previewBox() const { return m_preview; }

    // The commands, named as in the menus.
    QAction* ItemOpen = nullptr;
    QAction* Additem = nullptr;
    QAction* OpenExplorer = nullptr;
    QAction* CopyAction = nullptr;
    QAction* PasteAction = nullptr;
    QAction* MoveMainFolderB = nullptr;
    QAction* CopyFile1 = nullptr;
    QAction* rename = nullptr;
    QAction* Delete1 = nullptr;
    QAction* CutAction = nullptr; // hidden, without action: keeps Ctrl+X from the list
    QAction* OpenExplorer2 = nullptr;
    QAction* PasteAction2 = nullptr;
    QAction* MoveMainFolderAll = nullptr;
    // The kept copies of the first selected file (ファイルの履歴).
    QAction* FileHistory = nullptr;
    // Called with the history window before it runs (tests drive it here).
    std::function<void(TFileHistoryForm&)> historyOpened;

    // Lists the folder shown in the tree again (F5).
    void refreshList();
    // Sort by a column as a click on its header does.
    void columnClicked(Tsorttype2 key);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildLayout();
    void buildMenus();
    void loadPlacement();
    void savePlacement();
    TDataRec* entry() const;

    // Lists the current folder: read again (reload) or the rows sorted
    // anew; then selectRow is selected, or the row of keepName/keepDate.
    void listFolder(Tsorttype2 key, bool flipF, int selectRow, bool reload, const QString& keepName = QString(),
                    const QString& keepDate = QString());
    void takeListing(quint64 generation, TFolderListing& listing, int selectRow, const QString& keepName,
                     const QString& keepDate, bool final);
    void listNewest(int selectRow = 0);
    void selectListRow(int row);
    void enableCommands();
    bool inSnapshotOfEntry(const QString& folder) const;
    void treeFolderSelected();
    void updatePreview();

    QList<int> selectedRows() const;
    int firstSelectedRow() const;
    QStringList selectedPaths(bool all) const;

    // Open, list, restore (file_open_form.cpp).
    void openSelected(bool addOnly);
    void restoreFiles(bool allMode);
    void showFileHistory();
    // Runs a copy loop on a worker with the progress strip and its cancel
    // button; the dialog's copy commands wait until it has ended.
    void runCopy(const std::function<void(class TWindowCopyRun&)>& loop);

    // File operations (file_open_file_ops.cpp).
    void copyCommand();
    void pasteCommand();
    // On the copy's worker; the row is shown on the window thread.
    void copyOneFile(class TWindowCopyRun& run, const QString& source, const QString& destination);
    void dropFiles(const QStringList& paths);
    void copyAsCommand();
    void startRename();
    void renameAccepted(int row, const QString& text);
    void editEnded();
    void EditShortcutsOff(bool on);
    void deleteCommand();
    void enablePaste();

    ProgramState& m_state;
    QStringList& m_itemClipboard;
    QString m_startFolder;
    QString m_currentFolder;
    QString m_lastListed;
    QString m_fileMask = QStringLiteral("*.*");
    QString m_findchar;
    bool m_AddListF = true;
    bool m_editF = false;
    Tsorttype2 m_sortType = noSort;
    bool m_sortFlipF = false;
    bool m_listChangedF = false;
    bool m_firstSelection = true;
    bool m_selectingTree = false;
    bool m_shown = false;
    bool m_startPending = false; // the start folder is being checked
    bool m_closed = false;
    int m_editRow = -1;
    QString m_editOldName;
    QList<QPair<QAction*, QKeySequence>> m_suspendedShortcuts;

    quint64 m_generation = 0;
    quint64 m_pendingGeneration = 0;
    // The files of the last reading of a folder before the filter: a new
    // filter shows its rows from these at once, then from a new reading.
    std::unique_ptr<TFolderListing> m_unfiltered;
    bool m_filterChanged = false;
    bool m_quickShown = false;
    std::shared_ptr<std::atomic_bool> m_stopListing;
    std::unique_ptr<TBackgroundTasks> m_tasks;

    TFileOpenDlgSettings m_placement;

    QSplitter* m_splitter = nullptr;
    QWidget* m_leftPane = nullptr;
    QComboBox* m_filterBox = nullptr;
    QTreeView* m_tree = nullptr;
    TFolderTreeModel* m_treeModel = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_explorerButton = nullptr;
    QPushButton* m_updateButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_helpButton = nullptr;
    QCheckBox* m_afterCloseChk = nullptr;
    QCheckBox* m_addListChk = nullptr;
    class TColumnFitter* m_fitter = nullptr;
    QTreeView* m_list = nullptr;
    TFileListModel* m_model = nullptr;
    TNameEditDelegate* m_delegate = nullptr;
    QLabel* m_preview = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_copyCancel = nullptr;
    class TWindowCopyRun* m_copyRun = nullptr;
    std::optional<int> m_closeAfterCopy;
    QMenu* m_listMenu = nullptr;
    QMenu* m_treeMenu = nullptr;

    QTimer m_treeTimer;
    QTimer m_previewTimer;
    QTimer m_progressResetTimer;
};

// Runs the dialog modally for the current entry, starting in startFolder.
// hooks are copied onto the dialog before it is shown.
struct TFileOpenHooks {
    std::function<void(const QString& path)> openWithCadExplorer;
    std::function<void()> itemListChanged;
    std::function<bool()> itemListInTimeOrder;
    std::function<void(const QString& line)> reportResult;
};
// The log pane's line after a restore into target.
QString RestoreResultLine(int restored, int failed, const QString& target);
int RunFileOpenDialog(QWidget* parent, ProgramState& state, const QString& startFolder, QStringList& itemClipboard,
                      const TFileOpenHooks& hooks);
