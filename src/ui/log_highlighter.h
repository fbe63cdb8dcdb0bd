#pragma once

#include <QSyntaxHighlighter>

// Colours the log pane: the first five characters of a line holding
// "Error:" in black on red, and the folder path a line names in blue,
// underlined.
class TLogHighlighter final : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit TLogHighlighter(QTextDocument* document);

protected:
    void highlightBlock(const QString& text) override;
};
