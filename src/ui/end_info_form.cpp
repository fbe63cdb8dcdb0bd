/*
 * Runs the close-time copy of the program and shows its log in a small dialog that closes itself.
 * The first showing queues FirstActivate, which starts the waiting timer; StartTimerTimer then
 * either skips the job, when the stop flag was set meanwhile, or starts it through the job
 * controller. The job's end callback leads to JobEnded, and each of these paths finishes by
 * starting the close timer. The stop flag and error count live in the main window's job state, and
 * reject and closeEvent refuse to close while that window reports a running job.
 */
#include "ui/end_info_form.h"

#include "app/program_state.h"
#include "engine/job_model.h"
#include "app/job_controller.h"
#include "platform/rounding.h"
#include "editor/vovevu.h"
#include "ui/log_pane_view.h"
#include "ui/main_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int FormHeight = 300;

} // namespace

TEndInfoForm::TEndInfoForm(TParvellMainForm& window) : QDialog(&window), m_window(window)
{
    setObjectName(QStringLiteral("TEndInfoForm"));
    setWindowTitle(QStringLiteral("Parvell の終了処理"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowStaysOnTopHint);

    InfoLabel = new QLabel(QStringLiteral("Parvellがデータをバックアップしています..."));
    auto* infoPanel = new QWidget;
    auto* infoLayout = new QVBoxLayout(infoPanel);
    infoLayout->addWidget(InfoLabel);

    LogPane = new TVOVevu;
    SetUpLogPane(LogPane);
    // Called while a row is drawn, so error rows stand out without any change to the log text
    // itself.
    LogPane->OnUserClientTextDraw = [](TVOVevu* pane, int row, int, int dx1, int dy1, int dx2, int dy2) {
        if (pane->Row(row).contains(QStringLiteral("Error:")))
            pane->SetTxtColor2(0, row, std::min(5, pane->RowTextLen(row)), Qt::black, Qt::red, false, dx1, dy1, dx2,
                               dy2);
    };
    // The view refers to LogPane, which the dialog owns as a child widget. As a member, the view
    // is destroyed before the base class deletes its children.
    m_paneView = std::make_unique<TLogPaneView>(LogPane);

    m_bottomPanel = new QWidget;
    StopButton = new QPushButton(QStringLiteral("中止(&Z)"), m_bottomPanel);
    StopButton->setToolTip(QStringLiteral("作業を中止します。効きにくい場合はESCｷｰで中止できます。"));
    StopButton->setAutoDefault(false);
    StopButton->setEnabled(false);
    StopButton->adjustSize();
    // The button has no layout and is placed by centreStopButton; the 12 extra pixels leave 6
    // above and 6 below it.
    m_bottomPanel->setFixedHeight(StopButton->height() + 12);
    connect(StopButton, &QPushButton::clicked, this, &TEndInfoForm::StopButtonClick);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(infoPanel);
    layout->addWidget(LogPane, 1);
    layout->addWidget(m_bottomPanel);

    // As wide as the main window and centred on it (it is hidden by now, but
    // keeps its place).
    const QRect main = window.geometry();
    resize(main.width(), FormHeight);
    // For a main window 700 high, the dialog starts (700 - 300) / 2 = 200 below its top edge.
    move(main.x() + (main.width() - width()) / 2, main.y() + (main.height() - FormHeight) / 2);

    m_startTimer.setSingleShot(true);
    m_startTimer.setInterval(m_window.state().timing.closeCopyStartMs);
    m_closeTimer.setSingleShot(true);
    m_closeTimer.setInterval(m_window.state().timing.closeCopyEndMs);
    connect(&m_startTimer, &QTimer::timeout, this, &TEndInfoForm::StartTimerTimer);
    connect(&m_closeTimer, &QTimer::timeout, this, [this] {
        m_closeTimer.stop();
        close();
    });

    // A stop left over from an earlier job would otherwise make StartTimerTimer skip this copy.
    m_window.jobState().AbortF = false;
}

// Defined here because the unique_ptr member needs TLogPaneView as a complete type to delete it.
TEndInfoForm::~TEndInfoForm() = default;

void TEndInfoForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The wait starts once the dialog is up; later showings (the user
    // switching windows, a restore from minimised) change nothing.
    if (!m_activated) {
        m_activated = true;
        QMetaObject::invokeMethod(this, &TEndInfoForm::FirstActivate, Qt::QueuedConnection);
    }
}

void TEndInfoForm::FirstActivate()
{
    StopButton->setEnabled(true);
    m_startTimer.start();
    m_window.StatusDraw(QStringLiteral("終了時のｺﾋﾟｰを準備しています...\r\n"), true);
    m_window.flushLogPane();
}

void TEndInfoForm::StartTimerTimer()
{
    m_startTimer.stop();
    if (m_window.jobState().AbortF) {
        StopButton->setEnabled(false);
        m_window.StatusDraw(QStringLiteral("終了時の自動処理は中止されました。\r\n"), true);
        m_window.flushLogPane();
        m_closeTimer.start();
        return;
    }
    TJobRequest request;
    request.State = TbackUpState::stClose;
    request.AllF = true;
    request.settings = m_window.jobSettings();
    // The dialog cannot close while the job runs; should it be gone all the
    // same, the window still ends the job properly.
    QPointer<TEndInfoForm> self(this);
    // The callback takes the main window by its own reference, since m_window cannot be reached
    // once the dialog is gone.
    TParvellMainForm& window = m_window;
    m_jobStarted = m_window.jobs().Start(request, {}, [self, &window](int) {
        if (self)
            self->JobEnded();
        else
            window.JobEndCom(true, false, true);
    });
    // Without a started job JobEnded is not going to run, so the closing is arranged here.
    if (!m_jobStarted) {
        StopButton->setEnabled(false);
        m_closeTimer.start();
    }
}

void TEndInfoForm::JobEnded()
{
    // The job is wound up first, then its error count is noted in the settings, and only then is
    // the end announced. The close timer comes last and leaves the final log lines readable for a
    // while.
    m_window.JobEndCom(true, false, true);
    m_window.state().settings.LastErrorF = m_window.jobState().ErrorCount > 0;
    m_window.notifyRunEnded(true);
    m_closeTimer.start();
}

void TEndInfoForm::StopButtonClick()
{
    m_window.jobs().RequestStop();
}

void TEndInfoForm::reject()
{
    // Closing waits for the job: it ends at its next stop point after "中止".
    if (m_window.jobRunning())
        return;
    // Closing during the wait must also cancel the start timer, or the job would begin behind a
    // closed dialog.
    m_startTimer.stop();
    m_closeTimer.stop();
    QDialog::reject();
}

void TEndInfoForm::closeEvent(QCloseEvent* event)
{
    if (m_window.jobRunning()) {
        event->ignore();
        return;
    }
    // QDialog's handler calls reject() for a visible dialog, so this way of closing stops the
    // timers too.
    QDialog::closeEvent(event);
}

void TEndInfoForm::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        // Esc presses the stop button, as its cancel button.
        if (StopButton->isEnabled())
            StopButton->click();
        // Esc ends here even when the button is disabled; QDialog would otherwise take it as a
        // request to close.
        return;
    }
    if (event->key() == Qt::Key_A && modifiers == Qt::ControlModifier) {
        // Flushed first, so that lines the view still holds back are part of the selection.
        m_paneView->flush();
        LogPane->SelectAll();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TEndInfoForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    centreStopButton();
}

void TEndInfoForm::centreStopButton()
{
    // The panel fills the dialog's width, so width() serves for both. A width of 801 with a button
    // of 100 gives 350.5, which rounds to 350.
    const int left = RoundHalfEven((width() - StopButton->width()) / 2.0);
    StopButton->move(left, (m_bottomPanel->height() - StopButton->height()) / 2);
}
