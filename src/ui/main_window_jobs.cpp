// The window side of jobs: starting one, the procedure around it, the
// start-time and scheduled-task runs, and the host the job thread talks to.

#include "ui/main_window.h"

#include "app/entry_store.h"
#include "app/item_list_ops.h"
#include "app/program_state.h"
#include "app/system_settings.h"
#include "engine/file_delete.h"
#include "engine/job_host_relay.h"
#include "engine/job_thread.h"
#include "platform/messages.h"
#include "engine/sync_copy.h"
#include "editor/vovevu.h"
#include "ui/escape_stop.h"
#include "ui/item_list_view.h"
#include "ui/window_copy_run.h"
#include "ui/job_dialogs.h"
#include "ui/log_pane_view.h"
#include "ui/shutdown_inhibitor.h"
#include "ui/main_commands.h"
#include "ui/window_job_target.h"

#include <QAction>
#include <QApplication>
#include <QProgressBar>

#include <cstdio>
#include <exception>

WindowJobTarget::WindowJobTarget(TParvellMainForm& window) : m_window(window) { }

void WindowJobTarget::reportLine(const QString& text, bool show, bool log)
{
    m_window.jobLog().ReportLine(text, show, log);
}

void WindowJobTarget::reportLineEnd(const QString& text, bool show, bool log)
{
    m_window.jobLog().ReportLineEnd(text, show, log);
}

qint16 WindowJobTarget::askConfirm(const QString& text)
{
    switch (ConfirmYesNoAll(text, true)) {
    case AnswerYes:
        return mrYes;
    case AnswerAll:
        return mrYesToAll;
    default:
        return mrNo;
    }
}

void WindowJobTarget::stepProgress()
{
    QProgressBar* bar = m_window.progressBar();
    bar->setValue(std::min(bar->maximum(), bar->value() + 1));
}

void WindowJobTarget::addItem(int index, const TItemRec& item, const QString& prefix)
{
    try {
        if (TDataRec* entry = m_window.state().entries.EntryAt(index))
            AddItemTo(entry->FileList, item, prefix);
    } catch (const std::exception&) {
        MessageOK(QStringLiteral("Error:MA014"));
    }
}

void WindowJobTarget::markBackUpDone(int index)
{
    m_window.state().entries.MarkBackUpDone(index);
}

void WindowJobTarget::trimItemList(int index)
{
    if (!m_window.timeOrderShown())
        return;
    if (TDataRec* entry = m_window.state().entries.EntryAt(index))
        TrimItemList(entry->FileList, entry->maxlistc);
}

void WindowJobTarget::showMessage(const QString& text)
{
    MessageOK(text);
}

void TParvellMainForm::setupJobs()
{
    m_paneView = std::make_unique<TLogPaneView>(m_log);
    m_jobLog.setPane(m_paneView.get());
    m_jobs->relay().setAfterDrain([this] { activePane()->flush(); });
    // Whoever asked for the job, the window prepares for it.
    connect(m_jobs.get(), &TJobController::jobStarting, this, &TParvellMainForm::JobStartCom);

    connect(&m_startCopyTimer, &QTimer::timeout, this, [this] {
        m_startCopyTimer.setInterval(m_state.timing.startCopyMs);
        const ProcessFlags& flags = m_state.process.flags;
        AppOpenAutoExec(flags.taskModeF || !flags.startVisible);
    });

    const TSystemSettings& settings = m_state.settings;
    Q_UNUSED(settings);
    MainCommands* c = m_commands;
    connect(c->BackUpAction, &QAction::triggered, this, [this] {
        if (m_state.settings.AllModeF)
            StartJob(TbackUpState::stAllBackUP, true, true);
        else
            StartJob(TbackUpState::stBackUP, false, false);
    });
    connect(c->RevisionCopyAction, &QAction::triggered, this, [this] {
        if (m_state.settings.AllModeF)
            StartJob(TbackUpState::stAllManualRevCopy, true, true);
        else
            StartJob(TbackUpState::stManualRevCopy, false, false);
    });
    connect(c->MirrorCopyAction, &QAction::triggered, this, [this] {
        if (m_state.settings.AllModeF)
            StartJob(TbackUpState::stAllManualMirrCopy, true, true);
        else
            StartJob(TbackUpState::stManualMirrCopy, false, false);
    });
    connect(c->OptionCopy1Action, &QAction::triggered, this, [this] {
        if (m_state.settings.AllModeF)
            StartJob(TbackUpState::stAllManualSyccopy, true, true);
        else if (syncCopyDialog)
            syncCopyDialog(1);
    });
    connect(c->OptionCopy2Action, &QAction::triggered, this, [this] {
        if (syncCopyDialog)
            syncCopyDialog(2);
    });
    connect(c->AutoCopyExecAction, &QAction::triggered, this, [this] { StartJob(TbackUpState::stOpen, true, false); });
    connect(c->StopAction, &QAction::triggered, this, &TParvellMainForm::stopCommand);
    connect(c->MenteAction, &QAction::triggered, this, [this] {
        if (maintenanceDialog)
            maintenanceDialog();
    });
    c->StopAction->setEnabled(false);
    InstallJobDialogs(*this);
    // Esc stops the job or the window's copy wherever the focus is; a name
    // being edited keeps its Esc.
    new TEscapeStop(
        this, [this] { return (m_job.JobRunningF || m_copyRun) && !m_editf && !m_renameItem; },
        [this] {
            if (m_copyRun)
                m_copyRun->requestStop();
            else if (m_commands->StopAction->isEnabled())
                m_commands->StopAction->trigger();
        });
}

void TParvellMainForm::runWindowCopy(const std::function<void(TWindowCopyRun&)>& loop)
{
    if (m_copyRun || m_job.JobRunningF)
        return;
    TWindowCopyRun run(m_progress, m_copyCancel);
    m_copyRun = &run;
    m_progressResetTimer.stop();
    m_progress->setValue(0);
    connect(&run, &TWindowCopyRun::stopRequestedSignal, this, [this] { showStopping(true); });
    try {
        run.Run(loop);
    } catch (const std::exception&) {
        MessageOK(QStringLiteral("Error:MA_NamedCopy"));
    }
    m_copyRun = nullptr;
    showStopping(false);
    m_progressResetTimer.start();
}

void TParvellMainForm::showStopping(bool on)
{
    // Between the stop and the end of what runs, the bar says so.
    m_progress->setFormat(on ? QStringLiteral("中止しています…") : QStringLiteral("%p%"));
    m_progress->setTextVisible(on);
}

void TParvellMainForm::flushLogPane()
{
    activePane()->flush();
}

TLogPaneView* TParvellMainForm::activePane() const
{
    return m_closeTimePane ? m_closeTimePane : m_paneView.get();
}

void TParvellMainForm::setCloseTimePane(TLogPaneView* pane)
{
    activePane()->flush();
    m_closeTimePane = pane;
    m_jobLog.setPane(activePane());
}

TJobSettings TParvellMainForm::jobSettings() const
{
    const TSystemSettings& s = m_state.settings;
    TJobSettings settings;
    settings.PrintLev1F = s.PrintLev1F;
    settings.PrintLev2F = s.PrintLev2F;
    settings.PrintLev3F = s.PrintLev3F;
    settings.PrintLev4F = s.PrintLev4F;
    settings.RecycleDeleteF = s.RecycleDeleteF;
    settings.AllModeF = s.AllModeF;
    settings.reading = m_state.timing.reading;
    return settings;
}

void TParvellMainForm::JobStartCom()
{
    m_jobClock.start();
    RefreshCommands();
    TrayEnable(Ttrayopenmode::disable);
    // A shutdown or suspend waits for the job (where logind is there to ask).
    if (!m_inhibitor)
        m_inhibitor = std::make_unique<TShutdownInhibitor>();
    m_inhibitor->acquire(QStringLiteral("Parvellがﾊﾞｯｸｱｯﾌﾟを実行中です。"));
    m_paneView->flush();
    m_log->Color = QColor(192, 192, 192);
    m_paneView->reset();
    m_jobLog.LogLines.clear();
    m_progress->setValue(0);
    m_commands->StopAction->setEnabled(true);
    QApplication::processEvents();
}

void TParvellMainForm::StartJob(TbackUpState State, bool AllF, bool allmodeF)
{
    TJobRequest request;
    request.State = State;
    request.AllF = AllF;
    request.allmodeF = allmodeF;
    request.settings = jobSettings();
    m_jobs->Start(
        request,
        [&] {
            m_taskJob = State == TbackUpState::stTask;
            m_jobLog.WriteJobHeader(JobKindText(State), allmodeF);
            if (m_state.process.flags.headlessF)
                m_jobLog.StatusDraw(QStringLiteral("画面に接続できないため、ウィンドウを表示せずに実行しています。"),
                                    true);
            for (const QString& note : std::as_const(m_startNotes))
                m_jobLog.StatusDraw(note, true);
            m_startNotes.clear();
            m_progress->setRange(0, JobProgressMaximum(AllF, m_entries.EntryCount()));
            m_progress->setValue(0);
        },
        [this](int) { JobEnded(); });
}

void TParvellMainForm::keepRunOutcomes()
{
    for (const auto& [index, errors] : std::as_const(m_job.EntryErrors)) {
        if (const TDataRec* entry = m_entries.EntryAt(index))
            m_runOutcomes[entry] = RunOutcome{errors, m_job.LeftOutEntries.contains(index)};
    }
}

void TParvellMainForm::JobEnded()
{
    const bool taskEnded = m_taskJob;
    if (m_taskJob && m_job.ErrorCount > 0)
        m_taskRunFailed = true;
    const bool taskJob = m_taskJob;
    m_taskJob = false;
    JobEndCom(true, false, true);
    if (taskJob)
        notifyRunEnded(false);
    updateFileList();
    // A scheduled run that is to close the window does so once its job has
    // ended, when the job's end has been handled. The close wait stays for
    // what keeps it open now: another job, or a dialog.
    if (taskEnded && m_closeWaitTimer.isActive())
        QMetaObject::invokeMethod(this, &TParvellMainForm::closeAfterTask, Qt::QueuedConnection);
}

void TParvellMainForm::closeAfterTask()
{
    if (!m_closeWaitTimer.isActive() || m_jobs->running() || QApplication::activeModalWidget() || m_dialogsOpen > 0)
        return;
    m_closeWaitTimer.stop();
    close();
}

void TParvellMainForm::updateFileList()
{
    if (TDataRec* entry = m_entries.EntryAt(m_entries.Current())) {
        if (!entry->FileList.empty())
            FileSort2(entry->FileList, m_sorttype, false);
        refillList(0);
    }
}

void TParvellMainForm::JobEndCom(bool MessShowF, bool MentemodeF, bool enableONF)
{
    m_commands->StopAction->setEnabled(false);
    showStopping(false);
    m_job.JobRunningF = false;
    if (m_inhibitor)
        m_inhibitor->release();
    EnableCommands(enableONF);
    if (enableONF)
        trayAfterDialog();
    m_jobLog.WriteJobSummary(MessShowF, MentemodeF, m_job);
    keepRunOutcomes();
    UpdateTitle(m_entries.Current());
    m_progressResetTimer.start();
    if (enableONF && !m_closeTimePane)
        m_list->setFocus();
    DeleteUsedSynchroFiles(m_job);
    activePane()->flush();
    m_jobLog.SaveLogList(m_state.process.folders.settings + QStringLiteral("log/"));
    activePane()->showEnd();
    m_log->viewport()->update();
    // A benchmark that runs the program as a user does reads the job's own
    // time here: the start and close waits of a scheduled run and the
    // program's start-up are not part of it. Nothing the user sees changes.
    if (m_jobClock.isValid() && !qEnvironmentVariableIsEmpty("PARVELL_JOB_TIMING"))
        std::fprintf(stderr, "parvell: job time %.6f s\n", double(m_jobClock.nsecsElapsed()) / 1e9);
}

bool TParvellMainForm::noteJobLine(const QString& text)
{
    if (m_job.JobRunningF)
        m_jobLog.StatusDraw(text, true);
    else
        m_startNotes << text;
    return true;
}

void TParvellMainForm::stopCommand()
{
    m_jobs->RequestStop();
    m_commands->StopAction->setEnabled(false);
    if (m_jobs->running())
        showStopping(true);
}

void TParvellMainForm::AppOpenAutoExec(bool AfterCloseF)
{
    QApplication::processEvents();
    ProcessFlags& flags = m_state.process.flags;
    if (flags.taskModeF) {
        // A modal dialog leaves the main window enabled (Qt blocks its input
        // instead), so an open one is asked for directly.
        if (m_jobs->running() || !isEnabled() || QApplication::activeModalWidget() || m_dialogsOpen > 0) {
            m_jobLog.StatusDraw(QStringLiteral("Error:ｽｹｼﾞｭｰﾙされたﾀｽｸの実行が中止されました。"), true);
            ++m_job.ErrorCount;
            m_taskRunFailed = true;
            // A refused hand-over leaves no task mode behind: the window's
            // commands (properties, new entry, the close-time copy) go on
            // as usual.
            if (!flags.quitF)
                flags.taskModeF = false;
            return;
        }
    } else if (m_job.AbortF) {
        StatusDraw(QStringLiteral("起動時の自動処理は中止されました。"), true);
        m_commands->StopAction->setEnabled(false);
        EnableCommands(true);
        return;
    }
    // The close wait runs from the job's start, so a job that has ended by
    // the time this returns still closes the window at its end.
    if (AfterCloseF)
        m_closeWaitTimer.start();
    StartJob(flags.taskModeF ? TbackUpState::stTask : TbackUpState::stOpen, true, false);
    QApplication::processEvents();
    if (!AfterCloseF)
        flags.taskModeF = false;
}
