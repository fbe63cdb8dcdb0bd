#pragma once

#include "app/file_history.h"
#include "engine/data_rec.h"

#include <QDialog>

#include <atomic>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTreeWidget;
class TBackgroundTasks;

// "ファイルの履歴": every kept copy of one working file, in the entry's
// snapshots and its mirror, newest first, with the snapshot's day, the
// copy's time and size and whether it is the working file's contents. A
// copy can be opened, restored over the working file (asked as the browse
// dialog asks, and once more when the working file is newer) or copied
// elsewhere. The copies are found and copied on a worker; the window never
// waits on the disk.
class TFileHistoryForm final : public QDialog {
    Q_OBJECT
public:
    // entry: the settings of the entry the file belongs to (its item list
    // is not used); path: the working file or any copy of it.
    TFileHistoryForm(const TDataRec& entry, const QString& path, QWidget* parent = nullptr);
    ~TFileHistoryForm() override;

    // What the window that opened it does. Unset hooks do nothing, except
    // the two defaults noted.
    // A restored working file, to be listed in the entry's items.
    std::function<void(const TItemRec& item)> restored;
    // Opens a copy with the desktop's application (default: OpenWithApp).
    std::function<bool(const QString& path)> openFile;
    // Where "別の場所にコピー" puts the copy: a file path, empty for Cancel
    // (default: a save-file dialog).
    std::function<QString(const QString& suggested)> chooseDestination;

    // The search or a copy is under way.
    bool busy() const { return m_busy; }
    const TFileHistory& history() const { return m_history; }
    QTreeWidget* versionList() const { return m_list; }
    QLabel* workingLabel() const { return m_working; }
    QLabel* statusLabel() const { return m_status; }
    QPushButton* openButton() const { return m_openButton; }
    QPushButton* restoreButton() const { return m_restoreButton; }
    QPushButton* copyButton() const { return m_copyButton; }

    // Searches the copies anew.
    void refresh();
    void openSelected();
    void restoreSelected();
    void copySelected();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showHistory();
    void enableButtons();
    const TFileVersion* selectedVersion() const;
    void setBusy(bool busy);
    void restoreChecked(const TFileVersion& version, bool workingExists, qint64 workingSize, qint64 workingMtime,
                        bool workingNewer);

    TDataRec m_entry;
    QString m_path;
    TFileHistory m_history;
    bool m_busy = false;
    std::shared_ptr<std::atomic_bool> m_stop;
    std::unique_ptr<TBackgroundTasks> m_tasks;

    QLabel* m_working = nullptr;
    QTreeWidget* m_list = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_openButton = nullptr;
    QPushButton* m_restoreButton = nullptr;
    QPushButton* m_copyButton = nullptr;
    QPushButton* m_closeButton = nullptr;
};

// The caption of the command that opens the window, in the item list and
// in the browse dialog.
QString FileHistoryCaption();
