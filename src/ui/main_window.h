#pragma once

#include "app/entry_lookups.h"
#include "app/job_controller.h"
#include "engine/job_log.h"
#include "engine/job_model.h"
#include "ui/item_clipboard.h"
#include "ui/tray_icon.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QStringList>
#include <QTimer>

#include <QPointer>

#include <functional>
#include <map>
#include <memory>

class MainCommands;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTabBar;
class QDBusConnection;
class TBackUpJobThread;
class TDesktopNotifier;
class TGlobalHotKey;
class TShutdownInhibitor;
class TVOVevu;
struct ProgramState;
class TEntryStore;
class TLogPaneView;
class TWindowThreadHost;
class WindowJobTarget;
class TItemListView;
struct CommandState;
struct TDataRec;

// The program's main window: one tab per backup entry with its item list,
// the job log pane, the progress bar and every command. It owns the window
// side of the settings: it reads them at creation and writes them when it is
// hidden and when it is destroyed.
class TParvellMainForm final : public QMainWindow, public TItemClipboardHolder {
    Q_OBJECT
public:
    // state is the run's: the window reads the settings into it at creation
    // and writes them from it; it outlives the window.
    explicit TParvellMainForm(ProgramState& state, QWidget* parent = nullptr);
    ~TParvellMainForm() override;

    ProgramState& state() const { return m_state; }

    // A second start handed its command line over (WParam 1 for "/t").
    void trayOpen3(int wparam);

    // Shows entry index: its items, title, last-backup line and copy commands.
    void ShowEntry(int index);
    void UpdateTitle(int index);
    void UpdateCopyCommands();
    // The window's own procedure allows the commands (on) or not. What is
    // enabled is computed from that, the running job and the open dialogs,
    // so no dialog's end can turn on what a running job turned off.
    void EnableCommands(bool on);
    // The commands computed again from the window's state.
    void RefreshCommands();
    // Held while a modal dialog of the window is open: commands and the
    // tray menu are off, and are computed again when it ends.
    class DialogScope final {
    public:
        explicit DialogScope(TParvellMainForm& window);
        ~DialogScope();
        DialogScope(const DialogScope&) = delete;
        DialogScope& operator=(const DialogScope&) = delete;

    private:
        TParvellMainForm& m_window;
    };
    void EnableItemCommands(bool on);
    // A new entry after the current one; with first, no tab is inserted (the
    // window's first tab takes it). False when the user cancelled.
    bool CreateNewTab(bool first);

    // Seams for the dialogs that later parts of the program bring; nothing
    // assigns them yet. While one is unset its commands are off and their
    // status tips end in "（未実装）"; an assignment takes effect at the next
    // command update (EnableCommands, UpdateCopyCommands, ShowEntry).
    // propertiesDialog returns false when the user cancelled; while it is
    // unset a new entry counts as accepted.
    std::function<bool(int entryIndex)> propertiesDialog;
    std::function<void(const QString& folder)> browseDialog;
    std::function<void()> systemSettingsDialog;
    std::function<void()> versionDialog;
    // The copy at program close, run in its own dialog. It has no command:
    // while it is unset the window closes without the close-time copy.
    std::function<void()> closeTimeCopyDialog;

    // Hands the first selected item to the CAD tool's file manager (a
    // rename in place of a part or assembly file is refused and comes here).
    void SWRenameActionExecute();

    // The resident program: notification area, hot key, window modes and the
    // end of the desktop session (main_window_resident.cpp).
    //
    // Shows the window at start, or keeps it hidden in the notification area.
    // A hidden start shows the window all the same when no tray icon can be
    // seen (tray mode off, or no notification area), and a scheduled run ("/t")
    // does its first-show work and its copies whether the window shows or not.
    void StartWindow(bool visible);
    // Brings the window back from the notification area (tray icon, its open
    // item, the hot key, a second start).
    void ShowFromTray();
    // Brings the window to the front; the window manager decides in the end.
    void ForceForeground();
    // Registers the hot key of the settings (HotkeyC, "Ctrl+Alt+A" form) as a
    // system-wide key; a key registered before is released first, so only
    // the current one works. True when the desktop took it. An empty or
    // unreadable text, a key another program holds and a desktop without
    // system-wide keys all give false without a message.
    bool HotKeySet();
    // Shows or hides the tray icon (the settings dialog sets it to TrayModeF).
    void SetTrayIconVisible(bool visible);
    // The delete command's image: the trash when deletions go there.
    void setDeleteImage(bool recycleF);
    // Enables the tray menu's items for a mode.
    void TrayEnable(Ttrayopenmode mode);
    TTrayIcon* trayIcon() const { return m_tray.get(); }
    TGlobalHotKey* hotKey() const { return m_hotKey.get(); }
    // The desktop session is ending: false (the end refused, after a message
    // when mayInteract) while a job runs; otherwise the program ends without
    // its close-time copy and the answer is true.
    bool sessionEndQuery(bool mayInteract);
    // The line a close in tray mode writes when no notification area is
    // there to keep the program in: the window stays.
    static QString NoTrayCloseNote();

    // The folder the open-folder commands show: the target folder (targetF),
    // else the folder of the first selected item, of the first item, or the
    // target folder.
    QString EntryOpenFolder(bool targetF) const;
    // Searches the log pane upwards from the caret for "Error:".
    void findError();
    // The folder path named in the log row at the caret.
    QString logPathAtCaret() const;

    MainCommands* commands() const { return m_commands; }
    TItemListView* itemList() const { return m_list; }
    QTabBar* tabStrip() const { return m_tabs; }
    TVOVevu* logPane() const { return m_log; }
    QLabel* lastBackUpLabel() const { return m_lastBackUp; }
    QLabel* lastRunNoteLabel() const { return m_lastRunNote; }
    QLabel* previewBox() const { return m_preview; }
    QString lastBackUpMarker() const { return m_markerName; }
    QString jobEntryCaption() const { return m_jobCaption; }
    // The item list shows the newest items first (time order, not reversed).
    bool timeOrderShown() const { return m_sorttype == timesort && !m_sortFlipF; }

    // Files dropped on the item list: copied into folder and listed.
    void dropFilesForTest(const QString& folder, const QStringList& paths) { dropFiles(folder, paths); }

    // The program's own item clipboard (full paths), filled by copy.
    const QStringList& itemClipboard() const { return m_itemClipboard; }
    // The browse dialog and the folder chooser copy and paste through the
    // same clipboard.
    QStringList& itemClipboard() override { return m_itemClipboard; }
    void itemClipboardChanged() override;
    // The current entry's items shown again from the first row, after a
    // dialog changed them.
    void refreshItemList() { refillList(0); }

    // Writes a status line into the log pane.
    void StatusDraw(const QString& text, bool show);
    // Shows in the pane every line written so far.
    void flushLogPane();
    // While the close-time dialog is open the job log goes to its pane; null
    // gives the log back to the window's own pane.
    void setCloseTimePane(TLogPaneView* pane);
    bool closeTimePaneSet() const { return m_closeTimePane != nullptr; }

    // Jobs. StartJob runs the copies the trigger asks for over the current
    // entry or all entries on the job thread; the window stays usable.
    void StartJob(TbackUpState State, bool AllF, bool allmodeF);
    // Every job of the window, its sync-copy and maintenance starters and the
    // close-time dialog runs through this controller.
    TJobController& jobs() { return *m_jobs; }
    // The job settings taken from the system settings.
    TJobSettings jobSettings() const;
    // The current entry's item list re-sorted and shown again.
    void updateFileList();
    // The window's part of a job's start: the log pane cleared, commands and
    // the tray menu off, the stop command on. Runs when the controller
    // starts a job, whoever asked for it.
    void JobStartCom();
    void JobEndCom(bool MessShowF, bool MentemodeF, bool enableONF);
    // The start-time or scheduled-task copy; with AfterCloseF the window
    // closes once the job is done.
    void AppOpenAutoExec(bool AfterCloseF);
    bool jobRunning() const { return m_jobs->running(); }
    // A note of an unattended run (a notice, or a box that took its safe
    // answer): goes to the job log while a job runs, else to the log of the
    // next job (and the pane at the first showing). Always taken.
    bool noteJobLine(const QString& text);
    // True once a scheduled-task run of this process had an error (its job
    // counted one, or it could not start): a "/t" start then ends with a
    // non-zero exit code, so a timer or cron sees the failure.
    bool taskRunFailed() const { return m_taskRunFailed; }
    TJobState& jobState() { return m_job; }

    // Word from unattended runs (main_window_notices.cpp). A scheduled or
    // close-time run that ended with errors, or found a target or mirror
    // folder missing, is told by a desktop notification per entry (unless
    // switched off in the settings); choosing one shows the window on that
    // entry with the run's log. The program does not end while such a
    // notification is open, for at most NotificationWaitMs.
    void notifyRunEnded(bool closeTime);
    // Ends the program, once the notifications of its last run are answered.
    void quitProgram();
    // The bus the notifications go to (tests give a private one); the
    // desktop's session bus is taken at the first notification otherwise.
    void setNotificationBus(const QDBusConnection& bus);
    TDesktopNotifier* notifier() const { return m_notifier.get(); }
    bool quitPending() const { return m_quitPending; }
    static constexpr int NotificationWaitMs = 10 * 60 * 1000;
    TJobLog& jobLog() { return m_jobLog; }
    QProgressBar* progressBar() const { return m_progress; }
    // The cancel button of a copy started from the window (hidden otherwise).
    QPushButton* copyCancelButton() const { return m_copyCancel; }
    // A copy started from the window (paste, drop, copy under a new name)
    // is under way.
    bool windowCopyRunning() const { return m_copyRun != nullptr; }

    // Dialog seams, unset so far like the ones above: the synchronised copy
    // dialog (copy 1 or 2 of the current entry; copy 1 in all mode runs a
    // job and needs none) and the maintenance dialog.
    std::function<void(int copyNo)> syncCopyDialog;
    std::function<void()> maintenanceDialog;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildLayout();
    void connectCommands();
    // What the window shows of the settings after they were read (its
    // rectangle, the log pane, the delete image, the tabs), and what it puts
    // into them before they are written (its rectangle, the log pane, the
    // column widths and the selected row of the current entry).
    void applyLoadedSettings();
    void storeWindowState();
    void saveSettings();
    void setLogPaneHeight(int height);
    CommandState commandState() const;
    TDataRec* currentEntry() const;
    void setTabCaptions(const QStringList& names);
    // The properties dialog over entry index; the tabs show the names after.
    bool editEntry(int index);
    void tabChanged(int index);
    void tabMoved(int from, int to);
    void newEntryCommand();
    void deleteEntryCommand();
    void duplicateEntryCommand();
    void refillList(int selectRow);
    void sortList(Tsorttype2 key);
    // The item list's events and the item commands (main_window_items.cpp).
    void setupItemCommands();
    void openItems();
    void removeFromList();
    void deleteFiles();
    void copyItems();
    void pasteItems();
    // Copies one file of a paste and lists the copy below the selected row.
    // Runs on the copy's worker; the list is changed on the window thread.
    void pasteOneFile(class TWindowCopyRun& run, const QString& source, const QString& destination);
    // False when the pasted file is no file or cannot be listed; record
    // holds its size and time, read off the window thread.
    bool listPastedFile(TDataRec& entry, const QString& path, bool isFile, const TItemRec& record, bool existed,
                        int row);
    void copyItemAs();
    // The kept copies of the first selected item (ファイルの履歴).
    void showFileHistory();
    void startRename();
    void itemEdited(class QTreeWidgetItem* item, int column);
    void previewIcon();
    void dropFiles(const QString& folder, const QStringList& paths);
    void EditShortcutsOff(bool on);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showHelpTopic(int topic);
    void JobEnded();
    // The first-show work: first entry, start line, start-time copy.
    void runFirstShow();
    void setupResident();
    // After a dialog: the tray menu is back to normal unless a job started.
    void trayAfterDialog();
    void openLogPath();
    // The full folder of a row of the item list, with a trailing "/".
    QString rowFolder(int row) const;
    // The title shown while the pointer rests on a copy button.
    QString copyHint(QObject* button) const;
    void setupJobs();
    void stopCommand();

    // Runs a copy loop of the item commands on a worker (window_copy_run.h).
    void runWindowCopy(const std::function<void(class TWindowCopyRun&)>& loop);
    // The progress bar says "中止しています…" from a stop until the end.
    void showStopping(bool on);
    // The end of a scheduled run's job closes the window it is to close.
    void closeAfterTask();

    ProgramState& m_state;
    TEntryStore& m_entries;
    // What the job tells the window, and the controller that runs every job;
    // the job state and log below are the controller's.
    std::unique_ptr<WindowJobTarget> m_jobTarget;
    std::unique_ptr<TJobController> m_jobs;
    TJobState& m_job;
    TJobLog& m_jobLog;
    // Modal dialogs of the window open now: the commands stay off meanwhile.
    int m_dialogsOpen = 0;
    // The window's own procedure allows the commands (off before the first
    // showing and while a start-time copy is prepared).
    bool m_commandsReady = false;

    MainCommands* m_commands = nullptr;
    QTabBar* m_tabs = nullptr;
    TItemListView* m_list = nullptr;
    QLabel* m_preview = nullptr;
    QLabel* m_markerIcon = nullptr;
    QLabel* m_lastBackUp = nullptr;
    // Beside the last-backup line: how the entry's last run went when it
    // had errors or copied nothing for want of subfolders.
    QLabel* m_lastRunNote = nullptr;
    struct RunOutcome {
        int errors = 0;
        bool leftOutF = false;
    };
    std::map<const TDataRec*, RunOutcome> m_runOutcomes;
    void keepRunOutcomes();
    QCheckBox* m_addListBox = nullptr;
    QSplitter* m_splitter = nullptr;
    TVOVevu* m_log = nullptr;
    QPushButton* m_findErrButton = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_copyCancel = nullptr;
    class TWindowCopyRun* m_copyRun = nullptr;

    QTimer m_tabTimer;
    QTimer m_startCopyTimer;
    QTimer m_closeWaitTimer;
    QTimer m_progressResetTimer;
    QTimer m_previewTimer;
    bool m_taskJob = false;       // the running job is a scheduled task's
    bool m_taskRunFailed = false; // see taskRunFailed()
    class QMenu* m_itemMenu = nullptr;
    bool m_editf = false;
    QString m_editOldName;
    QString m_editFolder;
    // The row whose name editor is open for a rename; null otherwise.
    class QTreeWidgetItem* m_renameItem = nullptr;
    QList<QPair<QAction*, QKeySequence>> m_suspendedShortcuts;

    // From the start of a job's procedure to the end of its closing one;
    // written to standard error for benchmarks that ask for it.
    QElapsedTimer m_jobClock;
    std::unique_ptr<TLogPaneView> m_paneView;
    TLogPaneView* m_closeTimePane = nullptr;
    // The pane the job log draws into: the close-time dialog's while it is
    // open, else the window's.
    TLogPaneView* activePane() const;

    Tsorttype2 m_sorttype = timesort;
    bool m_sortFlipF = false;
    bool m_addlistF = true;
    bool m_changingTabs = false;
    QString m_markerName;
    QString m_jobCaption;
    QStringList m_itemClipboard;

    std::unique_ptr<TTrayIcon> m_tray;
    std::unique_ptr<TGlobalHotKey> m_hotKey;
    std::unique_ptr<TShutdownInhibitor> m_inhibitor;
    std::unique_ptr<TDesktopNotifier> m_notifier;
    bool m_quitPending = false;
    QTimer m_notifyWaitTimer;
    void notificationChosen(int entryIndex);
    // Closing in tray mode without a notification area said once why the
    // window stays.
    bool m_noTrayCloseSaid = false;
    // Said in the log pane at the first showing and after the first job's
    // header, so a scheduled run's log file has it too.
    QStringList m_startNotes;
};
