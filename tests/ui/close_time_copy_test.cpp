// The copy at program close, through a real close of the main window: the
// close-time dialog waits, runs the close-time copies of every entry on the
// job thread, shows their lines in its own pane, cannot be closed while the
// job runs, and remembers errors for the next start.

#include "tray_stand_in.h"
#include "app/entry_store.h"
#include "app/ini_file.h"
#include "app/program_state.h"
#include "app/system_settings.h"
#include "support/program_fixture.h"
#include "support/recording_reporter.h"
#include "support/temp_tree.h"
#include "editor/vovevu.h"
#include "ui/dialog_hooks.h"
#include "ui/end_info_form.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

// What a watcher saw of the close-time dialog while it was open.
struct DialogSeen {
    bool opened = false;
    QString caption;
    QString paneText; // the pane's text when last looked at
    bool stopEnabledAtFirst = false;
    qint64 openMs = -1;
    qint64 closedMs = -1;
    int closeAttemptsWhileRunning = 0;
    bool stayedOpenWhileRunning = true;
};

// A settings folder with one entry whose incremental copy runs at close.
class CloseTimeCopy : public ProgramFixture {
protected:
    void SetUp() override
    {
        m_state.process.flags.startVisible = true;
        m_work = m_home.mkdir(QStringLiteral("work"));
        m_mirror = m_home.mkdir(QStringLiteral("mirror"));
        // Enough files that the job is still running when the watcher looks.
        for (int i = 0; i < 300; ++i)
            m_home.write(QStringLiteral("work/plan%1.dwg").arg(i), QByteArray(2048, 'x'));
        m_home.write(QStringLiteral("work/名前 with spaces.txt"), "notes");
    }

    // Entries as a user set them up, stored, then forgotten: the window reads
    // them back like a real start.
    void storeEntries(const std::function<void()>& setUp, bool closeCopyF = true)
    {
        m_state.settings.SetupDoneF = true;
        m_state.settings.AppCloseAutoExecF = closeCopyF;
        setUp();
        m_state.entries.SetCurrent(0);
        storeAndForget();
    }

    void mirrorEntry()
    {
        m_state.entries.NewEntry(0, QStringLiteral("図面"), m_state.settings.GlobalFilters);
        TDataRec* entry = m_state.entries.EntryAt(0);
        entry->TagetDir = m_work;
        entry->RevisionCopyF = false;
        entry->MirroringF = true;
        entry->MirrorPath = m_mirror;
        entry->CloseSycF_m = true;
    }

    // Closes the window as the user does and watches the dialog meanwhile;
    // act runs at every look while it is open.
    DialogSeen closeWindow(TParvellMainForm& window, const std::function<void(TEndInfoForm&, DialogSeen&)>& act = {})
    {
        DialogSeen seen;
        QElapsedTimer clock;
        QTimer watcher;
        watcher.setInterval(0);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            auto* form = qobject_cast<TEndInfoForm*>(QApplication::activeModalWidget());
            if (!form) {
                if (seen.opened && seen.closedMs < 0)
                    seen.closedMs = clock.elapsed();
                return;
            }
            if (!seen.opened) {
                seen.opened = true;
                seen.openMs = clock.elapsed();
                seen.caption = form->windowTitle();
            }
            seen.paneText = form->logPane()->Text();
            if (act)
                act(*form, seen);
        });
        // A dialog that never closes ends the test instead of hanging it.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            if (auto* form = qobject_cast<TEndInfoForm*>(QApplication::activeModalWidget()))
                form->done(QDialog::Rejected);
        });
        guard.start(60000);
        watcher.start();
        clock.start();
        window.close();
        if (seen.opened && seen.closedMs < 0)
            seen.closedMs = clock.elapsed();
        return seen;
    }

    QString m_work;
    QString m_mirror;
    RecordingReporter m_reporter;
};

TEST_F(CloseTimeCopy, ClosingTheWindowCopiesThenEnds)
{
    m_state.timing.closeCopyStartMs = 200;
    m_state.timing.closeCopyEndMs = 200;
    storeEntries([this] { mirrorEntry(); });
    TParvellMainForm window(m_state);
    InstallDialogHooks(window);
    window.show();
    ASSERT_TRUE(m_state.settings.AppCloseAutoExecF);

    bool stopAtFirst = false;
    bool looked = false;
    const DialogSeen seen = closeWindow(window, [&](TEndInfoForm& form, DialogSeen&) {
        if (!looked && form.StopButton->isEnabled()) {
            looked = true;
            stopAtFirst = true;
        }
    });

    ASSERT_TRUE(seen.opened) << "the close-time dialog did not open";
    EXPECT_EQ(seen.caption, QStringLiteral("Parvell の終了処理"));
    EXPECT_TRUE(stopAtFirst);
    // The wait before the job and the wait after it before it closes by
    // itself (coarse timers may fire a little early).
    EXPECT_GE(seen.closedMs - seen.openMs, 360);
    EXPECT_TRUE(seen.paneText.startsWith(QStringLiteral("終了時のｺﾋﾟｰを準備しています...")));
    EXPECT_TRUE(seen.paneText.contains(QStringLiteral("作業が終了しました。"))) << seen.paneText.toStdString();
    EXPECT_TRUE(seen.paneText.contains(QStringLiteral("301個のファイルをコピーしました。")))
        << seen.paneText.toStdString();
    EXPECT_FALSE(seen.paneText.contains(QStringLiteral("開始 (中止:Esc)"))) << "the close-time job writes no header";

    EXPECT_EQ(TempTree::read(m_mirror + QStringLiteral("plan0.dwg")), QByteArray(2048, 'x'));
    EXPECT_EQ(TempTree::read(m_mirror + QStringLiteral("名前 with spaces.txt")), QByteArray("notes"));
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.jobRunning());
    // The job's log file was written, and no error is remembered.
    EXPECT_TRUE(QFileInfo::exists(m_settings + QStringLiteral("log/ParvellLog1.txt")));
    EXPECT_FALSE(m_state.settings.LastErrorF);
    EXPECT_TRUE(m_reporter.messages.isEmpty()) << m_reporter.messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(CloseTimeCopy, TheDialogCannotBeClosedWhileTheJobRuns)
{
    storeEntries([this] { mirrorEntry(); });
    TParvellMainForm window(m_state);
    InstallDialogHooks(window);
    window.show();

    const DialogSeen seen = closeWindow(window, [&](TEndInfoForm& form, DialogSeen& s) {
        if (!window.jobRunning())
            return;
        ++s.closeAttemptsWhileRunning;
        // The close box and Esc's reject both.
        form.close();
        form.reject();
        if (!form.isVisible())
            s.stayedOpenWhileRunning = false;
    });

    ASSERT_TRUE(seen.opened);
    EXPECT_GT(seen.closeAttemptsWhileRunning, 0) << "the watcher never saw the job running";
    EXPECT_TRUE(seen.stayedOpenWhileRunning);
    // The job went on to its end and copied everything.
    EXPECT_TRUE(seen.paneText.contains(QStringLiteral("作業が終了しました。"))) << seen.paneText.toStdString();
    EXPECT_TRUE(QFileInfo::exists(m_mirror + QStringLiteral("plan299.dwg")));
}

TEST_F(CloseTimeCopy, EscDuringTheWaitSkipsTheCopy)
{
    // Long enough a wait for Esc to come during it.
    m_state.timing.closeCopyStartMs = 300;
    m_state.timing.closeCopyEndMs = 200;
    storeEntries([this] { mirrorEntry(); });
    TParvellMainForm window(m_state);
    InstallDialogHooks(window);
    window.show();

    bool escPressed = false;
    bool jobSeen = false;
    const DialogSeen seen = closeWindow(window, [&](TEndInfoForm& form, DialogSeen&) {
        jobSeen = jobSeen || window.jobRunning() || form.jobStarted();
        if (!escPressed && form.StopButton->isEnabled()) {
            escPressed = true;
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&form, &esc);
        }
    });

    ASSERT_TRUE(seen.opened);
    ASSERT_TRUE(escPressed);
    EXPECT_FALSE(jobSeen);
    EXPECT_TRUE(seen.paneText.contains(QStringLiteral("終了時の自動処理は中止されました。")))
        << seen.paneText.toStdString();
    // It still closes its closing wait after the wait ended (coarse timers
    // may fire a little early, so only the order of magnitude is checked).
    EXPECT_GE(seen.closedMs - seen.openMs, 450);
    EXPECT_FALSE(QFileInfo::exists(m_mirror + QStringLiteral("plan0.dwg")));
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(m_state.settings.LastErrorF);
}

TEST_F(CloseTimeCopy, StopDuringTheJobEndsItEarly)
{
    storeEntries([this] { mirrorEntry(); });
    TParvellMainForm window(m_state);
    InstallDialogHooks(window);
    window.show();

    const DialogSeen seen = closeWindow(window, [&](TEndInfoForm& form, DialogSeen&) {
        if (window.jobRunning() && !window.jobState().AbortF)
            form.StopButton->click();
    });

    ASSERT_TRUE(seen.opened);
    EXPECT_TRUE(seen.paneText.contains(QStringLiteral("作業を中断しました。"))) << seen.paneText.toStdString();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(CloseTimeCopy, ErrorsOfTheCloseTimeCopyAreShownAtTheNextStart)
{
    // Two entries whose target folders are gone: two errors.
    storeEntries([this] {
        for (const char* name : {"消えた1", "消えた2"}) {
            TDataRec* entry = addEntry(QString::fromUtf8(name));
            entry->TagetDir = m_home.path(QString::fromUtf8(name)) + QStringLiteral("/");
            entry->RevisionCopyF = false;
            entry->MirroringF = true;
            entry->MirrorPath = m_mirror;
        }
    });
    {
        TParvellMainForm window(m_state);
        InstallDialogHooks(window);
        window.show();
        const DialogSeen seen = closeWindow(window);
        ASSERT_TRUE(seen.opened);
        EXPECT_TRUE(seen.paneText.contains(QStringLiteral("2件のエラーが発生しました。")))
            << seen.paneText.toStdString();
        EXPECT_TRUE(m_state.settings.LastErrorF);
    }
    IniFile ini;
    ASSERT_TRUE(ini.load(m_state.process.folders.iniPath));
    EXPECT_TRUE(ini.readInteger(QStringLiteral("System"), QStringLiteral("Config1"), 0) & 0x20);

    // The next start.
    forgetLoaded();
    m_state.process.flags = ProcessFlags{};
    m_state.process.flags.startVisible = true;
    TParvellMainForm next(m_state);
    InstallDialogHooks(next);
    next.show();
    next.flushLogPane();
    EXPECT_TRUE(next.logPane()->Text().startsWith(
        QStringLiteral("前回のﾊﾞｯｸｱｯﾌﾟでｴﾗｰが発生しました。\r\nﾛｸﾞの記録を参照ください。")))
        << next.logPane()->Text().toStdString();
    EXPECT_FALSE(m_state.settings.LastErrorF) << "shown once, then forgotten";

    // Closed again without close-time copy: the notice is not kept.
    m_state.settings.AppCloseAutoExecF = false;
    next.close();
    ASSERT_TRUE(ini.load(m_state.process.folders.iniPath));
    EXPECT_FALSE(ini.readInteger(QStringLiteral("System"), QStringLiteral("Config1"), 0) & 0x20);
}

TEST_F(CloseTimeCopy, NoCloseTimeCopyInTrayModeOrWhenSwitchedOff)
{
    const struct {
        const char* what;
        bool closeCopyF;
        bool trayModeF;
    } cases[] = {
        {"switched off", false, false},
        {"tray mode hides the window instead of ending", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        storeEntries([this] { mirrorEntry(); }, c.closeCopyF);
        m_state.process.flags = ProcessFlags{};
        m_state.process.flags.startVisible = true;
        m_state.process.flags.trayModeF = c.trayModeF;
        TrayStandIn tray;
        TParvellMainForm window(m_state);
        InstallDialogHooks(window);
        window.show();
        const DialogSeen seen = closeWindow(window);
        EXPECT_FALSE(seen.opened);
        EXPECT_FALSE(QFileInfo::exists(m_mirror + QStringLiteral("plan0.dwg")));
        EXPECT_FALSE(window.isVisible());
        m_state.entries.FreeAllEntries();
    }
}

} // namespace
