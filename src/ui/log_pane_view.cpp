/*
 * Holds the newest log line back in m_pending and leaves the editor alone until flush. beginDraw
 * drops the held-back line, flushes it, or takes back the line written last; endDraw adds to
 * whichever line is last. m_replaceRows carries the number of rows to delete from that decision to
 * the flush, and m_rowsAfterWrite shows whether the pane is still as flush left it. The free
 * functions set up the editor and find a folder path in a wrapped row.
 */
#include "ui/log_pane_view.h"

#include "editor/vovevu.h"
#include "ui/window_texts.h"

#include <algorithm>
#include <string_view>

namespace {

// The pane keeps its own line ends; only "\r\n" separates rows.
QString paneText(const QString& text)
{
    // Most lines have no line end at all: they go as they are.
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString out = text;
    // "\r\n" becomes one "\n" first, or its two characters would end up as two line ends:
    // "a\r\nb\rc" gives "a\r\nb\r\nc".
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    out.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return out;
}

} // namespace

bool TLogPaneView::IsOverwritable(const QString& lastLine)
{
    // Asked for every line a job writes: a plain search for the few short
    // markers, with no search table made for each.
    const std::u16string_view line(reinterpret_cast<const char16_t*>(lastLine.utf16()), size_t(lastLine.size()));
    // Tested before the markers, so an error line that also holds "... " is kept.
    if (line.find(u"Error:") != std::u16string_view::npos)
        return false;
    for (const std::u16string_view marker : {u"した。", u"** ", u"... ", u" <OK>"}) {
        if (line.find(marker) != std::u16string_view::npos)
            return true;
    }
    return false;
}

bool TLogPaneView::writtenLineKnown() const
{
    return m_writtenRows > 0 && m_pane->axLinesCount() == m_rowsAfterWrite;
}

int TLogPaneView::rowsBeforePending() const
{
    // With 1005 rows in the pane and 2 taken back, 1003 remain before the held-back line.
    return m_pane->axLinesCount() - m_replaceRows;
}

bool TLogPaneView::lastLineOverwritable()
{
    if (m_hasPending) {
        if (m_pendingRows < 0) {
            // Wrapped with the same line end that flush adds, and counted once per text: beginDraw
            // and endDraw set the count back to -1.
            const QStringList rows = m_pane->WrapText(m_pending + QStringLiteral("\r\n"));
            m_pendingRows = int(rows.size());
            m_pendingFirstRow = rows.value(0);
        }
        // 1000 rows before a held-back line of 2 rows make 1002, which is above 1001. The markers
        // are looked for in its first wrapped row only.
        return rowsBeforePending() + m_pendingRows > OverwriteAbove && IsOverwritable(m_pendingFirstRow);
    }
    if (!writtenLineKnown())
        return false;
    return m_pane->axLinesCount() > OverwriteAbove && IsOverwritable(m_writtenFirstRow);
}

void TLogPaneView::takeBackWrittenLine()
{
    m_replaceRows = m_writtenRows;
    m_writtenRows = 0;
}

void TLogPaneView::beginDraw(const QString& text)
{
    // Asked before m_pending changes, as the answer is about the old last line. When that line is
    // overwritten while still held back, m_replaceRows stays, so the new line inherits the rows to
    // replace.
    const bool overwrite = lastLineOverwritable();
    if (m_hasPending) {
        if (!overwrite)
            flush();
    } else if (overwrite) {
        takeBackWrittenLine();
    }
    m_pending = paneText(text);
    m_hasPending = true;
    m_pendingRows = -1;
}

void TLogPaneView::endDraw(const QString& text)
{
    if (!m_hasPending) {
        if (writtenLineKnown()) {
            m_pending = m_writtenLine;
            takeBackWrittenLine();
        } else {
            // No last line is known, so the text starts a line of its own.
            m_pending.clear();
        }
        m_hasPending = true;
    }
    m_pending += paneText(text);
    m_pendingRows = -1;
}

void TLogPaneView::flush()
{
    if (!m_hasPending)
        return;
    m_hasPending = false;
    // The rows taken back go only while the pane is as the view left it.
    if (m_replaceRows > 0 && m_pane->axLinesCount() == m_rowsAfterWrite) {
        // Each write ends in a line end, so the row to delete is the one before LastRow().
        for (int i = 0; i < m_replaceRows; ++i)
            m_pane->axLinesDelete(m_pane->LastRow() - 1);
    }
    m_replaceRows = 0;
    m_pane->SetEnd();
    const int start = m_pane->LastRow();
    m_pane->TextPaste(m_pending + QStringLiteral("\r\n"));
    // The pane's last line is the last paragraph of the text written.
    int first = m_pane->LastRow() - 1;
    // Steps back over wrapped rows to the start of the paragraph. With start 10 and LastRow() 13
    // after one line of three rows, first goes from 12 to 10 and m_writtenRows becomes 3.
    while (first > start && !m_pane->RowIsParagraphEnd(first - 1))
        --first;
    const qsizetype lastBreak = m_pending.lastIndexOf(QStringLiteral("\r\n"));
    m_writtenLine = lastBreak < 0 ? m_pending : m_pending.mid(lastBreak + 2);
    m_writtenFirstRow = first >= start ? m_pane->Row(first) : QString();
    m_writtenRows = first >= start ? m_pane->LastRow() - first : 0;
    m_rowsAfterWrite = m_pane->axLinesCount();
    m_pending.clear();
    m_pendingRows = -1;
}

void TLogPaneView::showEnd()
{
    flush();
    // With LastRow() 120 and 30 visible lines the top row is 91. The inner max keeps the upper
    // bound from falling below 0, which std::clamp requires.
    const int top = std::clamp(m_pane->LastRow() - m_pane->ClLineCount() + 1, 0, std::max(0, m_pane->MaxClOffsetY()));
    m_pane->SetClOffsetY(top);
    m_pane->viewport()->update();
}

void TLogPaneView::reset(const QString& text)
{
    // A line still held back is dropped here, not written.
    m_hasPending = false;
    m_pending.clear();
    m_pendingRows = -1;
    m_replaceRows = 0;
    m_writtenRows = 0;
    m_rowsAfterWrite = -1;
    if (text.isEmpty())
        m_pane->Clear();
    else
        m_pane->SetText(text);
}

void SetUpLogPane(TVOVevu* pane)
{
    pane->SetReadOnly(true);
    pane->SetUndoRec(false);
    pane->SetWordWrap(true);
    pane->SetLeftMargin(10);
    pane->SetTopMargin(4);
    pane->SetLineSpace(10);
    pane->ShowCR = true;
    pane->ShowDblSpace = true;
    pane->ShowEOF = false;
    pane->HorzScrollBar = true;
    // A press inside the selection only cancels it: the log is not dragged.
    pane->SetDragMode(dmManual);
    pane->OnManualStartDrag = [](TVOVevu*, const QString&, bool& canDrag) { canDrag = false; };
    pane->Color = QColor(192, 192, 192);
    pane->SetColumn(pane->MaxCurposX());
    pane->FindInit(QStringLiteral("Error:"));
    pane->OnFind = [](TEditorModel*, const QString& str, const QString& findchr, int, int& x, int&) {
        // x counts from 1, so a missing text gives 0.
        x = int(str.indexOf(findchr)) + 1;
    };
}

LogRowPath PathInLogLine(const TVOVevu& pane, int row)
{
    LogRowPath result;
    if (row < 0 || row > pane.LastRow())
        return result;
    QString text = pane.Row(row);
    int offset = 0;
    // The row after is joined first; the row before is used only when this row ends its paragraph
    // or is the last. At most two rows are joined.
    if (!pane.RowIsParagraphEnd(row) && row < pane.LastRow()) {
        text += pane.Row(row + 1);
    } else if (row > 0 && !pane.RowIsParagraphEnd(row - 1)) {
        offset = int(pane.Row(row - 1).size());
        text = pane.Row(row - 1) + text;
    }
    const LogPath found = PathInLogText(text);
    if (found.start < 0)
        return result;
    result.path = found.path;
    // If the row before has 40 characters and the path begins at 35 of the joined text, start is
    // -5.
    result.start = found.start - offset;
    result.found = true;
    return result;
}
