#pragma once

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <memory>

class QLabel;
class QPushButton;
class QWidget;
class TBackUpJobThread;
class TLogPaneView;
class TParvellMainForm;
class TVOVevu;

// "Parvell の終了処理": the copy at program close. It waits 1.5 s after it
// opened (the user can stop it meanwhile), runs the close-time copies of all
// entries on the job thread while showing their log lines in its own pane,
// notes whether the job had errors for the next start, and closes itself 2 s
// after the job ended (or after the stop during the wait). It cannot be
// closed while the job runs.
class TEndInfoForm final : public QDialog {
    Q_OBJECT
public:
    explicit TEndInfoForm(TParvellMainForm& window);
    ~TEndInfoForm() override;

    // The pane the job log draws into while the dialog is open.
    TLogPaneView* paneView() const { return m_paneView.get(); }
    TVOVevu* logPane() const { return LogPane; }

    // "中止(&Z)": asks the running job to stop and sets the stop flag, so a
    // stop during the wait skips the job.
    void StopButtonClick();
    // Whether the job has been started.
    bool jobStarted() const { return m_jobStarted; }

    QLabel* InfoLabel = nullptr;
    TVOVevu* LogPane = nullptr;
    QPushButton* StopButton = nullptr;

public:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FirstActivate();
    void StartTimerTimer();
    void JobEnded();
    void centreStopButton();

    TParvellMainForm& m_window;
    QWidget* m_bottomPanel = nullptr;
    std::unique_ptr<TLogPaneView> m_paneView;
    bool m_jobStarted = false;
    bool m_activated = false;
    QTimer m_startTimer;
    QTimer m_closeTimer;
};
