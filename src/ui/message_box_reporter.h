#pragma once

#include "platform/messages.h"

#include <functional>

// A scheduled ("/t") run has nobody to answer a box: one left unanswered this
// long takes its safe answer.
inline constexpr int UnansweredBoxTimeoutMs = 5 * 60 * 1000;

// Shows the program's messages in message boxes centred on the screen.
class MessageBoxReporter final : public MessageReporter {
public:
    void messageOK(const QString& text) override;
    void messagePlain(const QString& text) override;
    bool confirmOKCancel(const QString& text) override;
    bool confirmYesNo(const QString& text) override;
    int confirmYesNoAll(const QString& text, bool withAll) override;
    int confirmEachFile(const QString& text, bool several) override;
    void soundBeep(int kind) override;

    // In an unattended run every box closes by itself after the timeout with
    // its safe answer (OK, Cancel, No), and the note goes to the job log
    // (noteLine answers true when a job log took it) or else to standard
    // error. Interactive runs wait for the user.
    void setUnattended(bool unattended) { m_unattended = unattended; }
    bool unattended() const { return m_unattended; }
    void setNoteLine(std::function<bool(const QString&)> noteLine) { m_noteLine = std::move(noteLine); }
    // Tests shorten the wait.
    void setUnansweredTimeout(int ms) { m_timeoutMs = ms; }

private:
    int runBox(int icon, const QString& text, int buttons, int defaultButton, int safeButton);
    void noteUnanswered(const QString& text, int safeButton);

    bool m_unattended = false;
    int m_timeoutMs = UnansweredBoxTimeoutMs;
    std::function<bool(const QString&)> m_noteLine;
};

// The line a scheduled run writes when a box took its safe answer by itself.
QString UnansweredBoxNote(const QString& answer, const QString& text);
