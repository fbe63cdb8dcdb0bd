#pragma once

#include "engine/job_log.h"

class QPlainTextEdit;

// The job log's drawing rules on a text pane. Up to 1001 rows every line is
// appended; beyond that a progress or success line at the end is overwritten
// by the next line, so long runs of copy lines take one row while error lines
// stay. Text added to the last line (" <OK>", " <NG>") lands behind the line
// of the file it belongs to.
class TLogPaneView final : public TLogPane {
public:
    explicit TLogPaneView(QPlainTextEdit* pane) : m_pane(pane) {}

    void beginDraw(const QString& text) override;
    void endDraw(const QString& text) override;

    static constexpr int OverwriteAbove = 1001;
    // Whether a last line may be overwritten once the pane is long.
    static bool IsOverwritable(const QString& lastLine);

private:
    QPlainTextEdit* m_pane;
};
