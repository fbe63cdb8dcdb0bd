/*
 * Keeps the text as rows and maps between columns, pixels and paragraphs. A row ends in CR LF at a
 * paragraph end, in the end mark at the end of the text, and in neither where it is wrapped.
 * Changes to the rows drop the paragraph index from the changed place on, and ParagraphOf fills it
 * again when asked. Caret moves end in MoveCaretTo, which scrolls, stores the screen position and
 * raises the events. The row tools at the end work on whole paragraphs and write back through
 * PrintText2.
 */
#include "editor/editor_model.h"

#include "platform/messages.h"
#include "editor/editor_font.h"
#include "text/text_file.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kMarkRow = QString(QChar(kEditorEndMark));
const QString kCrLf = QStringLiteral("\r\n");

} // namespace

TEditorModel::TEditorModel() : FMetrics(DefaultEditorFont(12))
{
    // An empty text is one row that holds just the end mark, not a list without rows.
    FLines.Add(kMarkRow);
    // Rows changed from outside (through MutableLines) drop the whole
    // paragraph index; the model's own edits keep what is still valid.
    FLines.SetOnChange([this](TJUStrings*) {
        if (FOwnEdit == 0)
            InvalidateParagraphs(0);
    });
    FitLineNoWidth();
}

TEditorModel::~TEditorModel() = default;

// ---- rows -----------------------------------------------------------------

TJUStrings& TEditorModel::MutableLines()
{
    InvalidateParagraphs(0);
    return FLines;
}

// Length without the line end or end mark: "abc" with CR LF has length 5 and text length 3, while
// a wrapped row counts in full.
int TEditorModel::RowTextLen(int index) const
{
    const QString& r = Row(index);
    if (r.endsWith(kCrLf))
        return int(r.size()) - 2;
    if (!r.isEmpty() && r.back() == QChar(kEditorEndMark))
        return int(r.size()) - 1;
    return int(r.size());
}

// FParaValid is the number of leading entries that still hold. It can only shrink here: with 100
// valid, a change from row 40 on leaves 40.
void TEditorModel::InvalidateParagraphs(int fromRow) const
{
    FParaValid = std::min(FParaValid, std::max(fromRow, 0));
    FRowStartValid = std::min(FRowStartValid, std::max(fromRow, 0));
}

// A row's paragraph number depends only on the line ends above it, so the entry at index stays
// right and those after it go stale.
void TEditorModel::RowPut(int index, const QString& s)
{
    FLines.Put(index, s);
    InvalidateParagraphs(index + 1);
}

void TEditorModel::RowInsert(int index, const QString& s)
{
    // The raised counter keeps the change handler from dropping the whole index; the rows above
    // index stay valid.
    ++FOwnEdit;
    FLines.Insert(index, s);
    --FOwnEdit;
    InvalidateParagraphs(index);
}

void TEditorModel::RowDelete(int index)
{
    ++FOwnEdit;
    FLines.Delete(index);
    --FOwnEdit;
    InvalidateParagraphs(index);
}

void TEditorModel::axLinesClear()
{
    FLines.Clear();
    InvalidateParagraphs(0);
}
void TEditorModel::axLinesInsert(int index, const QString& item)
{
    RowInsert(index, item);
}
int TEditorModel::axLinesAdd(const QString& str)
{
    const int index = FLines.Add(str);
    InvalidateParagraphs(index);
    return index;
}
void TEditorModel::axLinesDelete(int index)
{
    RowDelete(index);
}
void TEditorModel::axLinesAssign(const TStringRows& list)
{
    FLines.Assign(list);
    InvalidateParagraphs(0);
}
void TEditorModel::axLinesAssign2(const TJUStrings& list)
{
    FLines.Assign(list);
    InvalidateParagraphs(0);
}

// The number of line ends above the row. Entries are filled from the last valid one down to the
// row asked for, so repeated calls cost little. Rows "abc" (wrapped), "de" with CR LF and "f" give
// 0, 0 and 1.
int TEditorModel::ParagraphOf(int row) const
{
    const int count = FLines.Count();
    if (count == 0)
        return 0;
    row = std::clamp(row, 0, count - 1);
    if (int(FParaOfRow.size()) < count)
        FParaOfRow.resize(size_t(count) + size_t(count) / 2 + 16);
    if (FParaValid == 0) {
        FParaOfRow[0] = 0;
        FParaValid = 1;
    }
    for (int i = FParaValid; i <= row; ++i)
        FParaOfRow[size_t(i)] = FParaOfRow[size_t(i - 1)] + (RowEndsLF(i - 1) ? 1 : 0);
    FParaValid = std::max(FParaValid, row + 1);
    return FParaOfRow[size_t(row)];
}

// ---- text -----------------------------------------------------------------

void TEditorModel::ResetState()
{
    // The positions are set directly, with no caret events or repaint; that is left to the caller.
    // Undo is emptied as well, because its records point into the old text.
    FCurposX = FCurposY = FGCurposX = FGCurposY = FECurposX = FECurposY = 0;
    FSelStream = FSelAll = false;
    FClOffsetX = FClOffsetY = 0;
    FCaretX = FCaretY = FOldCaretX = FOldCaretY = FRememberX = 0;
    SearchParam.csellength = 0;
    Finsmode = true;
    FUndo.Clear();
    Fmodified = false;
    if (OnChangeModify)
        OnChangeModify(this, false);
    FCanRedo = false;
    if (OnChangeRedoMode)
        OnChangeRedoMode(this, false);
    InvalidateParagraphs(0);
}

void TEditorModel::SetText(const QString& text)
{
    QString value = text;
    // The mark is added unless the text already ends in it, so the last row keeps exactly the mark
    // that RowTextLen takes off.
    if (value.isEmpty() || value.back() != QChar(kEditorEndMark))
        value += QChar(kEditorEndMark);
    ResetState();
    FLines.SetText(value);
    if (FLines.Count() == 0)
        FLines.Add(kMarkRow);
    InvalidateParagraphs(0);
    RefreshLine();
}

void TEditorModel::Clear()
{
    FLines.Clear();
    FLines.Add(kMarkRow);
    ResetState();
    FitLineNoWidth();
    ViewScrollBars();
    ViewUpdateAll();
    ViewCaretMoved();
}

void TEditorModel::ReCreate()
{
    FSelStream = FSelAll = false;
    FLines.Clear();
    FLines.Add(kMarkRow);
    ResetState();
    FitLineNoWidth();
    ViewScrollBars();
    ViewUpdateAll();
}

// Wrapping is switched off first to join the rows into whole paragraphs, because WrapText must see
// a full paragraph to fit it to a new width. Only the second call updates the view.
void TEditorModel::RefreshWrap()
{
    if (!FWordWrap)
        return;
    SetWordWrap(false, false);
    SetWordWrap(true, true);
}

void TEditorModel::RefreshLine()
{
    if (FWordWrap) {
        RefreshWrap();
    } else {
        FitLineNoWidth();
        ViewScrollBars();
        ViewUpdateAll();
    }
}

bool TEditorModel::LoadFromFile(const QString& fileName)
{
    TCharCode code = cdAuto;
    return LoadFromFile2(fileName, code);
}

bool TEditorModel::LoadFromFile2(const QString& fileName, TCharCode& code)
{
    try {
        FLines.LoadFromFile(fileName, code);
        if (FLines.Count() == 0)
            FLines.Add(kMarkRow);
        // The state is reset only after the rows have been read, so a load that throws leaves the
        // caret and the undo records as they were.
        ResetState();
        if (FWordWrap) {
            // The rows come in one per paragraph: wrap them as switching on does.
            FWordWrap = false;
            SetWordWrap(true, true);
        } else {
            FitLineNoWidth();
            ViewScrollBars();
            ViewUpdateAll();
        }
        ViewCaretMoved();
        return code != cdNull;
    } catch (...) {
        return false;
    }
}

QString TEditorModel::LoadFromFile3(const QString& fileName, TCharCode& code, qint64 len)
{
    try {
        return LoadTextFile(fileName, code, len);
    } catch (...) {
        return QString();
    }
}

bool TEditorModel::SaveToFile(const QString& fileName)
{
    // A text without a known character code is saved in FDefCharCode; SaveToFile2 applies the same
    // rule to a code passed to it.
    const TCharCode code = FLines.CharCode() == cdNull ? FDefCharCode : FLines.CharCode();
    return SaveToFile2(fileName, code, FLines.EOLCode());
}

bool TEditorModel::SaveToFile2(const QString& fileName, TCharCode code, TEOLCode eol)
{
    try {
        // A refused write is reported as false: a caller told that the file
        // was saved when it was not would lose the user's text.
        return FLines.SaveToFile(fileName, code == cdNull ? FDefCharCode : code, eol);
    } catch (...) {
        return false;
    }
}

// ---- paragraphs and positions -------------------------------------------

int TEditorModel::GetWrapTopIndex(int index) const
{
    if (index < 1)
        return 0;
    index = std::min(index, LastRow());
    // Walks up while the row above does not end a paragraph, so the cost grows with the rows of
    // this paragraph and not with the text.
    while (index > 0 && !RowIsParagraphEnd(index - 1))
        --index;
    return index;
}

// The last row counts as an end even if it has no line end, so the walk stops there.
int TEditorModel::GetWrapendIndex(int index) const
{
    index = std::clamp(index, 0, LastRow());
    while (index < LastRow() && !RowIsParagraphEnd(index))
        ++index;
    return index;
}

bool TEditorModel::ISInnerWrap(int index) const
{
    if (index < 0 || index > LastRow())
        return false;
    if (!RowIsParagraphEnd(index))
        return true;
    return index >= 2 && !RowIsParagraphEnd(index - 1);
}

// With wrapping on, the value passed in index2 is ignored and replaced by the paragraph's last
// row. With wrapping off index2 stays as it was passed.
void TEditorModel::GetWrapColumn(int& index1, int& index2) const
{
    index1 = std::clamp(index1, 0, LastRow());
    if (FWordWrap) {
        index2 = GetWrapendIndex(index1);
        index1 = GetWrapTopIndex(index1);
    }
}

QString TEditorModel::GetNonWrapStr(int index) const
{
    index = std::clamp(index, 0, LastRow());
    if (!FWordWrap)
        return Row(index).left(RowTextLen(index));
    const int top = GetWrapTopIndex(index);
    const int end = GetWrapendIndex(index);
    QString s;
    for (int i = top; i <= end; ++i)
        s += Row(i);
    // Takes off the ending of the paragraph's last row: two characters for CR LF, one for the end
    // mark.
    s.truncate(s.size() - (RowLen(end) - RowTextLen(end)));
    return s;
}

// With wrapping on, index1 should be the first row of a paragraph, otherwise the first entry holds
// only the rest of it; TransformParagraphs widens the range for this reason. The last paragraph is
// taken whole even where it passes index2.
void TEditorModel::GetNonWrapLine(TJUStrings& list, int index1, int index2) const
{
    list.Clear();
    int i = std::max(index1, 0);
    const int last = std::min(index2, LastRow());
    while (i <= last) {
        if (!FWordWrap) {
            list.Add(Row(i).left(RowTextLen(i)));
            ++i;
            continue;
        }
        const int end = GetWrapendIndex(i);
        QString s;
        for (int r = i; r <= end; ++r)
            s += Row(r);
        s.truncate(s.size() - (RowLen(end) - RowTextLen(end)));
        list.Add(s);
        i = end + 1;
    }
}

// Turns a wrapped position into a column within the paragraph and a paragraph number. Column 3 in
// the third row, below two rows of 10, becomes x = 23. The rows must still be the wrapped ones.
void TEditorModel::WtoNcurpos(int& x, int& y) const
{
    y = std::clamp(y, 0, LastRow());
    int row = y;
    const int para = ParagraphOf(row);
    while (row > 0 && !RowEndsLF(row - 1)) {
        --row;
        x += RowLen(row);
    }
    y = para;
}

void TEditorModel::NtoWcurpos(int& x, int& y) const
{
    // The first row of paragraph y: a binary search over the paragraph index,
    // which is extended only as far as needed.
    const int last = LastRow();
    int row;
    if (y <= 0) {
        row = 0;
    } else if (ParagraphOf(last) < y) {
        row = last;
    } else {
        int lo = 0, hi = last;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (ParagraphOf(mid) < y)
                lo = mid + 1;
            else
                hi = mid;
        }
        row = lo;
    }
    // The reverse of WtoNcurpos: 23 passes two rows of 10 and ends at column 3 of the third. The
    // strict comparison leaves x = 10 at the end of the first row instead of the start of the
    // second.
    while (x > 0 && row < last && x > RowLen(row) && !RowIsParagraphEnd(row)) {
        x -= RowLen(row);
        ++row;
    }
    y = row;
}

// ---- tabs and widths --------------------------------------------------------

int TEditorModel::GetTabCount(int x, QStringView str) const
{
    // The first x characters are counted with the tab itself as the last of them. With FTabCount 4
    // and the tab as third character b is 3, and the result is 2, which reaches column 4.
    const int b = SjisLength(str.left(std::max(0, x)));
    return FTabCount - ((b + FTabCount - 1) % FTabCount);
}

// Tab stops are counted in Shift-JIS bytes from the start of str, so a double-width character
// takes two columns. With FTabCount 4, a tab after "ab" becomes 2 spaces and one after three bytes
// becomes 1. The text passed in must begin at the row start for the stops to fit.
QString TEditorModel::TabtoSpace(QStringView str) const
{
    if (!str.contains(u'\t'))
        return str.toString();
    QString out;
    out.reserve(str.size() + 16);
    int b = 0;
    for (QChar c : str) {
        if (c == u'\t') {
            const int width = FTabCount - ((b + 1 + FTabCount - 1) % FTabCount);
            out += QString(width, u' ');
            b += width;
        } else {
            out += c;
            b += SjisCharLength(c.unicode());
        }
    }
    return out;
}

// Besides the expanded text, fills buff with a pair of pixel values per tab, its left edge and its
// width, closed by -1. Only the first 100 tabs are noted, so v needs room for 201 values; later
// tabs are still expanded.
QString TEditorModel::TabtoSpace2(QStringView str, TTabPointBuff& buff) const
{
    const QString out = TabtoSpace(str);
    int pair = 0;
    int b = 0;
    int outPos = 0;
    for (QChar c : str) {
        if (c == u'\t') {
            const int width = FTabCount - ((b + 1 + FTabCount - 1) % FTabCount);
            if (pair < 100) {
                buff.v[pair * 2] = FMetrics.Width(QStringView(out).left(outPos));
                buff.v[pair * 2 + 1] = FMetrics.Width(QStringView(out).mid(outPos, width));
                ++pair;
            }
            b += width;
            outPos += width;
        } else {
            b += SjisCharLength(c.unicode());
            ++outPos;
        }
    }
    buff.v[pair * 2] = -1;
    return out;
}

QString TEditorModel::TabtoSpc(int index) const
{
    index = std::clamp(index, 0, LastRow());
    return TabtoSpace(Row(index));
}

// The part before the column is expanded from the row start, because the width of a tab depends on
// what stands before it. Columns past the end of the row, which a free caret can reach, count as
// one space each. A row outside the text gives 0.
int TEditorModel::ColumnToPixel(int row, int column) const
{
    if (row < 0 || row > LastRow() || column <= 0)
        return 0;
    const QString& r = Row(row);
    const QStringView part = QStringView(r).left(std::min<qsizetype>(column, r.size()));
    int extra = 0;
    if (column > r.size())
        extra = (column - int(r.size())) * FMetrics.CharWidth(u" ", 0);
    return FMetrics.Width(TabtoSpace(part)) + extra;
}

int TEditorModel::PixelToColumn(int row, int px) const
{
    if (row < 0 || row > LastRow() || px <= 0)
        return 0;
    const int len = RowTextLen(row);
    const QStringView text = QStringView(Row(row)).left(len);
    // Walk the characters with tabs expanded; a boundary is taken when px is
    // before the middle of the character that follows it.
    int x = 0;
    int b = 0;
    for (int i = 0; i < len; ++i) {
        int w;
        const QChar c = text[i];
        if (c == u'\t') {
            const int n = FTabCount - ((b + 1 + FTabCount - 1) % FTabCount);
            w = n * FMetrics.CharWidth(u" ", 0);
            b += n;
        } else {
            w = FMetrics.CharWidth(text, i);
            b += SjisCharLength(c.unicode());
        }
        // The pair's width was already added at its first half, so the second half is passed over
        // and no column between the two is returned.
        if (c.isLowSurrogate())
            continue;
        // For a character 8 pixels wide that starts at 16, px 19 gives the column before it and px
        // 20 the one after.
        if (px < x + (w + 1) / 2)
            return i;
        x += w;
    }
    return len;
}

// ---- wrapping -------------------------------------------------------------

int TEditorModel::WrapWidth() const
{
    int width = FontWidth() * FColumn;
    // With FAutoWrap the window width is the upper limit; otherwise only FColumn counts, even if
    // the rows then run past the window.
    if (FAutoWrap && width >= DwclientX())
        width = DwclientX();
    return width;
}

// The number of units of row that fit the wrap width. The search starts from an estimate in
// half-width columns and the result is then trimmed with the tabs expanded. A window of ten
// columns or less does not wrap at all, which avoids rows of a few characters.
int TEditorModel::FitLength(QStringView row) const
{
    const int length = int(row.size());
    const int wrap = WrapWidth();
    const int minimum = 10 * FontWidth();
    if (FMetrics.Width(row) <= wrap || DwclientX() <= minimum)
        return length;
    int n = std::min(wrap / FontWidth(), length);
    int step = n / 2;
    int lastMove = 0; // +1 increase, -1 decrease
    // Widths of prefixes grow one character at a time, so keep a running sum
    // instead of measuring each prefix from its start.
    while (step > 0 && n < length) {
        const int w = FMetrics.Width(row.left(n));
        if (w < wrap) {
            if (lastMove < 0)
                step /= 2;
            n = std::min(n + step, length);
            lastMove = 1;
        } else if (w == wrap) {
            break;
        } else {
            if (lastMove > 0)
                step /= 2;
            n = std::max(n - step, 0);
            lastMove = -1;
        }
    }
    // The loop above counts a tab as one space, so the row may still be too wide once its tabs are
    // expanded. Characters are dropped one at a time, but not below a width of ten columns.
    while (n > 0) {
        const int w = FMetrics.Width(TabtoSpace(row.left(n)));
        if (w > wrap && w > minimum)
            --n;
        else
            break;
    }
    return n;
}

// Cuts a paragraph into rows that together give back the same text, line end included. Even an
// empty paragraph gives one row.
QStringList TEditorModel::WrapText(const QString& paragraph) const
{
    QStringList rows;
    QStringView rest(paragraph);
    for (;;) {
        const int len = int(rest.size());
        int n = FitLength(rest);
        // A paragraph end may hang over by one character, so that CR LF is not split: of 12
        // characters with the line end, 11 that fit are enough to keep the row whole.
        const int usable = IsParagraphEnd(rest) ? len - 1 : len;
        if (n >= usable || len == 0) {
            rows << rest.toString();
            break;
        }
        if (n > 0 && (rest[n - 1] == u'\r' || rest[n - 1] == QChar(kEditorEndMark)))
            --n;
        // A surrogate pair goes to the next row as a whole.
        if (n > 0 && rest[n - 1].isHighSurrogate())
            --n;
        if (n <= 0) {
            // Not even one character fits: keep one anyway so that wrapping ends.
            n = (rest[0].isHighSurrogate() && len > 1) ? 2 : 1;
        }
        rows << rest.left(n).toString();
        rest = rest.mid(n);
    }
    return rows;
}

// Wraps the paragraphs touched by rows first to last again after an edit and returns the last row
// they now take. Caret, anchor, selection end and the optional tracked position keep their place
// in the text. trackX and trackY go together: if trackX is given, trackY is read too.
int TEditorModel::RewrapRange(int first, int last, int* trackX, int* trackY)
{
    first = std::clamp(first, 0, LastRow());
    last = std::clamp(last, first, LastRow());
    // An edit may have made room at the end of the row above in the same paragraph, so that row is
    // wrapped again as well.
    int start = first;
    if (start > 0 && !RowIsParagraphEnd(start - 1))
        --start;
    const int end = GetWrapendIndex(last);
    // Caret offset from the range start, so it keeps its place in the text.
    const auto offsetOf = [&](int x, int y) -> int {
        // -1 marks a position outside the range, which placeAt treats apart.
        if (y < start || y > end)
            return -1;
        int off = x;
        for (int r = start; r < y; ++r)
            off += RowLen(r);
        return off;
    };
    const int caretOff = offsetOf(FCurposX, FCurposY);
    const int anchorOff = offsetOf(FGCurposX, FGCurposY);
    const int endOff = offsetOf(FECurposX, FECurposY);
    const int trackOff = trackX ? offsetOf(*trackX, *trackY) : -1;
    QStringList rows;
    // The new rows are complete before the list is touched, so a failure here leaves the text as
    // it was.
    try {
        QString paragraph;
        for (int r = start; r <= end; ++r) {
            paragraph += Row(r);
            if (IsParagraphEnd(paragraph)) {
                rows += WrapText(paragraph);
                paragraph.clear();
            }
        }
        if (!paragraph.isEmpty())
            rows += WrapText(paragraph);
    } catch (...) {
        MessageOK(QStringLiteral("CLineError"));
        return end;
    }
    const int oldCount = end - start + 1;
    const int newCount = int(rows.size());
    FLines.BeginUpdate();
    // Rows that exist are overwritten and only the difference is inserted or deleted: going from 3
    // rows to 5 takes three Puts and two inserts.
    for (int i = 0; i < newCount; ++i) {
        if (i < oldCount)
            FLines.Put(start + i, rows[i]);
        else
            RowInsert(start + i, rows[i]);
    }
    try {
        // Deleting from the bottom keeps the indexes of the rows still to be deleted right.
        for (int i = oldCount - 1; i >= newCount; --i)
            RowDelete(start + i);
    } catch (...) {
        MessageOK(QStringLiteral("WrapLineError2"));
    }
    FLines.EndUpdate();
    InvalidateParagraphs(start);
    const auto placeAt = [&](int off, int& x, int& y) {
        if (off < 0) {
            // A position below the range moves with the change in row count; one above it stays.
            if (y > end)
                y += newCount - oldCount;
            return;
        }
        int r = start;
        while (r < start + newCount - 1) {
            const int len = RowLen(r);
            // An offset at the very end of a wrapped row stays on that row, but behind a line end
            // it is column 0 of the next. With rows of 10, offset 10 is column 10 of the first row
            // and 23 is column 3 of the third.
            if (off < len || (off == len && !IsParagraphEnd(Row(r))))
                break;
            off -= len;
            ++r;
        }
        x = off;
        y = r;
    };
    placeAt(caretOff, FCurposX, FCurposY);
    placeAt(anchorOff, FGCurposX, FGCurposY);
    placeAt(endOff, FECurposX, FECurposY);
    if (trackX)
        placeAt(trackOff, *trackX, *trackY);
    return start + newCount - 1;
}

// ---- geometry ---------------------------------------------------------------

void TEditorModel::SetFont(const QFont& font)
{
    FMetrics.SetFont(font);
    FitLineNoWidth();
    if (FWordWrap)
        RefreshWrap();
    else
        ViewUpdateAll();
}

int TEditorModel::LineHeight() const
{
    // In percent a font height of 16 and a spacing of 25 give 20; otherwise the spacing is added
    // as pixels.
    if (FLineSpaceUnit == uPercent)
        return FontHeight() + RoundHalfEven(FontHeight() * FLineSpace / 100.0);
    return FontHeight() + FLineSpace;
}

void TEditorModel::SetClientSize(int width, int height)
{
    if (width == FClientWidth && height == FClientHeight)
        return;
    const bool widthChanged = width != FClientWidth;
    FClientWidth = width;
    FClientHeight = height;
    // Only a new width can change the wrapping, and only while the window width limits it.
    if (widthChanged && FWordWrap && FAutoWrap)
        RefreshWrap();
    ViewScrollBars();
}

// Counts only rows that fit in full, and may be 0 in a very low window.
int TEditorModel::ClLineCount() const
{
    return std::max(0, DwclientY() / std::max(1, LineHeight()));
}

// Rows to keep between the caret and the edge of the view, at least 1: a limit of 10 percent with
// 30 rows gives 4.
int TEditorModel::KeepAwayMargin() const
{
    return RoundHalfEven(double(FVertScrollLimit) * ClLineCount() / 100.0) + 1;
}

// The highest top row. With 30 visible rows, a margin of 4 and 100 rows in the text it is 73,
// which leaves three blank rows under the last one. Up to 27 rows need no scrolling.
int TEditorModel::MaxClOffsetY() const
{
    const int n = ClLineCount();
    const int margin = KeepAwayMargin();
    const int rows = FLines.Count();
    if (n >= rows + margin - 1)
        return 0;
    return std::max(0, rows - (n - margin) - 1);
}

int TEditorModel::MaxClOffsetX() const
{
    int width = FWordWrap ? WrapWidth() + FontWidth() * 2 : MaxCurposX() * FontWidth();
    // Wrapped rows never pass the wrap width; an unwrapped caret row longer
    // than the free-caret limit stays reachable with the bar.
    if (!FWordWrap)
        width = std::max(width, ColumnToPixel(FCurposY, RowTextLen(FCurposY)) + FontWidth() * 2);
    return std::max(0, width - DwclientX());
}

void TEditorModel::SetClOffsetY(int top)
{
    top = std::clamp(top, 0, std::max(0, LastRow()));
    if (top == FClOffsetY)
        return;
    FClOffsetY = top;
    ViewScrollBars();
    ViewUpdateAll();
}

void TEditorModel::SetClOffsetX(int x)
{
    x = std::max(0, x);
    if (x == FClOffsetX)
        return;
    FClOffsetX = x;
    ViewScrollBars();
    ViewUpdateAll();
}

void TEditorModel::SetDpiFactors(qreal x, qreal y)
{
    FDpiX = x > 0 ? x : 1.0;
    FDpiY = y > 0 ? y : 1.0;
    FitLineNoWidth();
}

// Widens the line number column in steps of 10 and narrows it only when more than one and a half
// digits are spare, so it does not jump back and forth at a change of digits. With a digit width
// of 8, a gap of 7 and 3 columns the floor is 31; 1000 rows need 39 and give 41, 999 rows keep 41,
// and 99 rows go back to 31.
void TEditorModel::FitLineNoWidth()
{
    const int old = FLineNoWidth;
    if (!FShowLineNumber) {
        FLineNoWidth = 0;
    } else {
        const int digit = FMetrics.Width(u"0");
        const int gap = int(std::lround(7 * FDpiX));
        const int floorWidth = std::min(digit * FLineNoColumn, 100) + gap;
        const int needed = FMetrics.Width(QString::number(FLines.Count())) + gap;
        int width = std::max(FLineNoWidth, floorWidth);
        while (width < needed)
            width += 10;
        while (width - 10 >= floorWidth && width - needed > digit * 3 / 2)
            width -= 10;
        FLineNoWidth = width;
    }
    if (old != FLineNoWidth)
        ViewUpdateAll();
}

// ---- properties -----------------------------------------------------------------

void TEditorModel::SetWordWrap(bool value, bool update)
{
    if (value == FWordWrap)
        return;
    try {
        // The hit is forgotten without repainting, because its row and column mean nothing once
        // the rows are rebuilt.
        SearchParam.csellength = 0;
        // Columns beyond the text would be counted as characters by the conversions below, so the
        // caret is first brought back to the text.
        if (FFreeCaretMode) {
            FCurposX = std::min(FCurposX, RowTextLen(FCurposY));
            if (!Selmode()) {
                FGCurposX = FCurposX;
                FGCurposY = FCurposY;
            }
        }
        if (value) {
            int cx = FCurposX, cy = FCurposY, gx = FGCurposX, gy = FGCurposY;
            QStringList rows;
            const int count = FLines.Count();
            for (int i = 0; i < count; ++i)
                rows += WrapText(Row(i));
            FLines.BeginUpdate();
            FLines.RawStrings().Rows() = rows;
            // The list of objects must stay as long as the list of rows; objects attached to
            // single rows are dropped by the rebuild.
            FLines.RawStrings().Objects().fill(nullptr, rows.size());
            FLines.EndUpdate();
            FWordWrap = true;
            // NtoWcurpos looks up paragraphs among the new rows, so the old index must be gone
            // before the positions are converted.
            InvalidateParagraphs(0);
            NtoWcurpos(cx, cy);
            NtoWcurpos(gx, gy);
            FCurposX = cx;
            FCurposY = cy;
            FGCurposX = gx;
            FGCurposY = gy;
        } else {
            int cx = FCurposX, cy = FCurposY, gx = FGCurposX, gy = FGCurposY;
            // The positions are converted while the wrapped rows still exist, since the row
            // lengths are lost once they are joined.
            WtoNcurpos(cx, cy);
            WtoNcurpos(gx, gy);
            QStringList rows;
            QString paragraph;
            const int count = FLines.Count();
            for (int i = 0; i < count; ++i) {
                paragraph += Row(i);
                if (IsParagraphEnd(Row(i)) || i == count - 1) {
                    rows << paragraph;
                    paragraph.clear();
                }
            }
            FLines.BeginUpdate();
            FLines.RawStrings().Rows() = rows;
            FLines.RawStrings().Objects().fill(nullptr, rows.size());
            FLines.EndUpdate();
            FWordWrap = false;
            InvalidateParagraphs(0);
            FCurposX = cx;
            FCurposY = cy;
            FGCurposX = gx;
            FGCurposY = gy;
        }
        FECurposX = FCurposX;
        FECurposY = FCurposY;
        FClOffsetX = 0;
        FitLineNoWidth();
        if (update) {
            // The anchor is kept. MoveCaretTo repaints everything only when it scrolls, so without
            // a scroll the new rows have to be painted here.
            if (!MoveCaretTo(FCurposX, FCurposY, crNormal, false))
                ViewUpdateAll();
        }
        ViewScrollBars();
    } catch (...) {
        MessageOK(QStringLiteral("Error:OC004"));
    }
}

void TEditorModel::SetAutoWrap(bool value)
{
    if (value == FAutoWrap)
        return;
    FAutoWrap = value;
    if (FWordWrap)
        RefreshWrap();
}

void TEditorModel::SetColumn(int value)
{
    if (value == FColumn)
        return;
    // At least ten columns, in line with the smallest width that FitLength works with.
    FColumn = std::max(value, 10);
    if (FWordWrap)
        RefreshWrap();
}

void TEditorModel::SetTabCount(int value)
{
    // A tab size of at least 1 keeps the remainder in TabtoSpace from dividing by zero.
    FTabCount = std::clamp(value, 1, 8);
}

void TEditorModel::SetLineSpace(int value)
{
    FLineSpace = std::clamp(value, 0, 100);
    ViewScrollBars();
    ViewUpdateAll();
}

void TEditorModel::SetLineSpaceUnit(TLineSizeUnit unit)
{
    FLineSpaceUnit = unit;
    ViewScrollBars();
    ViewUpdateAll();
}

void TEditorModel::SetTopMargin(int value)
{
    FTopMargin = int(std::lround(std::clamp(value, 0, 30) * FDpiY));
    ViewUpdateAll();
}

void TEditorModel::SetLeftMargin(int value)
{
    FLeftMargin = int(std::lround(std::clamp(value, 0, 30) / FDpiX));
    ViewUpdateAll();
}

void TEditorModel::SetShowLineNumber(bool value)
{
    FShowLineNumber = value;
    FitLineNoWidth();
    ViewUpdateAll();
}

void TEditorModel::SetLineNoColumn(int value)
{
    FLineNoColumn = std::clamp(value, 1, 5);
    FitLineNoWidth();
}

void TEditorModel::Setmodified(bool value)
{
    if (value == Fmodified)
        return;
    Fmodified = value;
    if (OnChangeModify)
        OnChangeModify(this, value);
}

// ---- caret ------------------------------------------------------------------------

bool TEditorModel::CurSet(int x, int y, TMoveMode mode)
{
    x = std::max(0, x);
    if (FFreeCaretMode)
        x = std::min(x, MaxCurposX());
    y = std::clamp(y, 0, LastRow());
    const QString& r = Row(y);
    // A position between the halves of a surrogate pair goes to the front of the pair.
    if (x > 0 && x < r.size() && r[x].isLowSurrogate() && r[x - 1].isHighSurrogate())
        --x;
    // This is what CurSet adds to MoveCaretTo: the hit highlight and the selection end before the
    // caret moves.
    RemoveHitHighlight();
    if (Selmode())
        ResetSel();
    const bool moves = x != FCurposX || y != FCurposY;
    const bool scrolled = MoveCaretTo(x, y, mode, true);
    if (!moves) {
        // MoveCaretTo reports only real moves; CurSet always reports once.
        FireSelectionChange();
        if (OnMoveCaret)
            OnMoveCaret(this);
    }
    return scrolled;
}

// Clamps the position, scrolls as far as the mode asks, and updates the caret's screen position.
// The result tells whether the view scrolled, and is false after an exception too. Without
// setAnchor the selection's anchor and end are left to the caller. The value of step names the
// stage reached for the error message.
bool TEditorModel::MoveCaretTo(int x, int row, TMoveMode mode, bool setAnchor)
{
    const char* step = "001";
    try {
        row = std::clamp(row, 0, LastRow());
        if (FFreeCaretMode)
            x = std::clamp(x, 0, MaxCurposX());
        else
            x = std::clamp(x, 0, RowTextLen(row));
        const int oldRow = FCurposY;
        FCurposX = x;
        FCurposY = row;
        step = "002";
        const int absX = ColumnToPixel(row, x);
        const int oldTop = FClOffsetY;
        const int oldLeft = FClOffsetX;
        const int dw = DwclientX();
        const int caretPix = absX - FClOffsetX;
        // Within 3 pixels of either edge the view shifts so that the caret stands HorzStep()
        // before the right edge: with a step of 100, a view of 400 and the caret at 500, the
        // offset becomes 200.
        if (caretPix + 3 > dw || caretPix < 3)
            FClOffsetX = std::max(0, absX + HorzStep() - dw);
        step = "003";
        const int n = ClLineCount();
        const int margin = KeepAwayMargin();
        const int m = n - margin;
        const int rows = FLines.Count();
        int top = FClOffsetY;
        switch (mode) {
        case crNormal:
            // The caret keeps its distance from the edges. With 30 visible rows and a margin of 4,
            // row 50 above a top of 60 gives 47, and row 100 below it gives 74; rows 61 to 86 do
            // not scroll.
            if (row <= top)
                top = std::max(0, row - margin + 1);
            else if (row > top + m)
                top = std::max(0, row - m);
            break;
        case crSetCenter:
        case crSetTop:
            // With 30 visible rows, crSetCenter puts the caret 15 rows below the top and crSetTop
            // 6, so a search hit shows some text above it.
            top = mode == crSetCenter ? row - n / 2 : row - (n - int(0.8 * n));
            top = std::max(0, top);
            if (top >= rows - m)
                top = std::max(0, rows - m);
            break;
        }
        step = "004";
        // Ends on the same limit as MaxClOffsetY, so the caret cannot leave the view further down
        // than the scroll bar allows.
        if (n >= rows + margin - 1)
            top = 0;
        else if (top >= rows - m)
            top = std::max(0, rows - m - 1);
        FClOffsetY = top;
        step = "005";
        if (setAnchor) {
            FGCurposX = FECurposX = FCurposX;
            FGCurposY = FECurposY = FCurposY;
        }
        FRememberX = absX;
        FOldCaretX = FCaretX;
        FOldCaretY = FCaretY;
        FCaretX = absX - FClOffsetX + LeftOffset();
        FCaretY = (FCurposY - FClOffsetY) * LineHeight() + FTopMargin;
        step = "006";
        const bool scrolled = top != oldTop || FClOffsetX != oldLeft;
        if (scrolled) {
            ViewScrollBars();
            ViewUpdateAll();
        } else if (oldRow != FCurposY) {
            // Without a scroll only the rows the caret left and entered are painted again.
            ViewUpdateRows(oldRow, oldRow);
            ViewUpdateRows(FCurposY, FCurposY);
        }
        SearchParam.ChangeFindSt = true;
        ViewCaretMoved();
        // The events are raised only when the caret's screen position or row has changed; CurSet
        // raises them itself for a call that does not move.
        if (FCaretX != FOldCaretX || FCaretY != FOldCaretY || oldRow != FCurposY) {
            if (OnSelectionChange)
                OnSelectionChange(this);
            ViewSelectionChanged();
            if (OnMoveCaret)
                OnMoveCaret(this);
        }
        return scrolled;
    } catch (...) {
        MessageOK(QStringLiteral("Error:OC006\r") + QString::fromLatin1(step));
        return false;
    }
}

// The first extending move takes the old position as anchor, later ones keep the anchor they find.
// If the caret comes back to the anchor, the selection is off again. oldX and oldY must be read
// before the caret moves.
void TEditorModel::MoveCaretExtending(int x, int y, bool extend, int oldX, int oldY)
{
    MoveCaretTo(x, y, crNormal, !extend);
    if (extend) {
        if (!FSelStream) {
            FGCurposX = oldX;
            FGCurposY = oldY;
        }
        FECurposX = FCurposX;
        FECurposY = FCurposY;
        FSelStream = !(FGCurposX == FECurposX && FGCurposY == FECurposY);
        FireSelectionChange();
    }
}

void TEditorModel::SetHome()
{
    const bool extend = ViewExtendHeld();
    const int oldX = FCurposX, oldY = FCurposY;
    if (Selmode() && !extend)
        ResetSel();
    FSelAll = false;
    FClOffsetX = FClOffsetY = 0;
    MoveCaretExtending(0, 0, extend, oldX, oldY);
    ViewScrollBars();
    ViewUpdateAll();
}

// Does nothing when the caret is already at the end and nothing is selected. The last row is
// scrolled into view before the move, so MoveCaretTo has little left to adjust.
void TEditorModel::SetEnd()
{
    const int row = LastRow();
    const int x = RowTextLen(row);
    if (FCurposX == x && FCurposY == row && !Selmode())
        return;
    const bool extend = ViewExtendHeld();
    const int oldX = FCurposX, oldY = FCurposY;
    if (Selmode() && !extend)
        ResetSel();
    FSelAll = false;
    FClOffsetY = MaxClOffsetY();
    MoveCaretExtending(x, row, extend, oldX, oldY);
    ViewScrollBars();
    ViewUpdateAll();
}

int TEditorModel::GetCurIndex(QString& str) const
{
    str = TabtoSpace(QStringView(Row(FCurposY)).left(FCurposX));
    return int(str.size());
}

// The caret's column as displayed, in Shift-JIS bytes from 0: after "a" and a tab with FTabCount 4
// it is 4.
int TEditorModel::DispCurposX2() const
{
    QString s;
    GetCurIndex(s);
    return SjisLength(s);
}

void TEditorModel::GetPixtoCurpos(int x, int y, bool lineSetOnly, int& column, int& row) const
{
    const int dy = std::max(0, y - FTopMargin);
    // A point above the text gives the top visible row, and one below gives the last row that fits
    // in full, so a result does not lie under the lower edge.
    row = std::min(FClOffsetY + ClLineCount() - 1, dy / LineHeight() + FClOffsetY);
    row = std::clamp(row, 0, LastRow());
    column = lineSetOnly ? 0 : PixelToColumn(row, x + FClOffsetX - LeftOffset());
}

// The result is not clamped, so a position scrolled out of the view gives values outside the
// window, negative ones included.
void TEditorModel::GetCurPostoPix(int x, int y, int& px, int& py) const
{
    px = ColumnToPixel(y, x) + LeftOffset() - FClOffsetX;
    py = (y - FClOffsetY) * LineHeight() + FTopMargin;
}

// ---- row tools -------------------------------------------------------------------

namespace {

bool IsTrimSpace(QChar c, bool ideographic)
{
    return c == u' ' || c == u'\t' || (ideographic && c == QChar(0x3000));
}

} // namespace

void TEditorModel::ReplaceRowsForTool(int& index1, int& index2, const QStringList& lines)
{
    // The end mark follows the last row, so a range that reaches the end of the text gets no line
    // end after its last line. Two lines "a" and "b" are written with a CR LF after each in
    // mid-text, but only after "a" at the end.
    const bool textEnd = index2 >= LastRow();
    QString text;
    for (int i = 0; i < lines.size(); ++i) {
        text += lines[i];
        if (i + 1 < lines.size() || !textEnd)
            text += kCrLf;
    }
    PrintText2(text, index1, index2);
    ViewUpdateAll();
}

// Runs transform once per paragraph, on the text without its line end. With wrapping on, the range
// is widened to whole paragraphs first, and index1 and index2 pass the new range on to the caller
// through ReplaceRowsForTool.
void TEditorModel::TransformParagraphs(int& index1, int& index2,
                                       const std::function<QString(const QString&)>& transform)
{
    index1 = std::clamp(index1, 0, LastRow());
    index2 = std::clamp(index2, index1, LastRow());
    if (FWordWrap) {
        index1 = GetWrapTopIndex(index1);
        index2 = GetWrapendIndex(index2);
    }
    TJUStrings paragraphs;
    GetNonWrapLine(paragraphs, index1, index2);
    QStringList lines;
    for (int i = 0; i < paragraphs.Count(); ++i)
        lines << transform(paragraphs.Get(i));
    ReplaceRowsForTool(index1, index2, lines);
}

namespace {

// A text of nothing but spaces becomes empty: the first loop runs up to b and the second then
// stops at once.
QString trimmed(const QString& s, bool left, bool right, bool wordF)
{
    qsizetype a = 0, b = s.size();
    if (left)
        while (a < b && IsTrimSpace(s[a], wordF))
            ++a;
    if (right)
        while (b > a && IsTrimSpace(s[b - 1], wordF))
            --b;
    return s.mid(a, b - a);
}

} // namespace

void TEditorModel::MoveStr(int& index1, int& index2, TMoveState state, int clm)
{
    TransformParagraphs(index1, index2, [state, clm](const QString& paragraph) {
        // The old indent goes first, so aligning twice gives the same result. For clm 20 and a
        // text of 6 bytes, centring puts 7 spaces in front and right alignment 14. A text wider
        // than clm gets none, and any other state leaves it at the left edge.
        QString s = trimmed(paragraph, true, true, true);
        if (!s.isEmpty()) {
            const int w = SjisLength(s);
            if (state == msCenter)
                s.prepend(QString(std::max(0, (clm - w) / 2), u' '));
            else if (state == msRight)
                s.prepend(QString(std::max(0, clm - w), u' '));
        }
        return s;
    });
}

void TEditorModel::LineTabtoSpc(int& index1, int& index2)
{
    // Tab stops are counted from the paragraph's start here, not from the start of each wrapped
    // row.
    TransformParagraphs(index1, index2, [this](const QString& paragraph) { return TabtoSpace(paragraph); });
}

// With wordF the ideographic space U+3000 is trimmed like a space or tab; without it that
// character stays.
void TEditorModel::TrimRows(int& index1, int& index2, bool left, bool right, bool wordF)
{
    TransformParagraphs(index1, index2, [left, right, wordF](const QString& paragraph) {
        return trimmed(paragraph, left, right, wordF);
    });
}

void TEditorModel::JUTrimLeft(int& index1, int& index2, bool wordF)
{
    TrimRows(index1, index2, true, false, wordF);
}
void TEditorModel::JUTrimRight(int& index1, int& index2, bool wordF)
{
    TrimRows(index1, index2, false, true, wordF);
}
void TEditorModel::JUTrim(int& index1, int& index2, bool wordF)
{
    TrimRows(index1, index2, true, true, wordF);
}
