/*
 * Lets the user pick one folder from a tree or by typing a path, and creates nothing until OK is
 * pressed. The constructor only stores the start folder; the first showEvent checks it in the
 * background and then selects it or the fallback. Tree selections arrive in folderSelected, which
 * copies them to the path box and starts the timer from the base class, while Enter in the path
 * box goes the other way through pathEntered. okClicked works from the path box text alone, so
 * whatever the tree shows matters only through that text.
 */
#include "ui/dir_select_form.h"

#include "app/program_state.h"
#include "app/typed_path.h"
#include "engine/folder_checks.h"
#include "engine/path_routines.h"
#include "engine/shell_routines.h"
#include "platform/messages.h"
#include "ui/item_clipboard.h"
#include "ui/item_list_view.h"
#include "ui/window_copy_run.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

TDirSelectForm::TDirSelectForm(const ProgramState& state, const QString& startFolder, QWidget* parent)
    : TFolderChooserBase(state, false, QStringLiteral("サイズ[byte]"), parent)
{
    setWindowTitle(QStringLiteral("フォルダを参照"));
    resize(604, 451);

    PathBox = new QLineEdit;
    PathBox->setMaxLength(200);
    PathBox->setAttribute(Qt::WA_InputMethodEnabled, false);
    auto* pathLabel = new QLabel(QStringLiteral("ﾊﾟｽ(&N)"));
    pathLabel->setBuddy(PathBox);
    m_lower->addWidget(pathLabel);
    m_lower->addWidget(PathBox);
    m_lower->addWidget(new QLabel(QStringLiteral("(ﾌｫﾙﾀﾞが存在しない場合は自動的に作成されます。)")));
    setTabOrder(FolderTree, FileView);
    setTabOrder(FileView, PathBox);
    setTabOrder(PathBox, OKButton);

    ExplorerAction = m_paneMenu->addAction(QStringLiteral("ｴｸｽﾌﾟﾛｰﾗ...(&E)"));
    ExplorerAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    m_paneMenu->addSeparator();
    CopyAction = m_paneMenu->addAction(QStringLiteral("ｺﾋﾟｰ(&C)"));
    CopyAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    // Adding the actions to the dialog as well lets their shortcuts work while the pane menu is
    // closed.
    addAction(ExplorerAction);
    addAction(CopyAction);
    auto openExplorer = [this] { OpenWithApp(m_state.process.folders.explorer, TypedPath(PathBox->text())); };
    connect(ExplorerAction, &QAction::triggered, this, openExplorer);
    connect(ExplorerButton, &QPushButton::clicked, this, openExplorer);
    connect(CopyAction, &QAction::triggered, this, [this] {
        if (FileView->firstSelectedRow() < 0)
            return;
        // The paths go on the program's own clipboard, where "貼り付け" of
        // the item list and the browse dialog finds them.
        TItemClipboardHolder* holder = ItemClipboardHolderOf(this);
        if (!holder)
            return;
        holder->itemClipboard() = FileView->selectedPaths(m_current, false);
        holder->itemClipboardChanged();
    });
    connect(OKButton, &QPushButton::clicked, this, &TDirSelectForm::okClicked);
    // While the path box has the focus OK is not the default button, since Enter there shows the
    // typed folder instead of accepting the dialog.
    connect(qApp, &QApplication::focusChanged, this, [this] { OKButton->setDefault(!PathBox->hasFocus()); });
    PathBox->installEventFilter(this);

    // Whether the start folder is there is asked off the window thread once
    // the chooser shows (a share that went away must not hold it up).
    m_start = AddBackslash(TypedPath(startFolder));
    PathBox->setText(m_start);
}

void TDirSelectForm::showEvent(QShowEvent* event)
{
    TFolderChooserBase::showEvent(event);
    // Only the first showing sets the start folder; a later one must not throw away what the user
    // has selected since.
    if (m_shown)
        return;
    m_shown = true;
    const QString fallback = ChooserFallbackFolder();
    applyFileMask();
    checkFolder(m_start, !m_start.isEmpty(), [this, fallback](bool ok) {
        if (!ok) {
            m_start = fallback;
            PathBox->setText(m_start);
        }
        // m_current is set here whether or not the selection succeeded, because ListNewest needs a
        // folder to list.
        m_current = selectFolder(m_start, fallback) ? m_start : fallback;
        ListNewest();
    });
}

void TDirSelectForm::folderSelected(const QString& folder)
{
    m_current = AddBackslash(folder);
    PathBox->setText(m_current);
    // The first selection does not start the timer, as the callback in showEvent lists the start
    // folder itself.
    if (m_firstSelection)
        m_firstSelection = false;
    else
        m_treeTimer.start();
}

void TDirSelectForm::listed()
{
    CopyAction->setEnabled(FileView->topLevelItemCount() > 0);
}

void TDirSelectForm::pathEntered()
{
    const QString typed = AddBackslash(TypedPath(PathBox->text()));
    checkFolder(typed, false, [this, typed](bool ok) {
        if (ok)
            selectFolder(typed, QString());
        else
            MessageOK(typed + QStringLiteral("\rにアクセスできません。"));
        // The listing is renewed on both paths, so after a refused path the pane still shows the
        // current folder.
        ListNewest();
    });
}

void TDirSelectForm::okClicked()
{
    PathBox->setModified(false);
    const QString typed = TypedPath(PathBox->text());
    // A relative name has no folder part on this system: it would land in
    // whatever folder the program runs in.
    if (typed.isEmpty() || !IsAbsoluteFolder(typed)) {
        MessageOK(QStringLiteral("ﾌｫﾙﾀﾞ名を入力してください。"));
        return;
    }
    const QString text = AddBackslash(typed);
    PathBox->setText(text);
    QString folder;
    // The folder is looked for, made and tried for writing off the window
    // thread; its question comes back here.
    if (m_confirming)
        return;
    bool confirmed = false;
    bool cancelled = false;
    m_confirming = true;
    // The handler writes to a local variable by reference, so it has to be disconnected before
    // this method returns. m_confirming stops a second OK from starting another check while this
    // one is waiting.
    const QMetaObject::Connection cancel = connect(this, &QDialog::rejected, this, [&cancelled] { cancelled = true; });
    TWindowCopyRun look(nullptr, nullptr);
    look.Run([&](TWindowCopyRun&) { confirmed = ConfirmFolder(text, folder); });
    disconnect(cancel);
    m_confirming = false;
    // Cancelled meanwhile: the answer is no longer wanted.
    if (cancelled)
        return;
    if (!confirmed) {
        MessageOK(QStringLiteral("ﾌｧｲﾙかﾌｫﾙﾀﾞが存在しないか、名前の指定が間違っています。"));
        return;
    }
    // The result is the folder ConfirmFolder handed back, not the text in the box.
    m_chosen = folder;
    accept();
}

bool TDirSelectForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (watched == PathBox && enter) {
            pathEntered();
            // Returning true ends the key here; passed on, it could reach the dialog's own
            // handling of Enter.
            return true;
        }
        if (watched == FolderTree && enter) {
            ListNewest();
            return true;
        }
    }
    return TFolderChooserBase::eventFilter(watched, event);
}
