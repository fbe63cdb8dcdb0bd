/*
 * Drives the main window through its commands, signals and hand-made events, and checks the
 * outcome in the entries, on disk and in the reporter's record. The MainWindowTest cases deal with
 * tabs, entries, the tray, jobs and the title; the ItemCommandsTest cases work on real files.
 * Answers to questions have to be set in m_reporter before a command is triggered, because the
 * command asks and acts before trigger() returns. A job, in contrast, runs on after its start, so
 * those tests wait until jobRunning() is false.
 */
#include "tray_stand_in.h"
#include "ui/main_window.h"

#include "main_window_fixture.h"
#include "app/entry_store.h"
#include "app/program_state.h"
#include "app/system_settings.h"
#include "support/recording_reporter.h"
#include "support/temp_tree.h"
#include "support/wait.h"
#include "ui/dir_select_form.h"
#include "ui/item_list_view.h"
#include "ui/main_commands.h"
#include "ui/message_box_reporter.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMimeData>
#include <QUrl>
#include <QFileInfo>
#include <QDropEvent>
#include <QKeyEvent>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

TEST_F(MainWindowTest, ShowsOneTabPerEntryAndTheCurrentItems)
{
    TParvellMainForm window(m_state);
    window.show();
    EXPECT_EQ(tabNames(window), (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
    ASSERT_EQ(window.itemList()->topLevelItemCount(), 2);
    // The item "sub/a.dwg" is split over two columns, name and folder. Its size is shown with
    // grouped digits and is trimmed here so that padding does not matter.
    EXPECT_EQ(window.itemList()->topLevelItem(0)->text(0), QStringLiteral("a.dwg"));
    EXPECT_EQ(window.itemList()->topLevelItem(0)->text(1), QStringLiteral("sub"));
    EXPECT_EQ(window.itemList()->topLevelItem(0)->text(3).trimmed(), QStringLiteral("1,234,567"));
    EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("Parvell ＞ BackUP:[ ")));
    EXPECT_EQ(window.lastBackUpLabel()->text(), QStringLiteral("＜BackUp 未実施＞"));
    EXPECT_EQ(window.lastBackUpMarker(), QStringLiteral("bit3"));
    EXPECT_TRUE(window.commands()->BackUpAction->isEnabled());
}

TEST_F(MainWindowTest, DraggingATabMovesItsEntry)
{
    TParvellMainForm window(m_state);
    window.show();
    // Moves the third tab to the front as a drag would. "one" was current at index 0 and is now at
    // 1, so Current() being 0 means that the moved entry has become the current one.
    window.tabStrip()->moveTab(2, 0);
    EXPECT_EQ(entryNames(), (QStringList{QStringLiteral("three"), QStringLiteral("one"), QStringLiteral("two")}));
    EXPECT_EQ(m_state.entries.Current(), 0);
    EXPECT_EQ(tabNames(window), entryNames());
}

TEST_F(MainWindowTest, DeletingTheOnlyEntryLeavesAFreshOne)
{
    TParvellMainForm window(m_state);
    window.show();
    // Stands as the answer to the confirmation of all three deletions.
    m_reporter.answer = true;
    window.commands()->DeleteBackUpItemAction->trigger();
    window.commands()->DeleteBackUpItemAction->trigger();
    EXPECT_EQ(m_state.entries.EntryCount(), 1);
    // Deleting the last entry does not leave the store empty: a new one with the default name and
    // no items takes its place, so the count stays at 1.
    window.commands()->DeleteBackUpItemAction->trigger();
    ASSERT_EQ(m_state.entries.EntryCount(), 1);
    EXPECT_EQ(m_state.entries.EntryAt(0)->BackUpName, QStringLiteral("BackUpList"));
    EXPECT_TRUE(m_state.entries.EntryAt(0)->FileList.empty());
    EXPECT_EQ(tabNames(window), QStringList{QStringLiteral("BackUpList")});
    EXPECT_EQ(window.itemList()->topLevelItemCount(), 0);
}

TEST_F(MainWindowTest, NewAndDuplicatedEntriesGetTabsAfterTheCurrentOne)
{
    TParvellMainForm window(m_state);
    window.show();
    // Goes in behind the current entry, index 0, and becomes current at 1.
    window.commands()->CreateNewBackUpAction->trigger();
    EXPECT_EQ(entryNames(), (QStringList{QStringLiteral("one"), QStringLiteral("BackUpList"), QStringLiteral("two"),
                                         QStringLiteral("three")}));
    EXPECT_EQ(m_state.entries.Current(), 1);
    // The duplicate in turn goes in behind index 1 and becomes current at 2, which makes five
    // entries.
    window.commands()->CopyBackUpItemAction->trigger();
    EXPECT_EQ(m_state.entries.EntryCount(), 5);
    EXPECT_EQ(m_state.entries.Current(), 2);
    EXPECT_EQ(tabNames(window), entryNames());
}

TEST_F(MainWindowTest, ClickingAHeaderTwiceReversesTheOrder)
{
    TParvellMainForm window(m_state);
    window.show();
    // The signal is sent directly in place of a click on the header. Asking for the same order
    // again turns it round, and a third time brings the first order back.
    Q_EMIT window.itemList()->sortRequested(namesort);
    EXPECT_EQ(window.itemList()->topLevelItem(0)->text(0), QStringLiteral("a.dwg"));
    Q_EMIT window.itemList()->sortRequested(namesort);
    EXPECT_EQ(window.itemList()->topLevelItem(0)->text(0), QStringLiteral("b.txt"));
    Q_EMIT window.itemList()->sortRequested(namesort);
    EXPECT_EQ(window.itemList()->topLevelItem(0)->text(0), QStringLiteral("a.dwg"));
}

TEST_F(MainWindowTest, ClosingInTrayModeHidesAndSavesOnce)
{
    // Declared before the window, so it is still there when the window is destroyed.
    TrayStandIn tray;
    auto window = std::make_unique<TParvellMainForm>(m_state);
    window->show();
    m_state.process.flags.trayModeF = true;
    // With the stored file gone, finding it after close() shows that closing wrote it.
    QFile::remove(m_settings + QStringLiteral("Parvell.ini"));
    window->close();
    // The window object still exists here, so the saving seen below comes from close() and not
    // from the destructor.
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(m_state.process.flags.hiddenF);
    EXPECT_TRUE(QFileInfo::exists(m_settings + QStringLiteral("Parvell.ini")));
}

// A scheduled start while a modal dialog is open is refused and logged: Qt
// keeps the main window enabled under a modal dialog, so that alone says
// nothing.
TEST_F(MainWindowTest, AScheduledStartIsRefusedWhileAModalDialogIsOpen)
{
    TParvellMainForm window(m_state);
    window.show();
    const QString refused = QStringLiteral("Error:ｽｹｼﾞｭｰﾙされたﾀｽｸの実行が中止されました。");
    QDialog dialog(&window);
    // show() returns at once, unlike exec(), so the test goes on while the modal dialog is open.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    // Both conditions are needed for the test to mean anything: the dialog is modal, and the main
    // window still counts as enabled.
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    ASSERT_TRUE(window.isEnabled());

    m_state.process.flags.taskModeF = true;
    window.AppOpenAutoExec(true); // the "/t" start timer
    EXPECT_FALSE(window.jobRunning());
    window.trayOpen3(1); // a hand-over from a "/t" start
    EXPECT_FALSE(window.jobRunning());
    // Each refused start counts one error and logs one line, so two starts give 2 and 2.
    EXPECT_EQ(window.jobState().ErrorCount.load(), 2);
    EXPECT_EQ(window.jobLog().LogLines.count(refused), 2);

    // Once the dialog is gone the task starts.
    dialog.close();
    ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
    // The same call as the one refused above; only the dialog has gone.
    window.trayOpen3(1);
    EXPECT_TRUE(window.jobRunning());
    // Also keeps the window from being destroyed while its job runs.
    WaitUntil([&] { return !window.jobRunning(); }, 20000);
    EXPECT_FALSE(window.jobRunning());
}

// A note of an unattended run (a notice, or a box that took its safe
// answer) enters the job log while a job runs; one from before a job enters
// the log of the next job, after its header.
TEST_F(MainWindowTest, UnattendedNotesGoToTheJobLog)
{
    TParvellMainForm window(m_state);
    window.show();
    const QString note = UnansweredBoxNote(QStringLiteral("いいえ"), QStringLiteral("上書きしますか?"));
    // Only the flag is set; no job is started. That is enough for the note to go straight to the
    // log.
    window.jobState().JobRunningF = true;
    EXPECT_TRUE(window.noteJobLine(note));
    EXPECT_TRUE(window.jobLog().LogLines.contains(note));
    // Taken back so that the next note counts as one from before a job.
    window.jobState().JobRunningF = false;

    const QString early = QStringLiteral("Error:MA002_011");
    EXPECT_TRUE(window.noteJobLine(early));
    window.StartJob(TbackUpState::stBackUP, false, false);
    ASSERT_TRUE(window.jobRunning());
    // A copy made before the wait: the header and the early note must already be there when
    // StartJob() returns.
    const QStringList lines = window.jobLog().LogLines;
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines.first().contains(QStringLiteral("ｺﾋﾟｰ開始")));
    EXPECT_TRUE(lines.contains(early));
    WaitUntil([&] { return !window.jobRunning(); }, 20000);
    EXPECT_FALSE(window.jobRunning());
}

TEST_F(ItemCommandsTest, PastingOntoItselfDoesNothing)
{
    TParvellMainForm window(m_state);
    window.show();
    selectRows(window, {0});
    window.commands()->FileCopyAction->trigger();
    // The clipboard holds full paths, which lets the paste see that source and destination are the
    // same file.
    ASSERT_EQ(window.itemClipboard(), QStringList{m_target + QStringLiteral("a.dwg")});
    ASSERT_TRUE(window.commands()->PasteAction->isEnabled());
    selectRows(window, {1}); // b.dwg lies in the same folder as a.dwg
    window.commands()->PasteAction->trigger();
    // No question about overwriting is asked, and the list keeps its four items.
    EXPECT_TRUE(m_reporter.questions.isEmpty());
    EXPECT_EQ(m_state.entries.EntryAt(0)->FileList.size(), 4u);
}

// "ｺﾋﾟｰ" of the folder chooser fills the program's own clipboard, also
// when the chooser was opened from another dialog of the window: "貼り付け"
// of the item list then copies that file.
TEST_F(ItemCommandsTest, FolderChooserCopyIsPastedIntoTheItemList)
{
    const QString elsewhere = m_home.mkdir(QStringLiteral("elsewhere"));
    m_home.write(QStringLiteral("elsewhere/plan.pdf"), "plan");
    TParvellMainForm window(m_state);
    window.show();
    // Paste is off at first, so its being enabled later is due to the copy in the chooser.
    ASSERT_FALSE(window.commands()->PasteAction->isEnabled());
    {
        // The chooser's parent is this dialog and not the window, so the copy has to reach the
        // window's clipboard through one more level. The chooser is declared last and so destroyed
        // first, before its parent would delete it.
        QDialog opener(&window);
        TDirSelectForm chooser(m_state, elsewhere, &opener);
        chooser.show();
        // The chooser lists its folder in the background; its rows can be used only once it is no
        // longer busy.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !chooser.busy(); }, 10000));
        ASSERT_EQ(chooser.FileView->topLevelItemCount(), 1);
        ASSERT_TRUE(chooser.CopyAction->isEnabled());
        chooser.FileView->topLevelItem(0)->setSelected(true);
        chooser.CopyAction->trigger();
        chooser.reject();
    }
    EXPECT_EQ(window.itemClipboard(), QStringList{elsewhere + QStringLiteral("plan.pdf")});
    ASSERT_TRUE(window.commands()->PasteAction->isEnabled());
    selectRows(window, {3}); // into sub/
    window.commands()->PasteAction->trigger();
    EXPECT_EQ(TempTree::read(m_target + QStringLiteral("sub/plan.pdf")), QByteArray("plan"));
    EXPECT_TRUE(m_reporter.messages.isEmpty()) << m_reporter.messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(ItemCommandsTest, PastingSeveralFilesAsksWithYesNoAndAll)
{
    TParvellMainForm window(m_state);
    window.show();
    selectRows(window, {0, 1, 2});
    window.commands()->FileCopyAction->trigger();
    selectRows(window, {3}); // into sub/, where a.dwg and b.dwg exist
    // Two answers are enough for three files, because sub/ has no c.dwg and that copy needs no
    // question. The answers are used in order: No keeps the old a.dwg, Yes replaces b.dwg.
    m_reporter.answers = {AnswerNo, AnswerYes};
    window.commands()->PasteAction->trigger();
    EXPECT_EQ(m_reporter.questions.size(), 2);
    // Both questions offered the answer for all files.
    EXPECT_EQ(m_reporter.withAllFlags, (QList<bool>{true, true}));
    EXPECT_EQ(TempTree::read(m_target + QStringLiteral("sub/a.dwg")), QByteArray("old a in sub"));
    EXPECT_EQ(TempTree::read(m_target + QStringLiteral("sub/b.dwg")), QByteArray("b.dwg"));
    EXPECT_EQ(TempTree::read(m_target + QStringLiteral("sub/c.dwg")), QByteArray("c.dwg"));

    // All answers yes for this and every later file.
    m_reporter.questions.clear();
    // Now all three files exist in sub/, so without this answer there would be three questions.
    m_reporter.answers = {AnswerAll};
    selectRows(window, {0, 1, 2});
    window.commands()->FileCopyAction->trigger();
    // The key is the name followed directly by the folder. The row is looked up because the first
    // paste may have changed the order.
    const int subRow = window.itemList()->rowOfKey(QStringLiteral("a.dwgsub"));
    ASSERT_GE(subRow, 0);
    selectRows(window, {subRow});
    window.commands()->PasteAction->trigger();
    EXPECT_EQ(m_reporter.questions.size(), 1);
    EXPECT_EQ(TempTree::read(m_target + QStringLiteral("sub/a.dwg")), QByteArray("a.dwg"));
}

TEST_F(ItemCommandsTest, DeletingAsksPerFileAndStopsOnCancel)
{
    TParvellMainForm window(m_state);
    window.show();
    // The trash of a home of its own (read once per process by the trash).
    qputenv("HOME", QFile::encodeName(m_home.root()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path(QStringLiteral("data"))));
    const QString oldCwd = QDir::currentPath();
    // An empty working folder of its own, so that anything left there by mistake is seen below.
    // The setting holds for the whole process and is put back at the end.
    QDir::setCurrent(m_home.mkdir(QStringLiteral("cwd")));
    selectRows(window, {0, 1, 2});
    // No keeps a.dwg, Yes moves b.dwg to the trash, and Cancel ends the run with c.dwg untouched.
    // The list goes from four items to three.
    m_reporter.answers = {AnswerNo, AnswerYes, AnswerCancel};
    window.commands()->DelFileAction->trigger();
    EXPECT_EQ(m_reporter.questions.size(), 3);
    EXPECT_TRUE(QFileInfo::exists(m_target + QStringLiteral("a.dwg")));
    EXPECT_FALSE(QFileInfo::exists(m_target + QStringLiteral("b.dwg")));
    EXPECT_TRUE(QFileInfo::exists(m_target + QStringLiteral("c.dwg")));
    EXPECT_EQ(m_state.entries.EntryAt(0)->FileList.size(), 3u);
    EXPECT_EQ(TempTree::read(m_home.path(QStringLiteral("data/Trash/files/b.dwg"))), QByteArray("b.dwg"));
    EXPECT_TRUE(QDir(m_home.path(QStringLiteral("cwd"))).isEmpty());
    QDir::setCurrent(oldCwd);
}

TEST_F(ItemCommandsTest, EnterAndEscWithNothingToDoDoNothing)
{
    TParvellMainForm window(m_state);
    window.show();
    // Without a selection Enter has no item to act on.
    window.itemList()->clearSelection();
    const size_t before = m_state.entries.EntryAt(0)->FileList.size();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&window, &esc);
    EXPECT_EQ(m_state.entries.EntryAt(0)->FileList.size(), before);
    // Esc must not leave an abort request behind when no job runs.
    EXPECT_FALSE(window.jobState().AbortF);
    EXPECT_TRUE(m_reporter.messages.isEmpty());
}

TEST_F(ItemCommandsTest, DroppedFilesTrimTheListOnlyInTimeOrder)
{
    TParvellMainForm window(m_state);
    window.show();
    // Fetched only after the window is built, because the window loads the entries again.
    TDataRec* entry = m_state.entries.EntryAt(0);
    entry->maxlistc = 2;
    const QString outside = m_home.write(QStringLiteral("elsewhere/new.dwg"), "new");

    // Sorted by name the list is not trimmed.
    Q_EMIT window.itemList()->sortRequested(namesort);
    ASSERT_FALSE(window.timeOrderShown());
    window.dropFilesForTest(entry->TagetDir, {outside});
    // Four items and the dropped one make five, although maxlistc is 2.
    EXPECT_EQ(entry->FileList.size(), 5u);

    // Back in time order the next drop trims it to maxlistc first.
    Q_EMIT window.itemList()->sortRequested(timesort);
    ASSERT_TRUE(window.timeOrderShown());
    window.dropFilesForTest(entry->TagetDir, {m_home.write(QStringLiteral("elsewhere/other.dwg"), "other")});
    // The five items are first cut to two, then the dropped file is put in front, which makes
    // three. The list can therefore hold one more than maxlistc after a drop.
    EXPECT_EQ(entry->FileList.size(), 3u);
    EXPECT_EQ(entry->FileList.front().name, QStringLiteral("other.dwg"));
}

TEST_F(ItemCommandsTest, FilesDroppedOnTheListAreCopiedOnlyWhileIdle)
{
    TParvellMainForm window(m_state);
    window.show();
    const QString outside = m_home.write(QStringLiteral("elsewhere/new.dwg"), "new");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(outside)});
    // Item views receive drag and drop events at their viewport, not at the view itself.
    QWidget* rows = window.itemList()->viewport();

    // The flag alone makes the window count as busy; it must be cleared again before the second
    // half.
    window.jobState().JobRunningF = true;
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rows, &refused);
    EXPECT_FALSE(refused.isAccepted());
    window.jobState().JobRunningF = false;

    // A new event, since an event keeps the accepted state of its earlier delivery.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rows, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rows, &drop);
    EXPECT_EQ(TempTree::read(m_target + QStringLiteral("new.dwg")), QByteArray("new"));
    // The copy lands in the entry's target folder, and its item goes to the front of the list.
    EXPECT_EQ(m_state.entries.EntryAt(0)->FileList.front().name, QStringLiteral("new.dwg"));
}

TEST_F(ItemCommandsTest, UpOnTheFirstRowGoesToTheTabs)
{
    TParvellMainForm window(m_state);
    window.show();
    window.activateWindow();
    selectRows(window, {0});
    int left = 0;
    // Counts how often the list gives up the focus upwards; the selection itself stays on row 0.
    QObject::connect(window.itemList(), &TItemListView::leftAtTop, [&left] { ++left; });
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(window.itemList(), &up);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(window.itemList()->firstSelectedRow(), 0);

    // While a job runs the list keeps its keys to itself.
    window.jobState().JobRunningF = true;
    QKeyEvent upAgain(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(window.itemList(), &upAgain);
    EXPECT_EQ(left, 1);
    window.jobState().JobRunningF = false;
}

TEST_F(MainWindowTest, CommandsOfUnsetDialogsAreOffUntilTheDialogIsGiven)
{
    TParvellMainForm window(m_state);
    window.show();
    QAction* properties = window.commands()->BackUpPropertyAction;
    EXPECT_FALSE(properties->isEnabled());
    EXPECT_TRUE(properties->statusTip().endsWith(QStringLiteral("（未実装）")));
    EXPECT_FALSE(window.commands()->VersionAction->isEnabled());

    // Stays at -1 if the dialog is never asked for, which tells that case from entry index 0.
    int opened = -1;
    window.propertiesDialog = [&opened](int index) {
        opened = index;
        return true;
    };
    // Setting the function does not change the actions by itself; they are worked out anew by this
    // call.
    window.EnableCommands(true);
    EXPECT_TRUE(properties->isEnabled());
    EXPECT_FALSE(properties->statusTip().endsWith(QStringLiteral("（未実装）")));
    properties->trigger();
    EXPECT_EQ(opened, 0);
    // The version dialog was not given, so its command stays off: each dialog counts for itself.
    EXPECT_FALSE(window.commands()->VersionAction->isEnabled());
}

// The title is the whole text the window builds, and the last-backup line
// tells the current entry's last backup in both modes.
TEST_F(MainWindowTest, TitleAndLastBackUpLineInBothModes)
{
    TParvellMainForm window(m_state);
    window.show();
    m_state.entries.EntryAt(0)->LastBackUp = QStringLiteral("2024年05月17日 14:05");
    // The entry was changed behind the window's back, so it has to be shown again for the label to
    // follow.
    window.ShowEntry(0);
    const QString line = QStringLiteral("最終BackUp 2024年05月17日 14:05");
    EXPECT_EQ(window.windowTitle(),
              QStringLiteral("Parvell ＞ BackUP:[ ") + m_state.entries.EntryAt(0)->TagetDir + QStringLiteral(" ]"));
    EXPECT_EQ(window.lastBackUpLabel()->text(), line);

    // Switches all mode on. The title then names no folder, while the last-backup line still
    // belongs to the current entry.
    window.commands()->ALLBackUpAction->trigger();
    ASSERT_TRUE(m_state.settings.AllModeF);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Parvell ＞すべてを対象"));
    EXPECT_EQ(window.lastBackUpLabel()->text(), line);
}
