// The windows on a share that answers slowly or not at all: nothing waits
// on it on the window thread, and a copy from it can be stopped.

#include "main_window_fixture.h"

#include "platform/temp_file.h"
#include "support/slow_mount.h"
#include "support/wait.h"
#include "ui/dir_select_form.h"
#include "ui/file_list_model.h"
#include "ui/file_open_form.h"
#include "ui/folder_select_form.h"
#include "ui/main_commands.h"
#include "editor/vovevu.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Lets the event loop run until done() holds, at most limitMs.
bool waitFor(const std::function<bool()>& done, int limitMs = 20000)
{
    return WaitUntil(done, limitMs);
}

// Lets the event loop run for a while (the share is being asked meanwhile).
void runEventsFor(int ms)
{
    RunEventsFor(ms);
}

bool anyOwnTemp(const QString& folder)
{
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (IsOwnTempName(QFile::encodeName(name).constData()))
            return true;
    }
    return false;
}

SlowMount::Options deadShare()
{
    SlowMount::Options options;
    options.dead = true;
    return options;
}

class SlowShareTest : public MainWindowTest { };

} // namespace

// Both choosers open on a share whose server went away, stay usable (a
// typed local folder is listed while the share's check still hangs) and
// close with Cancel at once.
TEST_F(SlowShareTest, ChoosersOnADeadShareStayUsableAndCancel)
{
    SlowMount share(m_home, deadShare());
    if (!share.skip().isEmpty())
        GTEST_SKIP() << share.skip().toStdString();
    const QString local = m_home.mkdir(QStringLiteral("local"));
    m_home.write(QStringLiteral("local/here.txt"), "x");
    {
        TDirSelectForm chooser(m_state, share.root() + QStringLiteral("files/"));
        chooser.show();
        runEventsFor(200);
        EXPECT_TRUE(chooser.busy()) << "the share answers nothing";
        chooser.PathBox->setText(local);
        chooser.pathEntered();
        ASSERT_TRUE(
            waitFor([&] { return chooser.currentFolder() == local && chooser.FileView->topLevelItemCount() == 1; }));
        EXPECT_EQ(chooser.FileView->topLevelItem(0)->text(0), QStringLiteral("here.txt"));
        chooser.reject();
        EXPECT_EQ(chooser.result(), QDialog::Rejected);
    }
    {
        TFolderSelectForm chooser(m_state, share.root(), local, QStringLiteral("keep"));
        chooser.show();
        runEventsFor(200);
        EXPECT_TRUE(chooser.busy());
        chooser.reject();
        EXPECT_EQ(chooser.result(), QDialog::Rejected);
    }
    EXPECT_TRUE(m_reporter.messages.isEmpty()) << m_reporter.messages.join(QLatin1Char('|')).toStdString();
    // The share comes back after the choosers are gone: their late answers
    // reach nobody.
    share.release();
    runEventsFor(200);
}

// The browse dialog lists a share that answers slowly, and on a dead one it
// shows at once and closes with Cancel.
TEST_F(SlowShareTest, BrowseDialogListsASlowShareAndClosesOnADeadOne)
{
    LoadSystemSettings(m_state);
    {
        SlowMount::Options slow;
        slow.delayMs = 50;
        slow.files = 8;
        SlowMount share(m_home, slow);
        if (!share.skip().isEmpty())
            GTEST_SKIP() << share.skip().toStdString();
        QStringList clipboard;
        TFileOpenForm form(m_state, share.root() + QStringLiteral("files/"), clipboard);
        form.show();
        ASSERT_TRUE(waitFor([&] { return !form.listingPending() && !form.listedFolder().isEmpty(); }));
        EXPECT_EQ(form.listedFolder(), share.root() + QStringLiteral("files/"));
        EXPECT_EQ(form.fileModel()->rowCount(), 8);
        form.reject();
    }
    SlowMount dead(m_home, deadShare());
    QStringList clipboard;
    {
        TFileOpenForm form(m_state, dead.root() + QStringLiteral("files/"), clipboard);
        form.show();
        runEventsFor(200);
        EXPECT_TRUE(form.listingPending());
        form.reject();
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
    dead.release();
    runEventsFor(200);
}

// A 2 GB file dropped onto the item list from a slow share is copied on a
// worker; the cancel button, Esc in the log pane or Esc with nothing
// focused ends the copy, the bar says it is stopping, and neither the file
// nor a temporary one is left.
TEST_F(SlowShareTest, DropFromASlowShareCanBeCancelled)
{
    SlowMount share(m_home, SlowMount::BigFileShare());
    if (!share.skip().isEmpty())
        GTEST_SKIP() << share.skip().toStdString();
    LoadSystemSettings(m_state);
    TParvellMainForm window(m_state);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QString target = m_state.entries.EntryAt(0)->TagetDir;
    struct Case {
        const char* name;
        std::function<void()> stop;
    };
    const Case cases[] = {
        {"cancel button", [&] { window.copyCancelButton()->click(); }},
        {"Esc in the log pane",
         [&] {
             window.logPane()->setFocus();
             QTest::keyClick(window.logPane(), Qt::Key_Escape);
         }},
        {"Esc after a menu closed",
         [&] {
             QMenu menu(&window);
             menu.addAction(QStringLiteral("x"));
             menu.popup(window.mapToGlobal(QPoint(10, 10)));
             menu.close();
             if (QWidget* focus = QApplication::focusWidget())
                 focus->clearFocus();
             QTest::keyClick(&window, Qt::Key_Escape);
         }},
    };
    for (const Case& c : cases) {
        m_reporter.messages.clear();
        bool running = false;
        QString barText;
        QTimer::singleShot(300, &window, [&] {
            running = window.windowCopyRunning() && window.copyCancelButton()->isVisible();
            c.stop();
            barText = window.progressBar()->text();
        });
        window.dropFilesForTest(target, {share.root() + QStringLiteral("big.bin")});
        EXPECT_TRUE(running) << c.name;
        EXPECT_FALSE(window.windowCopyRunning()) << c.name;
        EXPECT_EQ(barText, QStringLiteral("中止しています…")) << c.name;
        EXPECT_FALSE(QFile::exists(target + QStringLiteral("big.bin"))) << c.name;
        EXPECT_FALSE(anyOwnTemp(target)) << c.name;
        EXPECT_TRUE(m_reporter.messages.isEmpty())
            << c.name << ": " << m_reporter.messages.join(QLatin1Char('|')).toStdString();
    }
}

// Esc pressed in the item list while a job copies a 2 GB file from the
// share: the bar says the job is stopping, the job ends, and the mirror
// holds neither the file nor a temporary one.
TEST_F(SlowShareTest, EscStopsAJobInTheMiddleOfALargeFile)
{
    SlowMount share(m_home, SlowMount::BigFileShare());
    if (!share.skip().isEmpty())
        GTEST_SKIP() << share.skip().toStdString();
    LoadSystemSettings(m_state);
    const QString mirror = m_home.mkdir(QStringLiteral("mirror"));
    TDataRec* entry = m_state.entries.EntryAt(0);
    entry->TagetDir = share.root();
    entry->MirrorPath = mirror;
    entry->MirroringF = true;
    entry->MirrorDelF = false;
    entry->RevisionCopyF = false;
    entry->SubFoldercopyF = false;
    TParvellMainForm window(m_state);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(waitFor([&] { return window.commands()->MirrorCopyAction->isEnabled(); }));
    window.commands()->MirrorCopyAction->trigger();
    ASSERT_TRUE(window.jobs().running());
    runEventsFor(500);
    window.itemList()->setFocus();
    QTest::keyClick(window.itemList(), Qt::Key_Escape);
    EXPECT_EQ(window.progressBar()->text(), QStringLiteral("中止しています…"));
    // A job that missed the stop would copy for minutes; the limit only
    // keeps a broken one from hanging the suite.
    ASSERT_TRUE(waitFor([&] { return !window.jobs().running(); }, 60000));
    EXPECT_TRUE(window.jobState().AbortF);
    EXPECT_EQ(window.jobState().ErrorCount, 0);
    EXPECT_FALSE(QFile::exists(mirror + QStringLiteral("big.bin")));
    EXPECT_FALSE(anyOwnTemp(mirror));
    EXPECT_FALSE(window.progressBar()->isTextVisible());
}
