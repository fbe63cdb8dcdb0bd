#pragma once

#include "engine/job_lines.h"

#include <QList>
#include <QString>

// Collects job lines as the job log would receive them; every category is
// shown unless told otherwise. Installs itself for its lifetime.
class LineRecorder final : public JobLineSink {
public:
    struct Line {
        QString text;
        bool show = false;
        bool log = false;
        bool end = false;
    };

    LineRecorder();
    ~LineRecorder() override;

    void reportLine(const QString& text, bool show, bool log) override { lines.append({text, show, log, false}); }
    void reportLineEnd(const QString& text, bool show, bool log) override { lines.append({text, show, log, true}); }
    bool errorsShown() const override { return showAll; }
    bool shown(LineKind) const override { return showAll; }
    void countError() override { ++errors; }

    bool contains(const QString& text) const;

    QList<Line> lines;
    int errors = 0;
    bool showAll = true;

private:
    JobLineSink* m_previous = nullptr;
};
