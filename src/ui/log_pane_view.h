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
// The view keeps the last line itself: the line still held back, and of the
// line it wrote last the text, first row and row count. Lines and line ends
// change only that; the editor is written in flush() alone, where the held-
// back line replaces the rows of a written line it took back. So a run of
// lines that overwrite each other costs no work in the editor, nothing is
// ever read back out of it, and once flushed the pane shows exactly what
// drawing the lines one by one would have shown. The pane is changed from
// outside only through reset(); a pane changed otherwise keeps its rows, and
// the view no longer continues or overwrites its last line.
class TLogPaneView final : public TLogPane {
public:
    explicit TLogPaneView(TVOVevu* pane) : m_pane(pane) { }

    void beginDraw(const QString& text) override;
    void endDraw(const QString& text) override;
    // Writes the held-back last line into the editor.
    void flush();
    // Scrolls so the last rows fill the pane down to its bottom: the whole
    // summary of a job in sight, not only its last line.
    void showEnd();
    // Empties the pane, or gives it text, and forgets the last line.
    void reset(const QString& text = QString());

    static constexpr int OverwriteAbove = 1001;
    // Whether a last line may be overwritten once the pane is long.
    static bool IsOverwritable(const QString& lastLine);

private:
    // Whether the editor still ends in the line written last.
    bool writtenLineKnown() const;
    // Rows of the pane once the held-back line replaced what it takes back.
    int rowsBeforePending() const;
    // Whether the pane, held-back line included, is beyond the limit and its
    // last line may be overwritten.
    bool lastLineOverwritable();
    // The written last line is taken back: the held-back line replaces its
    // rows at the next flush.
    void takeBackWrittenLine();

    TVOVevu* m_pane;
    // The held-back last line, without its line end; its rows once wrapped
    // (-1 until counted) and the first of them.
    QString m_pending;
    bool m_hasPending = false;
    int m_pendingRows = -1;
    QString m_pendingFirstRow;
    // Rows at the pane's end the held-back line replaces when flushed.
    int m_replaceRows = 0;
    // The line written last (its last paragraph: what the pane counts as its
    // last line), its first row, its rows, and the pane's row count right
    // after the write (a different count means the pane was changed from
    // outside). No rows: no line is known.
    QString m_writtenLine;
    QString m_writtenFirstRow;
    int m_writtenRows = 0;
    int m_rowsAfterWrite = -1;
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
