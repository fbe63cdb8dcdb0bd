/*
 * Lets the user gather folder names in a text box by clicking folders in the tree or typing. The
 * first show checks the first root on another thread and lists it, or the home folder in its
 * place. After that a click or Space runs toggleSelected, which tests the folder against both
 * roots, puts its name through ToggleFolderName and lists its files. OK normalizes the text into
 * m_list before the dialog closes.
 */
#include "ui/folder_select_form.h"

#include "app/folder_list_rules.h"
#include "app/program_state.h"
#include "app/typed_path.h"
#include "engine/folder_checks.h"
#include "engine/path_routines.h"
#include "engine/selection_rules.h"
#include "engine/shell_routines.h"
#include "platform/messages.h"
#include "ui/folder_tree_model.h"
#include "ui/item_list_view.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Counted in QString units, so a character outside the basic plane takes two.
constexpr int ListLimit = 1000;

} // namespace

TFolderSelectForm::TFolderSelectForm(const ProgramState& state, const QString& firstRoot, const QString& secondRoot,
                                     const QString& folderList, QWidget* parent)
    : TFolderChooserBase(state, true, QStringLiteral("ｻｲｽﾞ[byte]"), parent), m_root1(firstRoot), m_root2(secondRoot)
{
    setWindowTitle(QStringLiteral("フォルダを選択"));
    resize(604, 467);

    ListBox = new QPlainTextEdit;
    ListBox->setTabChangesFocus(true);
    ListBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ListBox->setFixedHeight(ListBox->fontMetrics().lineSpacing() * 3 + 12);
    auto* listLabel = new QLabel(QStringLiteral("選択されたﾌｫﾙﾀﾞ(&N)"));
    listLabel->setBuddy(ListBox);
    m_lower->addWidget(listLabel);
    m_lower->addWidget(ListBox);
    setTabOrder(FolderTree, FileView);
    setTabOrder(FileView, ListBox);
    setTabOrder(ListBox, OKButton);

    QAction* explorer = m_paneMenu->addAction(QStringLiteral("ｴｸｽﾌﾟﾛｰﾗ...(&E)"));
    explorer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    addAction(explorer);
    auto openExplorer = [this] {
        if (QFileInfo(m_current).isDir())
            OpenWithApp(m_state.process.folders.explorer, m_current);
    };
    connect(explorer, &QAction::triggered, this, openExplorer);
    connect(ExplorerButton, &QPushButton::clicked, this, openExplorer);
    connect(OKButton, &QPushButton::clicked, this, &TFolderSelectForm::okClicked);
    connect(FolderTree, &QTreeView::clicked, this, &TFolderSelectForm::toggleSelected);
    // Opening or closing a branch raises the flag, and toggleSelected then uses it up instead of
    // changing the list.
    connect(FolderTree, &QTreeView::expanded, this, [this] { DirnonchangeF = true; });
    connect(FolderTree, &QTreeView::collapsed, this, [this] { DirnonchangeF = true; });
    // While the list box has the focus OK is not the default button. The signal belongs to the
    // application, which outlives the form, so the base destructor disconnects it.
    connect(qApp, &QApplication::focusChanged, this, [this] { OKButton->setDefault(!ListBox->hasFocus()); });
    connect(ListBox, &QPlainTextEdit::textChanged, this, [this] {
        // The box holds at most ListLimit characters.
        if (ListBox->toPlainText().size() > ListLimit) {
            // Without the blocker, setPlainText would call this handler again. After a paste that
            // makes 1005 units the first 1000 stay, and the cursor, which setPlainText moves to
            // the start, goes back to the end.
            const QSignalBlocker quiet(ListBox);
            ListBox->setPlainText(ListBox->toPlainText().left(ListLimit));
            ListBox->moveCursor(QTextCursor::End);
        }
    });
    ListBox->installEventFilter(this);

    // Whether the first root is there is asked off the window thread once
    // the chooser shows.
    ListBox->setPlainText(folderList);
}

void TFolderSelectForm::showEvent(QShowEvent* event)
{
    TFolderChooserBase::showEvent(event);
    // A dialog can be shown more than once; the start folder is set up the first time only.
    if (m_shown)
        return;
    m_shown = true;
    const QString fallback = ChooserFallbackFolder();
    applyFileMask();
    DirnonchangeF = false;
    // An empty root is an ordinary case and falls back without a message; a root that was given
    // but fails the check is reported first.
    checkFolder(m_root1, !m_root1.isEmpty(), [this, fallback](bool ok) {
        // The replacement is stored in m_root1 itself because toggleSelected later measures
        // folders against it.
        if (!ok)
            m_root1 = fallback;
        m_current = selectFolder(m_root1, fallback) ? m_root1 : fallback;
        ListNewest();
        // Selecting the start folder may open branches of the tree and raise the flag again; left
        // raised, it would swallow the user's first click.
        DirnonchangeF = false;
    });
}

void TFolderSelectForm::folderSelected(const QString& folder)
{
    m_current = AddBackslash(folder);
}

void TFolderSelectForm::toggleSelected()
{
    if (DirnonchangeF) {
        DirnonchangeF = false;
        return;
    }
    m_current = AddBackslash(m_tree->pathOf(FolderTree->currentIndex()));
    // A folder that may not be picked leaves the text alone, but its files are still listed.
    if (!IsPickableFolder(m_current, m_root1, m_root2, freeselectF)) {
        MessageOK(QStringLiteral("対象の直下以外は選択できません。"));
        ListNewest();
        return;
    }
    // The box takes the folder's name, not its path.
    const QString name = LastFolderName(m_current);
    if (IsRevisionFolderName(name))
        return;
    ListBox->setPlainText(ToggleFolderName(ListBox->toPlainText(), name));
    ListNewest();
}

void TFolderSelectForm::okClicked()
{
    ListBox->document()->setModified(false);
    // Stored before accept, so the list is ready when exec returns to the caller.
    m_list = NormalizeFolderList(ListBox->toPlainText());
    accept();
}

bool TFolderSelectForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == FolderTree && key == Qt::Key_Space) {
            // Handled here and not passed on, so the tree does not act on Space as well.
            toggleSelected();
            return true;
        }
        // The list is one line of names: Enter neither breaks it nor presses OK.
        if (watched == ListBox && (key == Qt::Key_Return || key == Qt::Key_Enter))
            return true;
    }
    if (watched == ListBox && event->type() == QEvent::FocusIn)
        ListBox->moveCursor(QTextCursor::Start);
    return TFolderChooserBase::eventFilter(watched, event);
}
