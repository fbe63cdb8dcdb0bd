/*
 * Builds the main window's actions once and from then on only switches and relabels them. The
 * constructor makes the actions first and then places them in menus, tool bars and the tab menu,
 * so one QAction can serve as menu item, button and shortcut, and a change to it shows in each
 * place. Callers then pass in a CommandState: enableCommands decides what is on, and
 * updateCopyCommands sets captions, images and states of the copy commands. Both end in
 * applyDialogs, which turns off commands whose dialog is missing and reads m_commandsEnabledF as
 * the last enableCommands left it.
 */
#include "ui/main_commands.h"

#include "app/help_contexts.h"
#include "engine/data_rec.h"
#include "ui/dialog_help.h"
#include "ui/image_set.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

#include <utility>

namespace {

// Name of a dynamic property on the action; it is there only when setButtonText has been called
// for it.
const char* const ButtonTextProperty = "parvellButtonText";

QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

MainCommands::MainCommands(QMainWindow* window) : QObject(window), m_window(window)
{
    // The caption with its "&" key is for the menus; setButtonText gives the shorter text for the
    // tool bar.
    BackUpAction = make(s("BackUP(&B)"), s("backup"), s("ｱｸﾃｨﾌﾞな設定のﾊﾞｯｸｱｯﾌﾟをまとめて実行します"));
    setButtonText(BackUpAction, s("BackUP"));
    RevisionCopyAction = make(s("リビジョンコピー(&R)"), s("revisioncopy"), s("リビジョンコピーを実行します"));
    setButtonText(RevisionCopyAction, s("ﾘﾋﾞｼﾞｮﾝｺﾋﾟｰ"));
    MirrorCopyAction = make(s("増分コピー、ミラーリング(&M)"), s("addcopy"), s("増分ｺﾋﾟｰ、またはﾐﾗｰﾘﾝｸﾞを実行します"));
    setButtonText(MirrorCopyAction, s("増分ｺﾋﾟｰ"));
    OptionCopy1Action = make(s("同期ｺﾋﾟｰ(&1)"), s("syccopy1"), s("同期ｺﾋﾟｰを実行します"));
    OptionCopy2Action = make(s("同期ｺﾋﾟｰ(&2)"), s("syccopy2"), s("同期ｺﾋﾟｰを実行します"));
    AutoCopyExecAction = make(s("起動時のコピーを再実行(&O)"), QString());
    StopAction = make(s("中止(&X)"), s("stop"), s("作業を中止します"));
    setButtonText(StopAction, s("中止"));
    StopAction->setData(s("作業を中止します。効きにくい場合はESCｷｰで中止できます。"));
    ALLBackUpAction = make(s("すべてを対象(&A)"), s("backupall"), s("すべての設定を対象にします"));
    ALLBackUpAction->setCheckable(true);
    setButtonText(ALLBackUpAction, s("すべて"));
    CreateNewBackUpAction = make(s("新しいバックアップを追加(&N)"), s("additem"));
    DeleteBackUpItemAction = make(s("バックアップを削除(&D)"), s("deleteitem"));
    CopyBackUpItemAction = make(s("バックアップを複製(&C)"), s("copyfolder"));
    BackUpPropertyAction = make(s("BackUpのプロパティ(&P)..."), s("property"), s("BackUpのプロパティを開きます"));
    setButtonText(BackUpPropertyAction, s("ﾌﾟﾛﾊﾟﾃｨ..."));
    MenteAction = make(s("メンテナンス(&M)..."), s("mante"));
    SystemPropertyAction = make(s("システムの設定(&S)"), s("system"));
    FolderOpenAction = make(s("フォルダを開く(&O)..."), s("open"));
    FolderOpenAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    setButtonText(FolderOpenAction, s("ﾌｫﾙﾀﾞ..."));
    // Shares the image of FolderOpenAction but gets no shortcut: in Qt, two enabled actions with
    // the same key in one window make the key ambiguous, and neither is triggered.
    FolderOpenAction2 = make(s("対象フォルダを開く(&F)..."), s("open"));
    OpenExplolerAction = make(s("参照(&E)..."), s("explorer"));
    OpenExplolerAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    setButtonText(OpenExplolerAction, s(" 参照..."));
    OpenExplolerAction2 = make(s("対象フォルダを参照(&E)..."), s("explorer"));
    OpenLogAction = make(s("最新のログを開く(&L)"), QString());
    OpenLogAction2 = make(s("ログのフォルダを開く(&D)"), s("explorer"));
    FindErrAction = make(s("Err検索(&R)"), QString());
    FindErrAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    EditAllCopyAction = make(s("すべてｺﾋﾟｰ(&A)"), QString());
    // This action is put in none of the menus or tool bars built here; its key works because make
    // adds each action to the window itself.
    EditAllCopyAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    AppCloseAction = make(s("終了(&X)"), QString());
    OpenHelpAction = make(s("ヘルプ(&C)"), s("help"));
    setButtonText(OpenHelpAction, s(" ﾍﾙﾌﾟ"));
    HelpSearchAction = make(s("トピックの検索(&S)"), QString());
    HelpBlockAcAction = make(s("ヘルプが見えない場合"), QString());
    VersionAction = make(s("バージョン情報..."), QString());
    // F1 on these menu items opens their own help topic.
    for (const auto& [action, context] : {std::pair{OpenHelpAction, HelpContext::HelpCommand},
                                          std::pair{BackUpPropertyAction, HelpContext::PropertyCommand},
                                          std::pair{FolderOpenAction, HelpContext::OpenFolderCommand},
                                          std::pair{FolderOpenAction2, HelpContext::OpenFolderCommand},
                                          std::pair{MenteAction, HelpContext::MaintenanceCommand},
                                          std::pair{OptionCopy1Action, HelpContext::SyncCopyCommand},
                                          std::pair{OptionCopy2Action, HelpContext::SyncCopyCommand},
                                          std::pair{SystemPropertyAction, HelpContext::SettingsCommand}})
        SetHelpContext(action, context);

    // The window routes Enter itself; the menus name the key as it is
    // printed on the keyboard (Qt would say "Return").
    FileOpenAction = make(s("アイテムを開く(&N)") + QLatin1Char('\t') + s("Enter"), s("openfile"));
    FileCopyAction = make(s("コピー(&C)"), s("copy"));
    FileCopyAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    PasteAction = make(s("貼り付け(&P)"), s("paste"));
    PasteAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    CopyAction = make(s("名前を付けてコピー(&F)..."), QString());
    CopyAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    RenameAction = make(s("リネーム(&R)"), s("rename"));
    RenameAction->setShortcut(QKeySequence(Qt::Key_F2));
    DellistAction = make(s("リストから削除(&D)"), s("cut"));
    DellistAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    DelFileAction = make(s("削除(&X)"), s("trash"));
    DelFileAction->setShortcut(QKeySequence(Qt::Key_Delete));
    FileHistoryAction =
        make(s("ファイルの履歴(&H)..."), QString(), s("選択したファイルのバックアップの一覧を開きます"));
    FileHistoryAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    SetHelpContext(FileHistoryAction, HelpContext::FileHistory);

    // Must come after the last make call, since the menus and bars take the action pointers as
    // they are at this moment, and those are null until made.
    buildMenus(window->menuBar());
    buildToolBars(window);

    // The tab menu uses the second pair of folder actions, which can be switched and captioned
    // apart from those in the file menu. The other entries are the same objects as in the menu
    // bar.
    TabMenu = new QMenu(window);
    TabMenu->addAction(FolderOpenAction2);
    TabMenu->addAction(OpenExplolerAction2);
    TabMenu->addSeparator();
    TabMenu->addAction(CreateNewBackUpAction);
    TabMenu->addAction(DeleteBackUpItemAction);
    TabMenu->addAction(CopyBackUpItemAction);
    TabMenu->addSeparator();
    TabMenu->addAction(BackUpPropertyAction);
}

QAction* MainCommands::make(const QString& caption, const QString& image, const QString& hint)
{
    // The window owns the action, so nothing here deletes it.
    auto* action = new QAction(caption, m_window);
    if (!image.isEmpty()) {
        action->setIcon(GetNamedIcon(image, CommandImages()));
        // The image name doubles as object name. Actions with the same image, such as the two
        // "open" ones, share it, and actions without an image have none, so it does not identify a
        // single action.
        action->setObjectName(image);
    }
    if (!hint.isEmpty()) {
        action->setToolTip(hint);
        action->setStatusTip(hint);
    }
    // Adding the action to the window makes its shortcut work whether or not a menu shows it.
    m_window->addAction(action);
    return action;
}

void MainCommands::setButtonText(QAction* action, const QString& text)
{
    action->setProperty(ButtonTextProperty, text);
    // Qt shows the icon text on tool buttons, while the property records that a button caption was
    // set on purpose. The two are written together so that buttonText and the button agree.
    action->setIconText(text);
}

QString MainCommands::buttonText(QAction* action) const
{
    const QVariant text = action->property(ButtonTextProperty);
    // Without a button caption the full menu caption comes back, key mark included: "コピー(&C)" for
    // FileCopyAction.
    return text.isValid() ? text.toString() : action->text();
}

void MainCommands::buildMenus(QMenuBar* bar)
{
    // These are the same action objects the tool bars use, so enabling or relabelling one needs no
    // second step for its menu item.
    QMenu* file = bar->addMenu(s("ファイル(&F)"));
    file->addAction(FileOpenAction);
    file->addAction(FolderOpenAction);
    file->addAction(OpenExplolerAction);
    file->addSeparator();
    file->addAction(FindErrAction);
    file->addSeparator();
    file->addAction(OpenLogAction);
    file->addAction(OpenLogAction2);
    file->addSeparator();
    file->addAction(AppCloseAction);

    QMenu* backup = bar->addMenu(s("バックアップ(&B)"));
    backup->addAction(ALLBackUpAction);
    backup->addAction(BackUpAction);
    backup->addAction(RevisionCopyAction);
    backup->addAction(MirrorCopyAction);
    backup->addSeparator();
    backup->addAction(OptionCopy1Action);
    backup->addAction(OptionCopy2Action);
    backup->addSeparator();
    backup->addAction(AutoCopyExecAction);
    backup->addSeparator();
    backup->addAction(CreateNewBackUpAction);
    backup->addAction(DeleteBackUpItemAction);
    backup->addAction(CopyBackUpItemAction);
    backup->addSeparator();
    backup->addAction(StopAction);

    QMenu* edit = bar->addMenu(s("編集(&E)"));
    edit->addAction(FileCopyAction);
    edit->addAction(PasteAction);
    edit->addSeparator();
    edit->addAction(CopyAction);
    edit->addAction(RenameAction);
    edit->addSeparator();
    edit->addAction(DellistAction);
    edit->addAction(DelFileAction);
    edit->addSeparator();
    edit->addAction(FileHistoryAction);

    QMenu* settings = bar->addMenu(s("設定(&S)"));
    settings->addAction(MenteAction);
    settings->addSeparator();
    settings->addAction(BackUpPropertyAction);
    settings->addAction(SystemPropertyAction);

    QMenu* help = bar->addMenu(s("ヘルプ(&H)"));
    help->addAction(OpenHelpAction);
    help->addAction(HelpSearchAction);
    help->addAction(HelpBlockAcAction);
    help->addSeparator();
    help->addAction(VersionAction);
    for (QMenu* menu : {file, backup, edit, settings, help})
        InstallMenuHelpKey(menu);
}

namespace {

// The buttons keep close together, so that the three tool bars fit in one
// row at the window's first width.
const QString ToolButtonSheet = QStringLiteral("QToolButton { padding: 1px 0px; margin: 0px; }");

} // namespace

void MainCommands::buildToolBars(QMainWindow* window)
{
    auto bar = [window](const QString& title) {
        auto* toolBar = window->addToolBar(title);
        // QMainWindow tells tool bars apart by object name when it saves and restores their state,
        // so each title has to stay unique.
        toolBar->setObjectName(title);
        toolBar->setMovable(false);
        toolBar->setFloatable(false);
        // This style draws the action's icon text, which is where setButtonText puts the short
        // caption.
        toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        toolBar->setStyleSheet(ToolButtonSheet);
        return toolBar;
    };
    BackUpBar = bar(s("ﾊﾞｯｸｱｯﾌﾟ"));
    BackUpBar->addAction(ALLBackUpAction);
    BackUpBar->addAction(BackUpAction);
    BackUpBar->addSeparator();
    BackUpBar->addAction(RevisionCopyAction);
    BackUpBar->addAction(MirrorCopyAction);
    BackUpBar->addAction(OptionCopy1Action);
    BackUpBar->addAction(OptionCopy2Action);

    FileBar = bar(s("ﾌｧｲﾙとﾌｫﾙﾀﾞ"));
    FileBar->addAction(FolderOpenAction);
    FileBar->addAction(OpenExplolerAction);

    SettingsBar = bar(s("設定"));
    SettingsBar->addAction(StopAction);
    SettingsBar->addAction(BackUpPropertyAction);
    SettingsBar->addSeparator();
    SettingsBar->addAction(OpenHelpAction);
    if (auto* button = qobject_cast<QToolButton*>(SettingsBar->widgetForAction(StopAction)))
        button->setToolTip(StopAction->data().toString());
}

bool CommandsOn(bool ready, const CommandState& state)
{
    // An idle window with one dialog open gives false, even when ready is true.
    return ready && !state.jobRunning && state.dialogsOpen == 0;
}

void MainCommands::enableCommands(bool ready, const CommandState& state)
{
    // One answer is used for the whole method, so the groups below cannot disagree about a job or
    // an open dialog.
    const bool on = CommandsOn(ready, state);
    // StopAction and PasteAction are not in this list; their state is left alone here. In all mode
    // it is updateCopyCommands that turns copy 2 off, so its call has to follow this one.
    for (QAction* action : {BackUpAction, OptionCopy1Action, OptionCopy2Action, AutoCopyExecAction, MenteAction,
                            FolderOpenAction, FolderOpenAction2, ALLBackUpAction, BackUpPropertyAction, AppCloseAction,
                            SystemPropertyAction, CreateNewBackUpAction, CopyBackUpItemAction, DeleteBackUpItemAction})
        action->setEnabled(on);
    // TabStrip is null until someone sets it.
    if (TabStrip)
        TabStrip->setEnabled(on);
    const TDataRec* entry = state.entry;
    // In all mode the current entry does not matter, so a null entry still leaves the command on;
    // otherwise a null entry turns it off.
    RevisionCopyAction->setEnabled(on && (state.allModeF || (entry && entry->RevisionCopyF)));
    MirrorCopyAction->setEnabled(on && (state.allModeF || (entry && entry->MirroringF)));
    // Needs at least one error from the last job and printLev4F as well.
    FindErrAction->setEnabled(on && state.lastErrorCount >= 1 && state.printLev4F);
    enableItemCommands(on && state.itemSelected, state);
    // Stored before applyDialogs, which uses it to decide the state of copy 1.
    m_commandsEnabledF = on;
    applyDialogs(state);
}

void MainCommands::updateCopyCommands(const CommandState& state)
{
    const TDataRec* entry = state.entry;
    // The same test as CommandsOn but without ready, which this method is not given.
    // m_commandsEnabledF is not changed here.
    const bool idle = !state.jobRunning && state.dialogsOpen == 0;
    const QString normalFace = ToolButtonSheet;
    if (state.allModeF) {
        // setStyleSheet replaces the whole sheet, so the button rules are repeated behind the
        // background colour.
        BackUpBar->setStyleSheet(QStringLiteral("QToolBar { background: #87ceeb; } ") + ToolButtonSheet);
        // In all mode the first button stands for both synchronised copies: it gets an image of
        // its own, both captions lose their numbers, and copy 2 is turned off below.
        OptionCopy1Action->setIcon(GetNamedIcon(s("syccopyall"), CommandImages()));
        OptionCopy1Action->setText(s("同期ｺﾋﾟｰ"));
        setButtonText(OptionCopy1Action, s("同期ｺﾋﾟｰ"));
        OptionCopy2Action->setText(s("同期ｺﾋﾟｰ"));
        setButtonText(OptionCopy2Action, s("同期ｺﾋﾟｰ"));
        setButtonText(MirrorCopyAction, s("増分/ﾐﾗｰ"));
        MirrorCopyAction->setIcon(GetNamedIcon(s("mirrorcopy"), CommandImages()));
        OptionCopy2Action->setEnabled(false);
        MirrorCopyAction->setEnabled(idle);
        RevisionCopyAction->setEnabled(idle);
        applyDialogs(state);
        // What follows depends on the current entry, which all mode ignores.
        return;
    }
    // Sets the sheet without the background, which removes the colour of all mode.
    BackUpBar->setStyleSheet(normalFace);
    OptionCopy1Action->setIcon(GetNamedIcon(s("syccopy1"), CommandImages()));
    const QString unset = s("<未設定>");
    // Missing folders change only the caption; whether the command is on does not depend on
    // hasSyncPaths1 or hasSyncPaths2.
    OptionCopy1Action->setText(state.hasSyncPaths1 ? s("同期ｺﾋﾟｰ(&1)...") : unset);
    setButtonText(OptionCopy1Action, state.hasSyncPaths1 ? s("同期ｺﾋﾟｰ1...") : unset);
    OptionCopy2Action->setText(state.hasSyncPaths2 ? s("同期ｺﾋﾟｰ(&2)...") : unset);
    setButtonText(OptionCopy2Action, state.hasSyncPaths2 ? s("同期ｺﾋﾟｰ2...") : unset);
    // MirrorDelF chooses only caption and image, while MirroringF below decides whether the
    // command is on. Without an entry the incremental copy is shown, turned off.
    const bool mirror = entry && entry->MirrorDelF;
    setButtonText(MirrorCopyAction, mirror ? s("ﾐﾗｰﾘﾝｸﾞ") : s("増分ｺﾋﾟｰ"));
    MirrorCopyAction->setIcon(GetNamedIcon(mirror ? s("mirrorcopy") : s("addcopy"), CommandImages()));
    OptionCopy2Action->setEnabled(idle);
    MirrorCopyAction->setEnabled(entry && entry->MirroringF && idle);
    RevisionCopyAction->setEnabled(entry && entry->RevisionCopyF && idle);
    // Comes last, because the lines above may have turned on a command whose dialog is missing.
    applyDialogs(state);
}

void MainCommands::applyDialogs(const CommandState& state)
{
    const DialogsPresent& d = state.dialogs;
    // Copy 1 runs a job in all mode and opens its dialog otherwise.
    const bool copy1 = state.allModeF || d.syncCopy;
    // updateCopyCommands never sets the state of copy 1 itself. With the dialog missing, normal
    // mode turns it off in the loop below; on a change to all mode copy1 becomes true, and this
    // line brings back the state from the last enableCommands.
    if (!d.syncCopy)
        OptionCopy1Action->setEnabled(m_commandsEnabledF && copy1);
    // Depends on its dialog alone, so it stays available while a job runs.
    VersionAction->setEnabled(d.version);
    const std::pair<QAction*, bool> dialogs[] = {{BackUpPropertyAction, d.properties},
                                                 {FolderOpenAction, d.browse},
                                                 {FolderOpenAction2, d.browse},
                                                 {OptionCopy1Action, copy1},
                                                 {OptionCopy2Action, d.syncCopy},
                                                 {MenteAction, d.maintenance},
                                                 {SystemPropertyAction, d.systemSettings},
                                                 {VersionAction, d.version}};
    static const char* const BaseTip = "parvellBaseStatusTip";
    for (const auto& [action, present] : dialogs) {
        // The loop only turns commands off. One whose dialog is present keeps the state the caller
        // gave it, so this method has to run after the enabling rules.
        if (!present)
            action->setEnabled(false);
        // The original tip is stored on the first pass. Later passes build from it, so the suffix
        // appears once however often this runs, and it goes away when the dialog is present. A
        // status tip set elsewhere after the first pass is overwritten with the stored one.
        if (!action->property(BaseTip).isValid())
            action->setProperty(BaseTip, action->statusTip());
        const QString base = action->property(BaseTip).toString();
        action->setStatusTip(present ? base : base + s("（未実装）"));
    }
}

void MainCommands::enableItemCommands(bool on, const CommandState& state)
{
    // The job is checked again for callers that pass on without looking at it. Whether an item is
    // selected is the caller's part: enableCommands includes itemSelected in on.
    const bool enabled = on && !state.jobRunning;
    for (QAction* action :
         {FileOpenAction, DellistAction, RenameAction, DelFileAction, CopyAction, FileCopyAction, FileHistoryAction})
        action->setEnabled(enabled);
}
