// The browse dialog's frame, folder tree, file list, name filter, opening,
// restoring from a snapshot and the remembered placement.

#include "ui/file_open_form.h"

#include "app/display_scale.h"
#include "app/program_state.h"
#include "app/folder_listing.h"
#include "app/item_list_ops.h"
#include "engine/file_copy.h"
#include "engine/file_time.h"
#include "engine/folder_checks.h"
#include "engine/name_filter.h"
#include "engine/path_routines.h"
#include "engine/selection_rules.h"
#include "engine/shell_routines.h"
#include "platform/desktop_open.h"
#include "platform/messages.h"
#include "ui/background_tasks.h"
#include "app/help_contexts.h"
#include "ui/dialog_help.h"
#include "ui/file_history_form.h"
#include "ui/file_list_model.h"
#include "ui/folder_tree_model.h"
#include "ui/image_set.h"
#include "ui/name_edit_delegate.h"
#include "ui/column_fitter.h"
#include "ui/widget_routines.h"
#include "ui/window_copy_run.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString DialogCaption = QStringLiteral("ファイルを開く");
// The drive root stands in for "C:\" when no other folder can be shown.
const QString FallbackFolder = QStringLiteral("/");
// Handed to AddToHistory both when the filter box loses the focus and when the dialog closes, so
// the two ways into the history share one limit.
constexpr int HistoryLimit = 100;

QPushButton* imageButton(const QString& image, const QString& hint)
{
    auto* button = new QPushButton;
    button->setIcon(GetNamedIcon(image, CommandImages()));
    button->setToolTip(hint);
    button->setFixedSize(30, 24);
    // A push button in a QDialog is auto-default unless told otherwise and would answer Enter;
    // here keyPressEvent decides what Enter does.
    button->setAutoDefault(false);
    return button;
}

} // namespace

// Builds the window without touching the start folder; showEvent has it checked and listed. The
// layout comes first because the actions of buildMenus belong to the list and the tree, and
// loadPlacement fills the filter box and a check box that the layout created. The hooks set here
// are defaults that the opener may replace before the dialog runs.
TFileOpenForm::TFileOpenForm(ProgramState& state, const QString& startFolder, QStringList& itemClipboard,
                             QWidget* parent)
    : QDialog(parent), m_state(state), m_itemClipboard(itemClipboard), m_tasks(std::make_unique<TBackgroundTasks>(this))
{
    setWindowTitle(DialogCaption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setMinimumSize(300, 300);
    openFile = [](const QString& path) { return OpenWithApp(QString(), path); };
    // The configured program is looked up at each call, so a change of the setting counts at once;
    // an empty setting falls back to ExplorerProgram.
    openFolder = [this](const QString& folder) {
        const QString explorer = m_state.process.folders.explorer;
        OpenWithApp(explorer.isEmpty() ? ExplorerProgram() : explorer, folder);
    };

    buildLayout();
    buildMenus();

    // Dropped files are taken over the file list.
    setAcceptDrops(true);
    // No header has been clicked yet, so the first click on a column sets its key unflipped
    // instead of reversing an order.
    m_sortType = noSort;
    m_sortFlipF = false;
    loadPlacement();

    // While this is set, a tree selection only records the folder and starts no listing; the
    // answer to the start folder check clears it.
    m_firstSelection = true;
    m_lastListed.clear();
    m_fileMask = QStringLiteral("*.*");
    m_AddListF = true;

    // Whether the start folder is there is asked off the window thread when
    // the dialog shows: a share that went away must not hold it up.
    m_startFolder = AddBackslash(startFolder);
    enablePaste();
}

TFileOpenForm::~TFileOpenForm()
{
    // The flag lets a reading under way end early. The tasks are then detached because their
    // completion handlers hold a pointer to this dialog and must not run once it is gone.
    if (m_stopListing)
        m_stopListing->store(true);
    m_tasks->detach();
}

TDataRec* TFileOpenForm::entry() const
{
    // Looked up anew at each call and null when there is no current entry. After a nested dialog
    // or a copy run, ask again rather than keep the earlier pointer.
    return m_state.entries.EntryAt(m_state.entries.Current());
}

// Creates the panes, timers and most connections. The menu actions do not exist yet, so the
// handlers that use them look them up when they fire.
void TFileOpenForm::buildLayout()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    m_splitter = new QSplitter(Qt::Horizontal);
    m_splitter->setChildrenCollapsible(false);
    outer->addWidget(m_splitter, 1);

    // Left pane: the filter and the folder tree.
    auto* left = new QFrame;
    left->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_leftPane = left;
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(4, 4, 4, 4);
    auto* filterLabel = new QLabel(QStringLiteral("検索ﾌｨﾙﾀ(&T)"));
    m_filterBox = new QComboBox;
    m_filterBox->setEditable(true);
    // Enter must not add entries by itself: the history grows through AddToHistory only.
    m_filterBox->setInsertPolicy(QComboBox::NoInsert);
    // The combo box's own completer would finish the typed text, and every change of the text sets
    // a new filter.
    m_filterBox->setCompleter(nullptr);
    m_filterBox->setMaxVisibleItems(30);
    m_filterBox->lineEdit()->setMaxLength(255);
    m_filterBox->setToolTip(QStringLiteral("F4でリストが表示されます。"));
    m_filterBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    filterLabel->setBuddy(m_filterBox);
    auto* treeLabel = new QLabel(QStringLiteral("ﾌｫﾙﾀﾞ(&F)"));
    m_tree = new QTreeView;
    m_treeModel = new TFolderTreeModel(true, this);
    m_treeModel->setAsynchronous(true);
    m_tree->setModel(m_treeModel);
    m_tree->setHeaderHidden(true);
    m_tree->setUniformRowHeights(true);
    KeepRowsTall(m_tree);
    m_tree->setDragEnabled(false);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->expand(m_treeModel->index(0, 0));
    treeLabel->setBuddy(m_tree);
    leftLayout->addWidget(filterLabel);
    leftLayout->addWidget(m_filterBox);
    leftLayout->addWidget(treeLabel);
    leftLayout->addWidget(m_tree, 1);
    m_splitter->addWidget(left);

    // Right pane: buttons, check boxes and the file list.
    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(4, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    m_okButton = imageButton(QStringLiteral("openfile"), QStringLiteral("選択したファイルを開きます"));
    m_explorerButton = imageButton(QStringLiteral("explorer"), QStringLiteral("エクスプローラ"));
    m_updateButton = imageButton(QStringLiteral("refrash"), QStringLiteral("リストを更新します"));
    m_cancelButton = new QPushButton(QStringLiteral("キャンセル"));
    m_cancelButton->setToolTip(QStringLiteral("フォームを閉じます"));
    m_cancelButton->setAutoDefault(false);
    m_helpButton = imageButton(QStringLiteral("help"), QStringLiteral("ヘルプを起動します"));
    m_afterCloseChk = new QCheckBox(QStringLiteral("このｳｲﾝﾄﾞｳを閉じる(&C)"));
    m_addListChk = new QCheckBox(QStringLiteral("ﾊﾞｯｸｱｯﾌﾟﾘｽﾄに追加する(&A)"));
    m_afterCloseChk->setChecked(true);
    m_addListChk->setChecked(true);
    for (QWidget* w : {static_cast<QWidget*>(m_okButton), static_cast<QWidget*>(m_explorerButton),
                       static_cast<QWidget*>(m_updateButton), static_cast<QWidget*>(m_cancelButton),
                       static_cast<QWidget*>(m_helpButton)})
        buttons->addWidget(w);
    buttons->addStretch(1);
    rightLayout->addLayout(buttons);
    // The two boxes on a row of their own: in one row with the buttons they
    // made the file pane so wide that the folder tree kept a sliver.
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(m_afterCloseChk);
    boxes->addWidget(m_addListChk);
    boxes->addStretch(1);
    rightLayout->addLayout(boxes);
    auto* listLabel = new QLabel(QStringLiteral("ﾌｧｲﾙ(&I)"));
    m_list = new QTreeView;
    m_model = new TFileListModel(this);
    m_list->setModel(m_model);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    // The view then measures one row instead of all, which matters in folders with many thousands
    // of files.
    m_list->setUniformRowHeights(true);
    KeepRowsTall(m_list);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The name cells are editable, but neither a click nor a key may open the editor: startRename
    // has to record the row and switch the shortcuts off first.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setIconSize(QSize(16, 16));
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionsClickable(true);
    m_list->header()->setSectionsMovable(false);
    m_list->header()->setMinimumSectionSize(20);
    // Every column header stays in sight; the name column gives up width.
    m_fitter = new TColumnFitter(m_list, {TFileListModel::NameColumn}, 80);
    m_delegate = new TNameEditDelegate(m_list);
    m_list->setItemDelegateForColumn(TFileListModel::NameColumn, m_delegate);
    listLabel->setBuddy(m_list);
    rightLayout->addWidget(listLabel);
    // The preview of the selected file stands in a strip of its own at the
    // list's top right: it never covers a column.
    auto* listRow = new QHBoxLayout;
    listRow->setSpacing(2);
    listRow->addWidget(m_list, 1);
    auto* previewStrip = new QVBoxLayout;
    previewStrip->setContentsMargins(0, m_state.display.ScaleY(28, true), 0, 0);
    m_preview = new QLabel;
    m_preview->setFixedSize(52, 52);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_preview->hide();
    auto* previewRoom = new QWidget;
    // The room keeps its width while the preview in it is hidden, so the list does not change
    // width as the preview comes and goes.
    previewRoom->setFixedWidth(52);
    previewStrip->addWidget(m_preview);
    previewStrip->addStretch(1);
    previewRoom->setLayout(previewStrip);
    listRow->addWidget(previewRoom);
    rightLayout->addLayout(listRow, 1);
    m_splitter->addWidget(right);
    m_splitter->setStretchFactor(1, 1);

    // Bottom strip: the progress of a restore.
    auto* strip = new QHBoxLayout;
    strip->addWidget(new QLabel(QStringLiteral("進行状況")));
    m_progress = new QProgressBar;
    m_progress->setTextVisible(false);
    m_progress->setValue(0);
    strip->addWidget(m_progress, 1);
    m_copyCancel = new QPushButton(QStringLiteral("キャンセル"));
    m_copyCancel->setAutoDefault(false);
    m_copyCancel->hide();
    strip->addWidget(m_copyCancel);
    strip->addSpacing(m_state.display.ScaleX(5, true));
    outer->addLayout(strip);

    // Each start of a running timer begins its interval anew, so a burst of events leads to one
    // action. Filter keys pressed at 0, 200 and 400 ms cause one listing, at about 1000 ms. The
    // preview waits in the same way, so moving quickly through the rows does not look up an icon
    // for each.
    m_treeTimer.setSingleShot(true);
    m_treeTimer.setInterval(600);
    m_previewTimer.setSingleShot(true);
    m_previewTimer.setInterval(600);
    m_progressResetTimer.setSingleShot(true);
    m_progressResetTimer.setInterval(2000);
    connect(&m_treeTimer, &QTimer::timeout, this, [this] { listNewest(); });
    connect(&m_previewTimer, &QTimer::timeout, this, &TFileOpenForm::updatePreview);
    connect(&m_progressResetTimer, &QTimer::timeout, m_progress, [this] { m_progress->setValue(0); });

    // setModel gives a view a new selection model, so the connections to the tree's and the list's
    // selection models have to come after it.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, &TFileOpenForm::treeFolderSelected);
    // eventFilter dereferences the filter box and the list whichever widget sent the event, so
    // both must exist before the first filter is installed.
    m_tree->installEventFilter(this);
    m_filterBox->installEventFilter(this);
    m_filterBox->lineEdit()->installEventFilter(this);
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    connect(m_filterBox, &QComboBox::editTextChanged, this, [this](const QString& text) {
        // A pattern that is refused starts nothing: the previous filter and its rows stay, and the
        // title shows the error. An accepted one sets m_filterChanged, which lets listFolder
        // filter the rows it already has.
        if (AWKFilterSet(text, false)) {
            m_filterChanged = true;
            m_treeTimer.start();
        }
    });
    connect(m_list->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        // Indexed by the column number, so the order must match the model's Column enum: name,
        // date, size.
        static const Tsorttype2 keys[] = {namesort, timesort, sizesort};
        if (column >= 0 && column < 3)
            columnClicked(keys[column]);
    });
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this] { openSelected(false); });
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { m_previewTimer.start(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // A new listing closes an open editor: its name is not taken.
        if (m_editF)
            editEnded();
    });
    connect(m_delegate, &TNameEditDelegate::accepted, this, &TFileOpenForm::renameAccepted);
    connect(m_delegate, &TNameEditDelegate::ended, this, &TFileOpenForm::editEnded);
    connect(m_okButton, &QPushButton::clicked, this, [this] { openSelected(false); });
    connect(m_explorerButton, &QPushButton::clicked, this, [this] { OpenExplorer->trigger(); });
    connect(m_updateButton, &QPushButton::clicked, this, &TFileOpenForm::refreshList);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_helpButton, &QPushButton::clicked, this, [] { ShowDialogHelp(HelpContext::BrowseDialog); });
    // clicked comes from the user, not from setChecked. That is why the constructor sets
    // m_AddListF itself, to agree with the box checked above.
    connect(m_addListChk, &QCheckBox::clicked, this, [this] { m_AddListF = m_addListChk->isChecked(); });
}

// Creates the actions, both context menus and the connections to the commands. An action belongs
// to the widget whose focus its shortcut needs, which is why paste and explorer exist twice, for
// the list and for the tree.
void TFileOpenForm::buildMenus()
{
    const ImageList& images = CommandImages();
    auto make = [&](const QString& caption, const QString& image, const QKeySequence& key, QWidget* owner) {
        auto* action = new QAction(caption, owner);
        if (!image.isEmpty())
            action->setIcon(GetNamedIcon(image, images));
        if (!key.isEmpty())
            action->setShortcut(key);
        // Keys of the list work in the list only: Del in the filter box
        // deletes a character, never a file.
        action->setShortcutContext(Qt::WidgetShortcut);
        owner->addAction(action);
        return action;
    };
    ItemOpen = make(QStringLiteral("アイテムを開く(&N)"), QStringLiteral("openfile"), {}, m_list);
    Additem = make(QStringLiteral("リストに追加(&A)"), QStringLiteral("pencil"), {}, m_list);
    OpenExplorer = make(QStringLiteral("エクスプローラ...(&E)"), QStringLiteral("explorer"),
                        QKeySequence(Qt::CTRL | Qt::Key_E), m_list);
    CopyAction = make(QStringLiteral("コピー(&C)"), QStringLiteral("copy"), QKeySequence(Qt::CTRL | Qt::Key_C), m_list);
    PasteAction =
        make(QStringLiteral("貼り付け(&P)"), QStringLiteral("paste"), QKeySequence(Qt::CTRL | Qt::Key_V), m_list);
    MoveMainFolderB = make(QStringLiteral("バックアップを復元(&M)"), QString(), {}, m_list);
    CopyFile1 =
        make(QStringLiteral("名前を付けてコピー(&F)..."), QString(), QKeySequence(Qt::CTRL | Qt::Key_F), m_list);
    rename = make(QStringLiteral("リネーム(&R)"), QStringLiteral("rename"), QKeySequence(Qt::Key_F2), m_list);
    Delete1 = make(QStringLiteral("削除(&D)"),
                   m_state.settings.RecycleDeleteF ? QStringLiteral("trash") : QStringLiteral("delete"),
                   QKeySequence(Qt::Key_Delete), m_list);
    CutAction = make(QStringLiteral("切り取り(&C)"), QString(), QKeySequence(Qt::CTRL | Qt::Key_X), m_list);
    CutAction->setVisible(false);
    FileHistory = make(FileHistoryCaption(), QString(), QKeySequence(Qt::CTRL | Qt::Key_H), m_list);

    m_listMenu = new QMenu(this);
    m_listMenu->addAction(ItemOpen);
    m_listMenu->addAction(Additem);
    m_listMenu->addAction(OpenExplorer);
    m_listMenu->addSeparator();
    m_listMenu->addAction(CopyAction);
    m_listMenu->addAction(PasteAction);
    m_listMenu->addSeparator();
    m_listMenu->addAction(MoveMainFolderB);
    m_listMenu->addAction(CopyFile1);
    m_listMenu->addAction(rename);
    m_listMenu->addSeparator();
    m_listMenu->addAction(Delete1);
    m_listMenu->addAction(CutAction);
    m_listMenu->addSeparator();
    m_listMenu->addAction(FileHistory);

    OpenExplorer2 = make(QStringLiteral("エクスプローラ...(&E)"), QStringLiteral("explorer"), {}, m_tree);
    PasteAction2 =
        make(QStringLiteral("貼り付け(&P)"), QStringLiteral("paste"), QKeySequence(Qt::CTRL | Qt::Key_V), m_tree);
    MoveMainFolderAll = make(QStringLiteral("バックアップを復元(&M)"), QString(), {}, m_tree);
    m_treeMenu = new QMenu(this);
    m_treeMenu->addAction(OpenExplorer2);
    m_treeMenu->addAction(PasteAction2);
    m_treeMenu->addSeparator();
    m_treeMenu->addAction(MoveMainFolderAll);

    // For the time of the menu the commands need a selected row, where enableCommands asks only
    // for a row to exist. The usual states return through a zero timer after aboutToHide, because
    // that signal comes before the chosen action is triggered and disabling an action there could
    // swallow it.
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const bool rows = m_model->rowCount() > 0 && firstSelectedRow() >= 0;
        for (QAction* action : {ItemOpen, Additem, CopyAction, CopyFile1, rename, Delete1, FileHistory})
            action->setEnabled(rows);
        m_listMenu->popup(m_list->viewport()->mapToGlobal(at));
    });
    // The list's own rule comes back once the menu is gone.
    connect(m_listMenu, &QMenu::aboutToHide, this,
            [this] { QTimer::singleShot(0, this, &TFileOpenForm::enableCommands); });
    connect(m_tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_treeMenu->popup(m_tree->viewport()->mapToGlobal(at)); });

    connect(ItemOpen, &QAction::triggered, this, [this] { openSelected(false); });
    connect(Additem, &QAction::triggered, this, [this] { openSelected(true); });
    auto explorer = [this] {
        // The folder may have vanished since it was chosen, so it is checked when the command
        // runs.
        if (QFileInfo(m_currentFolder).isDir() && openFolder)
            openFolder(m_currentFolder);
    };
    connect(OpenExplorer, &QAction::triggered, this, explorer);
    connect(OpenExplorer2, &QAction::triggered, this, explorer);
    connect(CopyAction, &QAction::triggered, this, &TFileOpenForm::copyCommand);
    connect(PasteAction, &QAction::triggered, this, &TFileOpenForm::pasteCommand);
    connect(PasteAction2, &QAction::triggered, this, &TFileOpenForm::pasteCommand);
    connect(MoveMainFolderB, &QAction::triggered, this, [this] { restoreFiles(false); });
    connect(MoveMainFolderAll, &QAction::triggered, this, [this] { restoreFiles(true); });
    connect(CopyFile1, &QAction::triggered, this, &TFileOpenForm::copyAsCommand);
    connect(rename, &QAction::triggered, this, &TFileOpenForm::startRename);
    connect(Delete1, &QAction::triggered, this, &TFileOpenForm::deleteCommand);
    connect(FileHistory, &QAction::triggered, this, &TFileOpenForm::showFileHistory);
}

// Places the dialog at its owner's corner unless the settings say otherwise. Only position, size
// and one check box are applied here; the column widths and the splitter wait for showEvent, when
// the dialog has its real width.
void TFileOpenForm::loadPlacement()
{
    TFileOpenDlgSettings& p = m_placement;
    if (QWidget* owner = parentWidget()) {
        p.top = owner->geometry().top();
        p.left = owner->geometry().left();
    }
    try {
        // A refused read is turned into an exception so that it shares the message below with
        // errors thrown on the way. The filter history is filled in either case.
        if (!LoadFileOpenDlgSettings(m_state.process.folders.iniPath, p))
            throw std::runtime_error("unreadable");
        // The corner is brought onto the present screens, since a stored position may lie on a
        // monitor that is no longer connected.
        const QPoint corner = m_state.display.ClampToScreens(p.left, p.top);
        // Sizes are stored unscaled and scaled up here; savePlacement converts them back with the
        // opposite flag. Neither side may go below 300, the dialog's minimum.
        resize(std::max(300, m_state.display.ScaleX(p.width, true)),
               std::max(300, m_state.display.ScaleY(p.height, true)));
        move(corner);
        m_afterCloseChk->setChecked(p.AfterCloseF);
    } catch (const std::exception&) {
        MessageOK(QStringLiteral("Error:FO002"));
    }
    // Filling the box is no typing: no filter is set and nothing listed.
    const QSignalBlocker block(m_filterBox);
    m_filterBox->addItems(m_state.settings.FilterHistory);
    // Adding items to an empty combo box selects the first one, which would look like a filter in
    // force while none is set.
    m_filterBox->setCurrentIndex(-1);
    m_filterBox->setEditText(QString());
}

// Writes back what loadPlacement and showEvent read. Widths and heights are converted to unscaled
// values, while the position and the splitter's place are stored as they are, because they are
// also read without scaling.
void TFileOpenForm::savePlacement()
{
    TFileOpenDlgSettings& p = m_placement;
    try {
        // The fitter's wanted widths are stored, the same values that showEvent sets again through
        // setWanted.
        p.ColumWidth1 = m_state.display.ScaleX(m_fitter->wanted(0), false);
        p.ColumWidth2 = m_state.display.ScaleX(m_fitter->wanted(1), false);
        p.ColumWidth3 = m_state.display.ScaleX(m_fitter->wanted(2), false);
        p.top = geometry().top();
        p.left = geometry().left();
        p.width = m_state.display.ScaleX(width(), false);
        p.height = m_state.display.ScaleY(height(), false);
        p.SplitterPos = m_leftPane->width();
        p.AfterCloseF = m_afterCloseChk->isChecked();
        if (!SaveFileOpenDlgSettings(m_state.process.folders.iniPath, p))
            throw std::runtime_error("unwritable");
    } catch (const std::exception&) {
        MessageOK(QStringLiteral("Error:FO003"));
    }
    // Taken over even when the settings file could not be written, so the history still reaches
    // the next dialog that uses the same state.
    QStringList history;
    for (int i = 0; i < m_filterBox->count(); ++i)
        history << m_filterBox->itemText(i);
    m_state.settings.FilterHistory = history;
}

// Does its work at the first showing only. It applies the stored widths, then has the start folder
// checked on a worker; the handler back on the window thread selects the folder in the tree and
// starts the first listing.
void TFileOpenForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    const TFileOpenDlgSettings& p = m_placement;
    // The tree pane takes its stored width once the dialog has its own.
    if (layout())
        layout()->activate();
    // A splitter 700 wide with a stored place of 200 gives panes of 200 and 500. The lower bounds
    // keep a negative place, or one beyond the splitter, from producing a negative size.
    m_splitter->setSizes({std::max(0, p.SplitterPos), std::max(1, m_splitter->width() - p.SplitterPos)});
    // A width stored as nearly nothing comes back as 80 for the name and 50 for the other columns,
    // so each column can still be seen and dragged.
    m_fitter->setWanted(0, std::clamp(m_state.display.ScaleX(p.ColumWidth1, true), 80, 1200));
    m_fitter->setWanted(1, std::clamp(m_state.display.ScaleX(p.ColumWidth2, true), 50, 800));
    m_fitter->setWanted(2, std::clamp(m_state.display.ScaleX(p.ColumWidth3, true), 50, 800));
    m_list->setFocus();
    m_startPending = true;
    // The worker gets its own copy and does not read the dialog's member.
    const QString start = m_startFolder;
    m_tasks->run<bool>([start] { return CheckFolderPath(start, false); },
                       [this](bool& ok) {
                           m_startPending = false;
                           if (!ok) {
                               // An empty start folder means that none was given, so the fallback
                               // is used without a message.
                               if (!m_startFolder.isEmpty())
                                   MessageOK(FolderPathMessage());
                               m_startFolder = FallbackFolder;
                           }
                           // Moving the tree's selection emits currentChanged. Without this flag
                           // treeFolderSelected would start the timer, and the folder would be
                           // listed again right after the listing below.
                           m_selectingTree = true;
                           const bool selected = SelectTreeFolder(m_tree, m_startFolder, FallbackFolder);
                           m_selectingTree = false;
                           m_firstSelection = false;
                           // When the tree could not select the wanted folder, the dialog works on
                           // the fallback, so later commands do not aim at a folder the tree does
                           // not show.
                           m_currentFolder = selected ? m_startFolder : FallbackFolder;
                           listFolder(timesort, false, 0, true);
                       });
}

void TFileOpenForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
}

// Folder tree ---------------------------------------------------------------

void TFileOpenForm::treeFolderSelected()
{
    // Reacts to the user's moves in the tree only. The current folder changes at once, so a paste
    // already goes there, while the rows follow when the timer ends.
    if (m_selectingTree)
        return;
    const QString path = m_treeModel->pathOf(m_tree->currentIndex());
    if (path.isEmpty())
        return;
    m_currentFolder = AddBackslash(path);
    if (m_firstSelection) {
        m_firstSelection = false;
        return;
    }
    m_treeTimer.start();
}

void TFileOpenForm::refreshList()
{
    // A new listing would reset the model and close the open name editor.
    if (m_editF)
        return;
    const QModelIndex selected = m_tree->currentIndex();
    try {
        m_treeModel->refresh(selected);
    } catch (const std::exception&) {
        MessageOK(QStringLiteral("Error:FBUpdate"));
    }
    // Read again because the refresh may have moved the selection, for instance when the selected
    // folder is gone. With nothing selected the current folder stays.
    const QString path = m_treeModel->pathOf(m_tree->currentIndex());
    if (!path.isEmpty())
        m_currentFolder = AddBackslash(path);
    listNewest();
    m_list->setFocus();
}

// Listing -------------------------------------------------------------------

void TFileOpenForm::listNewest(int selectRow)
{
    // Always reads the disk and orders by time, whichever column was clicked last.
    listFolder(timesort, false, selectRow, true);
}

// Starts one listing on a worker and makes all earlier ones obsolete. With reload the current
// folder is read; without it the rows already shown are only put in a new order. Results come back
// through takeListing, possibly in up to three steps: rows filtered from the last reading, the
// first rows of a large folder, and the complete listing. keepName and keepDate name the row to
// select afterwards; without them selectRow counts.
void TFileOpenForm::listFolder(Tsorttype2 key, bool flipF, int selectRow, bool reload, const QString& keepName,
                               const QString& keepDate)
{
    m_treeTimer.stop();
    // Raising the flag asks the previous reading to stop, but it may already have sent rows on
    // their way. The generation number is what shuts those out when they arrive.
    if (m_stopListing)
        m_stopListing->store(true);
    // Each listing has a flag of its own, shared with its worker, so starting the next one cannot
    // clear the stop of the one before.
    auto stop = std::make_shared<std::atomic_bool>(false);
    m_stopListing = stop;
    const quint64 generation = ++m_generation;
    // Stays set until the complete listing is in. Early rows that arrive after it no longer find
    // their number here and are dropped.
    m_pendingGeneration = generation;
    auto done = [this, generation, selectRow, keepName, keepDate](TFolderListing& listing) {
        takeListing(generation, listing, selectRow, keepName, keepDate, true);
    };
    // Read and cleared in one go: the shortcut through the last reading is meant for the one
    // listing that follows a filter change.
    const bool filterOnly = m_filterChanged;
    m_filterChanged = false;
    m_quickShown = false;
    if (reload) {
        const QString folder = m_currentFolder;
        // Rows of another folder go at once; rows of this folder stay until
        // the new listing replaces them, so typing a filter does not flicker.
        if (m_model->folder() != folder) {
            m_model->clear(folder);
            m_preview->hide();
            enableCommands();
        }
        const QString pattern = m_findchar;
        // A new filter on the folder shown: its rows come from the last
        // reading at once; the new reading follows and replaces them.
        if (filterOnly && m_unfiltered && m_unfiltered->folder == folder) {
            // The filter runs on the unfiltered names kept from the last complete reading, without
            // going to the disk. The result is marked as not final, so the reading started below
            // still replaces it.
            TFolderListing quick = FilterFolderListing(*m_unfiltered, pattern, key, flipF);
            takeListing(generation, quick, 0, QString(), QString(), false);
        }
        // A large folder shows its first rows while the rest is read.
        const TBackgroundTasks::Post post = m_tasks->poster();
        auto first = [this, post, generation](TFolderListing& rows) {
            // The rows are moved into shared storage because the posted call runs after the worker
            // has gone on and its own object may have changed.
            auto shown = std::make_shared<TFolderListing>(std::move(rows));
            post([this, generation, shown] { takeListing(generation, *shown, 0, QString(), QString(), false); });
        };
        m_tasks->run<TFolderListing>(
            [folder, pattern, key, flipF, stop, first] {
                return ListFolderItems(folder, pattern, key, flipF, stop.get(), first);
            },
            done);
    } else {
        // The worker sorts a copy, and the view keeps drawing the model's rows until the sorted
        // ones replace them.
        auto listing = std::make_shared<TFolderListing>();
        listing->folder = m_model->folder();
        listing->items = m_model->items();
        m_tasks->run<TFolderListing>(
            [listing, key, flipF] {
                SortFolderListing(*listing, key, flipF);
                return std::move(*listing);
            },
            done);
    }
}

// Receives early and complete rows alike, on the window thread. Early rows are shown from the top
// and leave the errors and the stored reading alone. The complete listing reports problems, keeps
// its unfiltered names for later filters and puts the selection back on the wanted row.
void TFileOpenForm::takeListing(quint64 generation, TFolderListing& listing, int selectRow, const QString& keepName,
                                const QString& keepDate, bool final)
{
    if (generation != m_generation || listing.stopped)
        return; // a newer listing is under way
    if (!final) {
        // The rows of the earlier reading, shown until the new one is done.
        if (m_pendingGeneration != generation)
            return;
        m_quickShown = true;
        const TDataRec* e = entry();
        m_model->setListing(listing.folder, std::move(listing.items), e ? e->filttext : Tfilttext{});
        m_lastListed = listing.folder;
        selectListRow(0);
        enableCommands();
        return;
    }
    m_pendingGeneration = 0;
    // Only a reading of the disk brings unfiltered names; a mere re-sort leaves the stored ones in
    // place. The folder is kept with them so that they are not used for another one.
    if (listing.unfiltered) {
        m_unfiltered = std::make_unique<TFolderListing>();
        m_unfiltered->folder = listing.folder;
        m_unfiltered->unfiltered = listing.unfiltered;
        m_unfiltered->unfilteredKey = listing.unfilteredKey;
        m_unfiltered->unfilteredFlipF = listing.unfilteredFlipF;
    }
    // Rows shown from the earlier reading keep the row the user is on.
    QString keptName = keepName;
    QString keptDate = keepDate;
    // Applies when early rows were shown and the caller named no row. If the user has moved to row
    // 4 and the complete listing puts that file at row 120, row 120 is selected. On row 0 nothing
    // is kept, so the selection stays with the first row.
    if (m_quickShown && keptName.isEmpty()) {
        const int row = m_list->currentIndex().row();
        if (row > 0 && row < m_model->rowCount()) {
            keptName = m_model->item(row).name;
            keptDate = TFileListModel::dateText(m_model->item(row).lastWrite);
        }
    }
    m_quickShown = false;
    // However many failures were counted, one message is shown.
    for (int i = 0; i < std::min(listing.memoryFailures, 1); ++i)
        MessageOK(QStringLiteral("ﾌｧｲﾙが多すぎます。不要なﾌｧｲﾙを削除するか、別の場所に移動してください。"));
    if (listing.failed)
        MessageOK(QStringLiteral("Error:SL008"));
    if (listing.sortFailed)
        MessageOK(QStringLiteral("ｱｲﾃﾑのｿｰﾄ中にエラーが発生しました"));
    const TDataRec* e = entry();
    m_model->setListing(listing.folder, std::move(listing.items), e ? e->filttext : Tfilttext{});
    m_lastListed = listing.folder;
    int row = selectRow;
    if (!keptName.isEmpty()) {
        // Sorting moves the rows, so the file is found again by name and date text. If it is gone
        // or has changed, the first row is taken.
        row = m_model->rowOf(keptName, keptDate);
        if (row < 0)
            row = 0;
    }
    selectListRow(row);
    enableCommands();
}

// Makes a row current and scrolls to it. A number beyond the end becomes the last row, which
// callers such as deleteCommand rely on. An empty list only hides the preview.
void TFileOpenForm::selectListRow(int row)
{
    const int rows = m_model->rowCount();
    if (rows > 0) {
        row = std::clamp(row, 0, rows - 1);
        const QModelIndex index = m_model->index(row, 0);
        // Far down the list, five rows stay visible above the target: for row 40 the view starts
        // at row 35.
        if (row > 25)
            m_list->scrollTo(m_model->index(row - 5, 0), QAbstractItemView::PositionAtTop);
        else
            m_list->scrollTo(index);
        // The list holds the dialog's focus also while the window is not
        // active yet (a listing done before the first activation).
        const bool listFocused = m_list->hasFocus() || focusWidget() == m_list;
        // While the focus is elsewhere, as when a filter is being typed, the row becomes current
        // but is not selected. firstSelectedRow then gives -1, and commands that need a selection
        // do nothing until the user picks a row.
        const auto flags =
            listFocused ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows : QItemSelectionModel::Clear;
        m_list->selectionModel()->setCurrentIndex(index, flags);
    }
    updatePreview();
}

// Tells whether files of the folder may be restored for the current entry. It must look like a
// snapshot folder and also lie under this entry's snapshot location, so a snapshot of another
// entry is not copied over this entry's files. An entry without a location of its own uses its
// target folder.
bool TFileOpenForm::inSnapshotOfEntry(const QString& folder) const
{
    const TDataRec* e = entry();
    if (!e || folder.isEmpty())
        return false;
    const QString revision = e->RevisionPath.isEmpty() ? e->TagetDir : e->RevisionPath;
    return IsInRevisionFolder(folder) && PathPrefixEqual(AsciiLower(revision), AsciiLower(folder), false);
}

// Call after each change of the rows or their folder. File commands need at least one row; the
// restore commands depend only on the folder, and restoreFiles checks the selection itself.
void TFileOpenForm::enableCommands()
{
    const bool rows = m_model->rowCount() > 0;
    for (QAction* action : {ItemOpen, CopyFile1, CopyAction, Additem, rename, Delete1, FileHistory})
        action->setEnabled(rows);
    m_okButton->setEnabled(rows);
    const bool snapshot = inSnapshotOfEntry(m_model->folder());
    MoveMainFolderB->setEnabled(snapshot);
    MoveMainFolderAll->setEnabled(snapshot);
}

void TFileOpenForm::columnClicked(Tsorttype2 key)
{
    // The new order resets the model, which would close an open name editor.
    if (m_editF)
        return;
    // The first click on the size header sorts by size unflipped, the second reverses it, and a
    // click on another header starts unflipped again.
    if (m_sortType == key) {
        m_sortFlipF = !m_sortFlipF;
    } else {
        m_sortType = key;
        m_sortFlipF = false;
    }
    // The selected file is remembered by name and date, because its row number means nothing in
    // the new order.
    const int row = firstSelectedRow();
    QString name;
    QString date;
    if (row >= 0) {
        name = m_model->item(row).name;
        date = TFileListModel::dateText(m_model->item(row).lastWrite);
    }
    listFolder(m_sortType, m_sortFlipF, 0, false, name, date);
}

QList<int> TFileOpenForm::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : m_list->selectionModel()->selectedRows())
        rows << index.row();
    // The selection model gives the rows in the order they were selected. Sorting makes the first
    // one the topmost and lets batch commands go down the list as shown.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int TFileOpenForm::firstSelectedRow() const
{
    const QList<int> rows = selectedRows();
    return rows.isEmpty() ? -1 : rows.first();
}

// Paths are built from the folder of the rows shown, not from the tree's choice, so they name the
// files the user sees even while another folder is being read.
QStringList TFileOpenForm::selectedPaths(bool all) const
{
    QStringList paths;
    if (all) {
        for (int row = 0; row < m_model->rowCount(); ++row)
            paths << m_model->path(row);
    } else {
        for (int row : selectedRows())
            paths << m_model->path(row);
    }
    return paths;
}

// Name filter ---------------------------------------------------------------

bool TFileOpenForm::AWKFilterSet(const QString& str, bool SeikihF)
{
    QString pattern;
    QString error;
    // On a pattern that cannot be used the previous one stays in force, and the title carries the
    // error until the next valid input restores it.
    if (!NameFilterPattern(str, SeikihF, pattern, error)) {
        setWindowTitle(QStringLiteral("書式ｴﾗｰ: ") + error);
        return false;
    }
    m_findchar = pattern;
    setWindowTitle(DialogCaption);
    return true;
}

// Preview -------------------------------------------------------------------

void TFileOpenForm::updatePreview()
{
    const int row = firstSelectedRow();
    if (m_model->rowCount() == 0 || row < 0) {
        m_preview->hide();
        return;
    }
    // The preview is being made now, so a pending timer would only repeat the work.
    m_previewTimer.stop();
    // The desktop's icon for the file, or nothing where the theme has none.
    const QIcon icon = GetShellIcon(m_model->path(row));
    if (icon.isNull()) {
        m_preview->hide();
        return;
    }
    m_preview->setPixmap(icon.pixmap(48, 48));
    m_preview->show();
}

// Keys ----------------------------------------------------------------------

void TFileOpenForm::keyPressEvent(QKeyEvent* event)
{
    // The keys handled here return before QDialog sees them, since its own handling would close
    // the dialog on Escape or press a default button on Enter.
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        // Escape first stops a copy under way, and the dialog stays open. A second press after the
        // copy has ended closes it.
        if (m_copyRun)
            m_copyRun->requestStop();
        else if (!m_editF)
            reject();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        QWidget* focus = QApplication::focusWidget();
        // The focus is normally on the box's inner line edit, hence the ancestor test. Moving the
        // focus to the list also makes eventFilter put the text into the history.
        if (focus && (focus == m_filterBox || m_filterBox->isAncestorOf(focus))) {
            m_list->setFocus();
            return;
        }
        if (!m_editF)
            openSelected(false);
        return;
    }
    if (key == Qt::Key_F5) {
        if (!m_editF)
            refreshList();
        return;
    }
    if (key == Qt::Key_F1) {
        ShowDialogHelp(HelpContext::BrowseDialog);
        return;
    }
    QDialog::keyPressEvent(event);
}

// Watches keys and clicks before the widgets handle them. Only Enter in the tree is consumed;
// everything else goes on to its widget.
bool TFileOpenForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tree && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            listNewest();
            return true;
        }
        // The four arrow keys have consecutive codes in Qt, from Left to Down. Letters count
        // because they search the tree by name. Combinations with Ctrl are left out, so a paste in
        // the tree does not start a listing.
        const bool arrow = key->key() >= Qt::Key_Left && key->key() <= Qt::Key_Down;
        const bool letter = key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z;
        if ((arrow || letter) && !(key->modifiers() & Qt::ControlModifier))
            m_treeTimer.start();
    } else if (watched == m_filterBox->lineEdit() && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Opening the drop-down or switching to another window is not leaving the box, so a
        // half-typed filter does not enter the history.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            const QString text = m_filterBox->currentText();
            // Changing the items and the text would emit editTextChanged and set the filter again,
            // although the text ends up the same.
            const QSignalBlocker block(m_filterBox);
            AddToHistory(m_filterBox, text, HistoryLimit);
            m_filterBox->setEditText(text);
        }
    } else if (watched == m_list && event->type() == QEvent::KeyPress) {
        m_previewTimer.start();
    } else if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonPress) {
        // A click with nothing selected selects the first row.
        QTimer::singleShot(0, this, [this] {
            // Runs after the view has dealt with the click, as the filter sees the press before
            // the view does. Checked earlier, a click on a row could still find nothing selected.
            if (m_model->rowCount() > 0 && firstSelectedRow() < 0)
                m_list->selectionModel()->setCurrentIndex(m_model->index(0, 0), QItemSelectionModel::ClearAndSelect
                                                                                    | QItemSelectionModel::Rows);
            updatePreview();
        });
    }
    return QDialog::eventFilter(watched, event);
}

// Open and list ---------------------------------------------------------------

void TFileOpenForm::openSelected(bool addOnly)
{
    TDataRec* e = entry();
    if (!e || m_editF || firstSelectedRow() < 0)
        return;
    const QStringList paths = selectedPaths(false);
    // An unset hook counts as no.
    const bool trim = itemListInTimeOrder && itemListInTimeOrder();
    const bool listed = OpenAndListItems(*e, paths, m_AddListF, addOnly, trim, openFile);
    if (listed && itemListChanged)
        itemListChanged();
    // The dialog stays open when nothing was listed, even with the box checked, so the user can
    // choose again. The opener's list is brought up to date before the dialog closes.
    if (listed && m_afterCloseChk->isChecked())
        accept();
}

// Restore -------------------------------------------------------------------

void TFileOpenForm::restoreFiles(bool allMode)
{
    // Copies snapshot files back over their working files, either the selected ones or all rows
    // shown. The user confirms once for the whole run and again for each working file newer than
    // its copy. The loop works on copies of the entry and the option, and the counters it fills
    // are read after runCopy has returned.
    TDataRec* e = entry();
    if (!e || m_editF || m_copyRun)
        return;
    if (!allMode && firstSelectedRow() < 0)
        return;
    if (!inSnapshotOfEntry(m_model->folder()))
        return;
    if (!ConfirmYesNo(QString(allMode ? QStringLiteral("すべての") : QStringLiteral("選択した"))
                      + QStringLiteral("ﾌｧｲﾙを復元します。既存のﾌｧｲﾙは上書きされます。\rよろしいですか?")))
        return;
    const QStringList files = selectedPaths(allMode);
    const TDataRec snapshotOf = *e; // read by the worker; the entry itself stays on this thread
    const bool addListF = m_AddListF;
    bool added = false;
    int restored = 0;
    int failures = 0;
    runCopy([&](TWindowCopyRun& run) {
        const QString target = snapshotOf.TagetDir;
        bool failed = false;
        bool all = false;
        for (int k = 0; k < files.size() && !run.stopRequested(); ++k) {
            run.progress(k + 1, int(files.size()));
            const QString& file = files[k];
            const QString destination = SnapshotSourcePath(snapshotOf, file);
            // A file for which no working path results is passed over and counts neither as
            // restored nor as failed.
            if (destination.isEmpty())
                continue;
            // A working file changed after the snapshot was taken is the
            // user's newest work: it is never replaced without being asked
            // about.
            const QFileInfo working(destination);
            // A working file from 10:05 against a copy from 10:00 is asked about; with equal
            // times, or an older working file, the general confirmation is enough.
            if (!all && working.exists() && working.lastModified() > QFileInfo(file).lastModified()) {
                SoundBeep(3);
                const int answer = ConfirmEachFile(
                    destination + QStringLiteral("\rは復元するﾌｧｲﾙより新しいﾌｧｲﾙです。上書きしますか？"),
                    files.size() > 1);
                // Files restored before the cancel stay restored, and the final report still
                // counts them.
                if (answer == AnswerCancel)
                    break;
                if (answer == AnswerNo)
                    continue;
                if (answer == AnswerAll)
                    all = true;
            }
            // A folder of the working tree removed since the snapshot comes
            // back with its file.
            const QString folder = destination.left(destination.lastIndexOf(PathDelim) + 1);
            if (!QFileInfo(folder).isDir() && PathPrefixEqual(target, folder, false))
                QDir().mkpath(folder);
            if (!CopyFileOver(file, destination, run.stopFlag())) {
                // A copy that the user broke off is no failure, so neither the counter nor the
                // message takes it in.
                if (!run.stopRequested()) {
                    failed = true;
                    ++failures;
                }
                continue;
            }
            ++restored;
            // Only a restore of selected files adds items, and only with the option on and for
            // files under the target folder, because the item's name is stored relative to that
            // folder.
            if (!allMode && PathPrefixEqual(AsciiLower(target), AsciiLower(folder), false) && addListF) {
                WaitForFile(destination, true);
                const QFileInfo info(destination);
                if (info.exists()) {
                    const TItemRec item{RelativePath(destination, target), info.size(),
                                        LocalTimeToFileTime(info.lastModified())};
                    run.onWindow([&] {
                        // The entry list belongs to the window thread, so the entry is fetched
                        // there and may have become null during the copy.
                        if (TDataRec* current = entry()) {
                            AddItemTo(current->FileList, item, QString());
                            added = true;
                        }
                    });
                }
            }
        }
        if (failed)
            MessageOK(QStringLiteral(
                "いくつかのﾌｧｲﾙがｺﾋﾟｰに失敗しました。\rﾌｧｲﾙが使用中か、ﾃﾞｨｽｸの空きが足りない可能性があります。"));
    });
    // Told once after the whole run instead of after each file, and on the window thread.
    if (added && itemListChanged)
        itemListChanged();
    // Reported after each confirmed run, including one that restored nothing or was stopped.
    if (reportResult)
        reportResult(RestoreResultLine(restored, failures, snapshotOf.TagetDir));
}

// Frames every copy of the dialog: paste, drop, copy under a new name and restore. One run at a
// time is allowed, and a second call returns without doing anything. The window goes on handling
// events during Run, which is why m_copyRun exists: commands test it before starting, and Escape
// and done() use it to ask for a stop.
void TFileOpenForm::runCopy(const std::function<void(TWindowCopyRun&)>& loop)
{
    if (m_copyRun)
        return;
    TWindowCopyRun run(m_progress, m_copyCancel);
    m_copyRun = &run;
    // A reset left over from the previous run would set the bar to zero in the middle of this one.
    m_progressResetTimer.stop();
    m_progress->setValue(0);
    connect(&run, &TWindowCopyRun::stopRequestedSignal, this, [this] {
        m_progress->setFormat(QStringLiteral("中止しています…"));
        m_progress->setTextVisible(true);
    });
    try {
        run.Run(loop);
    } catch (const std::exception&) {
        MessageOK(QStringLiteral("Error:FO004"));
    }
    // The run object lives on this stack, so the pointer has to be cleared before the method
    // returns. It must also be null before done() below, which would otherwise put the closing off
    // again.
    m_copyRun = nullptr;
    m_progress->setTextVisible(false);
    m_progressResetTimer.start();
    // Closed while the copy ran: the dialog closes now that it has ended.
    if (m_closeAfterCopy) {
        // The result is taken out and the request cleared first, so the closing is carried out
        // once.
        const int result = *m_closeAfterCopy;
        m_closeAfterCopy.reset();
        done(result);
    }
}

// History -------------------------------------------------------------------

void TFileOpenForm::showFileHistory()
{
    // Opens the modal history window for the topmost selected row. Its hooks lead back to this
    // dialog, so opened and restored files are treated as the list's own commands treat them.
    TDataRec* e = entry();
    const int row = firstSelectedRow();
    if (!e || m_editF || row < 0)
        return;
    TFileHistoryForm form(*e, m_model->path(row), this);
    form.openFile = [this](const QString& path) { return openFile ? openFile(path) : OpenWithApp(QString(), path); };
    form.restored = [this](const TItemRec& item) {
        // The current entry is asked for when the restore happens, and the add-to-list option
        // holds here as well.
        TDataRec* current = entry();
        if (!current || !m_AddListF)
            return;
        AddItemTo(current->FileList, item, QString());
        if (itemListChanged)
            itemListChanged();
    };
    // Has to come before exec, which returns only when the window closes.
    if (historyOpened)
        historyOpened(form);
    form.exec();
}

// Closing -------------------------------------------------------------------

void TFileOpenForm::done(int result)
{
    // A copy under way is stopped first; the dialog closes once it ends.
    if (m_copyRun) {
        // Only the wanted result is noted here; runCopy calls done() again with it when the loop
        // has ended. Closing at once would take the progress bar and the list away from a loop
        // still using them.
        m_closeAfterCopy = result;
        m_copyRun->requestStop();
        return;
    }
    // The closing work must run once even if done() is called again, or the placement would be
    // saved and the list change reported twice.
    if (!m_closed) {
        m_closed = true;
        if (m_editF)
            editEnded();
        m_treeTimer.stop();
        // No listing may arrive from here on. The timer is stopped first, as it could still start
        // a new one.
        if (m_stopListing)
            m_stopListing->store(true);
        m_tasks->detach();
        if (TDataRec* e = entry())
            e->OldCurDir = m_currentFolder;
        {
            // The last filter goes into the box before savePlacement, which copies the box's items
            // into the settings.
            const QString text = m_filterBox->currentText();
            const QSignalBlocker block(m_filterBox);
            AddToHistory(m_filterBox, text, HistoryLimit);
        }
        savePlacement();
        // Renames and deletions only set the flag while the dialog is open, so the opener hears of
        // them once, here.
        if (m_listChangedF && itemListChanged)
            itemListChanged();
    }
    QDialog::done(result);
}

// For 3 restored, 1 failed and the target "/work/" the line reads "/work/ に3個のﾌｧｲﾙを復元しました。
// Error:1個のﾌｧｲﾙを復元できませんでした。"; without failures the second part is left out.
QString RestoreResultLine(int restored, int failed, const QString& target)
{
    QString line =
        target + QStringLiteral(" に") + QString::number(restored) + QStringLiteral("個のﾌｧｲﾙを復元しました。");
    if (failed > 0)
        line +=
            QStringLiteral(" Error:") + QString::number(failed) + QStringLiteral("個のﾌｧｲﾙを復元できませんでした。");
    return line;
}

// Runs the dialog modally and returns its result. The hooks are set between construction and exec,
// so the constructor cannot use them. The opening of files and folders keeps the dialog's
// defaults.
int RunFileOpenDialog(QWidget* parent, ProgramState& state, const QString& startFolder, QStringList& itemClipboard,
                      const TFileOpenHooks& hooks)
{
    TFileOpenForm form(state, startFolder, itemClipboard, parent);
    form.reportResult = hooks.reportResult;
    form.openWithCadExplorer = hooks.openWithCadExplorer;
    form.itemListChanged = hooks.itemListChanged;
    form.itemListInTimeOrder = hooks.itemListInTimeOrder;
    return form.exec();
}
