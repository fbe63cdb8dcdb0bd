// The browse dialog on real folders: listing, the name filter, restoring from
// a snapshot, renaming through the widget, paste and delete runs that the user
// ends with Cancel, dropped files, and what closing the dialog does to the
// main window.

#include "ui/file_open_form.h"

#include "app/entry_store.h"
#include "app/program_state.h"
#include "app/system_settings.h"
#include "support/program_fixture.h"
#include "support/recording_reporter.h"
#include "support/temp_tree.h"
#include "support/wait.h"
#include "ui/dialog_hooks.h"
#include "ui/file_list_model.h"
#include "ui/folder_tree_model.h"
#include "ui/item_list_view.h"
#include "ui/main_commands.h"
#include "ui/main_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Files sent to the trash land in a home of this process's own: GIO reads
// HOME and XDG_DATA_HOME once, so they are set before the first test.
class TrashHome : public ::testing::Environment {
public:
    // gtest runs this before the first test of the program, which is early enough for the
    // variables to be in place when the first file is sent to the trash.
    void SetUp() override
    {
        m_dir = std::make_unique<QTemporaryDir>();
        const QString home = m_dir->path() + QStringLiteral("/home/");
        QDir().mkpath(home);
        // encodeName turns the path into the bytes the system uses for file names, as an
        // environment variable holds bytes and not a QString.
        qputenv("HOME", QFile::encodeName(home));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral(".local/share/")));
        // Trashed files lie under Trash/files in the data folder, so a test can look a deleted
        // file up here by its name.
        s_trash = home + QStringLiteral(".local/share/Trash/files/");
    }
    // Static, because the tests have no access to the environment object, which belongs to gtest.
    static QString s_trash;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};
QString TrashHome::s_trash;
// Registering happens while the program's static objects are built, before main runs the tests.
// gtest takes ownership of the object and deletes it; the pointer only serves to make the call
// happen.
[[maybe_unused]] const auto* const trashHome = ::testing::AddGlobalTestEnvironment(new TrashHome);

// Lets the event loop run until done() holds, at most five seconds.
bool waitFor(const std::function<bool()>& done)
{
    return WaitUntil(done, 5000);
    return true;
}

// Names in the order of the rows, so comparing the result checks the sorting as well as the
// content.
QStringList rowNames(const TFileOpenForm& form)
{
    QStringList names;
    for (const TItemRec& item : form.fileModel()->items())
        names << item.name;
    return names;
}

// Names as the entry holds them, relative to its target folder: a file in work/sub/ appears as
// "sub/a.dwg".
QStringList itemNames(const TDataRec& entry)
{
    QStringList names;
    for (const TItemRec& item : entry.FileList)
        names << item.name;
    return names;
}

// The same day as in the snapshot's folder name. Being a fixed past time, it is older than a file
// the test writes without setting its time.
const QDateTime SnapshotTime(QDate(2024, 5, 17), QTime(10, 0));

// A settings folder with one entry: its target folder "work/" and its
// revision path "rev/", which holds a snapshot of "work/".
class FileOpenTest : public ProgramFixture {
protected:
    // The old entries are dropped before the new one is made, so index 0 is this test's entry. It
    // is also made the current one. The snapshot lies directly in the revision path and therefore
    // stands for the target folder itself.
    void SetUp() override
    {
        const QString settings = m_home.mkdir(QStringLiteral("settings"));
        m_state.process.folders.settings = settings;
        m_state.process.folders.iniPath = settings + QStringLiteral("Parvell.ini");
        m_state.process.flags = ProcessFlags{};
        m_state.process.flags.startVisible = true;
        m_state.settings = TSystemSettings();
        m_state.settings.SetupDoneF = true;
        m_state.entries.FreeAllEntries();
        m_state.entries.NewEntry(0, QStringLiteral("work"), m_state.settings.GlobalFilters);
        m_work = m_home.mkdir(QStringLiteral("work"));
        m_rev = m_home.mkdir(QStringLiteral("rev"));
        m_snapshot = m_home.mkdir(QStringLiteral("rev/BackUp 2024_05_17"));
        m_state.entries.EntryAt(0)->TagetDir = m_work;
        m_state.entries.EntryAt(0)->RevisionPath = m_rev;
        m_state.entries.SetCurrent(0);
    }

    // The dialog shown on folder, its first listing done.
    std::unique_ptr<TFileOpenForm> openOn(const QString& folder)
    {
        // The dialog works on the fixture's clipboard list itself and not on a copy. Tests read
        // from it what the dialog copied and may fill it after the dialog has opened.
        auto form = std::make_unique<TFileOpenForm>(m_state, folder, m_clipboard);
        form->itemListChanged = [this] { ++m_itemListChanges; };
        form->openWithCadExplorer = [this](const QString& path) { m_cadOpened << path; };
        // Returning true tells the dialog that the file was opened, without starting a program.
        form->openFile = [this](const QString& path) {
            m_opened << path;
            return true;
        };
        form->show();
        // Key presses and focus changes in the tests need an active window, so this comes before
        // the listing is awaited.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // Both conditions are needed: no listing pending, and the folder listed being the one
        // asked for. The dialog reports it with a trailing slash, so the requested path gets one
        // before the comparison.
        EXPECT_TRUE(waitFor([&] { return !form->listingPending() && form->listedFolder() == AddFolderSlash(folder); }));
        return form;
    }

    static QString AddFolderSlash(const QString& folder)
    {
        return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    }

    // Selects rows by file name, because the row number depends on the sorting. An ASSERT in here
    // leaves this helper only; the calling test goes on.
    void selectRows(TFileOpenForm& form, const QStringList& names)
    {
        QTreeView* list = form.fileList();
        list->setFocus();
        list->selectionModel()->clearSelection();
        bool first = true;
        for (const QString& name : names) {
            const int row = rowNames(form).indexOf(name);
            ASSERT_GE(row, 0) << name.toStdString();
            list->selectionModel()->setCurrentIndex(
                form.fileModel()->index(row, 0),
                (first ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select)
                    | QItemSelectionModel::Rows);
            first = false;
        }
    }

    void relist(TFileOpenForm& form)
    {
        form.refreshList();
        ASSERT_TRUE(waitFor([&] { return !form.listingPending(); }));
    }

    QString m_work;
    QString m_rev;
    QString m_snapshot;
    QStringList m_clipboard;
    QStringList m_cadOpened;
    QStringList m_opened;
    // Counts how often the dialog reports a changed item list, so a test can tell one report for a
    // whole run from one per file.
    int m_itemListChanges = 0;
    RecordingReporter m_reporter;
};

} // namespace

TEST_F(FileOpenTest, ListsTheStartFolderNewestFirstWithoutHiddenOrTemporaryFiles)
{
    const QDateTime now = QDateTime::currentDateTime();
    // 1234567 bytes give the size column two group separators to show. The time two days back puts
    // this file below new.dwg, although it was written first.
    TempTree::setModified(m_home.write(QStringLiteral("work/old.dwg"), QByteArray(1234567, 'x')), now.addDays(-2));
    TempTree::setModified(m_home.write(QStringLiteral("work/new.dwg"), "n"), now.addDays(-1));
    m_home.write(QStringLiteral("work/.hidden"), "h");
    m_home.write(QStringLiteral("work/~WRL0001.tmp"), "t");
    m_home.mkdir(QStringLiteral("work/sub"));
    auto form = openOn(m_work);
    EXPECT_EQ(rowNames(*form), (QStringList{QStringLiteral("new.dwg"), QStringLiteral("old.dwg")}));
    // Row 1 is old.dwg. The text is trimmed because only the digits and separators matter here,
    // not the padding.
    const QModelIndex size = form->fileModel()->index(1, TFileListModel::SizeColumn);
    EXPECT_EQ(size.data().toString().trimmed(), QStringLiteral("1,234,567"));
    EXPECT_EQ(form->fileModel()->index(1, TFileListModel::DateColumn).data().toString(),
              now.addDays(-2).toString(QStringLiteral("yy/MM/dd hh:mm")));
    // The list has the focus: its first row is selected and the commands are on.
    EXPECT_EQ(form->fileList()->selectionModel()->selectedRows().size(), 1);
    EXPECT_TRUE(form->ItemOpen->isEnabled());
    // The working folder is no snapshot, so there is nothing to restore from it, even with a row
    // selected.
    EXPECT_FALSE(form->MoveMainFolderB->isEnabled());
    EXPECT_TRUE(m_reporter.messages.isEmpty());
}

TEST_F(FileOpenTest, AMissingStartFolderIsReportedAndTheRootShown)
{
    // Made by hand and not through openOn, which waits until the requested folder is the listed
    // one. Here the dialog ends up in another folder.
    auto form = std::make_unique<TFileOpenForm>(m_state, m_home.path(QStringLiteral("gone")), m_clipboard);
    form->show();
    ASSERT_TRUE(waitFor([&] { return !form->listingPending() && !form->listedFolder().isEmpty(); }));
    EXPECT_EQ(form->currentFolder(), QStringLiteral("/"));
    EXPECT_EQ(m_reporter.messages, QStringList{QStringLiteral("対象ﾌｫﾙﾀﾞが見つからないか、指定が間違っています。")});
}

TEST_F(FileOpenTest, TheFilterFollowsTypingAndAnInvalidExpressionKeepsTheLastOne)
{
    // The names are chosen to separate plain text from expressions: read as an expression, "a.b"
    // would match axb.txt too, and "x(" would not be valid at all.
    for (const char* name : {"a.b.txt", "axb.txt", "x(1).doc", "X(2).DOC"})
        m_home.write(QStringLiteral("work/") + QString::fromUtf8(name), "x");
    auto form = openOn(m_work);
    ASSERT_EQ(rowNames(*form).size(), 4);

    const struct {
        const char* typed;
        QStringList expected;
    } cases[] = {
        {"a.b", {"a.b.txt"}},
        {"(1)", {"x(1).doc"}},
        {"x(", {"X(2).DOC", "x(1).doc"}},
        {"", {"X(2).DOC", "a.b.txt", "axb.txt", "x(1).doc"}},
    };
    // Typed text is matched as it stands and without regard to case: "a.b" finds a.b.txt alone,
    // and "x(" finds both x(1).doc and X(2).DOC. An empty box shows all four files.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        form->filterBox()->setEditText(QString::fromUtf8(c.typed));
        // Listing waits for typing to pause.
        EXPECT_TRUE(form->treeTimer()->isActive());
        EXPECT_EQ(form->treeTimer()->interval(), 600);
        // Starting with 0 skips the pause, but it also changes the timer's interval, so 600 is put
        // back after the wait for the next pass to find.
        form->treeTimer()->start(0);
        ASSERT_TRUE(waitFor([&] { return !form->treeTimer()->isActive() && !form->listingPending(); }));
        form->treeTimer()->setInterval(600);
        // Both lists are sorted before comparing. The files were written one right after the
        // other, so their order by time is not settled.
        QStringList names = rowNames(*form);
        names.sort();
        QStringList expected = c.expected;
        expected.sort();
        EXPECT_EQ(names, expected);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("ファイルを開く"));
    }

    // A filter shows the rows of the last reading at once, and a file made
    // since then once the folder has been read again.
    m_home.write(QStringLiteral("work/a.b.late.txt"), "x");
    form->filterBox()->setEditText(QStringLiteral("a.b"));
    form->treeTimer()->start(0);
    ASSERT_TRUE(waitFor([&] { return !form->treeTimer()->isActive() && !form->listingPending(); }));
    form->treeTimer()->setInterval(600);
    QStringList late = rowNames(*form);
    late.sort();
    EXPECT_EQ(late, (QStringList{QStringLiteral("a.b.late.txt"), QStringLiteral("a.b.txt")}));

    form->filterBox()->setEditText(QStringLiteral("axb"));
    // Unlike text typed into the box, this call takes its text as an expression. An unclosed
    // bracket makes it return false, and the filter in force stays.
    EXPECT_FALSE(form->AWKFilterSet(QStringLiteral("(unclosed"), true));
    EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("書式ｴﾗｰ: ")));
    // The prefix is 7 characters long, so a longer title means that a reason follows it.
    EXPECT_GT(form->windowTitle().size(), 7);
    EXPECT_EQ(form->findchar(), QStringLiteral("axb"));
    // A valid expression is accepted again and clears the error from the title.
    EXPECT_TRUE(form->AWKFilterSet(QStringLiteral("^x\\("), true));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("ファイルを開く"));

    // The text of the box goes into the history when the dialog closes.
    form->reject();
    EXPECT_TRUE(m_state.settings.FilterHistory.contains(QStringLiteral("axb")));
}

TEST_F(FileOpenTest, ColumnClicksSortAndReverseAndF5ListsByTimeAgain)
{
    // Days and sizes are set so that the orders differ: by name a, b, c; by size c, b, a, with 1,
    // 2 and 3 bytes; by time, newest first, a, c, b.
    const QDateTime now = QDateTime::currentDateTime();
    TempTree::setModified(m_home.write(QStringLiteral("work/b.txt"), "22"), now.addDays(-3));
    TempTree::setModified(m_home.write(QStringLiteral("work/a.txt"), "333"), now.addDays(-1));
    TempTree::setModified(m_home.write(QStringLiteral("work/c.txt"), "1"), now.addDays(-2));
    auto form = openOn(m_work);
    selectRows(*form, {QStringLiteral("c.txt")});
    const struct {
        Tsorttype2 key;
        QStringList expected;
    } clicks[] = {
        {namesort, {"a.txt", "b.txt", "c.txt"}},
        {namesort, {"c.txt", "b.txt", "a.txt"}},
        {sizesort, {"c.txt", "b.txt", "a.txt"}},
        {sizesort, {"a.txt", "b.txt", "c.txt"}},
    };
    // A second click on the same column reverses it, while a click on another column starts
    // ascending. The first size click leaves the rows as the second name click had them, and the
    // next one shows that the reversal did not carry over.
    for (const auto& click : clicks) {
        form->columnClicked(click.key);
        ASSERT_TRUE(waitFor([&] { return !form->listingPending(); }));
        EXPECT_EQ(rowNames(*form), click.expected);
        // The row selected before stays selected.
        const QModelIndexList selected = form->fileList()->selectionModel()->selectedRows();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(form->fileModel()->item(selected.first().row()).name, QStringLiteral("c.txt"));
    }
    // F5 gives up the column order. The expected a, c, b matches neither of the two orders seen so
    // far.
    QTest::keyClick(form->fileList(), Qt::Key_F5);
    ASSERT_TRUE(waitFor([&] { return !form->listingPending(); }));
    EXPECT_EQ(rowNames(*form),
              (QStringList{QStringLiteral("a.txt"), QStringLiteral("c.txt"), QStringLiteral("b.txt")}));
}

TEST_F(FileOpenTest, RestoreBringsFileAndTimeBackAndAsksBeforeReplacingNewerWork)
{
    m_home.write(QStringLiteral("rev/BackUp 2024_05_17/plan.dwg"), "plan of May");
    m_home.write(QStringLiteral("rev/BackUp 2024_05_17/note.txt"), "note of May");
    // Both snapshot files get the same fixed time, so whether a question comes depends on the
    // working files alone.
    for (const char* name : {"plan.dwg", "note.txt"})
        TempTree::setModified(m_snapshot + QString::fromUtf8(name), SnapshotTime);
    // The working plan was changed after the snapshot; the note before it.
    m_home.write(QStringLiteral("work/plan.dwg"), "plan of today");
    // One month older than the snapshot, so this file may be replaced without a question of its
    // own.
    TempTree::setModified(m_home.write(QStringLiteral("work/note.txt"), "note of April"), SnapshotTime.addMonths(-1));

    auto form = openOn(m_snapshot);
    QStringList results;
    // Keeps the result lines that the main window would show.
    form->reportResult = [&](const QString& line) { results << line; };
    EXPECT_TRUE(form->MoveMainFolderB->isEnabled());
    EXPECT_TRUE(form->MoveMainFolderAll->isEnabled());
    selectRows(*form, {QStringLiteral("plan.dwg"), QStringLiteral("note.txt")});

    // Yes to the restore, No for the newer working file.
    m_reporter.answer = true;
    m_reporter.answers = {AnswerNo};
    form->MoveMainFolderB->trigger();
    // One question for the run and one for plan.dwg. The note is older than its copy and is
    // replaced without asking.
    ASSERT_EQ(m_reporter.questions.size(), 2);
    EXPECT_EQ(m_reporter.questions[0],
              QStringLiteral("選択したﾌｧｲﾙを復元します。既存のﾌｧｲﾙは上書きされます。\rよろしいですか?"));
    EXPECT_EQ(m_reporter.questions[1],
              m_work + QStringLiteral("plan.dwg\rは復元するﾌｧｲﾙより新しいﾌｧｲﾙです。上書きしますか？"));
    EXPECT_EQ(TempTree::read(m_work + QStringLiteral("plan.dwg")), QByteArray("plan of today"));
    EXPECT_EQ(TempTree::read(m_work + QStringLiteral("note.txt")), QByteArray("note of May"));
    // The file's time is restored with its content.
    EXPECT_EQ(QFileInfo(m_work + QStringLiteral("note.txt")).lastModified(), SnapshotTime);
    // The restored file is listed in the entry's items; the snapshot stays.
    EXPECT_EQ(itemNames(*m_state.entries.EntryAt(0)), QStringList{QStringLiteral("note.txt")});
    // One report for the run. The declined plan.dwg is not added to the entry's items either.
    EXPECT_EQ(m_itemListChanges, 1);
    EXPECT_EQ(TempTree::read(m_snapshot + QStringLiteral("plan.dwg")), QByteArray("plan of May"));
    // The bar counts files handled, not files restored, so the declined one moves it as well.
    EXPECT_EQ(form->progressBar()->value(), 2);
    // The window's log pane hears how many came back (the newer one did not).
    EXPECT_EQ(results, QStringList{m_work + QStringLiteral(" に1個のﾌｧｲﾙを復元しました。")});

    // Asked again, Yes replaces the newer file too.
    m_reporter.questions.clear();
    m_reporter.answers = {AnswerYes};
    form->MoveMainFolderB->trigger();
    // Again two questions. The note now has exactly the snapshot's time, and an equal time does
    // not count as newer.
    EXPECT_EQ(m_reporter.questions.size(), 2);
    EXPECT_EQ(TempTree::read(m_work + QStringLiteral("plan.dwg")), QByteArray("plan of May"));
    EXPECT_EQ(QFileInfo(m_work + QStringLiteral("plan.dwg")).lastModified(), SnapshotTime);
    EXPECT_TRUE(m_reporter.messages.isEmpty());

    // No to the restore itself changes nothing.
    m_home.write(QStringLiteral("work/note.txt"), "note of today");
    m_reporter.answer = false;
    // With No to the first question the run ends before any file is looked at, so today's note
    // survives although a copy of it is selected.
    form->MoveMainFolderB->trigger();
    EXPECT_EQ(TempTree::read(m_work + QStringLiteral("note.txt")), QByteArray("note of today"));
}

TEST_F(FileOpenTest, RestoringAllFilesOfASubfolderSnapshotRecreatesItsFolderAndListsNothing)
{
    // The folders between the revision path and the snapshot, "sub/deep/", name the place below
    // the target folder. The _1 marks a further snapshot of that day and is not part of the place.
    const QString snapshot = m_home.mkdir(QStringLiteral("rev/sub/deep/BackUp 2024_05_17_1"));
    m_home.write(QStringLiteral("rev/sub/deep/BackUp 2024_05_17_1/a.txt"), "a");
    m_home.write(QStringLiteral("rev/sub/deep/BackUp 2024_05_17_1/b.txt"), "b");
    auto form = openOn(snapshot);
    m_reporter.answer = true;
    form->MoveMainFolderAll->trigger();
    // Restoring all has its own wording. No further question follows, as the working folder does
    // not hold these files yet.
    EXPECT_EQ(m_reporter.questions,
              QStringList{QStringLiteral("すべてのﾌｧｲﾙを復元します。既存のﾌｧｲﾙは上書きされます。\rよろしいですか?")});
    EXPECT_EQ(TempTree::read(m_work + QStringLiteral("sub/deep/a.txt")), QByteArray("a"));
    EXPECT_EQ(TempTree::read(m_work + QStringLiteral("sub/deep/b.txt")), QByteArray("b"));
    // Restoring everything leaves the entry's items as they are, unlike restoring selected files,
    // which adds them.
    EXPECT_TRUE(m_state.entries.EntryAt(0)->FileList.empty());
    EXPECT_EQ(m_itemListChanges, 0);
}

// Where a restored file lands, for target folders and revision paths whose
// own names hold "BackUp ": exactly at the file's working place, never
// outside the target folder.
struct RestoreLayout {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    // This path and the following ones are relative to the temporary root. The folders end in a
    // slash, so a file name can be joined to them directly.
    const char* target;
    const char* revision;
    const char* snapshot;
    // Where plan.dwg comes back to; nullptr: nowhere.
    const char* restored;
};

// gtest finds this function by its name and prints the snapshot path for a failing layout in place
// of the raw bytes of the struct.
void PrintTo(const RestoreLayout& c, std::ostream* os)
{
    *os << c.snapshot;
}

// Takes the folders and the dialog helpers from one base and the layout from the other.
class RestoreLayouts : public FileOpenTest, public ::testing::WithParamInterface<RestoreLayout> { };

TEST_P(RestoreLayouts, FileComesBackToItsWorkingPlaceOnly)
{
    const RestoreLayout& c = GetParam();
    const QString target = m_home.mkdir(QString::fromUtf8(c.target));
    // Points the entry made by SetUp at the layout's folders. This has to happen before the dialog
    // opens, as the dialog works out the target from the entry.
    m_state.entries.EntryAt(0)->TagetDir = target;
    m_state.entries.EntryAt(0)->RevisionPath = m_home.mkdir(QString::fromUtf8(c.revision));
    const QString snapshot = m_home.mkdir(QString::fromUtf8(c.snapshot));
    const QString source = m_home.write(QString::fromUtf8(c.snapshot) + QStringLiteral("plan.dwg"), "plan of May");

    auto form = openOn(snapshot);
    m_reporter.answer = true;
    form->MoveMainFolderAll->trigger();

    QStringList copies;
    // Looks through the whole temporary tree, hidden files included, so a copy that landed in a
    // wrong place is found and not just missed at the right one.
    QDirIterator it(m_home.root(), {QStringLiteral("plan.dwg")}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString found = it.next();
        // The file in the snapshot itself is the source and does not count as a restored copy.
        if (found != source)
            copies << found;
    }
    // A null path stands for an empty list: for that layout no copy may appear anywhere.
    const QStringList expected = c.restored ? QStringList{m_home.path(QString::fromUtf8(c.restored))} : QStringList{};
    EXPECT_EQ(copies, expected);
    for (const QString& copy : copies) {
        EXPECT_TRUE(copy.startsWith(target)) << copy.toStdString();
        EXPECT_EQ(TempTree::read(copy), QByteArray("plan of May"));
    }
    EXPECT_TRUE(m_reporter.messages.isEmpty()) << m_reporter.messages.join(QLatin1Char('|')).toStdString();
}

// For RevisionPathNamedBackUp, taking "u/BackUp store/" off the front leaves "sub/BackUp
// 2024_05_17_1/". Its last folder is the snapshot, so "sub/" goes below "u/work/". Where two
// folders look like snapshots, the last one is the snapshot and the other stays in the path. The
// added " final" makes a name that is no snapshot.
INSTANTIATE_TEST_SUITE_P(
    Layouts, RestoreLayouts,
    ::testing::Values(
        RestoreLayout{"TargetNamedBackUp", "u/BackUp files/", "u/BackUp files/", "u/BackUp files/BackUp 2024_05_17/",
                      "u/BackUp files/plan.dwg"},
        RestoreLayout{"TargetNamedBackUpSubFolder", "u/BackUp files/", "u/BackUp files/",
                      "u/BackUp files/sub/BackUp 2024_05_17_2/", "u/BackUp files/sub/plan.dwg"},
        RestoreLayout{"RevisionPathNamedBackUp", "u/work/", "u/BackUp store/",
                      "u/BackUp store/sub/BackUp 2024_05_17_1/", "u/work/sub/plan.dwg"},
        RestoreLayout{"TargetNamedLikeASnapshot", "BackUp 2023_01_01/", "BackUp 2023_01_01/",
                      "BackUp 2023_01_01/BackUp 2024_05_17/", "BackUp 2023_01_01/plan.dwg"},
        RestoreLayout{"SubFolderNamedLikeASnapshot", "u/work/", "u/work/",
                      "u/work/BackUp 2020_01_01/BackUp 2024_05_17_12/", "u/work/BackUp 2020_01_01/plan.dwg"},
        RestoreLayout{"NestedSubFolders", "u/work/", "u/work/", "u/work/a/b/BackUp 2024_05_17_3/",
                      "u/work/a/b/plan.dwg"},
        RestoreLayout{"RenamedSnapshot", "u/work/", "u/work/", "u/work/BackUp 2024_05_17 final/", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileOpenTest, RestoreIsOffOutsideTheEntrysSnapshots)
{
    // The folder is named just like a snapshot but lies outside the entry's revision path, so the
    // name alone must not switch restoring on.
    const QString other = m_home.mkdir(QStringLiteral("elsewhere/BackUp 2024_05_17"));
    m_home.write(QStringLiteral("elsewhere/BackUp 2024_05_17/x.txt"), "x");
    m_home.write(QStringLiteral("work/x.txt"), "x");
    for (const QString& folder : {m_work, other}) {
        SCOPED_TRACE(folder.toStdString());
        auto form = openOn(folder);
        EXPECT_FALSE(form->MoveMainFolderB->isEnabled());
        EXPECT_FALSE(form->MoveMainFolderAll->isEnabled());
        selectRows(*form, {QStringLiteral("x.txt")});
        // Triggering a disabled action does nothing, so no question may come up even with a file
        // selected.
        form->MoveMainFolderB->trigger();
        EXPECT_TRUE(m_reporter.questions.isEmpty());
    }
}

TEST_F(FileOpenTest, F2TypeEnterRenamesTheFileOnDisk)
{
    m_home.write(QStringLiteral("work/a.txt"), "a");
    // The file is also one of the entry's items, which lets the test check that the item follows
    // the new name.
    m_state.entries.EntryAt(0)->FileList = {TItemRec{QStringLiteral("a.txt"), 1, 0}};
    auto form = openOn(m_work);
    selectRows(*form, {QStringLiteral("a.txt")});

    QTest::keyClick(form->fileList(), Qt::Key_F2);
    ASSERT_TRUE(form->editing());
    // Lets the pending events run, so that the editor has the focus when it is looked up in the
    // next step.
    QApplication::processEvents();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("a.txt"));
    // Ctrl+C while editing copies text, not the file.
    editor->selectAll();
    // The key goes to the editor: the system clipboard gets the text, while the dialog's own list
    // of files stays empty. Were the list's Ctrl+C still in force, the file would be copied.
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("a.txt"));
    EXPECT_TRUE(m_clipboard.isEmpty());
    // With everything selected, the typed name replaces the old one, extension included.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("renamed.txt"));
    // The same key opens the selected files when the list has it, so it must end with the editor.
    QTest::keyClick(editor, Qt::Key_Return);

    EXPECT_FALSE(form->editing());
    EXPECT_TRUE(form->isVisible()); // Enter ended the editing, it opened nothing
    EXPECT_TRUE(m_opened.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(m_work + QStringLiteral("a.txt")));
    EXPECT_EQ(TempTree::read(m_work + QStringLiteral("renamed.txt")), QByteArray("a"));
    // The row and the entry's item both carry the new name, without a new listing being awaited.
    EXPECT_EQ(rowNames(*form), QStringList{QStringLiteral("renamed.txt")});
    EXPECT_EQ(itemNames(*m_state.entries.EntryAt(0)), QStringList{QStringLiteral("renamed.txt")});
    EXPECT_TRUE(form->listChanged());
    // The list's keys are back.
    EXPECT_EQ(form->Delete1->shortcut(), QKeySequence(Qt::Key_Delete));
}

TEST_F(FileOpenTest, RenamingToATakenNameNumbersIt)
{
    m_home.write(QStringLiteral("work/a.txt"), "a");
    m_home.write(QStringLiteral("work/b.txt"), "b");
    auto form = openOn(m_work);
    selectRows(*form, {QStringLiteral("a.txt")});
    // Starts the editing through the command where the test before it used F2.
    form->rename->trigger();
    QApplication::processEvents();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("b.txt"));
    QTest::keyClick(editor, Qt::Key_Enter);
    // The number goes in front of the extension: b.txt is taken, so the file becomes b_(001).txt.
    // The existing b.txt keeps its content and no question is asked about it.
    EXPECT_EQ(TempTree::read(m_work + QStringLiteral("b_(001).txt")), QByteArray("a"));
    EXPECT_EQ(TempTree::read(m_work + QStringLiteral("b.txt")), QByteArray("b"));
    EXPECT_TRUE(rowNames(*form).contains(QStringLiteral("b_(001).txt")));
}

TEST_F(FileOpenTest, EscapeOrLeavingTheListEndsEditingWithoutRenaming)
{
    m_home.write(QStringLiteral("work/a.txt"), "a");
    auto form = openOn(m_work);
    const struct {
        const char* what;
        // Takes the editor because Esc has to be sent to it; the other two ways move the focus
        // elsewhere and ignore it.
        std::function<void(QLineEdit*)> leave;
    } ways[] = {
        {"Esc", [](QLineEdit* editor) { QTest::keyClick(editor, Qt::Key_Escape); }},
        {"focus to the filter box", [&](QLineEdit*) { form->filterBox()->setFocus(Qt::TabFocusReason); }},
        {"focus to the folder tree", [&](QLineEdit*) { form->folderTree()->setFocus(Qt::MouseFocusReason); }},
    };
    // One dialog serves all three ways, so each pass also shows that editing can start again after
    // it was broken off.
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        selectRows(*form, {QStringLiteral("a.txt")});
        QTest::keyClick(form->fileList(), Qt::Key_F2);
        QApplication::processEvents();
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        // A new name is typed first. Without it, a rename carried out by mistake would go
        // unnoticed.
        QTest::keyClicks(editor, QStringLiteral("other.txt"));
        way.leave(editor);
        QApplication::processEvents();
        EXPECT_FALSE(form->editing());
        EXPECT_TRUE(form->isVisible()); // Esc ended the editing, not the dialog
        EXPECT_TRUE(QFileInfo::exists(m_work + QStringLiteral("a.txt")));
        EXPECT_FALSE(QFileInfo::exists(m_work + QStringLiteral("other.txt")));
        // The shortcuts have to return on these paths too, not only after Enter. Otherwise Ctrl+C
        // would stay dead in the list.
        EXPECT_EQ(form->CopyAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
    }
}

TEST_F(FileOpenTest, F2OnACadFileHandsItToTheCadExplorerAndRenamesNothing)
{
    m_home.write(QStringLiteral("work/part.SLDPRT"), "p");
    auto form = openOn(m_work);
    selectRows(*form, {QStringLiteral("part.SLDPRT")});
    QTest::keyClick(form->fileList(), Qt::Key_F2);
    // The callback gets the full path of the file in place of an editor opening on its name.
    EXPECT_EQ(m_cadOpened, QStringList{m_work + QStringLiteral("part.SLDPRT")});
    EXPECT_FALSE(form->editing());
    // No editor may be left on the row; one that stayed would keep the list's keys from working.
    EXPECT_EQ(form->fileList()->indexWidget(form->fileModel()->index(0, 0)), nullptr);
    // Ctrl+C and Del work right afterwards.
    QTest::keyClick(form->fileList(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(m_clipboard, QStringList{m_work + QStringLiteral("part.SLDPRT")});
    // No, so that the question proves the key arrived while the file stays on disk.
    m_reporter.answers = {AnswerNo};
    QTest::keyClick(form->fileList(), Qt::Key_Delete);
    EXPECT_EQ(m_reporter.questions.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(m_work + QStringLiteral("part.SLDPRT")));
}

TEST_F(FileOpenTest, PasteAsksForExistingFilesAndCancelEndsTheRun)
{
    const QString p1 = m_home.write(QStringLiteral("src/p1.txt"), "new 1");
    const QString p2 = m_home.write(QStringLiteral("src/p2.txt"), "new 2");
    const QString p3 = m_home.write(QStringLiteral("src/p3.txt"), "new 3");
    m_home.write(QStringLiteral("work/p1.txt"), "old 1");
    m_home.write(QStringLiteral("work/p2.txt"), "old 2");
    // Set before the dialog opens, so the paste command is already on when the listing is done.
    m_clipboard = {p1, p2, p3};
    auto form = openOn(m_work);
    ASSERT_TRUE(form->PasteAction->isEnabled());
    // Yes replaces p1. Cancel at p2 ends the run, so p2 stays as it was and p3 is not copied,
    // although nothing stood in its way.
    m_reporter.answers = {AnswerYes, AnswerCancel};
    form->PasteAction->trigger();
    EXPECT_EQ(m_reporter.questions,
              (QStringList{QStringLiteral("p1.txt\rと同名のﾌｧｲﾙが存在します。上書きしますか？"),
                           QStringLiteral("p2.txt\rと同名のﾌｧｲﾙが存在します。上書きしますか？")}));
    // Both questions were asked with the flag for answering all files at once set.
    EXPECT_EQ(m_reporter.withAllFlags, (QList<bool>{true, true}));
    EXPECT_EQ(TempTree::read(m_work + QStringLiteral("p1.txt")), QByteArray("new 1"));
    EXPECT_EQ(TempTree::read(m_work + QStringLiteral("p2.txt")), QByteArray("old 2"));
    EXPECT_FALSE(QFileInfo::exists(m_work + QStringLiteral("p3.txt")));

    // All answers for the rest of the run.
    m_reporter.questions.clear();
    // p1 exists again from the first run and brings the question. All then covers p2 without
    // asking, and p3 has no file to replace.
    m_reporter.answers = {AnswerAll};
    form->PasteAction->trigger();
    EXPECT_EQ(m_reporter.questions.size(), 1);
    EXPECT_EQ(TempTree::read(m_work + QStringLiteral("p2.txt")), QByteArray("new 2"));
    EXPECT_EQ(TempTree::read(m_work + QStringLiteral("p3.txt")), QByteArray("new 3"));
}

TEST_F(FileOpenTest, PastedFilesAppearBelowTheSelectedRowInClipboardOrder)
{
    const QDateTime now = QDateTime::currentDateTime();
    // top.txt is the newer of the two and stands in the first row.
    TempTree::setModified(m_home.write(QStringLiteral("work/top.txt"), "t"), now.addDays(-1));
    TempTree::setModified(m_home.write(QStringLiteral("work/bottom.txt"), "b"), now.addDays(-2));
    const QString x = m_home.write(QStringLiteral("src/x.txt"), "x");
    const QString y = m_home.write(QStringLiteral("src/y.txt"), "y");
    // Pasting a file of this very folder does nothing.
    m_clipboard = {m_work + QStringLiteral("top.txt")};
    auto form = openOn(m_work);
    form->PasteAction->trigger();
    EXPECT_EQ(rowNames(*form), (QStringList{QStringLiteral("top.txt"), QStringLiteral("bottom.txt")}));

    selectRows(*form, {QStringLiteral("top.txt")});
    // Filled while the dialog is open; it sees the new files because it shares this list.
    m_clipboard = {x, y};
    form->PasteAction2->trigger();
    // Both pasted files were made just now, so by time they would stand at the top. Their place
    // below top.txt comes from the selected row, and x before y from the clipboard.
    EXPECT_EQ(rowNames(*form), (QStringList{QStringLiteral("top.txt"), QStringLiteral("x.txt"), QStringLiteral("y.txt"),
                                            QStringLiteral("bottom.txt")}));
    EXPECT_TRUE(m_reporter.questions.isEmpty());
}

TEST_F(FileOpenTest, DeleteAsksPerFileAndCancelLeavesTheRestUntouched)
{
    for (const char* name : {"d1.txt", "d2.txt", "d3.txt"})
        m_home.write(QStringLiteral("work/") + QString::fromUtf8(name), name);
    // Two of the three files are items of the entry; d3.txt exists only on disk.
    m_state.entries.EntryAt(0)->FileList = {TItemRec{QStringLiteral("d1.txt"), 1, 0},
                                            TItemRec{QStringLiteral("d2.txt"), 1, 0}};
    auto form = openOn(m_work);
    selectRows(*form, {QStringLiteral("d1.txt"), QStringLiteral("d2.txt"), QStringLiteral("d3.txt")});
    // The files are made one right after the other, so which comes first in the list is not fixed.
    // The order is read from the rows, and the checks below use it in place of names.
    const QStringList order = [&] {
        QStringList names;
        for (int row : {0, 1, 2})
            names << form->fileModel()->item(row).name;
        return names;
    }();
    // Yes for the first row, Cancel for the second: the third file gets no question.
    m_reporter.answers = {AnswerYes, AnswerCancel};
    QTest::keyClick(form->fileList(), Qt::Key_Delete);
    ASSERT_EQ(m_reporter.questions.size(), 2);
    EXPECT_EQ(m_reporter.questions[0], m_work + order[0] + QStringLiteral("\rを削除します。よろしいですか?"));
    EXPECT_EQ(m_reporter.withAllFlags, (QList<bool>{true, true}));
    EXPECT_FALSE(QFileInfo::exists(m_work + order[0]));
    // The deleted file has moved to the trash, from where the user can bring it back.
    EXPECT_TRUE(QFileInfo::exists(TrashHome::s_trash + order[0]));
    EXPECT_TRUE(QFileInfo::exists(m_work + order[1]));
    EXPECT_TRUE(QFileInfo::exists(m_work + order[2]));
    EXPECT_FALSE(itemNames(*m_state.entries.EntryAt(0)).contains(order[0]));
    EXPECT_TRUE(form->listChanged());
    // Deleting starts a new listing, so the rows are counted only once it is done.
    ASSERT_TRUE(waitFor([&] { return !form->listingPending(); }));
    EXPECT_EQ(rowNames(*form).size(), 2);
}

TEST_F(FileOpenTest, CopyAsAsksBeforeReplacingAnotherFile)
{
    m_home.write(QStringLiteral("work/a.txt"), "a");
    m_home.write(QStringLiteral("work/b.txt"), "b");
    auto form = openOn(m_work);
    selectRows(*form, {QStringLiteral("a.txt")});
    const struct {
        bool yes;
        QByteArray b;
    } answers[] = {{false, "b"}, {true, "a"}};
    for (const auto& answer : answers) {
        // The command opens a modal dialog and does not return before it closes. The call queued
        // here runs in that dialog's event loop, where it fills in the name and presses the first
        // button.
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* name = dialog->findChild<QLineEdit*>();
            name->setText(QStringLiteral("b.txt"));
            dialog->findChildren<QAbstractButton*>().first()->click();
        });
        // Answers the question about replacing b.txt. With No the file keeps "b"; with Yes it
        // takes the content of a.txt.
        m_reporter.answer = answer.yes;
        form->CopyFile1->trigger();
        EXPECT_EQ(TempTree::read(m_work + QStringLiteral("b.txt")), answer.b);
    }
    // The replaced file's row is the copy's row now.
    EXPECT_EQ(rowNames(*form).count(QStringLiteral("b.txt")), 1);
}

TEST_F(FileOpenTest, DroppedFilesAreCopiedExceptThoseOfTheSystemFolder)
{
    const QString dropped = m_home.write(QStringLiteral("src/dropped.txt"), "d");
    auto form = openOn(m_work);
    QMimeData data;
    // One ordinary file and one from a system folder in the same drop, to show that refusing one
    // does not stop the other.
    data.setUrls({QUrl::fromLocalFile(dropped), QUrl::fromLocalFile(QStringLiteral("/usr/bin/env"))});
    // The events are sent to the dialog, so the point inside the list is converted to the dialog's
    // coordinates.
    const QPoint at = form->fileList()->viewport()->mapTo(form.get(), QPoint(10, 10));
    // Outside the file list the drop is refused.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    // A point in the corner of the dialog, away from the list. The move is refused there although
    // the drag had been accepted on entering.
    QDragMoveEvent outside(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &outside);
    EXPECT_FALSE(outside.isAccepted());
    QDragMoveEvent over(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &over);
    EXPECT_TRUE(over.isAccepted());
    EXPECT_EQ(over.dropAction(), Qt::CopyAction);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &drop);
    EXPECT_EQ(TempTree::read(m_work + QStringLiteral("dropped.txt")), QByteArray("d"));
    EXPECT_FALSE(QFileInfo::exists(m_work + QStringLiteral("env")));
    // The message names the refused file by its full path; the ordinary one is copied without a
    // word.
    EXPECT_EQ(m_reporter.messages, QStringList{QStringLiteral("/usr/bin/env はｺﾋﾟｰできません。")});
    ASSERT_TRUE(waitFor([&] { return rowNames(*form).contains(QStringLiteral("dropped.txt")); }));

    // Text is no file list: nothing happens.
    QMimeData text;
    // The text is the path of a real file, but as plain text it carries no URLs, and those are
    // what a drop is read from.
    text.setText(dropped);
    QDragEnterEvent textEnter(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &textEnter);
    QDropEvent textDrop(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &textDrop);
    // Still the one message of the earlier drop.
    EXPECT_EQ(m_reporter.messages.size(), 1);
}

TEST_F(FileOpenTest, OpenListsTheSelectedFilesAndClosesWhenAsked)
{
    m_home.write(QStringLiteral("work/sub/a.dwg"), "a");
    auto form = openOn(m_work + QStringLiteral("sub/"));
    selectRows(*form, {QStringLiteral("a.dwg")});
    // Unticked, the dialog stays open. Additem puts the file among the entry's items without
    // opening it.
    form->afterCloseBox()->setChecked(false);
    form->Additem->trigger();
    EXPECT_TRUE(m_opened.isEmpty());
    // The item's name keeps the folder below the target folder, "sub/a.dwg".
    EXPECT_EQ(itemNames(*m_state.entries.EntryAt(0)), QStringList{QStringLiteral("sub/a.dwg")});
    EXPECT_TRUE(form->isVisible());
    form->afterCloseBox()->setChecked(true);
    // Return opens the file and, with the box ticked, closes the dialog as accepted.
    QTest::keyClick(form->fileList(), Qt::Key_Return);
    EXPECT_EQ(m_opened, QStringList{m_work + QStringLiteral("sub/a.dwg")});
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // The entry remembers the folder the dialog was closed in.
    EXPECT_EQ(m_state.entries.EntryAt(0)->OldCurDir, m_work + QStringLiteral("sub/"));
}

TEST_F(FileOpenTest, ALaterListingWinsOverAnEarlierOne)
{
    const QString a = m_home.mkdir(QStringLiteral("work/a"));
    const QString b = m_home.mkdir(QStringLiteral("work/b"));
    // 2000 files make reading this folder take clearly longer than reading b with its single file,
    // so the earlier listing is likely to finish last.
    for (int i = 0; i < 2000; ++i)
        m_home.write(QStringLiteral("work/a/f%1.txt").arg(i), "x");
    m_home.write(QStringLiteral("work/b/only.txt"), "x");
    auto form = openOn(m_work);
    // Both listings are asked for in one go, with no event loop in between, so the second request
    // comes while the first is still open.
    for (const QString& folder : {a, b}) {
        const QModelIndex index = form->folderModel()->indexForPath(folder);
        ASSERT_TRUE(index.isValid());
        form->folderTree()->setCurrentIndex(index);
        form->refreshList();
    }
    ASSERT_TRUE(waitFor([&] { return !form->listingPending(); }));
    // Gives a late result of folder a the chance to arrive; it must not replace the rows of b.
    QApplication::processEvents();
    EXPECT_EQ(form->listedFolder(), b);
    EXPECT_EQ(rowNames(*form), QStringList{QStringLiteral("only.txt")});
}

// The main window's side: the open-folder commands open the dialog, and
// closing it shows the item list as the dialog left it.
TEST_F(FileOpenTest, ClosingAfterADeleteShowsTheItemListAgainAndSharesTheClipboard)
{
    m_home.write(QStringLiteral("work/d1.txt"), "1");
    m_home.write(QStringLiteral("work/d2.txt"), "2");
    m_state.entries.EntryAt(0)->FileList = {TItemRec{QStringLiteral("d1.txt"), 1, 0},
                                            TItemRec{QStringLiteral("d2.txt"), 1, 0}};
    storeAndForget();

    TParvellMainForm window(m_state);
    // Connects the window's commands to the dialogs; the dialog opened by the command below
    // depends on it.
    InstallDialogHooks(window);
    window.show();
    window.EnableCommands(true);
    ASSERT_TRUE(window.commands()->FolderOpenAction->isEnabled());
    ASSERT_TRUE(window.commands()->FolderOpenAction2->isEnabled());
    ASSERT_EQ(window.itemList()->topLevelItemCount(), 2);
    EXPECT_FALSE(window.commands()->PasteAction->isEnabled());

    bool ran = false;
    // Queued before the command is triggered, because trigger() returns only after the dialog has
    // closed. The steps run in the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TFileOpenForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(waitFor([&] { return !form->listingPending() && form->fileModel()->rowCount() == 2; }));
        EXPECT_EQ(form->listedFolder(), m_work);
        selectRows(*form, {QStringLiteral("d1.txt")});
        m_reporter.answers = {AnswerYes};
        form->Delete1->trigger();
        ASSERT_TRUE(waitFor([&] { return !form->listingPending(); }));
        selectRows(*form, {QStringLiteral("d2.txt")});
        form->CopyAction->trigger();
        // The main list is shown again only when the dialog closes.
        EXPECT_EQ(window.itemList()->topLevelItemCount(), 2);
        // An ASSERT that fails in the lambda leaves only the lambda. The flag, set behind the last
        // of them, tells the outer test that the steps were all carried out.
        ran = true;
        form->reject();
    });
    window.commands()->FolderOpenAction2->trigger();
    ASSERT_TRUE(ran);
    ASSERT_EQ(window.itemList()->topLevelItemCount(), 1);
    EXPECT_EQ(window.itemList()->topLevelItem(0)->text(0), QStringLiteral("d2.txt"));
    // The dialog and the main window share one clipboard: a file copied in the dialog can be
    // pasted in the item list, and the paste command, off at the start, is now on.
    EXPECT_EQ(window.itemClipboard(), QStringList{m_work + QStringLiteral("d2.txt")});
    EXPECT_TRUE(window.commands()->PasteAction->isEnabled());
    // Closing with reject() records the last folder too, not only closing by opening a file.
    EXPECT_EQ(m_state.entries.EntryAt(m_state.entries.Current())->OldCurDir, m_work);
}

TEST(FolderTreeModel, ReadsFoldersInTheBackgroundAndKeepsTheWayToASelectedOne)
{
    TempTree tree;
    for (const char* folder : {"top/m", "top/b/c", "top/x", "top/A"})
        tree.mkdir(QString::fromUtf8(folder));
    TFolderTreeModel model(true);
    model.setAsynchronous(true);
    // A persistent index, since the background reading inserts rows around it while the test
    // waits. A plain QModelIndex must not be kept across such changes.
    const QPersistentModelIndex deep = model.indexForPath(tree.path(QStringLiteral("top/b/c")));
    ASSERT_TRUE(deep.isValid());
    // The way down to the folder is there at once, before the folders above it have been read.
    EXPECT_EQ(model.pathOf(deep), tree.path(QStringLiteral("top/b/c/")));
    ASSERT_TRUE(waitFor([&] { return !model.loading(); }));
    ASSERT_TRUE(deep.isValid());
    EXPECT_EQ(model.pathOf(deep), tree.path(QStringLiteral("top/b/c/")));
    const QModelIndex top = model.indexForPath(tree.path(QStringLiteral("top")));
    QStringList children;
    for (int row = 0; row < model.rowCount(top); ++row)
        children << model.index(row, 0, top).data().toString();
    // The children are sorted, and b appears once: the node made for the way to c was kept when
    // its parent was read, and no second one was added beside it.
    EXPECT_EQ(children,
              (QStringList{QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("m"), QStringLiteral("x")}));
    // A folder without subfolders loses its mark once read.
    const QModelIndex leaf = model.index(children.indexOf(QStringLiteral("m")), 0, top);
    // Until a folder has been read it counts as having children, so the view can offer to expand
    // it.
    EXPECT_TRUE(model.hasChildren(leaf));
    ASSERT_TRUE(model.canFetchMore(leaf));
    model.fetchMore(leaf);
    // False as soon as the reading has been asked for, so the same folder is not requested twice
    // while it is under way.
    EXPECT_FALSE(model.canFetchMore(leaf));
    ASSERT_TRUE(waitFor([&] { return !model.loading(); }));
    EXPECT_FALSE(model.hasChildren(leaf));
}
