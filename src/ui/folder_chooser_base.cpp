/*
 * Builds a window with a folder tree beside a file pane and fills the pane while the disk is read
 * on other threads. A move in the tree reaches the derived chooser through folderSelected; a
 * listing reads whatever folder m_current holds at that moment, and showListing and fillMore then
 * put the rows into the pane in parts. Three counters tell late results from current ones:
 * m_navigation for folder checks, m_generation for readings and m_filling for parts of rows. Work
 * on other threads uses copies, and the members are touched on the window thread.
 */
#include "ui/folder_chooser_base.h"

#include "app/entry_store.h"
#include "app/help_contexts.h"
#include "app/process_state.h"
#include "app/system_settings.h"
#include "app/typed_path.h"
#include "engine/folder_checks.h"
#include "app/program_state.h"
#include "engine/path_routines.h"
#include "engine/selection_rules.h"
#include "engine/shell_routines.h"
#include "platform/messages.h"
#include "ui/dialog_help.h"
#include "ui/background_tasks.h"
#include "ui/folder_tree_model.h"
#include "ui/image_set.h"
#include "ui/item_list_view.h"
#include "ui/widget_routines.h"

#include <QApplication>
#include <QAction>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

#include <exception>

QString ChooserFallbackFolder()
{
    return AddBackslash(QDir::homePath());
}

TFolderChooserBase::TFolderChooserBase(const ProgramState& state, bool showHidden, const QString& sizeCaption,
                                       QWidget* parent)
    : QDialog(parent), m_state(state), m_tasks(std::make_unique<TBackgroundTasks>(this))
{
    auto* outer = new QVBoxLayout(this);
    auto* split = new QSplitter(Qt::Horizontal, this);

    auto* left = new QWidget;
    auto* l = new QVBoxLayout(left);
    l->setContentsMargins(0, 0, 0, 0);
    m_tree = new TFolderTreeModel(showHidden, this);
    // Folders are read on threads of their own: a dead share or a folder of
    // many thousands of entries never holds up the chooser.
    m_tree->setAsynchronous(true);
    FolderTree = new QTreeView;
    FolderTree->setModel(m_tree);
    FolderTree->setHeaderHidden(true);
    FolderTree->setDragEnabled(false);
    FolderTree->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* treeLabel = new QLabel(QStringLiteral("ﾌｫﾙﾀﾞ(&F)"));
    treeLabel->setBuddy(FolderTree);
    l->addWidget(treeLabel);
    l->addWidget(FolderTree);
    split->addWidget(left);

    auto* right = new QWidget;
    auto* r = new QVBoxLayout(right);
    r->setContentsMargins(0, 0, 0, 0);
    FileView = new TItemListView;
    FileView->setHeaderLabels({QStringLiteral("名前"), QString(), QStringLiteral("日付"), sizeCaption});
    FileView->setColumnHidden(1, true);
    FileView->header()->setStretchLastSection(true);
    FileView->setColumnWanted(0, 235);
    FileView->setColumnWanted(2, 107);
    FileView->setContextMenuPolicy(Qt::CustomContextMenu);
    ExplorerButton = new QPushButton;
    ExplorerButton->setIcon(GetNamedIcon(QStringLiteral("explorer"), CommandImages()));
    ExplorerButton->setToolTip(QStringLiteral("エクスプローラ"));
    ExplorerButton->setAccessibleName(QStringLiteral("エクスプローラ"));
    auto* fileLabel = new QLabel(QStringLiteral("ﾌｧｲﾙ(&I)"));
    fileLabel->setBuddy(FileView);
    auto* top = new QHBoxLayout;
    top->addWidget(fileLabel);
    top->addStretch();
    top->addWidget(ExplorerButton);
    r->addLayout(top);
    r->addWidget(FileView);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    outer->addWidget(split, 1);

    m_lower = new QVBoxLayout;
    outer->addLayout(m_lower);
    OKButton = new QPushButton(QStringLiteral("OK"));
    CancelButton = new QPushButton(QStringLiteral("キャンセル"));
    HelpButton = new QPushButton(QStringLiteral("ヘルプ"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(HelpButton);
    outer->addLayout(buttons);
    // Without auto-default a focused button does not take over Enter, which stays with OK.
    for (QPushButton* button : {OKButton, CancelButton, HelpButton, ExplorerButton})
        button->setAutoDefault(false);
    OKButton->setDefault(true);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpButton, &QPushButton::clicked, this, [] { ShowDialogHelp(HelpContext::FolderChooser); });

    m_paneMenu = new QMenu(this);
    // Each start puts the listing off by a full interval: with arrow keys at 0, 200 and 400 ms the
    // folder is listed once, at about 1000 ms.
    m_treeTimer.setSingleShot(true);
    m_treeTimer.setInterval(600);
    connect(&m_treeTimer, &QTimer::timeout, this, &TFolderChooserBase::ListNewest);
    // The event filter starts the timer before the tree handles the key, so the move that the key
    // causes finds it running and begins the wait anew. A move made without such a key leaves a
    // stopped timer stopped.
    connect(FolderTree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        if (m_treeTimer.isActive())
            m_treeTimer.start();
        const QString path = m_tree->pathOf(index);
        if (!path.isEmpty())
            folderSelected(path);
    });
    connect(FileView, &TItemListView::sortRequested, this, &TFolderChooserBase::columnClicked);
    connect(FileView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_paneMenu->popup(FileView->viewport()->mapToGlobal(at)); });
    // Keys arrive at the tree itself but mouse events at the viewports, so both kinds of object
    // are watched.
    FolderTree->installEventFilter(this);
    FolderTree->viewport()->installEventFilter(this);
    FileView->viewport()->installEventFilter(this);
}

bool TFolderChooserBase::selectFolder(const QString& folder, const QString& fallback)
{
    return SelectTreeFolder(FolderTree, folder, fallback);
}

// Dlgfiltmode is read here and nowhere later, so it must be set before this call. ListFolder
// compares folders, not masks: a new mask alone does not cause another reading.
void TFolderChooserBase::applyFileMask()
{
    m_mask = Dlgfiltmode == 1 ? QStringLiteral("*.exe") : QStringLiteral("*.*");
}

TFolderChooserBase::~TFolderChooserBase()
{
    // Focus moves while the children are destroyed, after the chooser's own
    // part is gone: the application's focus signal must not reach it.
    disconnect(qApp, nullptr, this, nullptr);
    // The reading thread shares ownership of this flag, so it can still look at it after the
    // chooser is gone.
    if (m_stopListing)
        m_stopListing->store(true);
    m_tasks->detach();
}

void TFolderChooserBase::checkFolder(const QString& folder, bool message, std::function<void(bool ok)> then)
{
    ++m_pendingChecks;
    // Taking a new number makes the answers of all earlier checks stale, so with two checks under
    // way only the later one can call then.
    const quint64 step = ++m_navigation;
    m_tasks->run<bool>([folder] { return IsAbsoluteFolder(folder) && CheckFolderPath(folder, false); },
                       [this, step, message, then = std::move(then)](bool& ok) {
                           // Counted down before the test for a stale answer; otherwise a dropped
                           // check would leave busy() true for good.
                           --m_pendingChecks;
                           // The user went elsewhere while a slow share
                           // answered: the answer is no longer asked for.
                           if (step != m_navigation)
                               return;
                           if (!ok && message)
                               MessageOK(FolderPathMessage());
                           then(ok);
                       });
}

void TFolderChooserBase::ListFolder(bool reload)
{
    // This listing takes the place of the one the timer was waiting to start.
    m_treeTimer.stop();
    // m_lastListed is set when a reading starts, not when it ends, so a second request for the
    // same folder is also ignored while the first is still being read.
    if (reload && m_current == m_lastListed)
        return;
    if (!reload) {
        // A new order of the rows read last: nothing is read.
        FileSort2(m_listing, m_sort, m_reverse);
        showListing();
        return;
    }
    FileView->clear();
    // A fillMore still queued for the old rows now finds another number and returns; without this
    // it would append them to the emptied pane. As it returns before clearing m_fillingRest, that
    // is done here.
    ++m_filling;
    m_fillingRest = false;
    if (m_stopListing)
        m_stopListing->store(true);
    // Each reading gets a flag of its own: resetting a shared one could let the reading just
    // stopped run on.
    auto stop = std::make_shared<std::atomic_bool>(false);
    m_stopListing = stop;
    const quint64 generation = ++m_generation;
    m_listingPending = true;
    m_lastListed = m_current;
    listed();
    // The mask is appended as it is, so m_current must end with a separator. The path and the sort
    // order are copied because the members may change while the thread reads.
    const QString path = m_current + m_mask;
    const Tsorttype2 sort = m_sort;
    const bool reverse = m_reverse;
    struct Reading {
        TItemList items;
        TFolderRead read;
        bool sorted = true;
    };
    m_tasks->run<Reading>(
        [path, sort, reverse, stop] {
            Reading r;
            r.read = ReadFolderFiles(path, r.items, true, QString(), true, stop.get());
            // Sorting happens on the thread as well, so a long list does not hold up the window. A
            // stopped reading is not sorted, since its rows are dropped.
            if (!r.read.stopped)
                r.sorted = SortItemList(r.items, sort, reverse);
            return r;
        },
        [this, generation](Reading& r) {
            // The stop flag may be set too late to interrupt a reading that is almost done; the
            // generation number still keeps its rows out of the pane.
            if (generation != m_generation || r.read.stopped)
                return;
            m_listingPending = false;
            // At most one message, however many failures were counted: 0 gives none, 7 gives one.
            for (int i = 0; i < std::min(r.read.memoryFailures, 1); ++i)
                MessageOK(QStringLiteral("ﾌｧｲﾙが多すぎます。不要なﾌｧｲﾙを削除するか、別の場所に移動してください。"));
            if (r.read.failed)
                MessageOK(QStringLiteral("Error:SL008"));
            if (!r.sorted)
                MessageOK(QStringLiteral("ｱｲﾃﾑのｿｰﾄ中にエラーが発生しました"));
            m_listing = std::move(r.items);
            showListing();
        });
}

void TFolderChooserBase::showListing()
{
    // A long listing goes into the pane a part at a time, the window's events
    // handled in between; a newer listing drops the rest.
    constexpr int Part = 2000;
    // Each filling has its own number, so sorting again while rows are still being added ends the
    // older filling.
    const quint64 filling = ++m_filling;
    const TDataRec* entry = m_state.entries.EntryAt(ActiveColorIndex);
    const TDataRec none;
    FileView->fillItemView(entry ? *entry : none, m_listing, Part, false, m_state.settings.SetupDoneF);
    listed();
    if (FileView->topLevelItemCount() > 0) {
        FileView->setCurrentItem(FileView->topLevelItem(0));
        FileView->topLevelItem(0)->setSelected(true);
    }
    // Up to 2000 rows are complete after the first part. With 4500 rows, fillMore runs twice more,
    // from 2000 and from 4000.
    if (m_listing.size() <= size_t(Part))
        return;
    m_fillingRest = true;
    QTimer::singleShot(0, this, [this, filling] { fillMore(filling, size_t(Part)); });
}

// Adds one part and queues the next through a zero timer, which lets waiting events run first.
// listed() is called again after the last part, so a chooser hears of a long listing more than
// once. Both Part constants must stay equal, because showListing passes its own as the first
// starting row.
void TFolderChooserBase::fillMore(quint64 filling, size_t from)
{
    constexpr size_t Part = 2000;
    if (filling != m_filling)
        return;
    // Looked up again for each part, since events are handled in between and a pointer kept from
    // the part before might no longer hold. Without an entry an empty record is used.
    const TDataRec* entry = m_state.entries.EntryAt(ActiveColorIndex);
    const TDataRec none;
    FileView->appendItems(entry ? *entry : none, m_listing, from, from + Part, false, m_state.settings.SetupDoneF);
    if (from + Part < m_listing.size()) {
        QTimer::singleShot(0, this, [this, filling, from] { fillMore(filling, from + Part); });
        return;
    }
    m_fillingRest = false;
    listed();
}

void TFolderChooserBase::ListNewest()
{
    m_sort = timesort;
    m_reverse = false;
    ListFolder(true);
}

void TFolderChooserBase::columnClicked(Tsorttype2 key)
{
    // When the chooser does not sort by size, the click keeps the present key and direction and
    // only shows the rows again.
    if (key == sizesort && !sizeColumnSorts()) {
        ListFolder(false);
        return;
    }
    // A second click on the same column turns the order round, a click on another starts
    // unreversed. After ListNewest, the first click on the date column therefore reverses it.
    if (m_sort == key) {
        m_reverse = !m_reverse;
    } else {
        m_sort = key;
        m_reverse = false;
    }
    ListFolder(false);
}

void TFolderChooserBase::refreshTree()
{
    try {
        m_tree->refresh(FolderTree->currentIndex());
    } catch (const std::exception&) {
        MessageOK(QStringLiteral("Error:FBUpdate"));
    }
    ListNewest();
}

void TFolderChooserBase::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        refreshTree();
        return;
    }
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ShowDialogHelp(HelpContext::FolderChooser);
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFolderChooserBase::eventFilter(QObject* watched, QEvent* event)
{
    // The user moves in the tree: an answer still awaited for an earlier
    // folder is no longer wanted.
    if ((watched == FolderTree && event->type() == QEvent::KeyPress)
        || (watched == FolderTree->viewport() && event->type() == QEvent::MouseButtonPress))
        ++m_navigation;
    if (watched == FolderTree && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool arrow = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_Left
                           || key->key() == Qt::Key_Right;
        const bool letter = key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z;
        // The timer starts only for keys that can move the selection: arrows, and letters, with
        // which the tree searches by name. With Ctrl held it is not started.
        if ((arrow || letter) && !(key->modifiers() & Qt::ControlModifier))
            m_treeTimer.start();
        if (key->key() == Qt::Key_F5) {
            refreshTree();
            return true;
        }
    }
    if (watched == FileView->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // A click that leaves nothing selected still gives the pane a current row, from which the
        // arrow keys can go on; NoUpdate keeps that row unselected.
        if (FileView->selectedItems().isEmpty() && FileView->topLevelItemCount() > 0)
            FileView->setCurrentItem(FileView->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
    }
    return QDialog::eventFilter(watched, event);
}
