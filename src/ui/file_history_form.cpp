/*
 * Shows the backup copies found for one file and lets the user open one, restore it over the
 * working file or copy it elsewhere. refresh searches in the background and fills m_history, from
 * which showHistory builds the list, row by row in the same order. Restoring and copying look at
 * the files in one background task, ask their questions on the window thread and do the copy in a
 * second task. File access in those steps stays in the tasks, which work on copied values and hand
 * results to callbacks that update the form. setBusy disables the action buttons while such a step
 * runs.
 */
#include "ui/file_history_form.h"

#include "app/help_contexts.h"
#include "engine/file_copy.h"
#include "engine/path_routines.h"
#include "engine/shell_routines.h"
#include "platform/messages.h"
#include "ui/background_tasks.h"
#include "ui/dialog_help.h"
#include "ui/item_list_view.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <sys/stat.h>

namespace {

// The order matches the header labels set in the constructor.
enum Column { SnapshotColumn, DateColumn, SizeColumn, CompareColumn };

// What a path held at one moment; the defaults describe a missing file.
struct FileState {
    bool exists = false;
    qint64 size = 0;
    qint64 mtimeNs = 0;
};

// Follows symbolic links, as stat does. A folder, a special file or a path that cannot be examined
// is reported as not existing. The time is one count of nanoseconds: 2 s and 500 ns become
// 2000000500, with the seconds widened to 64 bits before the multiplication.
FileState stateOf(const QString& path)
{
    FileState s;
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        s.exists = true;
        s.size = qint64(st.st_size);
        s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    }
    return s;
}

// Both files as seen in one background task, so that the comparison of their times rests on the
// same moment.
struct CheckResult {
    FileState working;
    FileState version;
};

// Changed means that nothing was written because the working file no longer matched what the user
// was asked about.
enum class CopyOutcome { Copied, Failed, Changed };
struct CopyResult {
    // Starting from Failed lets the copying task simply return at the first step that goes wrong;
    // copied is filled only after a successful copy.
    CopyOutcome outcome = CopyOutcome::Failed;
    FileState copied;
};

// A mirror copy has a fixed label, and a snapshot without a valid date is shown by its name.
// Otherwise the date is used, with a positive suffix telling apart several of one day: suffix 2
// gives "2024/03/05 (2)".
QString snapshotText(const TFileVersion& v)
{
    if (v.mirror)
        return QStringLiteral("ﾐﾗｰ");
    if (!v.date.isValid())
        return v.snapshotName;
    QString text = v.date.toString(QStringLiteral("yyyy/MM/dd"));
    if (v.suffix > 0)
        text += QStringLiteral(" (") + QString::number(v.suffix) + QLatin1Char(')');
    return text;
}

const QString FailedCopyText =
    QStringLiteral("いくつかのﾌｧｲﾙがｺﾋﾟｰに失敗しました。\rﾌｧｲﾙが使用中か、ﾃﾞｨｽｸの空きが足りない可能性があります。");

} // namespace

QString FileHistoryCaption()
{
    return QStringLiteral("ファイルの履歴(&H)...");
}

TFileHistoryForm::TFileHistoryForm(const TDataRec& entry, const QString& path, QWidget* parent)
    : QDialog(parent), m_entry(entry), m_path(path)
{
    // The form keeps its own copy of the entry, and refresh copies that again for each search; the
    // file list is not carried along, so FindFileHistory gets an entry with an empty one.
    m_entry.FileList.clear();
    // For a path without a delimiter lastIndexOf gives -1, so the cut starts at 0 and the whole
    // path is the name.
    setWindowTitle(QStringLiteral("ファイルの履歴 - ") + path.mid(path.lastIndexOf(PathDelim) + 1));
    setSizeGripEnabled(true);
    resize(640, 420);

    m_working = new QLabel;
    m_working->setWordWrap(true);
    m_working->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_list = new QTreeWidget;
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHeaderLabels({QStringLiteral("ｽﾅｯﾌﾟｼｮｯﾄ"), QStringLiteral("日付"), QStringLiteral("サイズ[byte]"),
                             QStringLiteral("作業ﾌｧｲﾙとの比較")});
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_list->headerItem()->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
    m_status = new QLabel;

    m_openButton = new QPushButton(QStringLiteral("開く(&O)"));
    m_restoreButton = new QPushButton(QStringLiteral("復元(&M)"));
    m_copyButton = new QPushButton(QStringLiteral("別の場所にコピー(&C)..."));
    m_closeButton = new QPushButton(QStringLiteral("閉じる"));
    // With auto-default off, the dialog does not turn Enter into a press of one of these buttons;
    // keyPressEvent uses it for the selected copy.
    for (QPushButton* b : {m_openButton, m_restoreButton, m_copyButton, m_closeButton})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_openButton);
    buttons->addWidget(m_restoreButton);
    buttons->addWidget(m_copyButton);
    buttons->addStretch(1);
    buttons->addWidget(m_closeButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_working);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_status);
    layout->addLayout(buttons);

    connect(m_openButton, &QPushButton::clicked, this, &TFileHistoryForm::openSelected);
    connect(m_restoreButton, &QPushButton::clicked, this, &TFileHistoryForm::restoreSelected);
    connect(m_copyButton, &QPushButton::clicked, this, &TFileHistoryForm::copySelected);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &TFileHistoryForm::enableButtons);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { openSelected(); });

    m_tasks = std::make_unique<TBackgroundTasks>(this);
    // Last, because it uses the list, the status line, the buttons and m_tasks.
    refresh();
}

TFileHistoryForm::~TFileHistoryForm()
{
    // The flag is shared with the running search, so the search can still read it after the form
    // is gone.
    if (m_stop)
        m_stop->store(true);
    m_tasks->detach();
}

void TFileHistoryForm::setBusy(bool busy)
{
    m_busy = busy;
    enableButtons();
}

// Restoring needs a working path as well as a selected copy; opening and copying need only the
// copy.
void TFileHistoryForm::enableButtons()
{
    const bool chosen = !m_busy && selectedVersion() != nullptr;
    m_openButton->setEnabled(chosen);
    m_restoreButton->setEnabled(chosen && !m_history.working.isEmpty());
    m_copyButton->setEnabled(chosen);
}

// A row number is used directly as an index into m_history.versions, so the list must keep the
// order showHistory gave it; sorting the view would pick the wrong copy. The pointer is good only
// until m_history is replaced, which is why the tasks are given a copy of the version.
const TFileVersion* TFileHistoryForm::selectedVersion() const
{
    const QList<QTreeWidgetItem*> items = m_list->selectedItems();
    if (items.isEmpty())
        return nullptr;
    const int index = m_list->indexOfTopLevelItem(items.first());
    return index >= 0 && size_t(index) < m_history.versions.size() ? &m_history.versions[size_t(index)] : nullptr;
}

void TFileHistoryForm::refresh()
{
    // A search still under way is told to stop, and the new one gets a flag of its own. The flag's
    // address also identifies the search: the callback drops a result whose flag is no longer
    // m_stop, so a slow old search cannot overwrite a newer one.
    if (m_stop)
        m_stop->store(true);
    auto stop = std::make_shared<std::atomic_bool>(false);
    m_stop = stop;
    setBusy(true);
    m_status->setText(QStringLiteral("ｺﾋﾟｰを探しています..."));
    // Local copies, so the background function does not touch the form's members.
    const TDataRec entry = m_entry;
    const QString path = m_path;
    m_tasks->run<TFileHistory>([entry, path, stop] { return FindFileHistory(entry, path, *stop); },
                               [this, stop](TFileHistory& history) {
                                   if (stop != m_stop)
                                       return; // a newer search is under way
                                   m_stop.reset();
                                   m_history = std::move(history);
                                   // The list is filled before the busy state ends, so the buttons
                                   // are enabled according to the new rows.
                                   showHistory();
                                   setBusy(false);
                               });
}

void TFileHistoryForm::showHistory()
{
    const QString previous = selectedVersion() ? selectedVersion()->path : QString();
    m_list->clear();
    // Returning with the list emptied leaves nothing selected, which keeps the three action
    // buttons disabled.
    if (m_history.working.isEmpty()) {
        m_working->setText(QStringLiteral("このﾌｧｲﾙはこの設定の対象ﾌｫﾙﾀﾞにもﾊﾞｯｸｱｯﾌﾟにもありません。"));
        m_status->clear();
        return;
    }
    QString working = QStringLiteral("作業中のﾌｧｲﾙ: ") + m_history.working;
    if (m_history.workingExists)
        working += QStringLiteral("  ") + TItemListView::formatDate(m_history.workingMtimeNs) + QStringLiteral("  ")
                   + TItemListView::formatSize(m_history.workingSize).trimmed() + QStringLiteral(" byte");
    else
        working += QStringLiteral("  (ありません)");
    m_working->setText(working);
    QTreeWidgetItem* select = nullptr;
    for (const TFileVersion& v : m_history.versions) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(SnapshotColumn, snapshotText(v));
        item->setToolTip(SnapshotColumn, v.path);
        item->setText(DateColumn, TItemListView::formatDate(v.mtimeNs));
        item->setText(SizeColumn, TItemListView::formatSize(v.size).trimmed());
        item->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(CompareColumn, v.differs ? QStringLiteral("異なる") : QStringLiteral("同じ"));
        if (v.path == previous)
            select = item;
    }
    // Falling back to the first row gives the buttons a copy to act on as soon as the search is
    // done.
    if (!select && m_list->topLevelItemCount() > 0)
        select = m_list->topLevelItem(0);
    if (select)
        m_list->setCurrentItem(select);
    m_status->setText(m_history.versions.empty()
                          ? QStringLiteral("ｺﾋﾟｰは見つかりませんでした。")
                          : QString::number(m_history.versions.size()) + QStringLiteral("個のｺﾋﾟｰがあります。"));
    m_list->setFocus();
}

void TFileHistoryForm::openSelected()
{
    const TFileVersion* v = selectedVersion();
    // Double-click and Enter come here without going through the button, so its enabled state is
    // checked again.
    if (!v || m_busy)
        return;
    // When openFile is set it takes the place of the desktop's way of opening the file.
    if (openFile)
        openFile(v->path);
    else
        OpenWithApp(QString(), v->path);
}

// The first half of a restore: asks for the go-ahead, then has both files examined in the
// background. restoreChecked goes on from there with the state found, which it also uses to notice
// later changes.
void TFileHistoryForm::restoreSelected()
{
    const TFileVersion* selected = selectedVersion();
    if (!selected || m_busy || m_history.working.isEmpty())
        return;
    if (!ConfirmYesNo(QStringLiteral("選択したﾌｧｲﾙを復元します。既存のﾌｧｲﾙは上書きされます。\rよろしいですか?")))
        return;
    // Copied by value, since selected points into m_history and the task outlives this call.
    const TFileVersion version = *selected;
    const QString working = m_history.working;
    setBusy(true);
    m_tasks->run<CheckResult>(
        [working, version] {
            return CheckResult{stateOf(working), stateOf(version.path)};
        },
        [this, version](CheckResult& r) {
            setBusy(false);
            // The copy vanished since the search; the new search brings the list up to date.
            if (!r.version.exists) {
                MessageOK(FailedCopyText);
                refresh();
                return;
            }
            // The working file counts as newer from a lead of 1000000 ns, or 1 ms: 2500000 ns
            // later is newer, 400000 ns later is not. A missing working file is not newer.
            const bool newer = r.working.exists && r.working.mtimeNs - r.version.mtimeNs >= 1000000;
            restoreChecked(version, r.working.exists, r.working.size, r.working.mtimeNs, newer);
        });
}

// The second half of a restore, run on the window thread. The working file's size and time are
// those seen before the question about a newer file, so a save made while that question was open
// is noticed too.
void TFileHistoryForm::restoreChecked(const TFileVersion& version, bool workingExists, qint64 workingSize,
                                      qint64 workingMtime, bool workingNewer)
{
    const QString working = m_history.working;
    // A working file changed after the copy was made is the user's newest
    // work: it is never replaced without being asked about.
    if (workingNewer) {
        SoundBeep(3);
        if (ConfirmEachFile(working + QStringLiteral("\rは復元するﾌｧｲﾙより新しいﾌｧｲﾙです。上書きしますか？"), false)
            != AnswerYes)
            return;
    }
    const QString target = AddBackslash(m_entry.TagetDir);
    setBusy(true);
    m_tasks->run<CopyResult>(
        [version, working, target, workingExists, workingSize, workingMtime] {
            CopyResult result;
            // What was asked about must still be what is replaced: a file
            // saved meanwhile is left alone.
            const FileState now = stateOf(working);
            // A file that appeared or disappeared counts as changed, as does one with another size
            // or time. If it was missing before and still is, there is nothing to compare and the
            // copy goes ahead.
            if (now.exists != workingExists
                || (now.exists && (now.size != workingSize || now.mtimeNs != workingMtime))) {
                result.outcome = CopyOutcome::Changed;
                return result;
            }
            // A folder of the working tree removed since the snapshot comes
            // back with its file.
            const QString folder = working.left(working.lastIndexOf(PathDelim) + 1);
            // For "/work/a/b.txt" the folder is "/work/a/". It is made only when it lies under the
            // entry's target folder; elsewhere the copy is tried without it.
            if (!QDir(folder).exists() && PathPrefixEqual(target, folder, false))
                QDir().mkpath(folder);
            if (!CopyFileOver(version.path, working))
                return result;
            result.outcome = CopyOutcome::Copied;
            // Read back after the copy, so the restored hook gets the size and time the file now
            // has.
            result.copied = stateOf(working);
            return result;
        },
        [this, target, working](CopyResult& r) {
            setBusy(false);
            if (r.outcome == CopyOutcome::Changed) {
                MessageOK(working + QStringLiteral("\rは確認の後に変更されました。復元しませんでした。"));
            } else if (r.outcome == CopyOutcome::Failed) {
                MessageOK(FailedCopyText);
            } else if (restored && r.copied.exists) {
                // The hook gets the path relative to the target folder. It is called only when the
                // new file could be examined.
                restored(TItemRec{RelativePath(working, target), r.copied.size, r.copied.mtimeNs});
            }
            // Done after every outcome, since the comparison column may no longer be right.
            refresh();
        });
}

void TFileHistoryForm::copySelected()
{
    const TFileVersion* selected = selectedVersion();
    if (!selected || m_busy)
        return;
    const TFileVersion version = *selected;
    const QString name = version.path.mid(version.path.lastIndexOf(PathDelim) + 1);
    const QString suggested = QDir::homePath() + PathDelim + name;
    QString destination;
    // When chooseDestination is set it replaces the file dialog; an empty answer from either means
    // cancelled.
    if (chooseDestination) {
        destination = chooseDestination(suggested);
    } else {
        // The overwrite question is ours (below), asked the same way for
        // every destination.
        destination = QFileDialog::getSaveFileName(this, QStringLiteral("別の場所にコピー"), suggested, QString(),
                                                   nullptr, QFileDialog::DontConfirmOverwrite);
    }
    if (destination.isEmpty())
        return;
    // Over the working file itself, a copy is a restore and asks as one.
    if (destination == m_history.working) {
        // selected points into the versions array, so its distance from the start is its row: the
        // third version gives 2. restoreSelected reads the selection, so the row has to be current
        // first.
        m_list->setCurrentItem(m_list->topLevelItem(int(selected - m_history.versions.data())));
        restoreSelected();
        return;
    }
    // The copy would be its own source, so nothing is done.
    if (destination == version.path)
        return;
    setBusy(true);
    m_tasks->run<FileState>(
        [destination] { return stateOf(destination); },
        [this, version, destination](FileState& existing) {
            // Released before the question, because a "no" returns from here; the copy sets it
            // again.
            setBusy(false);
            if (existing.exists && !ConfirmYesNo(destination + QStringLiteral("\rは既にあります。上書きしますか？")))
                return;
            setBusy(true);
            m_tasks->run<bool>([version, destination] { return CopyFileOver(version.path, destination); },
                               [this](bool& ok) {
                                   setBusy(false);
                                   if (!ok)
                                       MessageOK(FailedCopyText);
                               });
        });
}

void TFileHistoryForm::keyPressEvent(QKeyEvent* event)
{
    // Enter opens a copy only from the list; with the focus elsewhere it goes on to QDialog.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_list->hasFocus()) {
        openSelected();
        return;
    }
    if (event->key() == Qt::Key_F5) {
        refresh();
        return;
    }
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ShowDialogHelp(HelpContext::FileHistory);
        return;
    }
    QDialog::keyPressEvent(event);
}
