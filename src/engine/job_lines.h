#pragma once

#include <QString>

// Where job-thread routines send their log lines. The job engine installs a
// sink for the length of a job; without one, lines are dropped. The show flag
// says whether the line appears in the log pane, the log flag whether it
// enters the log file.

class JobLineSink {
public:
    virtual ~JobLineSink() = default;
    virtual void reportLine(const QString& text, bool show, bool log) = 0;
    virtual void reportLineEnd(const QString& text, bool show, bool log) = 0;
    // Whether error lines are shown in the pane (the user's setting).
    virtual bool errorsShown() const = 0;
    // Counts one job error.
    virtual void countError() = 0;
};

JobLineSink* SetJobLineSink(JobLineSink* sink);
JobLineSink* CurrentJobLineSink();

void ReportLine(const QString& text, bool show, bool log);
void ReportLineEnd(const QString& text, bool show, bool log);
// An "Error:" line: shown when errors are shown, always logged.
void ReportErrorLine(const QString& text);
void CountJobError();
