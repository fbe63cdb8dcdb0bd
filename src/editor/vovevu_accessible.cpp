/*
 * Presents the editor control to assistive tools through Qt's accessibility interfaces. The
 * factory builds an adapter when Qt asks for one, and that adapter stores no text, caret or
 * selection: it reads them from the live editor during the call. Tools speak in text offsets while
 * the editor works in columns and rows, so the caret, line and geometry calls convert with
 * TextPosOf or TextOffsetOf. Edits go through ReplaceTextRange and are dropped while the editor is
 * read-only. The factory has to be installed before Qt is asked for an editor's interface, or it
 * plays no part in the answer.
 */
#include "editor/vovevu_accessible.h"

#include "editor/vovevu.h"

#include <QScrollBar>

#include <algorithm>

namespace {

QAccessibleInterface* VOVevuAccessibleFactory(const QString& key, QObject* object)
{
    // Qt passes a class name as the key and, when no factory answers, tries again with the base
    // class's name, so a class derived from TVOVevu gets here too.
    if (key == QLatin1String("TVOVevu")) {
        if (auto* editor = qobject_cast<TVOVevu*>(object))
            return new TVOVevuAccessible(editor);
    }
    // Null lets Qt go on to its other factories.
    return nullptr;
}

} // namespace

void InstallVOVevuAccessible()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(VOVevuAccessibleFactory);
}

TVOVevuAccessible::TVOVevuAccessible(TVOVevu* editor) : QAccessibleWidget(editor, QAccessible::EditableText) { }

TVOVevu* TVOVevuAccessible::Editor() const
{
    // The constructor takes only a TVOVevu, which is what this unchecked cast relies on.
    return static_cast<TVOVevu*>(widget());
}

QAccessible::State TVOVevuAccessible::state() const
{
    // Starts from the widget's own state so that flags such as focused or disabled are kept.
    QAccessible::State s = QAccessibleWidget::state();
    const bool readOnly = Editor()->ReadOnly();
    s.readOnly = readOnly;
    s.editable = !readOnly;
    s.multiLine = true;
    s.selectableText = true;
    s.focusable = true;
    return s;
}

QString TVOVevuAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return Editor()->Text();
    return QAccessibleWidget::text(t);
}

void* TVOVevuAccessible::interface_cast(QAccessible::InterfaceType t)
{
    // The class has several bases at different addresses, so the pointer must become the exact
    // interface type before it turns into void*.
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    // Decided anew at each query, so the answer follows ReadOnly as it changes.
    if (t == QAccessible::EditableTextInterface)
        return Editor()->ReadOnly() ? nullptr : static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

// ---- selection and caret --------------------------------------------------------

QList<QPair<int, int>> TVOVevuAccessible::Ranges() const
{
    const TVOVevu* e = Editor();
    QList<QPair<int, int>> ranges;
    if (!e->Selmode())
        return ranges;
    // A box is reported row by row, because its columns are not one continuous run of offsets.
    if (e->BoxSelMode() && e->StreamSelection()) {
        const int top = std::min(e->GCurposY(), e->ECurposY());
        const int bottom = std::max(e->GCurposY(), e->ECurposY());
        for (int r = top; r <= bottom; ++r) {
            int c1 = 0, c2 = 0;
            if (e->SelectionColumns(r, c1, c2)) {
                // Cuts the box at the end of the row's text. Columns 4 to 10 on a row of 6
                // characters give 4 to 6; on a row of 3 characters c2 becomes 3 and the row adds
                // no range.
                c2 = std::min(c2, e->RowTextLen(r));
                if (c2 > c1)
                    ranges.append({e->TextOffsetOf(c1, r), e->TextOffsetOf(c2, r)});
            }
        }
        return ranges;
    }
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    e->GetSelLine(x1, y1, x2, y2);
    const int start = e->TextOffsetOf(x1, y1), end = e->TextOffsetOf(x2, y2);
    // Selection mode can be on with nothing between the two ends; that counts as no selection.
    if (end > start)
        ranges.append({start, end});
    return ranges;
}

void TVOVevuAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    const QList<QPair<int, int>> ranges = Ranges();
    // For a box the index counts the rows that gave a range, not editor rows. A bad index leaves
    // both offsets at 0.
    if (selectionIndex < 0 || selectionIndex >= ranges.size())
        return;
    *startOffset = ranges[selectionIndex].first;
    *endOffset = ranges[selectionIndex].second;
}

int TVOVevuAccessible::selectionCount() const
{
    return int(Ranges().size());
}

void TVOVevuAccessible::addSelection(int startOffset, int endOffset)
{
    // The control holds one selection: a new one replaces it.
    setSelection(0, startOffset, endOffset);
}

void TVOVevuAccessible::removeSelection(int selectionIndex)
{
    // One row of a box can't be dropped alone: any valid index clears the whole selection.
    if (selectionIndex >= 0 && selectionIndex < selectionCount())
        Editor()->ResetSel();
}

void TVOVevuAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // Index 0 is accepted even when nothing is selected yet, which addSelection relies on.
    if (selectionIndex != 0)
        return;
    Editor()->SelectTextRange(startOffset, endOffset);
}

int TVOVevuAccessible::cursorPosition() const
{
    const TVOVevu* e = Editor();
    return e->TextOffsetOf(e->CurposX(), e->CurposY());
}

void TVOVevuAccessible::setCursorPosition(int position)
{
    int x = 0, row = 0;
    Editor()->TextPosOf(position, x, row);
    Editor()->CurSet(x, row, crNormal);
}

// ---- text ------------------------------------------------------------------------

QString TVOVevuAccessible::text(int startOffset, int endOffset) const
{
    return Editor()->TextRange(startOffset, endOffset);
}

int TVOVevuAccessible::characterCount() const
{
    return Editor()->TextLength();
}

QString TVOVevuAccessible::RowAt(int row, int* startOffset, int* endOffset) const
{
    const TVOVevu* e = Editor();
    // textBeforeOffset and textAfterOffset pass row -1 or LastRow() + 1 at the ends of the text;
    // offsets of -1 tell the caller there is no such line.
    if (row < 0 || row > e->LastRow()) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    *startOffset = e->RowStartOffset(row);
    *endOffset = *startOffset + (row == e->LastRow() ? e->RowTextLen(row) : e->RowLen(row));
    // Reads with the same offsets it returns, so string and range agree: a row starting at 10 with
    // RowLen 7 gives [10, 17).
    return e->TextRange(*startOffset, *endOffset);
}

QString TVOVevuAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                        int* endOffset) const
{
    if (boundaryType != QAccessible::LineBoundary)
        return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset, endOffset);
    // The offset just past the last character is valid, as the caret can stand there: with 12
    // characters, 12 passes and 13 fails.
    if (offset < 0 || offset > characterCount()) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    int x = 0, row = 0;
    Editor()->TextPosOf(offset, x, row);
    return RowAt(row, startOffset, endOffset);
}

QString TVOVevuAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                            int* endOffset) const
{
    if (boundaryType != QAccessible::LineBoundary)
        return QAccessibleTextInterface::textBeforeOffset(offset, boundaryType, startOffset, endOffset);
    if (offset < 0 || offset > characterCount()) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    int x = 0, row = 0;
    Editor()->TextPosOf(offset, x, row);
    // From the first row this asks for row -1, which RowAt answers with an empty string.
    return RowAt(row - 1, startOffset, endOffset);
}

QString TVOVevuAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                           int* endOffset) const
{
    if (boundaryType != QAccessible::LineBoundary)
        return QAccessibleTextInterface::textAfterOffset(offset, boundaryType, startOffset, endOffset);
    if (offset < 0 || offset > characterCount()) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    int x = 0, row = 0;
    Editor()->TextPosOf(offset, x, row);
    return RowAt(row + 1, startOffset, endOffset);
}

QString TVOVevuAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    // One font and colour for all of the text: no attribute runs.
    *startOffset = 0;
    *endOffset = characterCount();
    // The same range is given whatever offset is asked for.
    Q_UNUSED(offset);
    return QString();
}

// ---- geometry ----------------------------------------------------------------------

QRect TVOVevuAccessible::characterRect(int offset) const
{
    const TVOVevu* e = Editor();
    if (offset < 0 || offset > characterCount())
        return QRect();
    int x = 0, row = 0;
    e->TextPosOf(offset, x, row);
    int px = 0, py = 0;
    e->GetCurPostoPix(x, row, px, py);
    // The distance to the next column gives the character's real width, for instance 16 when the
    // columns lie at 40 and 56. At the row's end there is no character to measure, so the font's
    // width stands in.
    const int width = x < e->RowTextLen(row) ? e->ColumnToPixel(row, x + 1) - e->ColumnToPixel(row, x) : e->FontWidth();
    return QRect(e->viewport()->mapToGlobal(QPoint(px, py)), QSize(std::max(1, width), e->FontHeight()));
}

int TVOVevuAccessible::offsetAtPoint(const QPoint& point) const
{
    const TVOVevu* e = Editor();
    const QPoint local = e->viewport()->mapFromGlobal(point);
    // A point outside the visible text area belongs to no character.
    if (!e->viewport()->rect().contains(local))
        return -1;
    int column = 0, row = 0;
    e->GetPixtoCurpos(local.x(), local.y(), false, column, row);
    return e->TextOffsetOf(column, row);
}

void TVOVevuAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // Only the start is brought into view; a long substring may run out of it.
    Q_UNUSED(endIndex);
    TVOVevu* e = Editor();
    int x = 0, row = 0;
    e->TextPosOf(startIndex, x, row);
    // The view moves; the caret stays where the user left it.
    const int top = e->ClOffsetY(), shown = std::max(1, e->ClLineCount());
    // Scrolls no further than needed. With top 10 and 5 rows shown, row 7 scrolls by -3 to become
    // the top row, and row 17 by 3 to become the last.
    if (row < top)
        e->ScrollRows(row - top, false);
    else if (row >= top + shown)
        e->ScrollRows(row - (top + shown - 1), false);
    const int px = e->ColumnToPixel(row, x);
    // A column out of view is brought to the middle: px 900 in a width of 400 asks for offset 700,
    // or the maximum if that is less. The inner max keeps the upper bound from falling below 0,
    // which std::clamp does not allow.
    if (px < e->ClOffsetX() || px >= e->ClOffsetX() + e->DwclientX())
        e->SetClOffsetX(std::clamp(px - e->DwclientX() / 2, 0, std::max(e->MaxClOffsetX(), 0)));
    e->viewport()->update();
}

// ---- editing ------------------------------------------------------------------------

void TVOVevuAccessible::deleteText(int startOffset, int endOffset)
{
    // A tool may still hold the editable interface from before the control became read-only, so
    // the edit methods test again.
    if (!Editor()->ReadOnly())
        Editor()->ReplaceTextRange(startOffset, endOffset, QString());
}

void TVOVevuAccessible::insertText(int offset, const QString& text)
{
    // An empty range replaces nothing, which makes this a pure insertion.
    if (!Editor()->ReadOnly())
        Editor()->ReplaceTextRange(offset, offset, text);
}

void TVOVevuAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    if (!Editor()->ReadOnly())
        Editor()->ReplaceTextRange(startOffset, endOffset, text);
}
