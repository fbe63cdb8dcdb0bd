#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

struct TJobState;

// The log pane as the job log sees it; the main window (or the close-time
// dialog while it is open) implements it.
class TLogPane {
public:
    virtual ~TLogPane() = default;
    // Appends the text as a new line (StatusBeginDraw).
    virtual void beginDraw(const QString& text) = 0;
    // Appends the text to the end of the last line (StatusendDraw).
    virtual void endDraw(const QString& text) = 0;
};

// The job log of the window thread: the lines a job shows, and the log-file
// buffer LogLines that is written to the rotating log files when the job
// ends. Lines from the job thread reach it through the job's host, which
// queues them and hands them over on the window thread in the order the job
// made them, so LogLines is only ever changed on the window thread.
class TJobLog final {
public:
    explicit TJobLog(TLogPane* pane = nullptr) : m_pane(pane) { }

    void setPane(TLogPane* pane) { m_pane = pane; }

    // A line: drawn when show is set, kept for the log file when log is set.
    void ReportLine(const QString& text, bool show, bool log);
    // Text added to the end of the last line, under the same flags.
    void ReportLineEnd(const QString& text, bool show, bool log);
    // A line of the window thread: drawn when show is set, always kept.
    void StatusDraw(const QString& text, bool show);

    // "------------ " [+ "すべての"] + kind + "開始 (中止:Esc)------------",
    // then the local date and time with the locale's long weekday name.
    void WriteJobHeader(const QString& kind, bool allmodeF, const QDateTime& now = QDateTime::currentDateTime());
    // The closing lines with the job's counts; nothing without MessShowF.
    void WriteJobSummary(bool MessShowF, bool MentemodeF, const TJobState& state);
    // Writes LogLines as the newest of the nine log files in logFolder (which
    // ends in "/") and empties LogLines. False when nothing could be written.
    bool SaveLogList(const QString& logFolder);

    QStringList LogLines;

private:
    TLogPane* m_pane;
};

// The header's date line: yyyy年mm月dd日 weekday hh:nn.
QString JobHeaderTime(const QDateTime& now);
// The summary's note on a pass that copied nothing because its files are all
// in subfolders it leaves out.
QString LeftOutLine(const QString& folder);
// "ParvellLog" + digit + ".txt".
QString LogFileName(int digit);
