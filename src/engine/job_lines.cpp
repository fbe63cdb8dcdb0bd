/*
 * Passes log lines and error counts to one process-wide sink and drops them while none is set.
 * Each function loads the pointer once, so the sink it tested is the one it uses.
 */
#include "engine/job_lines.h"

#include <atomic>

namespace {
std::atomic<JobLineSink*> g_sink{nullptr};
}

JobLineSink* SetJobLineSink(JobLineSink* sink)
{
    // Returns the previous sink so the caller can put it back.
    return g_sink.exchange(sink);
}
JobLineSink* CurrentJobLineSink()
{
    return g_sink.load();
}

void ReportLine(const QString& text, bool show, bool log)
{
    if (JobLineSink* s = g_sink.load())
        s->reportLine(text, show, log);
}

void ReportLineEnd(const QString& text, bool show, bool log)
{
    if (JobLineSink* s = g_sink.load())
        s->reportLineEnd(text, show, log);
}

void ReportErrorLine(const QString& text)
{
    // The sink decides only whether the line is shown; an error is passed for logging either way.
    if (JobLineSink* s = g_sink.load())
        s->reportLine(text, s->errorsShown(), true);
}

void CountJobError()
{
    if (JobLineSink* s = g_sink.load())
        s->countError();
}

void ReportLineAs(const QString& text, LineKind kind, bool log)
{
    if (JobLineSink* s = g_sink.load())
        s->reportLine(text, s->shown(kind), log);
}

void ReportLineEndAs(const QString& text, LineKind kind, bool log)
{
    if (JobLineSink* s = g_sink.load())
        s->reportLineEnd(text, s->shown(kind), log);
}
