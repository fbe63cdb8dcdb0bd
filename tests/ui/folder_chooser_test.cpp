/*
 * Tests the two folder choosers and the tree model behind them against real folders in a temporary
 * tree. The choosers are shown without exec(), so a test calls their slots directly and then reads
 * the path box, the file pane, the result and the recorded messages. Checking and listing a folder
 * goes on after show() or a typed path, so tests wait until busy() is false before they look at
 * the pane. The second fixture adds a work and a copy folder for the chooser that builds a list of
 * names.
 */
#include "ui/dir_select_form.h"
#include "ui/folder_select_form.h"
#include "ui/folder_tree_model.h"
#include "ui/item_list_view.h"

#include "app/entry_store.h"
#include "app/system_settings.h"
#include "support/program_fixture.h"
#include "support/recording_reporter.h"
#include "support/temp_tree.h"
#include "support/wait.h"
#include "engine/qt_print.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Follows the folder's path in the question, so the leading carriage return puts the text on its
// own line.
const QString CreateQuestion = QStringLiteral("\rﾌｫﾙﾀﾞは存在しません。新しく作成しますか？");
const QString NotCreated = QStringLiteral("ﾌｧｲﾙかﾌｫﾙﾀﾞが存在しないか、名前の指定が間違っています。");

// Lets the event loop run until done() holds, at most ten seconds.
bool waitFor(const std::function<bool()>& done)
{
    return WaitUntil(done, 10000);
}

// Shows the chooser and waits until its start folder is checked and listed.
void showAndWait(TFolderChooserBase& chooser)
{
    // show() returns at once, unlike exec(), so the wait is what lets the listing finish. A
    // timeout is recorded as a failure, but the test goes on.
    chooser.show();
    EXPECT_TRUE(waitFor([&] { return !chooser.busy(); }));
}

// Each test gets a new fixture object, so folders and recorded messages do not carry over between
// tests. Within one test the messages pile up until they are cleared.
class FolderChooserTest : public ProgramFixture {
protected:
    // Overrides without calling ProgramFixture::SetUp, so that step is left out for these tests
    // and for the derived fixture, whose SetUp calls this one.
    void SetUp() override { }

    static QStringList paneNames(const TFolderChooserBase& chooser)
    {
        // Top-level items are read in display order, so comparing the result checks the sorting as
        // well as the filtering.
        QStringList names;
        for (int i = 0; i < chooser.FileView->topLevelItemCount(); ++i)
            names << chooser.FileView->topLevelItem(i)->text(0);
        return names;
    }

    // Selects folder in the chooser's tree as a click would.
    static void selectInTree(TFolderChooserBase& chooser, const QString& folder)
    {
        auto* model = qobject_cast<TFolderTreeModel*>(chooser.FolderTree->model());
        const QModelIndex index = model->indexForPath(folder);
        // A failed ASSERT leaves only this helper; the calling test carries on with the selection
        // unchanged.
        ASSERT_TRUE(index.isValid()) << folder.toStdString();
        chooser.FolderTree->setCurrentIndex(index);
    }

    TempTree m_tree;
    RecordingReporter m_reporter;
};

TEST_F(FolderChooserTest, TypedMissingFolderIsCreatedAfterTheQuestion)
{
    const QString missing = m_tree.path(QStringLiteral("new/sub"));
    // The refusal has to come first: accepting creates the folder, and a folder that exists would
    // raise no question in the next pass.
    for (const bool yes : {false, true}) {
        m_reporter.answer = yes;
        m_reporter.messages.clear();
        m_reporter.questions.clear();
        TDirSelectForm chooser(m_state, m_tree.root());
        showAndWait(chooser);
        // The question is expected with the blank removed and a slash added. Neither "new" nor
        // "new/sub" exists, so a yes has to create both levels.
        chooser.PathBox->setText(missing + QStringLiteral(" "));
        chooser.okClicked();
        ASSERT_EQ(m_reporter.questions.size(), 1);
        EXPECT_EQ(m_reporter.questions.at(0), missing + QStringLiteral("/") + CreateQuestion);
        if (yes) {
            EXPECT_EQ(chooser.result(), QDialog::Accepted);
            EXPECT_EQ(chooser.chosenFolder(), missing + QStringLiteral("/"));
            EXPECT_TRUE(QFileInfo(missing).isDir());
        } else {
            EXPECT_NE(chooser.result(), QDialog::Accepted);
            EXPECT_EQ(m_reporter.messages, QStringList{NotCreated});
            EXPECT_FALSE(QFileInfo::exists(missing));
        }
    }
}

TEST_F(FolderChooserTest, OkRefusesEmptyAndRelativeNames)
{
    // The blank-only name counts as empty, and a name that does not start at the root is refused
    // before any question about creating it. The chooser is never shown, since okClicked() needs
    // only the text in the box.
    for (const char* typed : {"", "  ", "relative/name", "name"}) {
        m_reporter.messages.clear();
        TDirSelectForm chooser(m_state, m_tree.root());
        chooser.PathBox->setText(QString::fromUtf8(typed));
        chooser.okClicked();
        EXPECT_EQ(m_reporter.messages, QStringList{QStringLiteral("ﾌｫﾙﾀﾞ名を入力してください。")}) << typed;
        EXPECT_NE(chooser.result(), QDialog::Accepted) << typed;
        EXPECT_TRUE(m_reporter.questions.isEmpty()) << typed;
    }
    // Had a relative name been accepted, the folder would have appeared under the current
    // directory.
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("relative"))));
}

TEST_F(FolderChooserTest, StartFolderFallsBackToHome)
{
    const QString home = QDir::homePath() + QStringLiteral("/");
    {
        TDirSelectForm chooser{m_state, QString()};
        showAndWait(chooser);
        EXPECT_TRUE(m_reporter.messages.isEmpty()) << "an empty start folder says nothing";
        EXPECT_EQ(chooser.currentFolder(), home);
        EXPECT_EQ(chooser.PathBox->text(), home);
    }
    TDirSelectForm chooser(m_state, m_tree.path(QStringLiteral("gone/")));
    showAndWait(chooser);
    // The messages were not cleared, so the count of one also confirms that only the missing
    // folder was reported, not the empty one before it.
    EXPECT_EQ(m_reporter.messages.size(), 1);
    EXPECT_EQ(chooser.currentFolder(), home);
}

TEST_F(FolderChooserTest, FilePaneListsPlainFilesNewestFirst)
{
    const QString folder = m_tree.mkdir(QStringLiteral("docs"));
    const QDateTime now = QDateTime::currentDateTime();
    // Only these two files get a set age, two days and one day, so tool.exe is the newer. The
    // hidden file, the "~(3)" name, the .tmp file and the subfolder are newer still and would show
    // up at the top if the filter let them through.
    TempTree::setModified(m_tree.write(QStringLiteral("docs/old.txt"), "1"), now.addDays(-2));
    TempTree::setModified(m_tree.write(QStringLiteral("docs/tool.exe"), "22"), now.addDays(-1));
    m_tree.write(QStringLiteral("docs/.hidden"), "3");
    m_tree.write(QStringLiteral("docs/report~(3).doc"), "4");
    m_tree.write(QStringLiteral("docs/draft.tmp"), "5");
    m_tree.mkdir(QStringLiteral("docs/inner"));

    TDirSelectForm all(m_state, folder);
    showAndWait(all);
    EXPECT_EQ(paneNames(all), (QStringList{QStringLiteral("tool.exe"), QStringLiteral("old.txt")}));
    EXPECT_TRUE(all.FileView->topLevelItem(0)->isSelected());
    EXPECT_TRUE(all.CopyAction->isEnabled());
    // The first click on the name column sorts upwards, the second turns the order round. The
    // second result equals the starting order by date, so the upward check between them is what
    // shows that the clicks take effect.
    all.columnClicked(namesort);
    EXPECT_EQ(paneNames(all), (QStringList{QStringLiteral("old.txt"), QStringLiteral("tool.exe")}));
    all.columnClicked(namesort);
    EXPECT_EQ(paneNames(all), (QStringList{QStringLiteral("tool.exe"), QStringLiteral("old.txt")}));

    TDirSelectForm programs(m_state, folder);
    // Set before the chooser is shown, so that the first listing already uses it; mode 1 leaves
    // the .exe file and drops old.txt.
    programs.Dlgfiltmode = 1;
    showAndWait(programs);
    EXPECT_EQ(paneNames(programs), QStringList{QStringLiteral("tool.exe")});
}

TEST_F(FolderChooserTest, TreeAndPathBoxFollowEachOther)
{
    const QString a = m_tree.mkdir(QStringLiteral("a"));
    const QString b = m_tree.mkdir(QStringLiteral("a/b"));
    m_tree.write(QStringLiteral("a/b/in-b.txt"), "x");
    TDirSelectForm chooser(m_state, a);
    showAndWait(chooser);
    selectInTree(chooser, b);
    EXPECT_EQ(chooser.PathBox->text(), b);
    EXPECT_EQ(chooser.currentFolder(), b);

    // A typed path with a trailing blank is shown in the tree and listed.
    chooser.PathBox->setText(a + QStringLiteral(" "));
    chooser.pathEntered();
    ASSERT_TRUE(waitFor([&] { return !chooser.busy(); }));
    EXPECT_EQ(chooser.currentFolder(), a);
    chooser.PathBox->setText(b);
    // Return in a dialog normally presses its default button. The key is sent straight to the path
    // box to check that it only lists the typed folder and leaves the dialog open.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(chooser.PathBox, &enter);
    ASSERT_TRUE(waitFor([&] { return !chooser.busy(); }));
    EXPECT_EQ(paneNames(chooser), QStringList{QStringLiteral("in-b.txt")});
    EXPECT_NE(chooser.result(), QDialog::Accepted) << "Enter in the path box does not press OK";
}

TEST_F(FolderChooserTest, TreeShowsHomeRootAndNoHiddenFolders)
{
    const QStringList roots = TFolderTreeModel::RootFolders();
    EXPECT_EQ(roots.value(0), QDir::homePath() + QStringLiteral("/"));
    EXPECT_TRUE(roots.contains(QStringLiteral("/")));

    m_tree.mkdir(QStringLiteral("p/.dot"));
    m_tree.mkdir(QStringLiteral("p/seen"));
    for (const bool hidden : {false, true}) {
        TFolderTreeModel model(hidden);
        const QModelIndex p = model.indexForPath(m_tree.path(QStringLiteral("p")));
        ASSERT_TRUE(p.isValid());
        // Children are loaded on request. A view would ask for them by itself, but here there is
        // none, so rowCount() needs this call first.
        model.fetchMore(p);
        QStringList names;
        for (int row = 0; row < model.rowCount(p); ++row)
            names << model.data(model.index(row, 0, p), Qt::DisplayRole).toString();
        EXPECT_EQ(names, hidden ? QStringList({QStringLiteral(".dot"), QStringLiteral("seen")})
                                : QStringList{QStringLiteral("seen")});
    }
}

// Lays out the folders that the list chooser tells apart: direct subfolders of work and copy, a
// deeper one, a name in capitals and a snapshot folder.
class FolderListChooserTest : public FolderChooserTest {
protected:
    void SetUp() override
    {
        FolderChooserTest::SetUp();
        m_work = m_tree.mkdir(QStringLiteral("work"));
        m_copy = m_tree.mkdir(QStringLiteral("copy"));
        m_tree.mkdir(QStringLiteral("work/cad/parts"));
        m_tree.mkdir(QStringLiteral("work/CAD2"));
        m_tree.mkdir(QStringLiteral("copy/x"));
        m_tree.mkdir(QStringLiteral("work/BackUp 2024_05_17_1"));
    }
    // A click on a folder the tree already shows.
    static void clickFolder(TFolderSelectForm& chooser, const QString& folder)
    {
        auto* model = qobject_cast<TFolderTreeModel*>(chooser.FolderTree->model());
        const QModelIndex index = model->indexForPath(folder);
        ASSERT_TRUE(index.isValid()) << folder.toStdString();
        // scrollTo() opens collapsed parents, and an expansion sets DirnonchangeF, which makes the
        // next toggle do nothing. The flag is therefore cleared after scrolling and before the
        // selection, so that toggleSelected() acts like a plain click.
        chooser.FolderTree->scrollTo(index);
        chooser.DirnonchangeF = false;
        chooser.FolderTree->setCurrentIndex(index);
        chooser.toggleSelected();
    }
    QString m_work, m_copy;
};

TEST_F(FolderListChooserTest, ClicksAddAndRemoveDirectSubfolders)
{
    TFolderSelectForm chooser(m_state, m_work, m_copy, QString());
    showAndWait(chooser);
    EXPECT_EQ(chooser.currentFolder(), m_work);
    struct Step {
        const char* folder;
        const char* list;
        bool refused;
    };
    // The steps build on each other's list. A new name goes to the front, so "cad" becomes
    // "x|cad", and a second click on work/cad takes it out again, leaving "x". The deeper folder
    // and the root itself are refused with a message, while the snapshot is passed over silently.
    const Step steps[] = {
        {"work/cad", "cad", false}, {"copy/x", "x|cad", false},
        {"work/cad", "x", false},   {"work/cad/parts", "x", true},
        {"work", "x", true},        {"work/BackUp 2024_05_17_1", "x", false}, // snapshots are never listed
    };
    for (const Step& s : steps) {
        m_reporter.messages.clear();
        clickFolder(chooser, m_tree.path(QString::fromUtf8(s.folder)));
        EXPECT_EQ(chooser.ListBox->toPlainText(), QString::fromUtf8(s.list)) << s.folder;
        EXPECT_EQ(m_reporter.messages,
                  s.refused ? QStringList{QStringLiteral("対象の直下以外は選択できません。")} : QStringList())
            << s.folder;
    }
    // Hand-edited text is tidied on OK: the empty parts between and after the bars are dropped.
    chooser.ListBox->setPlainText(QStringLiteral("a||b|"));
    chooser.okClicked();
    EXPECT_EQ(chooser.folderList(), QStringLiteral("a|b"));
}

TEST_F(FolderListChooserTest, FreeSelectionAndLetterCase)
{
    TFolderSelectForm chooser(m_state, m_work, m_copy, QStringLiteral("Docs|cad2|x"));
    // With free selection the deeper folder is accepted without a message, and only its last name,
    // "parts", enters the list.
    chooser.freeselectF = true;
    showAndWait(chooser);
    clickFolder(chooser, m_tree.path(QStringLiteral("work/cad/parts")));
    EXPECT_EQ(chooser.ListBox->toPlainText(), QStringLiteral("parts|Docs|cad2|x"));
    // Matches the listed "cad2" regardless of letter case, so the click removes that name instead
    // of adding "CAD2" beside it.
    clickFolder(chooser, m_tree.path(QStringLiteral("work/CAD2")));
    EXPECT_EQ(chooser.ListBox->toPlainText(), QStringLiteral("parts|Docs|x"));
    EXPECT_TRUE(m_reporter.messages.isEmpty());
}

TEST_F(FolderListChooserTest, ClickAfterAnExpansionTogglesNothing)
{
    TFolderSelectForm chooser(m_state, m_work, m_copy, QString());
    showAndWait(chooser);
    auto* model = qobject_cast<TFolderTreeModel*>(chooser.FolderTree->model());
    // Opening a branch also counts as a click on the tree, so the expansion sets a flag that uses
    // up the next toggle. The first toggleSelected() only clears the flag; the second adds "cad".
    chooser.FolderTree->expand(model->indexForPath(m_tree.path(QStringLiteral("work/cad"))));
    EXPECT_TRUE(chooser.DirnonchangeF);
    selectInTree(chooser, m_tree.path(QStringLiteral("work/cad")));
    chooser.toggleSelected();
    EXPECT_EQ(chooser.ListBox->toPlainText(), QString());
    EXPECT_FALSE(chooser.DirnonchangeF);
    chooser.toggleSelected();
    EXPECT_EQ(chooser.ListBox->toPlainText(), QStringLiteral("cad"));
}

TEST_F(FolderListChooserTest, RootsWithoutTrailingSlashAdmitNothingAndCancelKeepsTheList)
{
    // These are the same folders as m_work and m_copy, but written without the closing slash. Even
    // the direct subfolder work/cad is then refused, so callers have to pass the roots with the
    // slash.
    TFolderSelectForm chooser(m_state, m_tree.path(QStringLiteral("work")), m_tree.path(QStringLiteral("copy")),
                              QStringLiteral("keep"));
    showAndWait(chooser);
    clickFolder(chooser, m_tree.path(QStringLiteral("work/cad")));
    EXPECT_EQ(m_reporter.messages.value(0), QStringLiteral("対象の直下以外は選択できません。"));
    chooser.reject();
    // After a cancel folderList() is empty rather than "keep", so a caller keeps its old list by
    // not taking this value over.
    EXPECT_EQ(chooser.folderList(), QString());
}

} // namespace
