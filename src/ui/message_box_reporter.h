#pragma once

#include "platform/messages.h"

#include <QStringList>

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

    // An unattended run has nobody to read a box. A notice with only OK
    // shows no box: its text goes to standard error at once and to the log.
    // A question still asks, and closes by itself after the timeout with its
    // safe answer (Cancel, No); that note goes to the same places.
    // Interactive runs wait for the user.
    void setUnattended(bool unattended) { m_unattended = unattended; }
    bool unattended() const { return m_unattended; }
    // Where the notes of an unattended run enter the log: noteLine answers
    // true when it took the line. Lines no one took yet (notices from before
    // the window existed) are kept and handed to the next noteLine set.
    void setNoteLine(std::function<bool(const QString&)> noteLine);
    // Tests shorten the wait.
    void setUnansweredTimeout(int ms) { m_timeoutMs = ms; }

private:
    int runBox(int icon, const QString& text, int buttons, int defaultButton, int safeButton);
    void noteUnanswered(const QString& text, int safeButton);
    // A line of an unattended run: standard error now, the log when it can.
    void note(const QString& line);

    bool m_unattended = false;
    int m_timeoutMs = UnansweredBoxTimeoutMs;
    std::function<bool(const QString&)> m_noteLine;
    QStringList m_pendingNotes;
};

// The line a scheduled run writes when a box took its safe answer by itself.
QString UnansweredBoxNote(const QString& answer, const QString& text);
// The line a scheduled run writes for a notice: its text on one line.
QString NoticeNote(const QString& text);
