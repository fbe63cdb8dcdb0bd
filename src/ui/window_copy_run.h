#pragma once

#include <QObject>
#include <QPointer>

#include <atomic>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

class QProgressBar;
class QPushButton;

// A run of file copies started from a window (paste, drop, restore, copy
// under a new name). Its loop runs on a worker thread, so the window never
// waits on a disk or a share; what belongs to the window (a question, a
// message, a row shown, the item list) is handed to the window thread with
// onWindow(), and the worker waits for it, so the questions come in the
// loop's order and their answers steer it as before. While it runs the
// progress bar counts the files and the cancel button (or Esc) sets the
// stop flag, which the loop looks at between files and the copy between
// the chunks of a large file.
class TWindowCopyRun final : public QObject {
    Q_OBJECT
public:
    // bar and cancel may be null. The run starts at once: Run() returns when
    // the loop has ended, the window's events handled meanwhile.
    TWindowCopyRun(QProgressBar* bar, QPushButton* cancel, QObject* parent = nullptr);
    ~TWindowCopyRun() override;

    void Run(const std::function<void(TWindowCopyRun&)>& loop);

    // The stop flag, for the copies (CopyFileOver's stop argument).
    const std::atomic<bool>* stopFlag() const { return &m_stop; }
    bool stopRequested() const { return m_stop.load(); }
    // Cancel, Esc, or the window closing.
    void requestStop();

    // From the loop: file k (from 1) of total is under way.
    void progress(int k, int total);

    // From the loop: runs f on the window thread and waits for it.
    template <class F>
    auto onWindow(F&& f) -> std::invoke_result_t<F>
    {
        using R = std::invoke_result_t<F>;
        if constexpr (std::is_void_v<R>) {
            runOnWindow([&] { f(); });
        } else {
            std::optional<R> result;
            runOnWindow([&] { result.emplace(f()); });
            return std::move(*result);
        }
    }

Q_SIGNALS:
    void stopRequestedSignal();

private:
    void runOnWindow(const std::function<void()>& f);

    QPointer<QProgressBar> m_bar;
    QPointer<QPushButton> m_cancel;
    std::atomic<bool> m_stop{false};
};
