/*
 * Draws the visible part of the editor's text and what surrounds it, reading its state through
 * m_model. Layout() turns a row into an expanded string, with tabs replaced by spaces, plus tables
 * that lead from column to expanded index to pixel; row text, overlays, links and space marks are
 * all placed with them. PaintRow() stacks background, text, selection, line-end mark, hook, links
 * and space marks in that order. The gutter, top band, underline and caret have methods of their
 * own. PaintRow() fills its whole row rectangle, so the caret and overlays have to be painted
 * after it.
 */
#include "editor/editor_painter.h"

#include "editor/editor_model.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Flips the colour bits, so 0x102030 becomes 0xefdfcf. QColor::fromRgb() ignores alpha, which
// makes the result opaque.
QColor Inverse(const QColor& c)
{
    return QColor::fromRgb(c.rgb() ^ 0xffffff);
}

// Handles horizontal and vertical lines only: when y1 and y2 differ, x2 is ignored. The ends may
// come in either order, and the far end gets a dot only if it lies an even distance from the near
// one.
void DottedLine(QPainter& p, int x1, int y1, int x2, int y2)
{
    if (y1 == y2) {
        for (int x = std::min(x1, x2); x <= std::max(x1, x2); x += 2)
            p.drawPoint(x, y1);
    } else {
        for (int y = std::min(y1, y2); y <= std::max(y1, y2); y += 2)
            p.drawPoint(x1, y);
    }
}

void DottedRect(QPainter& p, int x1, int y1, int x2, int y2)
{
    DottedLine(p, x1, y1, x2, y1);
    DottedLine(p, x1, y2, x2, y2);
    DottedLine(p, x1, y1, x1, y2);
    DottedLine(p, x2, y1, x2, y2);
}

// mid() shortens its result at the end of the text, so a prefix that no longer fits compares
// unequal and callers need no bounds check.
bool StartsAt(QStringView text, qsizetype at, QStringView prefix)
{
    return text.mid(at, prefix.size()) == prefix;
}

} // namespace

// Takes a column of the row, not an index into expanded. Columns outside the row are clamped; the
// last entry of expIndex, which Layout() adds after the loop, gives the x of the text's end.
int TRowLayout::X(int column) const
{
    column = std::clamp(column, 0, int(expIndex.size()) - 1);
    return xOfExp[size_t(expIndex[size_t(column)])];
}

// Lays the row out without its line end. Three index spaces meet here: columns of the stored row,
// indices into expanded, and pixels relative to TextLeft(). fromTab and tabStart run parallel to
// expanded, so each character added to it needs an entry in both.
TRowLayout TEditorPainter::Layout(int row) const
{
    TRowLayout l;
    const TEditorModel& m = m_model;
    const QString& r = m.Row(row);
    l.textLen = m.RowTextLen(row);
    const QStringView text = QStringView(r).left(l.textLen);
    l.expIndex.reserve(size_t(l.textLen) + 1);
    // Counts cells as SjisCharLength() measures them, not characters, so a tab stop after wide
    // characters depends on their width.
    int b = 0;
    const int tabs = m.TabCount();
    for (int i = 0; i < l.textLen; ++i) {
        l.expIndex.push_back(int(l.expanded.size()));
        const QChar c = text[i];
        if (c == u'\t') {
            // Reduces to tabs - b % tabs: with 4 cells per tab and b at 2 the tab yields 2 spaces,
            // and with b at 4 it yields 4. A tab thus gives at least one space, which tabStart
            // relies on.
            const int n = tabs - ((b + 1 + tabs - 1) % tabs);
            for (int k = 0; k < n; ++k) {
                l.expanded += u' ';
                l.fromTab.push_back(true);
                l.tabStart.push_back(k == 0);
            }
            b += n;
        } else {
            l.expanded += c;
            l.fromTab.push_back(false);
            l.tabStart.push_back(false);
            b += SjisCharLength(c.unicode());
        }
    }
    // One entry beyond the last column, so that the end of a range can be looked up like its
    // start. xOfExp gets an extra entry for the same reason.
    l.expIndex.push_back(int(l.expanded.size()));
    l.xOfExp.resize(size_t(l.expanded.size()) + 1);
    int x = 0;
    for (qsizetype i = 0; i < l.expanded.size(); ++i) {
        l.xOfExp[size_t(i)] = x;
        x += m.Metrics().CharWidth(l.expanded, i);
    }
    l.xOfExp[size_t(l.expanded.size())] = x;
    return l;
}

int TEditorPainter::RowTop(int row) const
{
    return m_model.TopMargin() + (row - m_model.ClOffsetY()) * m_model.LineHeight();
}

int TEditorPainter::TextLeft() const
{
    return m_model.LeftOffset() - m_model.ClOffsetX();
}

// In wrap mode the paragraph's first row decides, so continuation rows take the same colour as the
// row that holds the quote mark.
QColor TEditorPainter::RowTextColor(int row) const
{
    const TEditorModel& m = m_model;
    if (!m.ColorPrintF || m.QuotMarkStr.isEmpty())
        return m.FontColor;
    const int top = m.WordWrap() ? m.GetWrapTopIndex(row) : row;
    const QString& first = m.Row(top);
    if (first.isEmpty() || m.RowTextLen(top) == 0)
        return m.FontColor;
    // A surrogate pair is taken whole; half of it could match half of a different character in
    // QuotMarkStr.
    const QStringView head =
        first.at(0).isHighSurrogate() && first.size() > 1 ? QStringView(first).left(2) : QStringView(first).left(1);
    return m.QuotMarkStr.contains(head) ? m.QuotMarkColor : m.FontColor;
}

QList<TLinkSpan> TEditorPainter::LinkSpans(int row) const
{
    const TEditorModel& m = m_model;
    QList<TLinkSpan> result;
    if (!m.ColorPrintF)
        return result;
    const int top = m.WordWrap() ? m.GetWrapTopIndex(row) : row;
    // The paragraph as one lower-case text, so a prefix split by wrapping is
    // still found; rowStart maps it back to rows.
    QString para;
    std::vector<int> rowStart;
    int r = top;
    for (;; ++r) {
        rowStart.push_back(int(para.size()));
        para += QStringView(m.Row(r)).left(m.RowTextLen(r));
        if (r >= m.LastRow() || m.RowIsParagraphEnd(r) || !m.WordWrap())
            break;
    }
    // A closing entry, so that rowStart[index + 1] is also valid for the last row collected.
    rowStart.push_back(int(para.size()));
    const QString lower = para.toLower();
    const qsizetype size = lower.size();
    struct Span {
        int a, b;
        bool u;
    };
    std::vector<Span> spans;
    const auto isUrlStop = [](QChar c) {
        return c == u' ' || c == u'}' || c == u'<' || c == u'>' || c == u'`' || c == u'\\' || c == u'\t';
    };
    const auto isTagStop = [](QChar c) {
        return c == u':' || c == u'\t' || c == u'/' || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>'
               || c == u'|';
    };
    bool inTag = false;
    int tagStart = 0;
    for (qsizetype i = 0; i < size;) {
        if (StartsAt(lower, i, u"http://") || StartsAt(lower, i, u"https:/") || StartsAt(lower, i, u"mailto:")
            || StartsAt(lower, i, u"mail:")) {
            // Skips five characters, enough to get past the colon of "http:" and "mail:", before
            // looking for a stop. The stop character stays outside the span and is scanned next,
            // so a ">" right after an address can still close a tag.
            qsizetype j = std::min(i + 5, size);
            while (j < size && !isUrlStop(lower[j]))
                ++j;
            spans.push_back({int(i), int(j), true});
            i = j;
            continue;
        }
        if (StartsAt(lower, i, u"tag:")) {
            qsizetype dot = lower.indexOf(u'.', i + 4);
            qsizetype j;
            if (dot < 0) {
                j = size;
            } else {
                j = dot + 1;
                while (j < size && !isTagStop(lower[j]))
                    ++j;
            }
            spans.push_back({int(i), int(j), true});
            i = j;
            continue;
        }
        if (m.ShowHTMLTagColor) {
            // A second "<" inside an open tag does not move tagStart, so the span begins at the
            // first one.
            if (lower[i] == u'<' && !inTag) {
                inTag = true;
                tagStart = int(i);
            } else if (lower[i] == u'>') {
                if (inTag) {
                    spans.push_back({tagStart, int(i) + 1, false});
                    inTag = false;
                } else {
                    // A ">" outside a tag closes one opened on an earlier row.
                    int rowOf = 0;
                    while (rowOf + 1 < int(rowStart.size()) - 1 && rowStart[size_t(rowOf + 1)] <= i)
                        ++rowOf;
                    spans.push_back({rowStart[size_t(rowOf)], int(i) + 1, false});
                }
            }
        }
        ++i;
    }
    // A tag still open at the end of the scanned text is coloured up to that end.
    if (inTag)
        spans.push_back({tagStart, int(size), false});
    // Cuts each span to this row and rebases it. For a row covering 10 to 20, a span from 8 to 13
    // becomes start 0, length 3; spans that miss the row are dropped.
    const int index = row - top;
    const int a0 = rowStart[size_t(index)], b0 = rowStart[size_t(index) + 1];
    for (const Span& s : spans) {
        const int a = std::max(s.a, a0), b = std::min(s.b, b0);
        if (a < b)
            result.push_back({a - a0, b - a, s.u});
    }
    return result;
}

// Draws expanded indices e1 up to but not including e2 with the painter's current font and pen.
// Characters that pass ExactWidth() are collected and drawn as one string; any other is drawn
// alone at its x from xOfExp, so that its real advance cannot shift the text after it.
void TEditorPainter::DrawRun(QPainter& p, const TRowLayout& l, int e1, int e2, int left, int baseline) const
{
    const TEditorMetrics& metrics = m_model.Metrics();
    int runStart = e1;
    const auto flush = [&](int end) {
        if (end > runStart)
            p.drawText(left + l.xOfExp[size_t(runStart)], baseline, l.expanded.mid(runStart, end - runStart));
    };
    for (int i = e1; i < e2; ++i) {
        const QChar c = l.expanded[i];
        if (metrics.ExactWidth(l.expanded, i))
            continue;
        // The pending run has to go out before runStart moves past this character. An empty run
        // draws nothing.
        flush(i);
        if (c.isHighSurrogate() && i + 1 < e2) {
            p.drawText(left + l.xOfExp[size_t(i)], baseline, l.expanded.mid(i, 2));
            // Steps over the low half just drawn, so that the next run starts after the pair.
            // Control characters and stray low surrogates are not drawn but keep their width.
            ++i;
        } else if (!c.isLowSurrogate() && c.unicode() >= 0x20) {
            p.drawText(left + l.xOfExp[size_t(i)], baseline, QString(c));
        }
        runStart = i + 1;
    }
    flush(e2);
}

// Looks at the last stored character of the row, so a wrapped row that ends in neither the end
// mark nor a newline gets no sign. x is the pixel where the text ends.
void TEditorPainter::DrawLineEndMark(QPainter& p, int row, int x, int top) const
{
    const TEditorModel& m = m_model;
    const QString& r = m.Row(row);
    if (r.isEmpty())
        return;
    p.setPen(m.CREOFcolor);
    if (r.back() == QChar(kEditorEndMark) && m.ShowEOF) {
        p.drawText(x, top + m.Metrics().Ascent(), QStringLiteral("[EOF]"));
    } else if (r.back() == u'\n' && m.ShowCR) {
        // The arrow points down and spans the middle of the font height: at height 20 it runs from
        // top + 4 to top + 16. The other sizes scale with the DPI.
        const int markTop = top + int(std::lround(0.2 * m.FontHeight()));
        const int markBottom = top + int(std::lround(0.8 * m.FontHeight()));
        const int sx = int(std::lround(4 * m.DpiX()));
        const int hx = int(std::lround(8 * m.DpiX()));
        const int up = int(std::lround(4 * m.DpiY()));
        p.drawLine(x + sx, markTop, x + sx, markBottom);
        p.drawLine(x + sx, markBottom, x, markBottom - up);
        p.drawLine(x + sx, markBottom, x + hx, markBottom - up);
    }
}

// c1 and c2 are columns no greater than textLen, whereas selStart and selEnd are indices into
// expanded. Passing equal values for the latter two means nothing is drawn as selected.
void TEditorPainter::DrawSpaceMarks(QPainter& p, const TRowLayout& l, int c1, int c2, int top, int selStart,
                                    int selEnd) const
{
    const TEditorModel& m = m_model;
    if (!m.ShowDblSpace && !m.ShowSglSpace && !m.ShowTAB)
        return;
    const int left = TextLeft();
    const int fh = m.FontHeight();
    for (int e = l.expIndex[size_t(c1)]; e < l.expIndex[size_t(c2)]; ++e) {
        const QChar c = l.expanded[e];
        const int x1 = left + l.xOfExp[size_t(e)];
        const int x2 = left + l.xOfExp[size_t(e) + 1];
        const bool selected = e >= selStart && e < selEnd;
        const QColor color = selected ? Inverse(m.CREOFcolor) : m.CREOFcolor;
        p.setPen(color);
        if (c == QChar(0x3000) && m.ShowDblSpace) {
            // The double and single space frames use different insets, 2 and 1 pixels. Spaces that
            // stand in for a tab are kept out of the single space case by fromTab.
            DottedRect(p, x1 + 2, top + 2, x2 - 2, top + fh - 2);
        } else if (c == u' ' && !l.fromTab[size_t(e)] && m.ShowSglSpace) {
            // A tab's spaces would otherwise each get a frame of their own.
            DottedRect(p, x1 + 1, top + 1, x2 - 1, top + fh - 1);
        } else if (c == u' ' && l.tabStart[size_t(e)] && m.ShowTAB) {
            // The arrow sits in the cell of the tab's first space, so its length does not grow
            // with the tab.
            const int y = top + fh / 2;
            const int xe = x2 - 1;
            p.drawLine(x1 + 1, y, xe, y);
            p.drawLine(xe, y, xe - 3, y - 3);
            p.drawLine(xe, y, xe - 3, y + 3);
        }
    }
}

void TEditorPainter::PaintRow(QPainter& p, int row, const RowHook& hook) const
{
    const TEditorModel& m = m_model;
    ++rowsPainted;
    const TRowLayout l = Layout(row);
    const int top = RowTop(row);
    const int left = TextLeft();
    const int right = m.ClientWidth();
    const int baseline = top + m.Metrics().Ascent();
    const QRect rowRect(m.LeftOffset(), top, std::max(0, right - m.LeftOffset()), m.LineHeight());
    p.save();
    // Scrolled text begins left of LeftOffset(), and this clip keeps it out of the line number
    // area.
    p.setClipRect(rowRect, Qt::IntersectClip);
    p.fillRect(rowRect, m.Color);
    const QColor textColor = RowTextColor(row);
    int sc1 = 0, sc2 = 0;
    const bool selected = m.SelectionColumns(row, sc1, sc2);
    p.setFont(m.Font());
    p.setPen(textColor);
    const int textEnd = left + l.X(l.textLen);
    if (!selected) {
        DrawRun(p, l, 0, int(l.expanded.size()), left, baseline);
    } else {
        // The selection may reach past the text to the line end, but expIndex has no entries
        // there, so the columns are clamped before the lookup.
        const int s1 = std::clamp(sc1, 0, l.textLen), s2 = std::clamp(sc2, 0, l.textLen);
        const int e1 = l.expIndex[size_t(s1)], e2 = l.expIndex[size_t(s2)];
        DrawRun(p, l, 0, e1, left, baseline);
        DrawRun(p, l, e2, int(l.expanded.size()), left, baseline);
        // Filled after the unselected parts are drawn, so glyphs that reach into the selection are
        // covered before the selected text goes on top.
        p.fillRect(QRect(left + l.xOfExp[size_t(e1)], top, l.xOfExp[size_t(e2)] - l.xOfExp[size_t(e1)], m.LineHeight()),
                   m.SelColor);
        p.setPen(Inverse(textColor));
        DrawRun(p, l, e1, e2, left, baseline);
        // A selected line end shows as one extra cell. A row whose text fills it completely has no
        // line end and gets none.
        if (sc2 > l.textLen && m.RowTextLen(row) < m.RowLen(row))
            p.fillRect(QRect(textEnd, top, m.FontWidth(), m.LineHeight()), m.SelColor);
    }
    DrawLineEndMark(p, row, textEnd, top);
    p.setPen(m.CREOFcolor);
    // The hook runs before the links, so whatever it paints inside an unselected link is covered
    // by that link's background.
    if (hook)
        hook(row, rowRect);
    // Link colouring over the text, then the space and tab marks.
    const QList<TLinkSpan> links = LinkSpans(row);
    if (!links.isEmpty()) {
        QFont linkFont = m.Font();
        for (const TLinkSpan& span : links) {
            const int e1 = l.expIndex[size_t(span.start)];
            const int e2 = l.expIndex[size_t(std::min(span.start + span.length, l.textLen))];
            int x1 = left + l.xOfExp[size_t(e1)];
            if (selected)
                x1 = std::max(x1, rowRect.left());
            const QRect cell(x1, top, left + l.xOfExp[size_t(e2)] - x1, m.LineHeight());
            linkFont.setUnderline(span.underline);
            p.setFont(linkFont);
            // Both ranges are half-open: a selection of columns 3 to 5 does not touch a link
            // starting at 5. A link that is even partly selected keeps the plain and selection
            // colours over its whole length.
            bool spanSelected = selected && span.start < sc2 && span.start + span.length > sc1;
            if (!spanSelected) {
                // Clears the text already drawn here; link glyphs painted straight over it would
                // blend with the old colour at their edges.
                p.fillRect(cell, m.Color);
                p.setPen(m.URLColor);
                DrawRun(p, l, e1, e2, left, baseline);
            }
        }
        p.setFont(m.Font());
    }
    int se1 = 0, se2 = 0;
    if (selected) {
        se1 = l.expIndex[size_t(std::clamp(sc1, 0, l.textLen))];
        se2 = l.expIndex[size_t(std::clamp(sc2, 0, l.textLen))];
    }
    DrawSpaceMarks(p, l, 0, l.textLen, top, se1, se2);
    p.restore();
}

// Trims the requested rows to those on screen. The last row is inclusive: with ClOffsetY() at 10
// and ClLineCount() at 20, rows 10 to 30 can be painted, and a range entirely off screen paints
// nothing.
void TEditorPainter::PaintRows(QPainter& p, int first, int last, const RowHook& hook) const
{
    const TEditorModel& m = m_model;
    const int shownFirst = m.ClOffsetY();
    const int shownLast = std::min(m.LastRow(), m.ClOffsetY() + m.ClLineCount());
    first = std::max(first, shownFirst);
    last = std::min(last, shownLast);
    for (int r = first; r <= last; ++r)
        PaintRow(p, r, hook);
}

// Starts under the same last row that PaintRows() stops at, so the two bounds have to change
// together. It fills from x 0 and therefore covers the gutter as well.
void TEditorPainter::PaintBelowText(QPainter& p) const
{
    const TEditorModel& m = m_model;
    const int lastShown = std::min(m.LastRow(), m.ClOffsetY() + m.ClLineCount());
    const int y = RowTop(lastShown + 1);
    if (y < m.ClientHeight())
        p.fillRect(QRect(0, y, m.ClientWidth(), m.ClientHeight() - y), m.Color);
}

// Clears the gutter even when numbers are off, since PaintRow() does not draw left of
// LeftOffset().
void TEditorPainter::PaintLineNumbers(QPainter& p) const
{
    const TEditorModel& m = m_model;
    const int width = m.LeftOffset();
    p.fillRect(QRect(0, m.TopMargin(), width, m.ClientHeight() - m.TopMargin()), m.Color);
    if (!m.ShowLineNumber())
        return;
    p.setPen(m.CREOFcolor);
    p.drawLine(width - 4, m.TopMargin(), width - 4, m.ClientHeight());
    p.setFont(m.Font());
    const int lastShown = std::min(m.LastRow(), m.ClOffsetY() + m.ClLineCount());
    for (int r = m.ClOffsetY(); r <= lastShown; ++r) {
        const QString number = QString::number(r + 1);
        const int w = m.TextWidth(number);
        // Right-aligned, 3 pixels clear of the rule: with a width of 50 and a 16 pixel number, the
        // text runs from 27 to 43 and the rule stands at 46.
        p.drawText(width - 7 - w, RowTop(r) + m.Metrics().Ascent(), number);
    }
}

void TEditorPainter::PaintTopBand(QPainter& p) const
{
    const TEditorModel& m = m_model;
    p.fillRect(QRect(0, 0, m.ClientWidth(), m.TopMargin()), m.Color);
    if (m.ShowRulerCur) {
        // The band is repainted whole, so the cursor needs no erasing by XOR.
        const int x = TextLeft() + m.ColumnToPixel(m.CurposY(), m.CurposX());
        const int w = std::max(1, m.RulerCurWidth);
        p.fillRect(QRect(x - w / 2, 0, w, std::max(1, m.RulerHeight - w / 2)), m.RulerCurColor);
    }
    if (!m.ShowRuler)
        return;
    p.setPen(m.RulerColor);
    const int fw = m.FontWidth();
    // No tick is drawn for column 0. The scroll offset is rounded to the nearest column: 25 pixels
    // at a width of 10 start at column 3, 5 pixels into the text area.
    const int firstColumn = std::max(1, int(std::lround(double(m.ClOffsetX()) / fw)));
    int lastColumn = int(std::lround(double(m.ClOffsetX() + m.ClientWidth()) / fw));
    lastColumn = std::min(lastColumn, m.WordWrap() ? m.Column() : m.MaxCurposX());
    QFont small = m.Font();
    small.setPointSize(9);
    p.setFont(small);
    // Gives the base line an end point when the loop draws no tick.
    int lastX = TextLeft();
    for (int c = firstColumn; c <= lastColumn; ++c) {
        const int x = TextLeft() + c * fw;
        lastX = x;
        // Every tenth column gets a full-height tick and its number; the others start 4 pixels
        // down.
        if (c % 10 == 0) {
            p.drawLine(x, m.RulerHeight, x, 0);
            p.drawText(x + 2, 1 + QFontMetrics(small).ascent(), QString::number(c));
        } else {
            p.drawLine(x, m.RulerHeight, x, 4);
        }
    }
    p.drawLine(m.LeftOffset(), m.RulerHeight, lastX, m.RulerHeight);
    p.setFont(m.Font());
}

void TEditorPainter::PaintUnderline(QPainter& p) const
{
    const TEditorModel& m = m_model;
    if (!m.ShowUnderLine || m.Selmode())
        return;
    const int row = m.CurposY();
    if (row < m.ClOffsetY() || row > m.ClOffsetY() + m.ClLineCount())
        return;
    // Equals RowTop(row) + FontHeight(), the lower edge of the caret's box.
    const int y = m.TopMargin() + m.FontHeight() + m.LineHeight() * (row - m.ClOffsetY());
    p.setPen(m.UlineColor);
    p.drawLine(m.LeftMargin(), y, m.ClientWidth(), y);
}

void TEditorPainter::PaintCaret(QPainter& p) const
{
    const TEditorModel& m = m_model;
    const int row = m.CurposY();
    if (row < m.ClOffsetY() || row > m.ClOffsetY() + m.ClLineCount())
        return;
    const int x = TextLeft() + m.ColumnToPixel(row, m.CurposX());
    const int y = RowTop(row);
    // No clip is set here, so a caret scrolled off to the left has to be skipped or it would land
    // in the gutter.
    if (x < m.LeftOffset())
        return;
    p.fillRect(QRect(x, y, 2, m.FontHeight()), m.FontColor);
}

// Repaints len characters from column x of row y in other colours and styles, carrying on at
// column 0 of the next row. Line ends count towards len: from column 3 of a row with 5 text
// characters and a length of 6, a len of 5 takes 3 here and 2 from the next row.
void TEditorPainter::PaintOverlay(QPainter& p, int x, int y, int len, const QColor& font, const QColor& back,
                                  bool underline, bool bold, bool italic, const QRect& clip) const
{
    const TEditorModel& m = m_model;
    QFont f = m.Font();
    f.setUnderline(underline);
    f.setBold(bold);
    f.setItalic(italic);
    int column = x;
    for (int row = y; len > 0 && row <= m.LastRow(); ++row) {
        const TRowLayout l = Layout(row);
        const int rowLen = m.RowLen(row);
        const int c1 = std::clamp(column, 0, rowLen);
        const int take = std::min(len, rowLen - c1);
        const int c2 = c1 + std::max(0, take);
        // Has to happen before the visibility test, because rows above the screen use up their
        // share of len too.
        len -= std::max(0, take);
        column = 0;
        if (row < m.ClOffsetY() || row > m.ClOffsetY() + m.ClLineCount())
            continue;
        const int tc1 = std::min(c1, l.textLen), tc2 = std::min(c2, l.textLen);
        const int left = TextLeft();
        const int top = RowTop(row);
        int x1 = left + l.X(tc1);
        int x2 = left + l.X(tc2);
        if (c2 > l.textLen)
            x2 += m.FontWidth(); // the line end's cell
        const QRect cell = QRect(x1, top, x2 - x1, m.FontHeight()).intersected(clip);
        if (cell.isEmpty())
            continue;
        p.save();
        // The cell's edges come from the plain font's layout, so bold or italic glyphs that run
        // wider are cut off rather than spilling over the neighbouring text.
        p.setClipRect(cell, Qt::IntersectClip);
        p.fillRect(cell, back);
        p.setFont(f);
        p.setPen(font);
        DrawRun(p, l, l.expIndex[size_t(tc1)], l.expIndex[size_t(tc2)], left, top + m.Metrics().Ascent());
        DrawSpaceMarks(p, l, tc1, tc2, top, 0, 0);
        p.restore();
    }
}
