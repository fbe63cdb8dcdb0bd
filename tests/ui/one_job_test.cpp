// One job at a time: every job starts through the window's job controller,
// which refuses a second one; the commands follow one rule computed from the
// window's state, so no dialog's end turns on what a running job turned off;
// a scheduled hand-over never leaves task mode behind.

#include "main_window_fixture.h"
#include "support/wait.h"
#include "app/job_controller.h"
#include "ui/main_commands.h"
#include "ui/maintenance_start.h"
#include "ui/sync_dialog_start.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct CommandCase {
    const char* name;
    bool ready;
    bool jobRunning;
    int dialogsOpen;
    bool on;
};

class CommandTable : public ProgramFixture, public ::testing::WithParamInterface<CommandCase> { };

// Closes whatever modal dialog opens, and counts them.
class DialogCloser final {
public:
    DialogCloser()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++opened;
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
            }
        });
        m_timer.start(20);
    }
    int opened = 0;

private:
    QTimer m_timer;
};

} // namespace

TEST_P(CommandTable, EntryAndJobCommandsFollowTheWindowState)
{
    const CommandCase& c = GetParam();
    QMainWindow window;
    MainCommands commands(&window);
    QTabBar tabs;
    commands.TabStrip = &tabs;
    TDataRec entry;
    entry.RevisionCopyF = true;
    entry.MirroringF = true;
    CommandState state;
    state.entry = &entry;
    state.jobRunning = c.jobRunning;
    state.dialogsOpen = c.dialogsOpen;
    EXPECT_EQ(CommandsOn(c.ready, state), c.on);
    commands.enableCommands(c.ready, state);
    for (QAction* action : {commands.BackUpAction, commands.RevisionCopyAction, commands.MirrorCopyAction,
                            commands.OptionCopy2Action, commands.MenteAction, commands.BackUpPropertyAction,
                            commands.CreateNewBackUpAction, commands.DeleteBackUpItemAction,
                            commands.CopyBackUpItemAction, commands.SystemPropertyAction, commands.AppCloseAction})
        EXPECT_EQ(action->isEnabled(), c.on) << action->text().toStdString();
    EXPECT_EQ(tabs.isEnabled(), c.on);
}

INSTANTIATE_TEST_SUITE_P(States, CommandTable,
                         ::testing::Values(CommandCase{"Idle", true, false, 0, true},
                                           CommandCase{"JobRunning", true, true, 0, false},
                                           CommandCase{"DialogOpen", true, false, 1, false},
                                           CommandCase{"DialogDuringJob", true, true, 1, false},
                                           CommandCase{"NotReady", false, false, 0, false},
                                           CommandCase{"NotReadyDuringJob", false, true, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The version dialog can be opened during a job; closing it (or any dialog
// reachable then) must not turn on what the job turned off.
TEST_F(MainWindowTest, ADialogClosedDuringAJobLeavesTheJobsCommandsOff)
{
    TParvellMainForm window(m_state);
    window.show();
    int shown = 0;
    window.versionDialog = [&] { ++shown; };
    window.jobState().JobRunningF = true;
    window.RefreshCommands();
    MainCommands* c = window.commands();
    ASSERT_TRUE(c->VersionAction->isEnabled());
    c->VersionAction->trigger();
    EXPECT_EQ(shown, 1);
    for (QAction* action :
         {c->BackUpAction, c->BackUpPropertyAction, c->MenteAction, c->OptionCopy1Action, c->OptionCopy2Action,
          c->CreateNewBackUpAction, c->DeleteBackUpItemAction, c->CopyBackUpItemAction, c->SystemPropertyAction})
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    EXPECT_FALSE(window.tabStrip()->isEnabled());

    window.jobState().JobRunningF = false;
    window.EnableCommands(true);
    EXPECT_TRUE(c->BackUpAction->isEnabled());
    EXPECT_TRUE(c->CreateNewBackUpAction->isEnabled());
}

// A maintenance or synchronised-copy request while a job runs is refused
// before any dialog opens, and the running job's counts stay as they are.
TEST_F(MainWindowTest, RequestsDuringAJobAreRefusedAndLeaveItsCountsAlone)
{
    TParvellMainForm window(m_state);
    window.show();
    TJobState& job = window.jobState();
    job.JobRunningF = true;
    job.ErrorCount = 3;
    job.CopiedCount = 7;
    DialogCloser closer;

    MenteActionExecute(window);
    StartSyncDialog(window, 0, 1);
    TJobRequest request;
    request.State = TbackUpState::stBackUP;
    bool ended = false;
    EXPECT_FALSE(window.jobs().Start(request, {}, [&](int) { ended = true; }));
    window.StartJob(TbackUpState::stBackUP, false, false);

    EXPECT_EQ(closer.opened, 0) << "a dialog opened during the job";
    EXPECT_TRUE(job.JobRunningF);
    EXPECT_EQ(job.ErrorCount.load(), 3);
    EXPECT_EQ(job.CopiedCount.load(), 7);
    EXPECT_FALSE(ended);
    EXPECT_EQ(window.jobLog().LogLines.count(JobRefusedLine()), 4);
    job.JobRunningF = false;
}

// A hand-over refused while a dialog is open leaves no task mode behind.
TEST_F(MainWindowTest, ARefusedHandOverLeavesNoTaskMode)
{
    TParvellMainForm window(m_state);
    window.show();
    QDialog dialog(&window);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    window.trayOpen3(1);
    EXPECT_FALSE(window.jobRunning());
    EXPECT_FALSE(m_state.process.flags.taskModeF);
    dialog.close();
}

// A hand-over to a hidden window: the window goes back to the notification
// area as soon as the scheduled job has ended, long before the close wait
// would have run out.
TEST_F(MainWindowTest, AHandOverEndsWithItsJob)
{
    m_state.timing.taskCloseWaitMs = 600000;
    TParvellMainForm window(m_state);
    window.show();
    m_state.process.flags.trayModeF = true;
    m_state.process.flags.hiddenF = true;
    window.trayOpen3(1);
    ASSERT_TRUE(m_state.process.flags.taskModeF);
    EXPECT_TRUE(WaitUntil([&] { return !m_state.process.flags.taskModeF; }, 20000))
        << "task mode outlasted the job: " << window.jobLog().LogLines.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(window.jobRunning());
}

// When something still runs at the job's end, the close wait takes over: it
// starts again while a job runs, and task mode ends once nothing runs.
TEST_F(MainWindowTest, AHandOverWhoseJobOutlastsTheCloseWaitLeavesNoTaskMode)
{
    m_state.timing.taskCloseWaitMs = 100;
    TParvellMainForm window(m_state);
    window.show();
    m_state.process.flags.trayModeF = true;
    m_state.process.flags.hiddenF = true;
    // Another job (as far as the window can tell) starts as this one ends.
    bool ended = false;
    QObject::connect(&window.jobs(), &TJobController::jobFinished, &window, [&] {
        ended = true;
        window.jobState().JobRunningF = true;
    });
    window.trayOpen3(1);
    ASSERT_TRUE(m_state.process.flags.taskModeF);
    ASSERT_TRUE(WaitUntil([&] { return ended; }, 20000));
    RunEventsFor(5 * m_state.timing.taskCloseWaitMs);
    EXPECT_TRUE(m_state.process.flags.taskModeF) << "task mode ended while a job still ran";
    window.jobState().JobRunningF = false;
    EXPECT_TRUE(WaitUntil([&] { return !m_state.process.flags.taskModeF; }, 10000));
}

// Tray mode on a desktop without a notification area: closing the window
// would leave nothing on screen to bring it back, so it stays and says why
// once.
TEST_F(MainWindowTest, ClosingInTrayModeWithoutANotificationAreaKeepsTheWindow)
{
    ASSERT_FALSE(TTrayIcon::available()) << "the offscreen platform has no notification area";
    TParvellMainForm window(m_state);
    window.show();
    m_state.process.flags.trayModeF = true;
    window.close();
    EXPECT_TRUE(window.isVisible());
    window.close();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.jobLog().LogLines.count(TParvellMainForm::NoTrayCloseNote()), 1);
    EXPECT_TRUE(QFileInfo::exists(m_settings + QStringLiteral("Parvell.ini")));
}
