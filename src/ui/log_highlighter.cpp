/*
 * Formats one text block at a time, the path first and the error mark second, so black on red wins
 * where the two ranges overlap.
 */
#include "ui/log_highlighter.h"

#include "ui/window_texts.h"

#include <QColor>
#include <QTextCharFormat>

TLogHighlighter::TLogHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

void TLogHighlighter::highlightBlock(const QString& text)
{
    const LogPath path = PathInLogText(text);
    // A negative start means that no path was found.
    if (path.start >= 0) {
        QTextCharFormat blue;
        blue.setForeground(Qt::blue);
        blue.setFontUnderline(true);
        setFormat(path.start, int(path.path.size()), blue);
    }
    if (text.contains(QStringLiteral("Error:"))) {
        QTextCharFormat red;
        red.setForeground(Qt::black);
        red.setBackground(Qt::red);
        setFormat(0, std::min<int>(5, int(text.size())), red);
    }
}
