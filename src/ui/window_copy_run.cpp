#include "ui/window_copy_run.h"

#include "platform/messages.h"

#include <QEventLoop>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include <thread>

namespace {

// While a run is under way every message and question, from whichever
// thread, is shown on the window thread by the reporter installed before
// it; the loop on the worker waits for the answer.
class WindowThreadReporter final : public MessageReporter {
public:
    WindowThreadReporter(TWindowCopyRun& run) : m_run(run) { m_previous = SetMessageReporter(this); }
    ~WindowThreadReporter() override { SetMessageReporter(m_previous); }

    void messageOK(const QString& text) override
    {
        pass([&] { MessageOK(text); });
    }
    void messagePlain(const QString& text) override
    {
        pass([&] { MessagePlain(text); });
    }
    bool confirmOKCancel(const QString& text) override
    {
        return ask([&] { return int(ConfirmOKCancelQuiet(text)); });
    }
    bool confirmYesNo(const QString& text) override
    {
        return ask([&] { return int(ConfirmYesNo(text)); });
    }
    int confirmYesNoAll(const QString& text, bool withAll) override
    {
        return ask([&] { return ConfirmYesNoAll(text, withAll); });
    }
    int confirmEachFile(const QString& text, bool several) override
    {
        return ask([&] { return ConfirmEachFile(text, several); });
    }
    void soundBeep(int kind) override
    {
        pass([&] { SoundBeep(kind); });
    }

private:
    // ConfirmOKCancel plays its sound before asking; the sound came through
    // soundBeep already.
    bool ConfirmOKCancelQuiet(const QString& text)
    {
        MessageReporter* previous = m_previous;
        if (previous)
            return previous->confirmOKCancel(text);
        return ConfirmOKCancel(text);
    }
    // Runs f on the window thread with the reporter of before in place.
    template <class F>
    void pass(F f)
    {
        m_run.onWindow([&] {
            MessageReporter* self = SetMessageReporter(m_previous);
            f();
            SetMessageReporter(self);
        });
    }
    template <class F>
    int ask(F f)
    {
        int answer = 0;
        pass([&] { answer = f(); });
        return answer;
    }

    TWindowCopyRun& m_run;
    MessageReporter* m_previous = nullptr;
};

} // namespace

TWindowCopyRun::TWindowCopyRun(QProgressBar* bar, QPushButton* cancel, QObject* parent)
    : QObject(parent), m_bar(bar), m_cancel(cancel)
{
    if (m_cancel)
        connect(m_cancel, &QPushButton::clicked, this, &TWindowCopyRun::requestStop);
}

TWindowCopyRun::~TWindowCopyRun() = default;

void TWindowCopyRun::requestStop()
{
    if (m_stop.exchange(true))
        return;
    if (m_cancel)
        m_cancel->setEnabled(false);
    Q_EMIT stopRequestedSignal();
}

void TWindowCopyRun::progress(int k, int total)
{
    QMetaObject::invokeMethod(
        this,
        [this, k, total] {
            if (!m_bar)
                return;
            m_bar->setMaximum(std::max(total, 1));
            m_bar->setValue(k);
        },
        Qt::QueuedConnection);
}

void TWindowCopyRun::runOnWindow(const std::function<void()>& f)
{
    if (QThread::currentThread() == thread()) {
        f();
        return;
    }
    QMetaObject::invokeMethod(
        this, [&f] { f(); }, Qt::BlockingQueuedConnection);
}

void TWindowCopyRun::Run(const std::function<void(TWindowCopyRun&)>& loop)
{
    if (m_cancel) {
        m_cancel->setEnabled(true);
        m_cancel->show();
    }
    QEventLoop events;
    std::exception_ptr failure;
    const WindowThreadReporter reporter(*this);
    std::thread worker([&] {
        try {
            loop(*this);
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&events, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // The window goes on with its events, the questions of the loop among
    // them, until the loop has ended.
    events.exec();
    worker.join();
    if (m_cancel)
        m_cancel->hide();
    if (failure)
        std::rethrow_exception(failure);
}
