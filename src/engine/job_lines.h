#pragma once

#include <QString>

// Where job-thread routines send their log lines. The job engine installs a
// sink for the length of a job; without one, lines are dropped. The show flag
// says whether the line appears in the log pane, the log flag whether it
// enters the log file.

// The show category of a line: which of the user's settings lets it into the
// log pane. ProgressOrFiles is shown when either of the two is.
enum class LineKind { Always, Progress, Files, Warnings, Errors, ProgressOrFiles };

class JobLineSink {
public:
    virtual ~JobLineSink() = default;
    virtual void reportLine(const QString& text, bool show, bool log) = 0;
    virtual void reportLineEnd(const QString& text, bool show, bool log) = 0;
    // Whether error lines are shown in the pane (the user's setting).
    virtual bool errorsShown() const = 0;
    // Whether lines of the category are shown in the pane. The default knows
    // only the always and error categories; a job's sink answers for all.
    virtual bool shown(LineKind kind) const
    {
        return kind == LineKind::Always || (kind == LineKind::Errors && errorsShown());
    }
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
// A line of the category, shown when the sink shows that category.
void ReportLineAs(const QString& text, LineKind kind, bool log);
void ReportLineEndAs(const QString& text, LineKind kind, bool log);
