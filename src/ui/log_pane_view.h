#pragma once

#include "engine/job_log.h"

#include <QString>

class TVOVevu;

// The job log's drawing rules on the editor control. Up to 1001 rows every
// line is appended; beyond that a progress or success line at the end is
// overwritten by the next line, so long runs of copy lines take one row while
// error lines stay. Text added to the last line (" <OK>", " <NG>") lands
// behind the line of the file it belongs to.
//
// The last line is held back until flush(): a run of lines that overwrite
// each other then costs no work in the editor at all, and the pane shows
// exactly what drawing them one by one would have shown once it is flushed.
class TLogPaneView final : public TLogPane {
public:
    explicit TLogPaneView(TVOVevu* pane) : m_pane(pane) {}

    void beginDraw(const QString& text) override;
    void endDraw(const QString& text) override;
    // Writes the held-back last line into the editor.
    void flush();

    static constexpr int OverwriteAbove = 1001;
    // Whether a last line may be overwritten once the pane is long.
    static bool IsOverwritable(const QString& lastLine);

private:
    // First row of the last line (the paragraph before the final empty
    // row), -1 when the pane holds no line.
    int lastLineFirstRow() const;
    QString takeLastLine();
    // Whether the pane, held-back line included, is beyond the limit and its
    // last line may be overwritten.
    bool lastLineOverwritable() const;

    TVOVevu* m_pane;
    QString m_pending; // the held-back last line, without its line end
    bool m_hasPending = false;
};

// Sets up an editor control as a read-only log pane: word wrap at the pane's
// width with a horizontal scroll bar, margins, line-end marks but no end
// mark, no undo history, no dragging, "Error:" as search text.
void SetUpLogPane(TVOVevu* pane);

// The folder path named in a row of the pane, the row joined with its
// neighbour as the log line continues. start is the path's position in the
// row itself (may be negative when the path began on the row before).
struct LogRowPath {
    QString path;
    int start = -1;
    bool found = false;
};
LogRowPath PathInLogLine(const TVOVevu& pane, int row);
