#pragma once

#include "app/entry_lookups.h"
#include "engine/data_rec.h"

#include <QDialog>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

class QMenu;
class QPushButton;
class QTreeView;
class QVBoxLayout;
class TFolderTreeModel;
class TItemListView;
class TBackgroundTasks;

struct ProgramState;

// What both folder choosers share: the folder tree on the left, the plain
// files of the current folder on the right, the tree timer, the listing and
// its sorting, F5 and the Explorer button. The choosers add their own boxes
// below and decide what a tree click means.
class TFolderChooserBase : public QDialog {
    Q_OBJECT
public:
    // Entry whose colour filters mark the listed files.
    int ActiveColorIndex = 0;
    // 0: the file pane lists every file; 1: programs only.
    quint8 Dlgfiltmode = 0;

    QString currentFolder() const { return m_current; }
    QTreeView* FolderTree = nullptr;
    TItemListView* FileView = nullptr;
    QPushButton* ExplorerButton = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* HelpButton = nullptr;

    // Lists the current folder; with reload it is read again unless it is
    // the folder listed last. The folder is read off the window thread: its
    // rows appear when the reading is done, and a reading that a newer one
    // overtook is dropped.
    void ListFolder(bool reload);
    // A look at the disk is under way (the start folder's check, a typed
    // folder's check, a listing).
    bool busy() const { return m_pendingChecks > 0 || m_listingPending || m_fillingRest; }
    // The listing after a folder change: newest first, read again.
    void ListNewest();
    // A click on a column header of the file pane.
    void columnClicked(Tsorttype2 key);

protected:
    // state gives the colour marks of the listed files and the program that
    // opens folders.
    TFolderChooserBase(const ProgramState& state, bool showHidden, const QString& sizeCaption, QWidget* parent);
    ~TFolderChooserBase() override;

    // Called when the tree's selection moves to folder.
    virtual void folderSelected(const QString& folder) = 0;
    // Called after each listing.
    virtual void listed() { }
    // The size column's click re-sorts in the chooser's own way.
    virtual bool sizeColumnSorts() const { return true; }
    // Selects folder in the tree (fallback as SelectTreeFolder has it).
    bool selectFolder(const QString& folder, const QString& fallback);
    // Checks off the window thread that folder is an absolute path of an
    // existing folder, then calls then(ok) on the window thread. With
    // message a failed check says so first.
    void checkFolder(const QString& folder, bool message, std::function<void(bool ok)> then);
    void applyFileMask();
    // Shows m_listing in the file pane.
    void showListing();
    // Adds the next part of a long listing to the pane.
    void fillMore(quint64 filling, size_t from);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void refreshTree();

    const ProgramState& m_state;
    QVBoxLayout* m_lower = nullptr; // where each chooser puts its own boxes
    QMenu* m_paneMenu = nullptr;
    TFolderTreeModel* m_tree = nullptr;
    QString m_current;
    QString m_mask = QStringLiteral("*.*");
    QString m_lastListed;
    TItemList m_listing;
    Tsorttype2 m_sort = noSort;
    bool m_reverse = false;
    QTimer m_treeTimer;

private:
    std::unique_ptr<TBackgroundTasks> m_tasks;
    std::shared_ptr<std::atomic_bool> m_stopListing;
    quint64 m_generation = 0;
    bool m_listingPending = false;
    int m_pendingChecks = 0;
    // Counts the user's moves (a folder picked, a path typed): a check
    // answered after a later move is dropped.
    quint64 m_navigation = 0;
    quint64 m_filling = 0;      // the filling of the pane under way
    bool m_fillingRest = false; // rows of a long listing still to be added
};

// The folder the choosers start at when the one given is missing: the
// user's home folder.
QString ChooserFallbackFolder();
