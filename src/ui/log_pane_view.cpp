#include "ui/log_pane_view.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

namespace {

QString paneText(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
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

void TLogPaneView::beginDraw(const QString& text)
{
    QTextDocument* document = m_pane->document();
    if (document->blockCount() > OverwriteAbove) {
        QTextBlock last = document->lastBlock();
        if (IsOverwritable(last.text())) {
            QTextCursor cursor(last);
            cursor.select(QTextCursor::BlockUnderCursor);
            cursor.removeSelectedText();
        }
    }
    m_pane->appendPlainText(paneText(text));
}

void TLogPaneView::endDraw(const QString& text)
{
    QTextCursor cursor(m_pane->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(paneText(text));
}
