#include "ui/log_pane_view.h"

#include "text/editor/vovevu.h"
#include "ui/window_texts.h"

namespace {

// The pane keeps its own line ends; only "\r\n" separates rows.
QString paneText(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    out.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return out;
}

} // namespace

bool TLogPaneView::IsOverwritable(const QString& lastLine)
{
    if (lastLine.contains(QStringLiteral("Error:")))
        return false;
    for (const char* marker : {"した。", "** ", "... ", " <OK>"}) {
        if (lastLine.contains(QString::fromUtf8(marker)))
            return true;
    }
    return false;
}

int TLogPaneView::lastLineFirstRow() const
{
    const int markRow = m_pane->LastRow();
    int first = markRow - 1;
    if (first < 0)
        return -1;
    while (first > 0 && !m_pane->RowIsParagraphEnd(first - 1))
        --first;
    return first;
}

QString TLogPaneView::takeLastLine()
{
    const int first = lastLineFirstRow();
    if (first < 0)
        return QString();
    QString line;
    const int markRow = m_pane->LastRow();
    for (int row = first; row < markRow; ++row)
        line += m_pane->Row(row);
    for (int row = markRow - 1; row >= first; --row)
        m_pane->axLinesDelete(row);
    return line;
}

bool TLogPaneView::lastLineOverwritable() const
{
    int rows = m_pane->axLinesCount();
    QString firstRow;
    if (m_hasPending) {
        const QStringList pendingRows = m_pane->WrapText(m_pending + QStringLiteral("\r\n"));
        rows += int(pendingRows.size());
        firstRow = pendingRows.value(0);
    } else {
        const int first = lastLineFirstRow();
        if (first < 0)
            return false;
        firstRow = m_pane->Row(first);
    }
    return rows > OverwriteAbove && IsOverwritable(firstRow);
}

void TLogPaneView::beginDraw(const QString& text)
{
    const bool overwrite = lastLineOverwritable();
    if (m_hasPending) {
        if (!overwrite)
            flush();
    } else if (overwrite) {
        takeLastLine();
    }
    m_pending = paneText(text);
    m_hasPending = true;
}

void TLogPaneView::endDraw(const QString& text)
{
    if (!m_hasPending) {
        m_pending = takeLastLine();
        if (m_pending.endsWith(QStringLiteral("\r\n")))
            m_pending.chop(2);
        m_hasPending = true;
    }
    m_pending += paneText(text);
}

void TLogPaneView::flush()
{
    if (!m_hasPending)
        return;
    m_hasPending = false;
    m_pane->SetEnd();
    m_pane->TextPaste(m_pending + QStringLiteral("\r\n"));
    m_pending.clear();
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
    result.start = found.start - offset;
    result.found = true;
    return result;
}
