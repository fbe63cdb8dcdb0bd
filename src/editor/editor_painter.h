#pragma once

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

class QPainter;
class TEditorModel;

// A coloured run of link colouring within one row.
struct TLinkSpan {
    int start = 0; // column in the row
    int length = 0;
    bool underline = true;
};

// One row laid out for painting: the text with tabs expanded and the pixel x
// of every column, measured with the model's metrics.
struct TRowLayout {
    QString expanded;
    std::vector<int> expIndex;  // column of the row -> index in expanded
    std::vector<int> xOfExp;    // index in expanded -> pixel x from the text start
    std::vector<bool> fromTab;  // expanded unit came from a tab
    std::vector<bool> tabStart; // expanded unit is the first space of a tab
    int textLen = 0;            // columns of the row without its line end
    int X(int column) const;
};

// Draws the editor's rows, marks, link and quote colours, selection, line
// numbers, ruler and caret-row underline from a TEditorModel. It holds no
// state of its own besides a count of painted rows, so a repaint can be
// checked to touch only the rows shown.
class TEditorPainter final {
public:
    explicit TEditorPainter(const TEditorModel& model) : m_model(model) { }

    // Called for every painted row after its text and line-end mark.
    using RowHook = std::function<void(int row, const QRect& rect)>;

    void PaintRows(QPainter& p, int first, int last, const RowHook& hook) const;
    void PaintRow(QPainter& p, int row, const RowHook& hook) const;
    void PaintBelowText(QPainter& p) const;
    void PaintLineNumbers(QPainter& p) const;
    void PaintTopBand(QPainter& p) const;
    void PaintUnderline(QPainter& p) const;
    void PaintCaret(QPainter& p) const;
    // Characters from column x of row y, len of them (line ends counting),
    // continuing on the next rows, in the given colours, clipped to clip.
    void PaintOverlay(QPainter& p, int x, int y, int len, const QColor& font, const QColor& back, bool underline,
                      bool bold, bool italic, const QRect& clip) const;

    TRowLayout Layout(int row) const;
    int RowTop(int row) const;
    int TextLeft() const;
    // Link runs of a row, found over its whole paragraph.
    QList<TLinkSpan> LinkSpans(int row) const;
    QColor RowTextColor(int row) const;

    mutable long long rowsPainted = 0;

private:
    void DrawRun(QPainter& p, const TRowLayout& layout, int e1, int e2, int left, int baseline) const;
    void DrawSpaceMarks(QPainter& p, const TRowLayout& layout, int c1, int c2, int top, int selStart, int selEnd) const;
    void DrawLineEndMark(QPainter& p, int row, int x, int top) const;

    const TEditorModel& m_model;
};
