#include "ui/main_window.h"

#include "app/display_scale.h"
#include "app/entry_store.h"
#include "app/item_list_ops.h"
#include "app/item_target_folder.h"
#include "app/process_state.h"
#include "app/system_settings.h"
#include "app/window_hooks.h"
#include "engine/file_copy.h"
#include "engine/file_delete.h"
#include "engine/file_time.h"
#include "engine/folder_checks.h"
#include "engine/job_host_relay.h"
#include "platform/messages.h"
#include "engine/path_routines.h"
#include "engine/shell_routines.h"
#include "ui/image_set.h"
#include "text/editor/vovevu.h"
#include "ui/item_list_view.h"
#include "ui/log_pane_view.h"
#include "ui/main_commands.h"
#include "ui/named_copy_form.h"
#include "ui/window_job_target.h"
#include "ui/window_texts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSignalBlocker>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSessionManager>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <cstdio>
#include <exception>

namespace {

const QString NewEntryBaseName = QStringLiteral("BackUpList");

enum class Step { Do, Skip, Stop };

// One question of a run over several files: Yes does this file, No skips
// it, All does this and every later file without asking, anything else stops.
Step askForEach(const QString& text, bool several, bool& all)
{
    if (all)
        return Step::Do;
    SoundBeep(3);
    switch (ConfirmYesNoAll(text, several)) {
    case AnswerYes:
        return Step::Do;
    case AnswerNo:
        return Step::Skip;
    case AnswerAll:
        all = true;
        return Step::Do;
    default:
        return Step::Stop;
    }
}

// Qt lays windows out in device-independent pixels, which are the 96-dpi
// units the settings store: no further scaling applies.
DisplayGeometry windowDisplay()
{
    DisplayGeometry geometry;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        geometry.virtualScreen = screen->virtualGeometry();
    return geometry;
}

} // namespace

TParvellMainForm::TParvellMainForm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TParvellMainForm"));
    setWindowTitle(TitleBase);
    setMinimumSize(480, 380);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    SetDisplayProbe(windowDisplay);
    RefreshDisplayScale();

    m_commands = new MainCommands(this);
    buildLayout();
    m_commands->TabStrip = m_tabs;
    setupJobs();
    installHooks();
    connectCommands();

    for (QTimer* timer : {&m_tabTimer, &m_startCopyTimer, &m_closeWaitTimer, &m_progressResetTimer})
        timer->setSingleShot(true);
    m_tabTimer.setInterval(200);
    m_startCopyTimer.setInterval(2000);
    m_closeWaitTimer.setInterval(3000);
    m_progressResetTimer.setInterval(2000);
    connect(&m_tabTimer, &QTimer::timeout, this, [this] {
        if (m_tabs->currentIndex() >= 0)
            ShowEntry(m_tabs->currentIndex());
    });
    // A scheduled run ends the program once its job is done: while the job
    // still runs the close would be refused, so the wait starts again.
    connect(&m_closeWaitTimer, &QTimer::timeout, this, [this] {
        if (m_job.JobRunningF && m_closeWhenJobEnds)
            m_closeWaitTimer.start();
        else
            close();
    });
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        ProcessFlags& process = Process().flags;
        process.winEndF = true;
        if (m_job.JobRunningF) {
            MessageOK(QStringLiteral("Parvellがﾊﾞｯｸｱｯﾌﾟを実行中です。\r[OK]を押すと作業を継続します。Windowsを終了させたい場合は、"
                                     "\r[中止]ボタンを押してから終了してください。"));
            manager.cancel();
            return;
        }
        process.quitF = true;
        close();
    });
    // The dialogs later parts bring; each failure to open one is reported
    // with its code and the window stays usable.
    auto runDialog = [this](const std::function<void()>& dialog, const char* code) {
        if (!dialog)
            return;
        EnableCommands(false);
        try {
            dialog();
        } catch (const std::exception&) {
            MessageOK(QString::fromLatin1(code));
        }
        EnableCommands(true);
    };
    connect(m_commands->BackUpPropertyAction, &QAction::triggered, this, [this, runDialog] {
        runDialog([this] {
            if (propertiesDialog)
                propertiesDialog(CurrentEntry());
        }, "Error:MA009");
        ShowEntry(CurrentEntry());
        m_commands->PasteAction->setEnabled(!m_itemClipboard.isEmpty());
    });
    connect(m_commands->SystemPropertyAction, &QAction::triggered, this,
            [this, runDialog] { runDialog(systemSettingsDialog, "Error:MA020"); });
    connect(m_commands->VersionAction, &QAction::triggered, this, [this, runDialog] { runDialog(versionDialog, "Error:MA013"); });
    // The two hidden accelerator labels: Alt+L to the item list, Alt+T to the tabs.
    auto* listKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_L), this);
    connect(listKey, &QShortcut::activated, this, [this] { m_list->setFocus(); });
    auto* tabKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_T), this);
    connect(tabKey, &QShortcut::activated, this, [this] { m_tabs->setFocus(); });
    connect(m_commands->HelpSearchAction, &QAction::triggered, this, [this] { showHelpTopic(0); });
    // While the pointer rests on a copy button the title names what it copies.
    for (QAction* action : {m_commands->RevisionCopyAction, m_commands->MirrorCopyAction, m_commands->OptionCopy1Action,
                            m_commands->OptionCopy2Action}) {
        if (QWidget* button = m_commands->BackUpBar->widgetForAction(action))
            button->installEventFilter(this);
    }
    auto* helpKey = new QAction(this);
    helpKey->setShortcut(QKeySequence::HelpContents);
    connect(helpKey, &QAction::triggered, this, [this] { showHelpTopic(37); });
    addAction(helpKey);
    connect(&m_progressResetTimer, &QTimer::timeout, this, [this] { m_progress->setValue(0); });

    ProcessFlags& flags = Process().flags;
    m_sorttype = timesort;
    m_sortFlipF = false;
    m_addlistF = true;
    LoadSystemSettings();
    TSystemSettings& settings = SystemSettings();
    m_commands->ALLBackUpAction->setChecked(settings.AllModeF);
    m_helpFile = Process().folders.program + QStringLiteral("Parvell.chm");
    EnableCommands(false);
    if (DataVersionMark() != QLatin1String("1.48")) {
        settings.OpenC = 1;
        DataVersionMark() = QStringLiteral("1.48");
    }
    m_commands->HelpBlockAcAction->setVisible(settings.HelpBlockMenuF);
    if (settings.OpenC > 100)
        settings.HelpBlockMenuF = false;
    m_commands->DelFileAction->setIcon(GetNamedIcon(settings.RecycleDeleteF ? QStringLiteral("trash") : QStringLiteral("delete"), CommandImages()));
    Q_UNUSED(flags);
}

TParvellMainForm::~TParvellMainForm()
{
    const ProcessFlags& flags = Process().flags;
    if (SystemSettings().SetupDoneF && !flags.loadFailedF)
        SaveSystemSettings();
    WindowHooks() = StoreWindowHooks{};
    FreeAllEntries();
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
    m_tabs->addTab(QString());
    upperLayout->addWidget(m_tabs);

    m_list = new TItemListView;
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    upperLayout->addWidget(m_list, 1);

    m_preview = new QLabel(m_list);
    m_preview->setFixedSize(52, 52);
    m_preview->setFrameShape(QFrame::Panel);
    m_preview->setFrameShadow(QFrame::Sunken);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->hide();

    auto* bottomBar = new QWidget;
    bottomBar->setFixedHeight(20);
    auto* bottomLayout = new QHBoxLayout(bottomBar);
    bottomLayout->setContentsMargins(2, 0, 10, 0);
    m_markerIcon = new QLabel;
    m_markerIcon->setFixedSize(16, 16);
    m_lastBackUp = new QLabel;
    m_addListBox = new QCheckBox(QStringLiteral("開いたｱｲﾃﾑを上位に移動(&A)"));
    m_addListBox->setChecked(true);
    bottomLayout->addWidget(m_markerIcon);
    bottomLayout->addWidget(m_lastBackUp, 1);
    bottomLayout->addWidget(m_addListBox);
    upperLayout->addWidget(bottomBar);

    auto* lower = new QWidget;
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 5);
    lowerLayout->setSpacing(0);
    m_log = new TVOVevu;
    SetUpLogPane(m_log);
    m_log->OnUserClientTextDraw = [](TVOVevu* pane, int row, int, int dx1, int dy1, int dx2, int dy2) {
        const LogRowPath path = PathInLogLine(*pane, row);
        if (path.found) {
            const int start = std::max(path.start, 0);
            const int length = std::min(pane->RowTextLen(row), path.start + int(path.path.size())) - start;
            if (length > 0)
                pane->SetTxtColor2(start, row, length, Qt::blue, pane->Color, true, dx1, dy1, dx2, dy2);
        }
        if (pane->Row(row).contains(QStringLiteral("Error:")))
            pane->SetTxtColor2(0, row, std::min(5, pane->RowTextLen(row)), Qt::black, Qt::red, false, dx1, dy1, dx2, dy2);
    };
    m_log->OnFindNoHit = [](TEditorModel*, const QString&) { MessageOK(QStringLiteral("見つかりませんでした。")); };
    m_log->viewport()->installEventFilter(this);
    lowerLayout->addWidget(m_log, 1);

    auto* status = new QWidget;
    status->setFixedHeight(26);
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(2, 1, 5, 1);
    m_findErrButton = new QPushButton(QStringLiteral("Err検索(&R)"));
    m_findErrButton->setFocusPolicy(Qt::NoFocus);
    connect(m_findErrButton, &QPushButton::clicked, m_commands->FindErrAction, &QAction::trigger);
    connect(m_commands->FindErrAction, &QAction::changed, m_findErrButton,
            [this] { m_findErrButton->setEnabled(m_commands->FindErrAction->isEnabled()); });
    m_progress = new QProgressBar;
    m_progress->setTextVisible(false);
    statusLayout->addWidget(m_findErrButton);
    statusLayout->addWidget(new QLabel(QStringLiteral("進行状況")));
    statusLayout->addWidget(m_progress, 1);
    lowerLayout->addWidget(status);

    m_splitter = new QSplitter(Qt::Vertical);
    m_splitter->addWidget(upper);
    m_splitter->addWidget(lower);
    m_splitter->setHandleWidth(4);
    m_splitter->setChildrenCollapsible(false);
    upper->setMinimumHeight(175);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    setCentralWidget(m_splitter);
    resize(737, 480);
}

void TParvellMainForm::installHooks()
{
    StoreWindowHooks& hooks = WindowHooks();
    hooks.placeWindow = [this](const QRect& rect) { setGeometry(rect); };
    hooks.normalGeometry = [this] { return normalGeometry().isValid() ? normalGeometry() : geometry(); };
    hooks.setLogPaneHeight = [this](int height) {
        const int total = std::max(m_splitter->height(), height + 175);
        m_splitter->setSizes({total - height, height});
    };
    hooks.logPaneHeight = [this] {
        const QList<int> sizes = m_splitter->sizes();
        return sizes.size() == 2 ? sizes.at(1) : 125;
    };
    hooks.setDeleteImage = [this](bool recycleF) {
        m_commands->DelFileAction->setIcon(GetNamedIcon(recycleF ? QStringLiteral("trash") : QStringLiteral("delete"), CommandImages()));
    };
    hooks.itemColumnWidths = [this](int& name, int& folder, int& size) {
        name = m_list->columnWidth(0);
        folder = m_list->columnWidth(1);
        size = m_list->columnWidth(3);
        return true;
    };
    hooks.selectedItemRow = [this] { return m_list->firstSelectedRow(); };
    hooks.setTabCaptions = [this](const QStringList& names) { setTabCaptions(names); };
    hooks.requestQuit = [] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); };
}

void TParvellMainForm::connectCommands()
{
    MainCommands* c = m_commands;
    connect(m_tabs, &QTabBar::currentChanged, this, &TParvellMainForm::tabChanged);
    connect(m_tabs, &QTabBar::tabMoved, this, &TParvellMainForm::tabMoved);
    connect(m_tabs, &QTabBar::customContextMenuRequested, this,
            [this](const QPoint& at) { m_commands->TabMenu->popup(m_tabs->mapToGlobal(at)); });
    connect(m_list, &TItemListView::sortRequested, this, &TParvellMainForm::sortList);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { EnableItemCommands(m_list->firstSelectedRow() >= 0); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { openItems(); });
    connect(m_list, &QTreeWidget::itemChanged, this, &TParvellMainForm::itemEdited);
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
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        EnableItemCommands(m_list->firstSelectedRow() >= 0);
        m_itemMenu->popup(m_list->viewport()->mapToGlobal(at));
    });
    m_previewTimer.setSingleShot(true);
    m_previewTimer.setInterval(600);
    connect(&m_previewTimer, &QTimer::timeout, this, &TParvellMainForm::previewIcon);
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    m_list->viewport()->setAcceptDrops(true);
    connect(c->CopyAction, &QAction::triggered, this, &TParvellMainForm::copyItemAs);
    connect(c->RenameAction, &QAction::triggered, this, &TParvellMainForm::startRename);
    connect(m_addListBox, &QCheckBox::toggled, this, [this](bool on) { m_addlistF = on; });

    connect(c->ALLBackUpAction, &QAction::triggered, this, [this](bool on) {
        SystemSettings().AllModeF = on;
        UpdateTitle(CurrentEntry());
        UpdateCopyCommands();
    });
    connect(c->CreateNewBackUpAction, &QAction::triggered, this, &TParvellMainForm::newEntryCommand);
    connect(c->DeleteBackUpItemAction, &QAction::triggered, this, &TParvellMainForm::deleteEntryCommand);
    connect(c->CopyBackUpItemAction, &QAction::triggered, this, &TParvellMainForm::duplicateEntryCommand);
    connect(c->AppCloseAction, &QAction::triggered, this, &QWidget::close);
    connect(c->FileOpenAction, &QAction::triggered, this, &TParvellMainForm::openItems);
    connect(c->DellistAction, &QAction::triggered, this, &TParvellMainForm::removeFromList);
    connect(c->DelFileAction, &QAction::triggered, this, &TParvellMainForm::deleteFiles);
    connect(c->FileCopyAction, &QAction::triggered, this, &TParvellMainForm::copyItems);
    connect(c->PasteAction, &QAction::triggered, this, &TParvellMainForm::pasteItems);
    c->PasteAction->setEnabled(false);
    connect(c->OpenLogAction, &QAction::triggered, this, [] {
        const QString log = Process().folders.settings + QStringLiteral("log/ParvellLog1.txt");
        if (QFileInfo::exists(log))
            OpenWithApp(QString(), log);
    });
    connect(c->OpenLogAction2, &QAction::triggered, this,
            [] { OpenWithApp(Process().folders.explorer, Process().folders.settings + QStringLiteral("log/")); });
    connect(c->OpenExplolerAction2, &QAction::triggered, this, [this] {
        if (const TDataRec* entry = currentEntry())
            OpenWithApp(Process().folders.explorer, entry->TagetDir);
    });
    connect(c->EditAllCopyAction, &QAction::triggered, this, [this] {
        m_paneView->flush();
        m_log->setFocus();
        m_log->SelectAll();
        CopyTextToClipboard(m_log->Text());
    });
    connect(c->HelpBlockAcAction, &QAction::triggered, this, [this] {
        ShowHelpFileProperties(m_helpFile);
        SystemSettings().HelpBlockMenuF = false;
    });
    connect(c->OpenHelpAction, &QAction::triggered, this, [this] { showHelpTopic(37); });
    connect(c->FindErrAction, &QAction::triggered, this, &TParvellMainForm::findError);
    connect(c->OpenExplolerAction, &QAction::triggered, this, [this] {
        if (m_log->hasFocus()) {
            openLogPath();
        } else if (currentEntry()) {
            OpenWithApp(Process().folders.explorer, EntryOpenFolder(false));
        }
    });
    connect(c->FolderOpenAction2, &QAction::triggered, this, [this] {
        if (browseDialog)
            browseDialog(EntryOpenFolder(true));
    });
    connect(c->FolderOpenAction, &QAction::triggered, this, [this] {
        if (browseDialog)
            browseDialog(EntryOpenFolder(false));
    });
}

void TParvellMainForm::showHelpTopic(int topic)
{
    Q_UNUSED(topic);
    if (QFileInfo::exists(m_helpFile))
        OpenWithApp(QString(), m_helpFile);
}

CommandState TParvellMainForm::commandState() const
{
    CommandState state;
    const TSystemSettings& settings = SystemSettings();
    state.allModeF = settings.AllModeF;
    state.jobRunning = m_job.JobRunningF;
    state.lastErrorCount = m_job.ErrorCount;
    state.printLev4F = settings.PrintLev4F;
    state.itemSelected = m_list->firstSelectedRow() >= 0;
    state.entry = currentEntry();
    if (state.entry) {
        state.hasSyncPaths1 = HasSyncPaths(*state.entry, 1);
        state.hasSyncPaths2 = HasSyncPaths(*state.entry, 2);
    }
    return state;
}

TDataRec* TParvellMainForm::currentEntry() const { return EntryAt(CurrentEntry()); }

void TParvellMainForm::EnableCommands(bool on) { m_commands->enableCommands(on, commandState()); }

void TParvellMainForm::EnableItemCommands(bool on)
{
    CommandState state = commandState();
    m_commands->enableItemCommands(on && m_list->topLevelItemCount() > 0, state);
}

void TParvellMainForm::UpdateCopyCommands() { m_commands->updateCopyCommands(commandState()); }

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

void TParvellMainForm::ShowEntry(int index)
{
    if (EntryCount() == 0)
        return;
    TDataRec* previous = currentEntry();
    index = std::clamp(index, 0, EntryCount() - 1);
    TDataRec* entry = EntryAt(index);
    if (previous && previous != entry) {
        previous->SelectFileItem = std::max(0, m_list->firstSelectedRow());
        previous->ColumnWidth1 = m_list->columnWidth(0);
        previous->ColumnWidth2 = m_list->columnWidth(1);
        previous->ColumnWidth4 = m_list->columnWidth(3);
    }
    m_changingTabs = true;
    if (index < m_tabs->count())
        m_tabs->setCurrentIndex(index);
    m_changingTabs = false;

    m_list->clear();
    m_list->setColumnWidth(0, std::max(20, int(entry->ColumnWidth1)));
    m_list->setColumnWidth(1, std::max(20, int(entry->ColumnWidth2)));
    m_list->setColumnWidth(3, std::max(20, int(entry->ColumnWidth4)));
    if (entry->LastBackUp == QLatin1String("clear")) {
        entry->LastBackUp.clear();
        entry->LastBackUp2 = -1;
        entry->FileList.clear();
    } else {
        m_list->fillItemView(*entry, entry->FileList, ShownItemLimit, true, true);
    }
    CurrentEntry() = index;
    UpdateCopyCommands();
    m_list->selectList(*entry, entry->SelectFileItem);
    UpdateTitle(index);
    if (index < m_tabs->count())
        m_tabs->setTabText(index, entry->BackUpName);
    EnableItemCommands(m_commands->commandsEnabledF() && m_list->firstSelectedRow() >= 0);
}

void TParvellMainForm::UpdateTitle(int index)
{
    const TDataRec* entry = EntryAt(index);
    if (!entry)
        return;
    const bool allModeF = SystemSettings().AllModeF;
    setWindowTitle(WindowTitle(allModeF, *entry));
    m_jobCaption = JobEntryCaption(allModeF, *entry);
    m_lastBackUp->setText(allModeF ? QString() : LastBackUpLine(allModeF, *entry));
    if (!allModeF)
        m_lastBackUp->setText(LastBackUpLine(allModeF, *entry));
    m_markerName = LastBackUpMarker(*entry, TodayDayNumber());
    m_markerIcon->setPixmap(GetNamedIcon(m_markerName, MarkerImages()).pixmap(16, 16));
}

void TParvellMainForm::tabChanged(int index)
{
    if (m_changingTabs || index < 0)
        return;
    m_tabTimer.start();
}

void TParvellMainForm::tabMoved(int from, int to)
{
    TEntryList& entries = EntryList();
    if (from < 0 || to < 0 || size_t(from) >= entries.size() || size_t(to) >= entries.size() || from == to)
        return;
    auto moved = std::move(entries[size_t(from)]);
    entries.erase(entries.begin() + from);
    entries.insert(entries.begin() + to, std::move(moved));
    CurrentEntry() = to;
}

bool TParvellMainForm::CreateNewTab(bool first)
{
    try {
        const int index = CurrentEntry() + 1;
        const QString name = NewEntry(index, NewEntryBaseName);
        if (name.isEmpty())
            return false;
        CurrentEntry() = index;
        if (!first) {
            m_changingTabs = true;
            m_tabs->insertTab(index, name);
            m_changingTabs = false;
        } else if (m_tabs->count() > index) {
            m_tabs->setTabText(index, name);
        }
        // Until the properties dialog exists, a new entry counts as accepted.
        const bool accepted = propertiesDialog ? propertiesDialog(index) : true;
        if (!accepted) {
            DeleteEntry(index);
            if (!first) {
                m_changingTabs = true;
                m_tabs->removeTab(index);
                m_changingTabs = false;
            }
            CurrentEntry() = index - 1;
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
    const int remembered = CurrentEntry();
    if (CreateNewTab(false)) {
        m_list->clear();
        if (TDataRec* entry = currentEntry())
            entry->FileList.clear();
        UpdateTitle(CurrentEntry());
    } else {
        CurrentEntry() = remembered;
    }
    ShowEntry(CurrentEntry());
}

void TParvellMainForm::deleteEntryCommand()
{
    const TDataRec* entry = currentEntry();
    if (!entry)
        return;
    SoundBeep(3);
    if (!ConfirmYesNo(entry->BackUpName + QStringLiteral("を削除します。よろしいですか?")))
        return;
    if (EntryCount() == 1) {
        FreeAllEntries();
        m_list->clear();
        NewEntry(0, NewEntryBaseName);
        CurrentEntry() = 0;
    } else {
        const int index = CurrentEntry();
        m_changingTabs = true;
        m_tabs->removeTab(index);
        m_changingTabs = false;
        DeleteEntry(index);
        CurrentEntry() = std::min(index, EntryCount() - 1);
    }
    ShowEntry(CurrentEntry());
}

void TParvellMainForm::duplicateEntryCommand()
{
    EnableCommands(false);
    const int index = DuplicateEntry();
    if (index >= 0) {
        m_changingTabs = true;
        m_tabs->insertTab(index, EntryAt(index)->BackUpName);
        m_changingTabs = false;
        ShowEntry(index);
        // The copy is set up like any new entry; cancelled, it goes again.
        if (propertiesDialog && !propertiesDialog(index)) {
            m_changingTabs = true;
            m_tabs->removeTab(index);
            m_changingTabs = false;
            DeleteEntry(index);
            CurrentEntry() = index - 1;
            ShowEntry(CurrentEntry());
        }
    }
    EnableCommands(true);
}

void TParvellMainForm::refillList(int selectRow)
{
    TDataRec* entry = currentEntry();
    if (!entry)
        return;
    m_list->fillItemView(*entry, entry->FileList, ShownItemLimit, true, true);
    m_list->selectList(*entry, selectRow);
    EnableItemCommands(m_list->firstSelectedRow() >= 0);
}

void TParvellMainForm::sortList(Tsorttype2 key)
{
    TDataRec* entry = currentEntry();
    if (m_job.JobRunningF || !entry)
        return;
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

void TParvellMainForm::openItems()
{
    TDataRec* entry = currentEntry();
    if (m_job.JobRunningF || !entry || m_list->firstSelectedRow() < 0)
        return;
    const QStringList paths = m_list->selectedPaths(entry->TagetDir, false);
    if (m_sorttype == timesort && !m_sortFlipF)
        TrimItemList(entry->FileList, entry->maxlistc);
    bool listed = false;
    for (const QString& path : paths) {
        const bool opened = OpenWithApp(QString(), path);
        const QFileInfo info(path);
        if (m_addlistF && opened && info.isFile()) {
            TItemRec item{RelativePath(path, entry->TagetDir), info.size(), LocalTimeToFileTime(QDateTime::currentDateTime())};
            listed = AddItemTo(entry->FileList, item, QString()) || listed;
        }
    }
    if (m_addlistF && listed)
        refillList(0);
}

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
    bool all = false;
    for (const QString& path : paths) {
        const Step step = askForEach(path + QStringLiteral("\rを削除します。よろしいですか?"), paths.size() > 1, all);
        if (step == Step::Stop)
            break;
        if (step == Step::Skip)
            continue;
        if (!QFileInfo::exists(path))
            continue;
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
    m_itemClipboard = m_list->selectedPaths(entry->TagetDir, false);
    m_commands->PasteAction->setEnabled(!m_itemClipboard.isEmpty());
}

void TParvellMainForm::pasteItems()
{
    TDataRec* entry = currentEntry();
    if (m_job.JobRunningF || !entry)
        return;
    const int row = m_list->firstSelectedRow();
    const QString folder = row >= 0 ? rowFolder(row) : entry->TagetDir;
    if (!m_itemClipboard.isEmpty() && !CheckItemTargetFolder(folder))
        return;
    bool all = false;
    int insertRow = row;
    for (const QString& source : m_itemClipboard) {
        const QString destination = folder + QFileInfo(source).fileName();
        if (destination.compare(source, Qt::CaseInsensitive) == 0)
            continue;
        if (QFileInfo::exists(destination)) {
            const Step step = askForEach(
                QFileInfo(source).fileName() + QStringLiteral("\rと同名のﾌｧｲﾙが存在します。上書きしますか？"), m_itemClipboard.size() > 1, all);
            if (step == Step::Stop)
                break;
            if (step == Step::Skip)
                continue;
        }
        if (!QFileInfo::exists(source)) {
            MessageOK(source + QStringLiteral("\rが存在しません。"));
            break;
        }
        const bool existed = QFileInfo::exists(destination);
        if (!CopyFileOver(source, destination)) {
            MessageOK(QFileInfo(source).fileName()
                      + QStringLiteral("\rのｺﾋﾟｰに失敗しました。ﾌｧｲﾙが使用中か、ﾃﾞｨｽｸの空きが足りない可能性があります。"));
            break;
        }
        if (WaitForFile(destination, true)) {
            if (existed)
                RemoveItemByPath(*entry, destination);
            const QFileInfo info(destination);
            TItemRec item{RelativePath(destination, entry->TagetDir), info.size(),
                          LocalTimeToFileTime(info.lastModified())};
            const size_t count = entry->FileList.size();
            if (insertRow >= 0 && size_t(insertRow) < count - (count > 0 ? 1 : 0))
                entry->FileList.insert(entry->FileList.begin() + insertRow + 1, item);
            else
                entry->FileList.push_back(item);
        }
    }
    refillList(row + 1);
}

void TParvellMainForm::StatusDraw(const QString& text, bool show)
{
    m_jobLog.StatusDraw(text, show);
}

void TParvellMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    ProcessFlags& flags = Process().flags;
    if (flags.loadFailedF || (!flags.firstShowF && flags.hiddenF))
        return;
    if (!flags.firstShowF)
        return;
    try {
        flags.firstShowF = false;
        TSystemSettings& settings = SystemSettings();
        if (!settings.SetupDoneF) {
            settings.SetupDoneF = CreateNewTab(true);
            if (!settings.SetupDoneF) {
                QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
                return;
            }
        }
        if (settings.LastErrorF) {
            m_log->SetText(QStringLiteral("前回のﾊﾞｯｸｱｯﾌﾟでｴﾗｰが発生しました。\r\nﾛｸﾞの記録を参照ください。\r\n"));
            m_startCopyTimer.setInterval(3000);
        } else {
            StatusDraw(QStringLiteral("Parvell 起動"), true);
        }
        settings.LastErrorF = false;
        ShowEntry(CurrentEntry());
        if (flags.appOpenAutoExecF || flags.taskModeF) {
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

void TParvellMainForm::closeEvent(QCloseEvent* event)
{
    ProcessFlags& flags = Process().flags;
    TSystemSettings& settings = SystemSettings();
    event->ignore();
    if (!settings.SetupDoneF) {
        // Nothing was set up: the window goes without saving anything.
        event->accept();
        return;
    }
    const bool canClose = !m_job.JobRunningF && (!flags.trayModeF || flags.quitF);
    if (m_job.JobRunningF)
        return;
    hide();
    if (canClose && settings.AppCloseAutoExecF && !flags.winEndF && !flags.taskModeF && closeTimeCopyDialog) {
        try {
            closeTimeCopyDialog();
        } catch (const std::exception&) {
            MessageOK(QStringLiteral("Error:MA002_endjob"));
        }
    }
    if (!flags.hiddenF) {
        SaveSystemSettings();
        flags.hiddenF = true;
    }
    if (flags.trayModeF)
        flags.taskModeF = false;
    if (canClose) {
        event->accept();
        // The window is already hidden, so its close no longer counts as the
        // last window closing: end the program explicitly.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }
}

void TParvellMainForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_job.JobRunningF) {
        m_commands->StopAction->trigger();
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::ControlModifier) {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_commands->FileOpenAction->isEnabled()) {
            openItems();
            return;
        }
        if (event->key() == Qt::Key_Down && m_tabs->hasFocus() && m_list->topLevelItemCount() > 0) {
            m_list->setFocus();
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}

void TParvellMainForm::ShowFromTray()
{
    Process().flags.hiddenF = false;
    show();
    raise();
    activateWindow();
}

void TParvellMainForm::trayOpen3(int wparam)
{
    std::fprintf(stderr, "OM_TRAYOPEN3 %d\n", wparam);
    std::fflush(stderr);
    ProcessFlags& flags = Process().flags;
    const bool wasHidden = flags.hiddenF;
    ShowFromTray();
    flags.taskModeF = wparam == 1;
    if (wparam == 1)
        AppOpenAutoExec(wasHidden);
}

void TParvellMainForm::copyItemAs()
{
    TDataRec* entry = currentEntry();
    const QList<int> rows = m_list->selectedRows();
    if (m_job.JobRunningF || !entry || rows.size() != 1)
        return;
    const int row = rows.first();
    const QString folder = rowFolder(row);
    const QString caption = m_list->topLevelItem(row)->text(0);
    QString newName;
    try {
        TNamedCopyForm form(folder + caption, this);
        if (form.exec() != QDialog::Accepted)
            return;
        newName = form.newName();
    } catch (const std::exception&) {
        MessageOK(QStringLiteral("Error:MA018"));
        return;
    }
    // The chosen name may be another file of the folder: never replace it
    // without asking.
    if (QFileInfo::exists(folder + newName)) {
        SoundBeep(3);
        if (!ConfirmYesNo(newName + QStringLiteral("\rと同名のﾌｧｲﾙが存在します。上書きしますか？")))
            return;
    }
    if (!CopyFileOver(folder + caption, folder + newName)) {
        MessageOK(QStringLiteral("ｺﾋﾟｰに失敗しました。ﾌｧｲﾙが使用中か、ﾃﾞｨｽｸの空きが足りない可能性があります。"));
        return;
    }
    if (WaitForFile(folder + newName, true)) {
        try {
            const QFileInfo info(folder + newName);
            TItemRec item{RelativePath(folder + newName, entry->TagetDir), info.size(), LocalTimeToFileTime(info.lastModified())};
            RemoveItemByPath(*entry, folder + newName);
            if (size_t(row) + 1 >= entry->FileList.size())
                entry->FileList.push_back(item);
            else
                entry->FileList.insert(entry->FileList.begin() + row + 1, item);
        } catch (const std::exception&) {
            MessageOK(QStringLiteral("Error:MA019"));
        }
    }
    refillList(row + 1);
}

void TParvellMainForm::startRename()
{
    TDataRec* entry = currentEntry();
    const QList<int> rows = m_list->selectedRows();
    m_list->setFocus();
    if (m_editf || m_job.JobRunningF || !entry || rows.size() != 1)
        return;
    QTreeWidgetItem* item = m_list->topLevelItem(rows.first());
    m_editFolder = rowFolder(rows.first());
    m_editOldName = item->text(0);
    if (!QFileInfo::exists(m_editFolder + m_editOldName)) {
        MessageOK(QStringLiteral("対象ﾌｧｲﾙが存在しません。"));
        return;
    }
    EditShortcutsOff(true);
    m_list->editItem(item, 0);
}

void TParvellMainForm::itemEdited(QTreeWidgetItem* item, int column)
{
    if (!m_editf || column != 0)
        return;
    EditShortcutsOff(false);
    const QString typed = item->text(0);
    if (typed == m_editOldName)
        return;
    const QString result = RenameItem(currentEntry(), typed, m_editFolder, m_editOldName);
    const QSignalBlocker block(m_list);
    item->setText(0, result);
}

void TParvellMainForm::EditShortcutsOff(bool on)
{
    m_editf = on;
    MainCommands* c = m_commands;
    if (on) {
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
    m_previewTimer.stop();
    const QString path = m_list->selectedPaths(entry->TagetDir, false).value(0);
    const QIcon icon = GetShellIcon(path);
    m_preview->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(48, 48));
    m_preview->move(m_list->viewport()->width() - m_preview->width(), m_list->header()->height() + 28);
    m_preview->show();
    m_preview->raise();
}

void TParvellMainForm::dropFiles(const QString& folder, const QStringList& paths)
{
    TDataRec* entry = currentEntry();
    if (!entry || (!paths.isEmpty() && !CheckItemTargetFolder(folder)))
        return;
    if (timeOrderShown())
        TrimItemList(entry->FileList, entry->maxlistc);
    bool copied = false;
    for (const QString& source : paths) {
        const QString destination = folder + QFileInfo(source).fileName();
        if (destination.compare(source, Qt::CaseInsensitive) == 0)
            continue;
        if (CopyFileOver(source, destination) && QFileInfo::exists(destination)) {
            const QFileInfo info(destination);
            TItemRec item{RelativePath(destination, entry->TagetDir), info.size(), LocalTimeToFileTime(info.lastModified())};
            AddItemTo(entry->FileList, item, QString());
            copied = true;
        }
        if (copied)
            refillList(0);
    }
    if (!copied)
        MessageOK(QStringLiteral("1つ以上のｺﾋﾟｰに失敗しました。ﾌｧｲﾙが使用中か、ﾃﾞｨｽｸの空きがありません。"));
}

bool TParvellMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        const QString hint = event->type() == QEvent::Enter ? copyHint(watched) : QString();
        if (!hint.isEmpty())
            setWindowTitle(hint);
        else if (event->type() == QEvent::Leave && qobject_cast<QWidget*>(watched)
                 && qobject_cast<QWidget*>(watched)->parentWidget() == m_commands->BackUpBar)
            UpdateTitle(CurrentEntry());
    }
    if (watched == m_log->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        QMainWindow::eventFilter(watched, event);
        openLogPath();
        return true;
    }
    if (watched == m_list->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            const bool accepted = drag->mimeData()->hasUrls() && isEnabled() && !m_job.JobRunningF
                && m_commands->commandsEnabledF();
            if (accepted) {
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
            } else {
                drag->ignore();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            QStringList paths;
            for (const QUrl& url : drop->mimeData()->urls()) {
                if (url.isLocalFile())
                    paths.append(url.toLocalFile());
            }
            drop->acceptProposedAction();
            activateWindow();
            raise();
            if (const TDataRec* entry = currentEntry())
                dropFiles(entry->TagetDir, paths);
            return true;
        }
        case QEvent::MouseButtonPress:
            m_previewTimer.stop();
            if (m_editf)
                EditShortcutsOff(false);
            break;
        default:
            break;
        }
    } else if (watched == m_list) {
        if (event->type() == QEvent::FocusOut && m_editf)
            EditShortcutsOff(false);
        if (event->type() == QEvent::KeyPress && !m_job.JobRunningF) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Up && m_list->firstSelectedRow() <= 0) {
                m_tabs->setFocus();
                return true;
            }
            m_previewTimer.start();
        }
        if (event->type() == QEvent::KeyRelease && m_editf && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            EditShortcutsOff(false);
    }
    return QMainWindow::eventFilter(watched, event);
}

void TParvellMainForm::findError()
{
    m_paneView->flush();
    m_log->FindUP();
    m_log->setFocus();
}

QString TParvellMainForm::logPathAtCaret() const
{
    m_paneView->flush();
    return PathInLogLine(*m_log, m_log->CurposY()).path;
}

void TParvellMainForm::openLogPath()
{
    const QString path = logPathAtCaret();
    if (!path.isEmpty())
        OpenWithApp(Process().folders.explorer, path);
}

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
        const QString folder = path.left(path.lastIndexOf(PathDelim) + 1);
        return QFileInfo(folder).isDir() ? folder : entry->TagetDir;
    }
    if (entry->FileList.empty())
        return entry->TagetDir;
    const QString first = ItemFullPath(*entry, entry->FileList.front());
    return first.left(first.lastIndexOf(PathDelim) + 1);
}

QString TParvellMainForm::rowFolder(int row) const
{
    const TDataRec* entry = currentEntry();
    const QTreeWidgetItem* item = m_list->topLevelItem(row);
    if (!entry || !item)
        return QString();
    const QString sub = item->text(1);
    return sub.isEmpty() ? entry->TagetDir : AbsolutePath(entry->TagetDir, AddBackslash(sub));
}

QString TParvellMainForm::copyHint(QObject* button) const
{
    const TDataRec* entry = currentEntry();
    if (!entry || SystemSettings().AllModeF)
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
