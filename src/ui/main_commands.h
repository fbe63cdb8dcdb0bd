#pragma once

#include <QObject>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class QToolBar;
class QTabBar;
struct TDataRec;

// What the enabling rules look at.
// The dialogs the window has been given. A command whose dialog is missing
// is off, and its status tip ends in "（未実装）".
struct DialogsPresent {
    bool properties = true;
    bool browse = true;
    bool syncCopy = true;
    bool maintenance = true;
    bool systemSettings = true;
    bool version = true;
};

struct CommandState {
    bool allModeF = false;
    bool jobRunning = false;
    int lastErrorCount = 0;
    bool printLev4F = true;
    bool itemSelected = false;
    const TDataRec* entry = nullptr; // the current entry
    bool hasSyncPaths1 = false;      // both folders of synchronised copy 1 are set
    bool hasSyncPaths2 = false;
    // Modal dialogs of the window open now.
    int dialogsOpen = 0;
    DialogsPresent dialogs;
};

// Rule E's one answer: the commands that start jobs or change entries are on
// only when the window's procedure allows them (ready), no job runs and no
// dialog of the window is open.
bool CommandsOn(bool ready, const CommandState& state);

// Every command of the main window with its caption, key, image and hint,
// the menu bar, the three tool bars and the tab menu, and the rules that
// enable them.
class MainCommands final : public QObject {
    Q_OBJECT
public:
    explicit MainCommands(QMainWindow* window);

    // Rule E: on for the window's idle state, off while a job or a modal
    // dialog runs (CommandsOn decides from ready and the state). Applies
    // rules C's copy parts and I as well.
    void enableCommands(bool ready, const CommandState& state);
    // Rule C: the copy commands' captions, images and states for the entry.
    void updateCopyCommands(const CommandState& state);
    // Rule I: the item commands.
    void enableItemCommands(bool on, const CommandState& state);

    bool commandsEnabledF() const { return m_commandsEnabledF; }

    QAction* BackUpAction = nullptr;
    QAction* RevisionCopyAction = nullptr;
    QAction* MirrorCopyAction = nullptr;
    QAction* OptionCopy1Action = nullptr;
    QAction* OptionCopy2Action = nullptr;
    QAction* AutoCopyExecAction = nullptr;
    QAction* StopAction = nullptr;
    QAction* ALLBackUpAction = nullptr;
    QAction* CreateNewBackUpAction = nullptr;
    QAction* DeleteBackUpItemAction = nullptr;
    QAction* CopyBackUpItemAction = nullptr;
    QAction* BackUpPropertyAction = nullptr;
    QAction* MenteAction = nullptr;
    QAction* SystemPropertyAction = nullptr;
    QAction* FolderOpenAction = nullptr;
    QAction* FolderOpenAction2 = nullptr;
    QAction* OpenExplolerAction = nullptr;
    QAction* OpenExplolerAction2 = nullptr;
    QAction* OpenLogAction = nullptr;
    QAction* OpenLogAction2 = nullptr;
    QAction* FindErrAction = nullptr;
    QAction* EditAllCopyAction = nullptr;
    QAction* AppCloseAction = nullptr;
    QAction* OpenHelpAction = nullptr;
    QAction* HelpSearchAction = nullptr;
    QAction* HelpBlockAcAction = nullptr;
    QAction* VersionAction = nullptr;
    QAction* FileOpenAction = nullptr;
    QAction* FileCopyAction = nullptr;
    QAction* PasteAction = nullptr;
    QAction* CopyAction = nullptr;
    QAction* RenameAction = nullptr;
    QAction* DellistAction = nullptr;
    QAction* DelFileAction = nullptr;
    // The kept copies of the selected item (ファイルの履歴).
    QAction* FileHistoryAction = nullptr;

    QToolBar* BackUpBar = nullptr;
    QToolBar* FileBar = nullptr;
    QToolBar* SettingsBar = nullptr;
    QMenu* TabMenu = nullptr;
    // The tab strip, enabled with rule E when set.
    QTabBar* TabStrip = nullptr;

    // Button captions that differ from the menu captions.
    QString buttonText(QAction* action) const;

private:
    // Turns off the commands whose dialog is missing and marks their status
    // tips; a command whose dialog is there keeps its state and hint.
    void applyDialogs(const CommandState& state);
    QAction* make(const QString& caption, const QString& image, const QString& hint = QString());
    void buildMenus(QMenuBar* bar);
    void buildToolBars(QMainWindow* window);
    void setButtonText(QAction* action, const QString& text);

    QMainWindow* m_window;
    bool m_commandsEnabledF = false;
};
