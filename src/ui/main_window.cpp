/*
 * Builds the main window of the backup program and ties its entries, item list, log and commands
 * together. The constructor creates the commands, the layout and the jobs, connects them and loads
 * the settings; runFirstShow finishes the start at the first show event. Tabs and m_entries run in
 * the same order, and ShowEntry brings one entry into the list, the title and the commands. While
 * code changes the tabs it sets m_changingTabs, so that tabChanged does not answer. commandState
 * gathers the facts that decide which commands are enabled, and closeEvent chooses between staying
 * open, hiding and ending.
 */
#include "ui/main_window.h"

#include "app/display_scale.h"
#include "app/help_contexts.h"
#include "app/entry_store.h"
#include "app/item_list_ops.h"
#include "app/item_target_folder.h"
#include "app/program_state.h"
#include "app/system_settings.h"
#include "engine/file_copy.h"
#include "engine/file_delete.h"
#include "engine/file_time.h"
#include "engine/folder_checks.h"
#include "engine/job_host_relay.h"
#include "platform/messages.h"
#include "engine/path_routines.h"
#include "engine/shell_routines.h"
#include "ui/desktop_notifier.h"
#include "ui/dialog_help.h"
#include "ui/global_hot_key.h"
#include "ui/help_window.h"
#include "ui/image_set.h"
#include "ui/shutdown_inhibitor.h"
#include "editor/vovevu.h"
#include "ui/item_list_view.h"
#include "ui/log_pane_view.h"
#include "ui/main_commands.h"
#include "ui/window_job_target.h"
#include "ui/window_texts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <exception>

namespace {

// Passed to NewEntry as the base name, both for a new tab and for the entry that replaces the last
// one deleted.
const QString NewEntryBaseName = QStringLiteral("BackUpList");

// Qt lays windows out in device-independent pixels, which are the 96-dpi
// units the settings store: no further scaling applies.
DisplayGeometry windowDisplay()
{
    DisplayGeometry geometry;
    // Without a primary screen the geometry goes back as it was default-constructed.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        geometry.virtualScreen = screen->virtualGeometry();
    return geometry;
}

} // namespace

// m_jobs is built on *m_jobTarget, and m_job and m_jobLog are taken from m_jobs. Members are
// initialised in the order of their declaration, so the class has to declare them in this order
// too.
TParvellMainForm::TParvellMainForm(ProgramState& state, QWidget* parent)
    : QMainWindow(parent), m_state(state), m_entries(state.entries),
      m_jobTarget(std::make_unique<WindowJobTarget>(*this)),
      m_jobs(std::make_unique<TJobController>(*m_jobTarget, state.entries)), m_job(m_jobs->state()),
      m_jobLog(m_jobs->log())
{
    setObjectName(QStringLiteral("TParvellMainForm"));
    setWindowTitle(TitleBase);
    setMinimumSize(480, 380);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    // The probe is installed before Refresh, and both come before the settings are loaded and the
    // window rectangle is applied.
    m_state.display.SetProbe(windowDisplay);
    m_state.display.Refresh();

    // The order matters: buildLayout connects the error button to an action of m_commands, m_tabs
    // exists only after buildLayout, and connectCommands attaches to widgets that buildLayout
    // created.
    m_commands = new MainCommands(this);
    buildLayout();
    m_commands->TabStrip = m_tabs;
    setupJobs();
    connectCommands();

    for (QTimer* timer : {&m_tabTimer, &m_startCopyTimer, &m_closeWaitTimer, &m_progressResetTimer})
        timer->setSingleShot(true);
    m_tabTimer.setInterval(200);
    m_startCopyTimer.setInterval(m_state.timing.startCopyMs);
    m_closeWaitTimer.setInterval(m_state.timing.taskCloseWaitMs);
    m_progressResetTimer.setInterval(2000);
    // The tab is read when the timer fires, not when it was started, so the entry shown is the one
    // the user ended on.
    connect(&m_tabTimer, &QTimer::timeout, this, [this] {
        if (m_tabs->currentIndex() >= 0)
            ShowEntry(m_tabs->currentIndex());
    });
    // A scheduled run ends the program (or, handed over to a hidden window,
    // goes back to the notification area) once its job is done: at the job's
    // end, or when this wait runs out first and nothing runs any more; while
    // a job still runs the close would be refused, so the wait starts again.
    connect(&m_closeWaitTimer, &QTimer::timeout, this, [this] {
        if (m_jobs->running())
            m_closeWaitTimer.start();
        else
            close();
    });
    // The dialogs later parts bring; each failure to open one is reported
    // with its code and the window stays usable.
    auto runDialog = [this](const std::function<void()>& dialog, const char* code) {
        if (!dialog)
            return;
        // The scope stands outside the try block, so it is still open while the error message
        // shows: the commands and the tray come back only after that message is closed.
        DialogScope scope(*this);
        try {
            dialog();
        } catch (const std::exception&) {
            MessageOK(QString::fromLatin1(code));
        }
    };
    connect(m_commands->BackUpPropertyAction, &QAction::triggered, this, [this, runDialog] {
        if (m_jobs->running())
            return;
        runDialog(
            [this] {
                // runDialog receives this wrapper, which is never empty, so its own test cannot
                // tell that propertiesDialog is unset. Without this test the call would throw and
                // be reported as an error.
                if (propertiesDialog)
                    editEntry(m_entries.Current());
            },
            "Error:MA009");
        // runDialog has swallowed any std::exception by now, so the entry is drawn again whether
        // the dialog was accepted, cancelled or failed.
        ShowEntry(m_entries.Current());
        m_commands->PasteAction->setEnabled(!m_itemClipboard.isEmpty());
    });
    // The hook is read when the action is triggered, so a dialog assigned after construction is
    // still found; until then the command does nothing.
    connect(m_commands->SystemPropertyAction, &QAction::triggered, this,
            [this, runDialog] { runDialog(systemSettingsDialog, "Error:MA020"); });
    connect(m_commands->VersionAction, &QAction::triggered, this,
            [this, runDialog] { runDialog(versionDialog, "Error:MA013"); });
    // The two hidden accelerator labels: Alt+L to the item list, Alt+T to the tabs.
    auto* listKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_L), this);
    connect(listKey, &QShortcut::activated, this, [this] { m_list->setFocus(); });
    auto* tabKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_T), this);
    connect(tabKey, &QShortcut::activated, this, [this] { m_tabs->setFocus(); });
    connect(m_commands->HelpSearchAction, &QAction::triggered, this, [this] { showHelpTopic(HelpContext::Index); });
    // While the pointer rests on a copy button the title names what it copies.
    for (QAction* action : {m_commands->RevisionCopyAction, m_commands->MirrorCopyAction, m_commands->OptionCopy1Action,
                            m_commands->OptionCopy2Action}) {
        // widgetForAction gives null for an action that is not on the bar. The filter sends the
        // button's Enter and Leave events to eventFilter, which swaps the title.
        if (QWidget* button = m_commands->BackUpBar->widgetForAction(action))
            button->installEventFilter(this);
    }
    auto* helpKey = new QAction(this);
    helpKey->setShortcut(QKeySequence::HelpContents);
    connect(helpKey, &QAction::triggered, this, [this] { showHelpTopic(HelpContext::MainWindow); });
    addAction(helpKey);
    connect(&m_progressResetTimer, &QTimer::timeout, this, [this] { m_progress->setValue(0); });

    ProcessFlags& flags = m_state.process.flags;
    m_sorttype = timesort;
    m_sortFlipF = false;
    m_addlistF = true;
    // Loading waits until here because applyLoadedSettings writes to the splitter, the tabs and
    // the delete action, which must all exist by then.
    LoadSystemSettings(m_state);
    applyLoadedSettings();
    TSystemSettings& settings = m_state.settings;
    m_commands->ALLBackUpAction->setChecked(settings.AllModeF);
    // General commands stay off until runFirstShow enables them, so nothing can be started on a
    // window whose entry is not shown yet.
    EnableCommands(false);
    // A store with another version mark restarts the OpenC count at 1 and gets the current mark,
    // so this happens once per store and mark.
    if (m_entries.VersionMark() != QLatin1String("1.48")) {
        settings.OpenC = 1;
        m_entries.SetVersionMark(QStringLiteral("1.48"));
    }
    setupResident();
    HotKeySet();
    m_commands->HelpBlockAcAction->setVisible(settings.HelpBlockMenuF);
    // The flag is cleared only after the action's visibility was set from it. With OpenC at 101
    // and the flag on, the menu item still shows in this run although the setting is now off.
    if (settings.OpenC > 100)
        settings.HelpBlockMenuF = false;
    setDeleteImage(settings.RecycleDeleteF);
    Q_UNUSED(flags);
}

TParvellMainForm::~TParvellMainForm()
{
    // The list's model is reset while the children are destroyed, after
    // this window's own part is gone: its signals must not reach it.
    m_list->model()->disconnect(this);
    // Saving comes before FreeAllEntries because storeWindowState writes the column widths and the
    // selection into the current entry. Nothing is saved when the setup was never finished or the
    // load failed.
    const ProcessFlags& flags = m_state.process.flags;
    if (m_state.settings.SetupDoneF && !flags.loadFailedF)
        saveSettings();
    m_entries.FreeAllEntries();
    // The help window goes with the program's window.
    delete THelpWindow::existing();
}

void TParvellMainForm::buildLayout()
{
    auto* upper = new QWidget;
    auto* upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    upperLayout->setSpacing(0);

    m_tabs = new QTabBar;
    m_tabs->setMovable(true);
    m_tabs->setExpanding(false);
    m_tabs->setDocumentMode(true);
    m_tabs->setContextMenuPolicy(Qt::CustomContextMenu);
    // One empty tab is there from the start: setTabCaptions or the first CreateNewTab gives it its
    // text. It is added before connectCommands attaches currentChanged, so it does not start the
    // tab timer.
    m_tabs->addTab(QString());
    upperLayout->addWidget(m_tabs);

    // The preview of the selected item stands in a strip of its own at the
    // list's top right, so it never covers a column, whatever the width.
    auto* listRow = new QWidget;
    auto* listRowLayout = new QHBoxLayout(listRow);
    listRowLayout->setContentsMargins(0, 0, 0, 0);
    listRowLayout->setSpacing(2);
    m_list = new TItemListView;
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    listRowLayout->addWidget(m_list, 1);
    auto* previewStrip = new QWidget;
    // The strip keeps its width while the preview label is hidden, so the list does not change
    // width when a preview comes or goes.
    previewStrip->setFixedWidth(52);
    auto* previewLayout = new QVBoxLayout(previewStrip);
    previewLayout->setContentsMargins(0, 28, 0, 0);
    m_preview = new QLabel;
    m_preview->setFixedSize(52, 52);
    m_preview->setFrameShape(QFrame::Panel);
    m_preview->setFrameShadow(QFrame::Sunken);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->hide();
    previewLayout->addWidget(m_preview);
    previewLayout->addStretch(1);
    listRowLayout->addWidget(previewStrip);
    upperLayout->addWidget(listRow, 1);

    auto* bottomBar = new QWidget;
    bottomBar->setFixedHeight(20);
    auto* bottomLayout = new QHBoxLayout(bottomBar);
    bottomLayout->setContentsMargins(2, 0, 10, 0);
    m_markerIcon = new QLabel;
    m_markerIcon->setFixedSize(16, 16);
    m_lastBackUp = new QLabel;
    m_lastRunNote = new QLabel;
    m_lastRunNote->setObjectName(QStringLiteral("lastRunNote"));
    m_addListBox = new QCheckBox(QStringLiteral("開いたｱｲﾃﾑを上位に移動(&A)"));
    m_addListBox->setChecked(true);
    bottomLayout->addWidget(m_markerIcon);
    bottomLayout->addWidget(m_lastBackUp);
    bottomLayout->addWidget(m_lastRunNote, 1);
    bottomLayout->addWidget(m_addListBox);
    upperLayout->addWidget(bottomBar);

    auto* lower = new QWidget;
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 5);
    lowerLayout->setSpacing(0);
    m_log = new TVOVevu;
    SetUpLogPane(m_log);
    // Called by the pane for the rows it draws. It colours a path found in the row blue, and marks
    // the first columns of a row that contains "Error:".
    m_log->OnUserClientTextDraw = [](TVOVevu* pane, int row, int, int dx1, int dy1, int dx2, int dy2) {
        const LogRowPath path = PathInLogLine(*pane, row);
        if (path.found) {
            // The path is cut to the text the row really has. With a row of 30 characters and a
            // path of 10 starting at 25, min(30, 35) - 25 leaves 5 characters to colour; a
            // negative start is drawn from column 0, and a length of 0 or less draws nothing.
            const int start = std::max(path.start, 0);
            const int length = std::min(pane->RowTextLen(row), path.start + int(path.path.size())) - start;
            if (length > 0)
                pane->SetTxtColor2(start, row, length, Qt::blue, pane->Color, true, dx1, dy1, dx2, dy2);
        }
        if (pane->Row(row).contains(QStringLiteral("Error:")))
            pane->SetTxtColor2(0, row, std::min(5, pane->RowTextLen(row)), Qt::black, Qt::red, false, dx1, dy1, dx2,
                               dy2);
    };
    m_log->OnFindNoHit = [](TEditorModel*, const QString&) { MessageOK(QStringLiteral("見つかりませんでした。")); };
    // Lets eventFilter see double clicks on the log text, which arrive at the viewport and not at
    // the pane itself.
    m_log->viewport()->installEventFilter(this);
    lowerLayout->addWidget(m_log, 1);

    auto* status = new QWidget;
    status->setFixedHeight(26);
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(2, 1, 5, 1);
    m_findErrButton = new QPushButton(QStringLiteral("Err検索(&R)"));
    // A click must not take the focus, since OpenExplolerAction looks at whether the log has it to
    // decide what to open.
    m_findErrButton->setFocusPolicy(Qt::NoFocus);
    connect(m_findErrButton, &QPushButton::clicked, m_commands->FindErrAction, &QAction::trigger);
    // A QPushButton does not follow a QAction by itself, so each change of the action is carried
    // over to the button's enabled state.
    connect(m_commands->FindErrAction, &QAction::changed, m_findErrButton,
            [this] { m_findErrButton->setEnabled(m_commands->FindErrAction->isEnabled()); });
    m_progress = new QProgressBar;
    m_progress->setTextVisible(false);
    statusLayout->addWidget(m_findErrButton);
    statusLayout->addWidget(new QLabel(QStringLiteral("進行状況")));
    statusLayout->addWidget(m_progress, 1);
    m_copyCancel = new QPushButton(QStringLiteral("キャンセル"));
    m_copyCancel->setFocusPolicy(Qt::NoFocus);
    m_copyCancel->hide();
    statusLayout->addWidget(m_copyCancel);
    lowerLayout->addWidget(status);

    m_splitter = new QSplitter(Qt::Vertical);
    m_splitter->addWidget(upper);
    m_splitter->addWidget(lower);
    m_splitter->setHandleWidth(4);
    m_splitter->setChildrenCollapsible(false);
    // The same 175 is used in setLogPaneHeight as the least room for the upper part; the two have
    // to change together. With stretch factors 1 and 0, extra window height goes to the upper
    // part.
    upper->setMinimumHeight(175);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    setCentralWidget(m_splitter);
    resize(737, 480);
}

void TParvellMainForm::applyLoadedSettings()
{
    const TSystemSettings& settings = m_state.settings;
    setGeometry(settings.WindowRect);
    setLogPaneHeight(settings.SplitterPos);
    setDeleteImage(settings.RecycleDeleteF);
    // With no entries the tab from buildLayout is left as it is, for CreateNewTab(true) to name.
    if (m_entries.EntryCount() > 0)
        setTabCaptions(m_entries.Names());
    // A damaged store was reported and put back for the next start: this
    // run ends once control returns to the event loop.
    if (m_state.process.flags.loadFailedF)
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

// Gives the log pane the wanted height and the upper part the rest. In a splitter 480 high, a
// height of 100 gives 380 and 100. If the splitter is only 200 high and 150 is wanted, the total
// is taken as 325, giving 175 and 150, which QSplitter then scales to the real room.
void TParvellMainForm::setLogPaneHeight(int height)
{
    const int total = std::max(m_splitter->height(), height + 175);
    m_splitter->setSizes({total - height, height});
}

void TParvellMainForm::setDeleteImage(bool recycleF)
{
    m_commands->DelFileAction->setIcon(
        GetNamedIcon(recycleF ? QStringLiteral("trash") : QStringLiteral("delete"), CommandImages()));
}

// Copies what the user arranged on screen into the settings and the current entry. It only fills
// the records; saveSettings writes them out.
void TParvellMainForm::storeWindowState()
{
    TSystemSettings& settings = m_state.settings;
    // For a maximised or minimised window normalGeometry holds the size to restore to; the plain
    // geometry stands in when that is not valid.
    settings.WindowRect = normalGeometry().isValid() ? normalGeometry() : geometry();
    const QList<int> sizes = m_splitter->sizes();
    settings.SplitterPos = std::max(0, sizes.size() == 2 ? sizes.at(1) : DefaultLogPaneHeight);
    if (TDataRec* current = m_entries.CurrentRec()) {
        // The widths of columns 0, 1 and 3 are kept, in the fields numbered 1, 2 and 4; column 2
        // has no stored width here. With no row selected firstSelectedRow is negative and row 0 is
        // stored.
        current->ColumnWidth1 = m_list->columnWanted(0);
        current->ColumnWidth2 = m_list->columnWanted(1);
        current->ColumnWidth4 = m_list->columnWanted(3);
        current->SelectFileItem = std::max(0, m_list->firstSelectedRow());
    }
}

void TParvellMainForm::saveSettings()
{
    // After a failed load the settings in memory are not the user's own, and writing them would
    // overwrite the store that was put back for the next start.
    if (m_state.process.flags.loadFailedF)
        return;
    storeWindowState();
    SaveSystemSettings(m_state);
}

void TParvellMainForm::connectCommands()
{
    MainCommands* c = m_commands;
    connect(m_tabs, &QTabBar::currentChanged, this, &TParvellMainForm::tabChanged);
    connect(m_tabs, &QTabBar::tabMoved, this, &TParvellMainForm::tabMoved);
    connect(m_tabs, &QTabBar::customContextMenuRequested, this,
            [this](const QPoint& at) { m_commands->TabMenu->popup(m_tabs->mapToGlobal(at)); });
    setupItemCommands();

    connect(c->ALLBackUpAction, &QAction::triggered, this, [this](bool on) {
        m_state.settings.AllModeF = on;
        UpdateTitle(m_entries.Current());
        UpdateCopyCommands();
    });
    connect(c->CreateNewBackUpAction, &QAction::triggered, this, &TParvellMainForm::newEntryCommand);
    connect(c->DeleteBackUpItemAction, &QAction::triggered, this, &TParvellMainForm::deleteEntryCommand);
    connect(c->CopyBackUpItemAction, &QAction::triggered, this, &TParvellMainForm::duplicateEntryCommand);
    connect(c->AppCloseAction, &QAction::triggered, this, [this] {
        // Without a notification area the window is the only way to the
        // program: its "終了" ends it, as the icon's "すべて終了" would.
        if (m_state.process.flags.trayModeF && !TTrayIcon::available())
            m_state.process.flags.quitF = true;
        close();
    });
    connect(c->OpenLogAction, &QAction::triggered, this, [this] {
        const QString log = m_state.process.folders.settings + QStringLiteral("log/ParvellLog1.txt");
        if (QFileInfo::exists(log))
            OpenWithApp(QString(), log);
    });
    connect(c->OpenLogAction2, &QAction::triggered, this, [this] {
        OpenWithApp(m_state.process.folders.explorer, m_state.process.folders.settings + QStringLiteral("log/"));
    });
    connect(c->OpenExplolerAction2, &QAction::triggered, this, [this] {
        if (const TDataRec* entry = currentEntry())
            OpenWithApp(m_state.process.folders.explorer, entry->TagetDir);
    });
    connect(c->EditAllCopyAction, &QAction::triggered, this, [this] {
        // The pane view is flushed before the log is read, here as in findError and
        // logPathAtCaret, so that the three work on the same text the job log has handed over.
        m_paneView->flush();
        m_log->setFocus();
        m_log->SelectAll();
        CopyTextToClipboard(m_log->Text());
    });
    connect(c->HelpBlockAcAction, &QAction::triggered, this, [this] {
        ShowHelpTrouble();
        // Only the setting changes here; the action itself stays visible until the window is built
        // again.
        m_state.settings.HelpBlockMenuF = false;
    });
    connect(c->OpenHelpAction, &QAction::triggered, this, [this] { showHelpTopic(HelpContext::MainWindow); });
    connect(c->FindErrAction, &QAction::triggered, this, &TParvellMainForm::findError);
    connect(c->OpenExplolerAction, &QAction::triggered, this, [this] {
        // One command serves two places: with the focus in the log it opens the path on the
        // caret's line, otherwise the folder of the selected item.
        if (m_log->hasFocus()) {
            openLogPath();
        } else if (currentEntry()) {
            OpenWithApp(m_state.process.folders.explorer, EntryOpenFolder(false));
        }
    });
    // The browse dialog is modal: the tray menu waits for it.
    auto runBrowse = [this](const QString& folder) {
        TrayEnable(Ttrayopenmode::disable);
        browseDialog(folder);
        trayAfterDialog();
    };
    connect(c->FolderOpenAction2, &QAction::triggered, this, [this, runBrowse] {
        if (browseDialog)
            runBrowse(EntryOpenFolder(true));
    });
    connect(c->FolderOpenAction, &QAction::triggered, this, [this, runBrowse] {
        if (browseDialog)
            runBrowse(EntryOpenFolder(false));
    });
}

void TParvellMainForm::showHelpTopic(int topic)
{
    ShowDialogHelp(topic);
}

// Takes a fresh snapshot at each call, so callers must change the window's state first and ask
// afterwards. The entry pointer is not owned and is good only as long as the entry stays in
// m_entries. The dialog fields tell whether a hook is set, not whether a dialog is open; the sync
// fields keep their defaults when there is no entry.
CommandState TParvellMainForm::commandState() const
{
    CommandState state;
    const TSystemSettings& settings = m_state.settings;
    state.allModeF = settings.AllModeF;
    state.jobRunning = m_job.JobRunningF;
    state.lastErrorCount = m_job.ErrorCount;
    state.dialogsOpen = m_dialogsOpen;
    state.printLev4F = settings.PrintLev4F;
    state.itemSelected = m_list->firstSelectedRow() >= 0;
    state.entry = currentEntry();
    state.dialogs.properties = bool(propertiesDialog);
    state.dialogs.browse = bool(browseDialog);
    state.dialogs.syncCopy = bool(syncCopyDialog);
    state.dialogs.maintenance = bool(maintenanceDialog);
    state.dialogs.systemSettings = bool(systemSettingsDialog);
    state.dialogs.version = bool(versionDialog);
    if (state.entry) {
        state.hasSyncPaths1 = HasSyncPaths(*state.entry, 1);
        state.hasSyncPaths2 = HasSyncPaths(*state.entry, 2);
    }
    return state;
}

// May be null, so callers test it. The entry belongs to m_entries, and the pointer must not be
// kept across a deletion.
TDataRec* TParvellMainForm::currentEntry() const
{
    return m_entries.EntryAt(m_entries.Current());
}

// The flag is remembered, so a later RefreshCommands, such as the one at the end of a dialog,
// works from the same general state.
void TParvellMainForm::EnableCommands(bool on)
{
    m_commandsReady = on;
    RefreshCommands();
}

void TParvellMainForm::RefreshCommands()
{
    m_commands->enableCommands(m_commandsReady, commandState());
}

// Marks a dialog as open for as long as the object lives. A counter is used instead of a flag so
// that scopes can nest: two of them take it from 0 to 2, and it is back at 0 only when both have
// ended.
TParvellMainForm::DialogScope::DialogScope(TParvellMainForm& window) : m_window(window)
{
    ++m_window.m_dialogsOpen;
    m_window.RefreshCommands();
    m_window.TrayEnable(Ttrayopenmode::disable);
}

TParvellMainForm::DialogScope::~DialogScope()
{
    // The count goes down before the refresh, because commandState reads it.
    --m_window.m_dialogsOpen;
    m_window.RefreshCommands();
    m_window.trayAfterDialog();
}

void TParvellMainForm::EnableItemCommands(bool on)
{
    CommandState state = commandState();
    // With an empty list the item commands go off whatever the caller asked for.
    m_commands->enableItemCommands(on && m_list->topLevelItemCount() > 0, state);
}

void TParvellMainForm::UpdateCopyCommands()
{
    m_commands->updateCopyCommands(commandState());
}

// Calls propertiesDialog without testing it, so the caller must have made sure that it is set. The
// captions are renewed even when the dialog was cancelled.
bool TParvellMainForm::editEntry(int index)
{
    const bool accepted = propertiesDialog(index);
    // The dialog may have renamed this entry and those it stepped to.
    setTabCaptions(m_entries.Names());
    return accepted;
}

// Makes the tabs match the names by adding or removing at the end, then rewrites the texts. With 3
// tabs and 1 name, two tabs go; with no names at all one tab stays and keeps its old text.
void TParvellMainForm::setTabCaptions(const QStringList& names)
{
    m_changingTabs = true;
    while (m_tabs->count() > std::max<qsizetype>(1, names.size()))
        m_tabs->removeTab(m_tabs->count() - 1);
    while (m_tabs->count() < names.size())
        m_tabs->addTab(QString());
    for (int i = 0; i < names.size(); ++i)
        m_tabs->setTabText(i, names.at(i));
    m_changingTabs = false;
}

// Switches the window to an entry; the index is clamped, so with 3 entries 7 shows the last one
// and -1 the first. The steps depend on each other: the view of the entry being left is stored
// before the list is cleared, and SetCurrent comes before the command updates, which read the
// current entry.
void TParvellMainForm::ShowEntry(int index)
{
    if (m_entries.EntryCount() == 0)
        return;
    TDataRec* previous = currentEntry();
    index = std::clamp(index, 0, m_entries.EntryCount() - 1);
    TDataRec* entry = m_entries.EntryAt(index);
    // The list still shows the entry being left, so its selection and widths are stored now. A
    // caller that has already moved Current to the new entry gets previous == entry and stores
    // nothing, which keeps the widths of a deleted entry out of its neighbour.
    if (previous && previous != entry) {
        previous->SelectFileItem = std::max(0, m_list->firstSelectedRow());
        previous->ColumnWidth1 = m_list->columnWanted(0);
        previous->ColumnWidth2 = m_list->columnWanted(1);
        previous->ColumnWidth4 = m_list->columnWanted(3);
    }
    m_changingTabs = true;
    if (index < m_tabs->count())
        m_tabs->setCurrentIndex(index);
    m_changingTabs = false;

    m_list->clear();
    // A stored width below 20, such as 0, is shown as 20, so a column cannot disappear.
    m_list->setColumnWanted(0, std::max(20, int(entry->ColumnWidth1)));
    m_list->setColumnWanted(1, std::max(20, int(entry->ColumnWidth2)));
    m_list->setColumnWanted(3, std::max(20, int(entry->ColumnWidth4)));
    // The text "clear" in LastBackUp is a mark, not a date: the entry's last backup and file list
    // are dropped here, and the list view stays empty.
    if (entry->LastBackUp == QLatin1String("clear")) {
        entry->LastBackUp.clear();
        entry->LastBackUp2 = -1;
        entry->FileList.clear();
    } else {
        m_list->fillItemView(*entry, entry->FileList, ShownItemLimit, true, true);
    }
    m_entries.SetCurrent(index);
    UpdateCopyCommands();
    m_list->selectList(*entry, entry->SelectFileItem);
    UpdateTitle(index);
    if (index < m_tabs->count())
        m_tabs->setTabText(index, entry->BackUpName);
    // Comes last because it needs the selection made by selectList. Item commands stay off while
    // the commands as a whole are off, for example before the end of runFirstShow.
    EnableItemCommands(m_commands->commandsEnabledF() && m_list->firstSelectedRow() >= 0);
}

void TParvellMainForm::UpdateTitle(int index)
{
    const TDataRec* entry = m_entries.EntryAt(index);
    if (!entry)
        return;
    const bool allModeF = m_state.settings.AllModeF;
    setWindowTitle(WindowTitle(allModeF, *entry));
    m_jobCaption = JobEntryCaption(allModeF, *entry);
    // The line tells the current entry's last backup in both modes.
    m_lastBackUp->setText(LastBackUpLine(*entry));
    // Entries gone since their run take their outcome with them.
    for (auto it = m_runOutcomes.begin(); it != m_runOutcomes.end();) {
        // The keys are addresses of entries that may already be freed, so they are only compared
        // with the living entries and never dereferenced.
        const bool present = std::any_of(m_entries.List().begin(), m_entries.List().end(),
                                         [&](const std::unique_ptr<TDataRec>& e) { return e.get() == it->first; });
        // erase returns the next element, so the loop moves on in both cases without touching the
        // removed one.
        it = present ? std::next(it) : m_runOutcomes.erase(it);
    }
    const auto outcome = m_runOutcomes.find(entry);
    // An entry without a recorded run counts as 0 errors with nothing left out.
    const int errors = outcome == m_runOutcomes.end() ? 0 : outcome->second.errors;
    const bool leftOutF = outcome != m_runOutcomes.end() && outcome->second.leftOutF;
    m_lastRunNote->setText(LastRunNote(errors, leftOutF));
    m_lastRunNote->setStyleSheet(errors > 0 ? QStringLiteral("color: #c00000;") : QStringLiteral("color: #a05000;"));
    m_markerName = LastBackUpMarker(*entry, TodayDayNumber());
    m_markerIcon->setPixmap(GetNamedIcon(m_markerName, MarkerImages()).pixmap(16, 16));
}

void TParvellMainForm::tabChanged(int index)
{
    if (m_changingTabs || index < 0)
        return;
    // Starting again resets the 200 ms, so quick stepping fills the list only once: changes at 0,
    // 100 and 150 ms lead to one ShowEntry at about 350 ms.
    m_tabTimer.start();
}

// Repeats in the entry list the move the tab bar has already made. The index needs no correction
// after the erase: with A B C D, moving 0 to 2 leaves B C D and inserts A at 2, giving B C A D;
// moving 3 to 1 gives A D B C. The unique_ptrs move but the entries keep their addresses, so
// m_runOutcomes still finds them.
void TParvellMainForm::tabMoved(int from, int to)
{
    TEntryList& entries = m_entries.List();
    if (from < 0 || to < 0 || size_t(from) >= entries.size() || size_t(to) >= entries.size() || from == to)
        return;
    auto moved = std::move(entries[size_t(from)]);
    entries.erase(entries.begin() + from);
    entries.insert(entries.begin() + to, std::move(moved));
    m_entries.SetCurrent(to);
}

// Adds an entry right after the current one and makes it current; true means it was kept. With
// first set, the tab from buildLayout is named instead of a new one being inserted. With entry 1
// current the new one gets index 2; if the dialog is cancelled, entry and tab 2 go again and 1 is
// current once more. The caller has to call ShowEntry afterwards.
bool TParvellMainForm::CreateNewTab(bool first)
{
    try {
        const int index = m_entries.Current() + 1;
        const QString name = m_entries.NewEntry(index, NewEntryBaseName, m_state.settings.GlobalFilters);
        // An empty name means that no entry was made, so there is nothing to take back.
        if (name.isEmpty())
            return false;
        m_entries.SetCurrent(index);
        if (!first) {
            m_changingTabs = true;
            m_tabs->insertTab(index, name);
            m_changingTabs = false;
        } else if (m_tabs->count() > index) {
            m_tabs->setTabText(index, name);
        }
        // Until the properties dialog exists, a new entry counts as accepted.
        const bool accepted = propertiesDialog ? editEntry(index) : true;
        if (!accepted) {
            m_entries.DeleteEntry(index);
            if (!first) {
                m_changingTabs = true;
                m_tabs->removeTab(index);
                m_changingTabs = false;
            }
            m_entries.SetCurrent(index - 1);
            return false;
        }
        return true;
    } catch (const std::exception&) {
        MessageOK(QStringLiteral("Error:MA001"));
        return false;
    }
}

void TParvellMainForm::newEntryCommand()
{
    // The job reads the entries by their place: none is added, removed or
    // moved while it runs.
    if (m_jobs->running())
        return;
    DialogScope scope(*this);
    const int remembered = m_entries.Current();
    if (CreateNewTab(false)) {
        m_list->clear();
        if (TDataRec* entry = currentEntry())
            entry->FileList.clear();
        UpdateTitle(m_entries.Current());
    } else {
        // Needed when CreateNewTab failed with an exception after it had already moved Current;
        // after a cancel it has set the old place itself.
        m_entries.SetCurrent(remembered);
    }
    ShowEntry(m_entries.Current());
}

void TParvellMainForm::deleteEntryCommand()
{
    const TDataRec* entry = currentEntry();
    if (!entry || m_jobs->running())
        return;
    SoundBeep(3);
    if (!ConfirmYesNo(entry->BackUpName + QStringLiteral("を削除します。よろしいですか?")))
        return;
    // The last entry is replaced by a fresh one, so the window always has an entry after this
    // command. Its tab stays, and ShowEntry gives it the new name.
    if (m_entries.EntryCount() == 1) {
        m_entries.FreeAllEntries();
        m_list->clear();
        m_entries.NewEntry(0, NewEntryBaseName, m_state.settings.GlobalFilters);
        m_entries.SetCurrent(0);
    } else {
        const int index = m_entries.Current();
        m_changingTabs = true;
        m_tabs->removeTab(index);
        m_changingTabs = false;
        m_entries.DeleteEntry(index);
        // The entry that moves into the gap becomes current. Of 3 entries, deleting index 0 leaves
        // 0 current, and deleting index 2 gives min(2, 1) = 1, the new last one.
        m_entries.SetCurrent(std::min(index, m_entries.EntryCount() - 1));
    }
    ShowEntry(m_entries.Current());
}

void TParvellMainForm::duplicateEntryCommand()
{
    if (m_jobs->running())
        return;
    DialogScope scope(*this);
    const int index = m_entries.DuplicateEntry();
    // A negative index means that no copy was made.
    if (index >= 0) {
        m_changingTabs = true;
        m_tabs->insertTab(index, m_entries.EntryAt(index)->BackUpName);
        m_changingTabs = false;
        // The copy is shown before the dialog opens, so the window behind the dialog already
        // displays the entry being edited.
        ShowEntry(index);
        // The copy is set up like any new entry; cancelled, it goes again.
        if (propertiesDialog && !editEntry(index)) {
            m_changingTabs = true;
            m_tabs->removeTab(index);
            m_changingTabs = false;
            m_entries.DeleteEntry(index);
            m_entries.SetCurrent(index - 1);
            ShowEntry(m_entries.Current());
        }
    }
}

// Rebuilds the view after the entry's FileList has changed; FileList itself is not altered.
// Selecting comes before EnableItemCommands, which depends on a row being selected.
void TParvellMainForm::refillList(int selectRow)
{
    TDataRec* entry = currentEntry();
    if (!entry)
        return;
    m_list->fillItemView(*entry, entry->FileList, ShownItemLimit, true, true);
    m_list->selectList(*entry, selectRow);
    EnableItemCommands(m_list->firstSelectedRow() >= 0);
}

// Sorting by the same key again reverses the order, and another key starts unreversed. As the
// constructor sets timesort and no reversal, a first sort by timesort already reverses. FileSort2
// works on the entry's own FileList, so the order stays with the entry, and sorting is refused
// while a job runs.
void TParvellMainForm::sortList(Tsorttype2 key)
{
    TDataRec* entry = currentEntry();
    if (m_job.JobRunningF || !entry)
        return;
    // Row numbers change with the sort, so the selection is carried over by key; if the key is not
    // found again, row 0 is selected.
    const QString remembered = m_list->rowKey(m_list->firstSelectedRow());
    if (m_sorttype == key) {
        m_sortFlipF = !m_sortFlipF;
    } else {
        m_sorttype = key;
        m_sortFlipF = false;
    }
    FileSort2(entry->FileList, m_sorttype, m_sortFlipF);
    m_list->fillItemView(*entry, entry->FileList, ShownItemLimit, true, true);
    m_list->selectList(*entry, std::max(0, m_list->rowOfKey(remembered)));
}

void TParvellMainForm::StatusDraw(const QString& text, bool show)
{
    m_jobLog.StatusDraw(text, show);
}

void TParvellMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Show events come each time the window reappears, from the tray for example; firstShowF lets
    // the start work run only once.
    runFirstShow();
}

void TParvellMainForm::runFirstShow()
{
    ProcessFlags& flags = m_state.process.flags;
    if (flags.loadFailedF || !flags.firstShowF)
        return;
    try {
        // Cleared before the work begins: the properties dialog of a first setup runs its own
        // event loop, and a show event arriving meanwhile must find the start already taken.
        flags.firstShowF = false;
        TSystemSettings& settings = m_state.settings;
        if (!settings.SetupDoneF) {
            // A first start has to produce one entry. If the user declines, SetupDoneF stays
            // false, and neither closeEvent nor the destructor saves anything.
            settings.SetupDoneF = CreateNewTab(true);
            if (!settings.SetupDoneF) {
                // Queued because the window may be shown before the event loop starts, when a
                // direct quit would have no effect.
                QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
                return;
            }
        }
        if (settings.LastErrorF) {
            m_paneView->reset(QStringLiteral("前回のﾊﾞｯｸｱｯﾌﾟでｴﾗｰが発生しました。\r\nﾛｸﾞの記録を参照ください。\r\n"));
            // After a run with errors the automatic copy waits for its own delay, which must be
            // set before the timer is started below.
            m_startCopyTimer.setInterval(m_state.timing.startCopyAfterErrorMs);
        } else {
            StatusDraw(QStringLiteral("Parvell 起動"), true);
        }
        for (const QString& note : std::as_const(m_startNotes))
            StatusDraw(note, true);
        settings.LastErrorF = false;
        ShowEntry(m_entries.Current());
        if (flags.appOpenAutoExecF || flags.taskModeF) {
            // In an automatic start EnableCommands(true) is not called here; only StopAction is
            // switched on, so that the user can still act on the waiting copy.
            m_commands->StopAction->setEnabled(true);
            StatusDraw(QStringLiteral("起動時のｺﾋﾟｰを準備しています..."), true);
            m_startCopyTimer.start();
        } else {
            EnableCommands(true);
            if (m_list->topLevelItemCount() > 0)
                m_list->setFocus();
            else
                m_tabs->setFocus();
        }
    } catch (const std::exception&) {
        MessagePlain(QStringLiteral("Parvell FormShow Error"));
    }
}

// The event is ignored first and accepted in just two cases: nothing was set up yet, or the
// program really ends. A running job refuses the close; in tray mode without quitF the window is
// only hidden.
void TParvellMainForm::closeEvent(QCloseEvent* event)
{
    ProcessFlags& flags = m_state.process.flags;
    TSystemSettings& settings = m_state.settings;
    event->ignore();
    if (!settings.SetupDoneF) {
        // Nothing was set up: the program ends without saving anything.
        event->accept();
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return;
    }
    const bool canClose = !m_job.JobRunningF && (!flags.trayModeF || flags.quitF);
    if (m_job.JobRunningF)
        return;
    // No job runs at this point, so canClose can be false only in tray mode without quitF, where
    // the window would be hidden and the tray icon would be the way back.
    if (!canClose && !TTrayIcon::available()) {
        // Hidden without an icon to come back by, the window could be
        // reached by nothing but the hot key or a second start: it stays,
        // as at a start without a notification area, and says why once.
        saveSettings();
        if (!m_noTrayCloseSaid) {
            m_noTrayCloseSaid = true;
            StatusDraw(NoTrayCloseNote(), true);
            flushLogPane();
        }
        if (!flags.quitF)
            flags.taskModeF = false;
        return;
    }
    hide();
    // The copy at closing time is offered only at a real end that neither winEndF nor taskModeF
    // marks. It runs after hide, so the window is already gone, and a failure is reported without
    // stopping the close.
    if (canClose && settings.AppCloseAutoExecF && !flags.winEndF && !flags.taskModeF && closeTimeCopyDialog) {
        try {
            closeTimeCopyDialog();
        } catch (const std::exception&) {
            MessageOK(QStringLiteral("Error:MA002_endjob"));
        }
    }
    // hiddenF makes the save happen once per hiding; a close that arrives while the window is
    // already hidden does not save again.
    if (!flags.hiddenF) {
        saveSettings();
        flags.hiddenF = true;
    }
    if (flags.trayModeF) {
        TrayEnable(Ttrayopenmode::jyotyu);
        // Reset only after the closing copy above has tested it. From now on the hidden program
        // counts as an ordinary one, no longer as a scheduled run.
        flags.taskModeF = false;
    }
    if (canClose) {
        event->accept();
        // The window is already hidden, so its close no longer counts as the
        // last window closing: end the program explicitly.
        quitProgram();
    }
}

void TParvellMainForm::keyPressEvent(QKeyEvent* event)
{
    // While a name is edited in place the keys belong to the editor: the
    // Enter that accepts the name reaches the window too (the line editor
    // passes it on) and must not open the item as well.
    if (m_editf || m_renameItem) {
        if (event->key() == Qt::Key_Escape && m_editf)
            EditShortcutsOff(false);
        QMainWindow::keyPressEvent(event);
        return;
    }
    // Escape goes through the action instead of stopping the job directly, so it has no effect
    // while StopAction is disabled.
    if (event->key() == Qt::Key_Escape && m_job.JobRunningF) {
        m_commands->StopAction->trigger();
        return;
    }
    // Enter on the numeric keypad carries KeypadModifier, which is removed so that both Enter keys
    // behave alike. Only Ctrl alone is passed on to the base class: Shift+Enter still opens the
    // items, Ctrl+Enter does not.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::ControlModifier) {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            && m_commands->FileOpenAction->isEnabled()) {
            openItems();
            return;
        }
        // Moves from the tab bar into the list; an empty list does not take the focus.
        if (event->key() == Qt::Key_Down && m_tabs->hasFocus() && m_list->topLevelItemCount() > 0) {
            m_list->setFocus();
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}

bool TParvellMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        // A Leave event never has a hint, so it falls through to the second branch, which puts the
        // entry's title back. That branch checks the parent because the log viewport is watched
        // too, and leaving the log must not touch the title. Entering a button without a hint
        // leaves the title alone.
        const QString hint = event->type() == QEvent::Enter ? copyHint(watched) : QString();
        if (!hint.isEmpty())
            setWindowTitle(hint);
        else if (event->type() == QEvent::Leave && qobject_cast<QWidget*>(watched)
                 && qobject_cast<QWidget*>(watched)->parentWidget() == m_commands->BackUpBar)
            UpdateTitle(m_entries.Current());
    }
    if (watched == m_log->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // The path comes from the caret's line, not from the position in the event. Returning true
        // keeps the double click from the pane itself.
        QMainWindow::eventFilter(watched, event);
        openLogPath();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TParvellMainForm::findError()
{
    m_paneView->flush();
    m_log->FindUP();
    // With the focus in the log, OpenExplolerAction afterwards opens the path on the caret's line.
    m_log->setFocus();
}

QString TParvellMainForm::logPathAtCaret() const
{
    m_paneView->flush();
    return PathInLogLine(*m_log, m_log->CurposY()).path;
}

void TParvellMainForm::openLogPath()
{
    // An empty path means that the caret's line names none, and nothing is opened.
    const QString path = logPathAtCaret();
    if (!path.isEmpty())
        OpenWithApp(m_state.process.folders.explorer, path);
}

// Picks the folder to open: the entry's TagetDir when targetF is set, otherwise the folder of the
// first selected item, then that of the first file in the list, then TagetDir again. It is empty
// only without an entry or when the chosen path itself yields nothing.
QString TParvellMainForm::EntryOpenFolder(bool targetF) const
{
    const TDataRec* entry = currentEntry();
    if (!entry)
        return QString();
    if (targetF)
        return entry->TagetDir;
    const int row = m_list->firstSelectedRow();
    if (row >= 0) {
        const QString path = m_list->selectedPaths(entry->TagetDir, false).value(0);
        // Keeps the part up to and including the last PathDelim, so one at index 7 keeps 8
        // characters. Without a delimiter lastIndexOf gives -1 and the folder is empty, as it is
        // when no path came back; isDir then fails and TagetDir is used.
        const QString folder = path.left(path.lastIndexOf(PathDelim) + 1);
        return QFileInfo(folder).isDir() ? folder : entry->TagetDir;
    }
    if (entry->FileList.empty())
        return entry->TagetDir;
    const QString first = ItemFullPath(*entry, entry->FileList.front());
    return first.left(first.lastIndexOf(PathDelim) + 1);
}

// Returns the title text for a copy button, or an empty string for "leave the title alone". In all
// mode there is no hint, because the text describes one entry only. Revision and mirror copy
// answer only if the entry has them switched on.
QString TParvellMainForm::copyHint(QObject* button) const
{
    const TDataRec* entry = currentEntry();
    if (!entry || m_state.settings.AllModeF)
        return QString();
    QToolBar* bar = m_commands->BackUpBar;
    if (button == bar->widgetForAction(m_commands->RevisionCopyAction))
        return entry->RevisionCopyF ? RevisionCopyHint(*entry) : QString();
    if (button == bar->widgetForAction(m_commands->MirrorCopyAction))
        return entry->MirroringF ? MirrorCopyHint(*entry) : QString();
    if (button == bar->widgetForAction(m_commands->OptionCopy1Action))
        return SyncCopyHint(*entry, 1);
    if (button == bar->widgetForAction(m_commands->OptionCopy2Action))
        return SyncCopyHint(*entry, 2);
    return QString();
}
