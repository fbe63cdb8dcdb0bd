#pragma once

#include "engine/job_log.h"
#include "engine/job_model.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class TBackUpJobThread;
class TEntryStore;
class TJobHost;
class TWindowThreadHost;

// One job to run: what started it, the entry it runs on (or all of them)
// and the parameters of a synchronised copy or a maintenance run.
struct TJobRequest {
    TbackUpState State = TbackUpState::stBackUP;
    bool AllF = false;           // every entry instead of the current one
    bool allmodeF = false;       // started in all mode
    TSycCopyParam sync;          // a synchronised copy started from its dialog
    TDeleteFolderParam deletion; // a maintenance run
    // The questions were asked before the job (a one-way copy's dialog):
    // the job's own ask "Yes to all" from the start.
    bool yesToAllF = false;
    TJobSettings settings;
};

// The line a refused request writes into the log pane.
QString JobRefusedLine();

// Owns the program's jobs: the job state with its counters, the job log, the
// relay that carries the job thread's calls to this thread, and the job
// thread itself. Every job of the program starts here, so a request made
// while a job runs is refused, whoever makes it. It has no widgets: the
// windows follow it through its signals and the target the job talks to.
// It lives on the window thread.
class TJobController final : public QObject {
    Q_OBJECT
public:
    // target gets what the job tells the window, always on this thread; a
    // job runs over a copy of entries taken at its start.
    TJobController(TJobHost& target, const TEntryStore& entries, QObject* parent = nullptr);
    ~TJobController() override;
    TJobController(const TJobController&) = delete;
    TJobController& operator=(const TJobController&) = delete;

    // A job runs (from the start until its end has been handled).
    bool running() const;
    TJobState& state() { return m_state; }
    const TJobState& state() const { return m_state; }
    TJobLog& log() { return m_log; }
    TWindowThreadHost& relay() { return *m_relay; }

    // Starts the job over a copy of the entries as the entry store holds
    // them now. While a job runs the request is refused: false, and the
    // refusal is written to the log. Otherwise the job state is reset,
    // jobStarting() is emitted (the windows prepare), prepare runs (header
    // lines), and the thread starts. ended runs once the thread has
    // finished and everything it told the window has been taken, after
    // the state says the job no longer runs; jobFinished() follows it.
    bool Start(const TJobRequest& request, const std::function<void()>& prepare,
               std::function<void(int syncResult)> ended);
    // Asks the running job to stop and sets the stop flag, so a job not
    // started yet by a waiting dialog is skipped as well.
    void RequestStop();

Q_SIGNALS:
    void jobStarting();
    void jobFinished(int syncResult);

private:
    const TEntryStore& m_entries;
    TJobState m_state;
    TJobLog m_log;
    std::unique_ptr<TWindowThreadHost> m_relay;
    QPointer<TBackUpJobThread> m_thread;
};
