/*
 * Runs one background job at a time and follows it to its end. Start refuses while a job runs,
 * resets the shared state, hands the thread its own copy of the entries and ties the cleanup to
 * the thread's finished signal. The controller never deletes the job itself; its QPointer turns
 * null once the object is gone.
 */
#include "app/job_controller.h"

#include "app/entry_store.h"
#include "engine/job_host_relay.h"
#include "engine/job_thread.h"

#include <vector>

QString JobRefusedLine()
{
    return QStringLiteral("別の処理を実行中のため、開始できませんでした。");
}

TJobController::TJobController(TJobHost& target, const TEntryStore& entries, QObject* parent)
    : QObject(parent), m_entries(entries), m_relay(std::make_unique<TWindowThreadHost>(this, target))
{
}

TJobController::~TJobController()
{
    // A job still running when the program ends is stopped and waited for:
    // it reads the relay, which goes with the controller.
    if (m_thread) {
        m_thread->RequestStop();
        m_thread->wait();
    }
}

bool TJobController::running() const
{
    return m_state.JobRunningF || m_thread;
}

bool TJobController::Start(const TJobRequest& request, const std::function<void()>& prepare,
                           std::function<void(int syncResult)> ended)
{
    if (running()) {
        m_log.StatusDraw(JobRefusedLine(), true);
        return false;
    }
    m_state.BeginJob();
    Q_EMIT jobStarting();
    if (prepare)
        prepare();
    // Must follow BeginJob, whose reset comes first.
    if (request.yesToAllF)
        m_state.YesToAllF = true;

    // Copied after prepare has run, so the job sees what prepare changed, while later edits in the
    // window don't reach it.
    std::vector<TDataRec> entries;
    entries.reserve(size_t(m_entries.EntryCount()));
    for (int i = 0; i < m_entries.EntryCount(); ++i)
        entries.push_back(*m_entries.EntryAt(i));
    auto* job = new TBackUpJobThread(request.State, request.AllF, request.allmodeF, request.sync, request.deletion,
                                     *m_relay, std::move(entries), m_entries.Current(), request.settings, m_state);
    m_thread = job;
    // Connected before the thread starts, so even a very short job's end is noticed. Both marks of
    // a running job are cleared before ended is called, so running() is already false there.
    connect(job, &QThread::finished, this, [this, job, ended = std::move(ended)] {
        // What the job told the window last is taken before the job is closed.
        m_relay->drain();
        const int result = job->SyncResult;
        m_thread = nullptr;
        m_state.JobRunningF = false;
        if (ended)
            ended(result);
        Q_EMIT jobFinished(result);
    });
    job->StartSelfFreeing();
    return true;
}

void TJobController::RequestStop()
{
    if (m_thread)
        m_thread->RequestStop();
    m_state.AbortF = true;
}
