// Selection, clipboard, editing primitives and the undo history of the
// editor model.
#include "editor/editor_model.h"

#include "platform/messages.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

namespace {

// Two characters long; steps such as at + 2 and entryX + 2 in this file rely on that length.
const QString kCrLf = QStringLiteral("\r\n");

// Strict order in the text, row before column. Equal positions are not less, which the range tests
// below use to tell an exact hit on an end from a position beyond it.
bool PosLess(int x1, int y1, int x2, int y2)
{
    return y1 < y2 || (y1 == y2 && x1 < x2);
}

// Every CR, LF or CR LF becomes CR LF, and stray end marks are dropped, so
// that inserted text can never break the row structure.
QString NormaliseLineEnds(const QString& text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            out += kCrLf;
            // The LF of a CR LF pair is skipped here, so "a\r\nb" keeps one line break instead of
            // gaining a second.
            if (i + 1 < size && text[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n') {
            out += kCrLf;
        } else if (c != QChar(kEditorEndMark)) {
            out += c;
        }
    }
    return out;
}

} // namespace

// ---- positions ------------------------------------------------------------------

void TEditorModel::NormalisePos(int& x, int& y) const
{
    // Brings a position back into the text. A column past the row's length is carried into the
    // following rows; one between CR and LF goes back in front of the CR. With "abc\r\n" (text 3,
    // length 5), column 4 becomes 3, while column 7 becomes column 2 of the next row. The last row
    // has no next row to carry into, so its column is capped at its text.
    const int last = LastRow();
    y = std::clamp(y, 0, last);
    x = std::max(0, x);
    while (y < last && x > RowTextLen(y)) {
        if (x >= RowLen(y)) {
            x -= RowLen(y);
            ++y;
        } else {
            x = RowTextLen(y);
            break;
        }
    }
    if (y == last)
        x = std::min(x, RowTextLen(y));
}

void TEditorModel::AdvancePos(int& x, int& y, int n) const
{
    // Moves forward by n characters, a line end counting as two, and stops at the end of the text
    // if n is larger. A step that uses up a row exactly stays on that row: from column 1 of
    // "abc\r\n", n = 4 gives column 5, not column 0 of the next row. ReplaceRange normalises such
    // a result.
    const int last = LastRow();
    NormalisePos(x, y);
    while (n > 0) {
        const int avail = (y == last ? RowTextLen(y) : RowLen(y)) - x;
        if (n <= avail) {
            x += n;
            return;
        }
        if (y == last) {
            x = RowTextLen(y);
            return;
        }
        n -= avail;
        ++y;
        x = 0;
    }
}

void TEditorModel::ReplaceRange(int x1, int y1, int& x2, int& y2, const QString& text)
{
    // All text changes except the box edits go through here. The touched rows are joined into one
    // string around the new text, cut again at the line ends, and written over the old rows. The
    // ends may come in either order, text must use CR LF, and x2, y2 return the position after the
    // new text. No undo record is made here, so callers save one with EditSave.
    NormalisePos(x1, y1);
    NormalisePos(x2, y2);
    if (PosLess(x2, y2, x1, y1)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const QString prefix = Row(y1).left(x1);
    const QString suffix = Row(y2).mid(x2);
    const QString content = prefix + text + suffix;
    QStringList pieces;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype at = content.indexOf(kCrLf, pos);
        if (at < 0) {
            if (pos < content.size())
                pieces << content.mid(pos);
            break;
        }
        // The piece keeps its CR LF, as stored rows do. Removing column 1 of "ab\r\n" up to column
        // 1 of "cd\r\n" gives the content "ad\r\n", hence one piece for two old rows and a delta
        // of -1.
        pieces << content.mid(pos, at + 2 - pos);
        pos = at + 2;
    }
    // Where the new text ends, in piece coordinates.
    int endOff = int(prefix.size() + text.size());
    int endPiece = 0;
    // With >=, an end that falls right behind a line end moves to the start of the next piece.
    // Prefix "a", text "x\r\n" and suffix "b\r\n" give offset 4 in a first piece of size 4, so the
    // end is column 0 of the second piece.
    while (endPiece < pieces.size() - 1 && endOff >= pieces[endPiece].size()) {
        endOff -= int(pieces[endPiece].size());
        ++endPiece;
    }
    const int oldCount = y2 - y1 + 1;
    const int newCount = int(pieces.size());
    const int delta = newCount - oldCount;
    // Caret, anchor and selection end keep their place in the text.
    const int suffixStart = int(pieces.isEmpty() ? 0 : pieces.back().size() - suffix.size());
    // Positions before the range stay, those inside it or on its end go to the end of the new
    // text, those further right on the last old row move with the suffix, and lower rows shift by
    // delta. Replacing columns 1 to 3 of "hello" by "X" gives suffixStart 2, so a caret at 4 lands
    // on 2 + (4 - 3) = 3, still in front of the "o".
    const auto keep = [&](int& x, int& y) {
        if (PosLess(x, y, x1, y1))
            return;
        if (!PosLess(x2, y2, x, y)) {
            x = endOff;
            y = y1 + endPiece;
        } else if (y == y2) {
            x = suffixStart + (x - x2);
            y = y1 + newCount - 1;
        } else {
            y += delta;
        }
    };
    keep(FCurposX, FCurposY);
    keep(FGCurposX, FGCurposY);
    keep(FECurposX, FECurposY);
    FLines.BeginUpdate();
    for (int i = 0; i < newCount; ++i) {
        if (i < oldCount)
            FLines.Put(y1 + i, pieces[i]);
        else
            RowInsert(y1 + i, pieces[i]);
    }
    // Surplus rows go from the bottom up, so the indices still to be deleted stay valid.
    for (int i = oldCount - 1; i >= newCount; --i)
        RowDelete(y1 + i);
    // The text keeps at least one row, holding the end mark; LastRow() and the clamps against it
    // depend on that.
    if (FLines.Count() == 0)
        FLines.Add(QString(QChar(kEditorEndMark)));
    FLines.EndUpdate();
    InvalidateParagraphs(y1);
    int ex = endOff, ey = y1 + endPiece;
    // Without any piece the old rows are gone altogether, so the end is the start of whatever row
    // now stands at y1, or of the last row.
    if (newCount == 0) {
        ex = 0;
        ey = std::min(y1, LastRow());
    }
    // Wrapping again can move the end to another row, so ex and ey are handed in to be carried
    // along before they are returned.
    if (FWordWrap)
        RewrapRange(y1, std::max(y1, y1 + newCount - 1), &ex, &ey);
    x2 = ex;
    y2 = ey;
}

void TEditorModel::ReplaceLogical(int x1, int y1, int len, const QString& text, int& endX, int& endY)
{
    // Undo records hold positions in unwrapped lines (see EditSave), so the start is turned into a
    // wrapped row position first. Then len characters, line ends included, are replaced by text;
    // len 0 is a plain insertion and an empty text a plain deletion. endX and endY come back as
    // row positions, not as line positions.
    if (FWordWrap)
        NtoWcurpos(x1, y1);
    int x2 = x1, y2 = y1;
    AdvancePos(x2, y2, len);
    ReplaceRange(x1, y1, x2, y2, text);
    endX = x2;
    endY = y2;
}

void TEditorModel::AfterEdit(int firstRow)
{
    // Common last step of an edit, run when the rows and the caret are already in their new state.
    // The rows from firstRow to the bottom of the view are redrawn here just when MoveCaretTo
    // returns false.
    FitLineNoWidth();
    ViewScrollBars();
    if (!MoveCaretTo(FCurposX, FCurposY, crNormal, true))
        ViewUpdateRows(std::max(0, std::min(firstRow, LastRow())), FClOffsetY + ClLineCount());
}

// ---- selection -----------------------------------------------------------------

void TEditorModel::FireSelectionChange()
{
    if (OnSelectionChange)
        OnSelectionChange(this);
    ViewSelectionChanged();
}

void TEditorModel::SetBoxSelMode(bool value)
{
    if (value == FBoxSelMode)
        return;
    // The selection is dropped while the old mode still holds, because the same two ends cover
    // different text as a box than as a stream.
    if (Selmode())
        ResetSel();
    FBoxSelMode = value;
}

void TEditorModel::SelectAll()
{
    // An empty text has nothing to select, so neither the flags nor the listeners are touched.
    if (FLines.Count() == 1 && RowTextLen(0) == 0)
        return;
    RemoveHitHighlight();
    // The whole text is marked by this flag alone. The anchor and end fields keep their old
    // values, which is why GetSelLine and the other queries test FSelAll before they read those
    // fields.
    FSelAll = true;
    FSelStream = false;
    FBoxSelMode = false;
    SearchParam.ChangeFindSt = true;
    ViewUpdateAll();
    FireSelectionChange();
}

void TEditorModel::ResetSel()
{
    // The selected rows and the FSelAll flag are read before they are cleared; afterwards nothing
    // would tell which rows have to lose their highlight. Listeners are told even if there was no
    // selection.
    const bool had = Selmode();
    int x1, y1, x2, y2;
    GetSelLine(x1, y1, x2, y2);
    const bool all = FSelAll;
    FSelStream = false;
    FSelAll = false;
    FGCurposX = FECurposX = FCurposX;
    FGCurposY = FECurposY = FCurposY;
    RemoveHitHighlight();
    SearchParam.ChangeFindSt = true;
    if (had) {
        if (all)
            ViewUpdateAll();
        else
            ViewUpdateRows(y1, y2);
    }
    FireSelectionChange();
}

bool TEditorModel::GetSelLine(int& x1, int& y1, int& x2, int& y2) const
{
    // Gives the selection with its earlier end first. Without one, both ends are the caret and the
    // result is false, so callers may still use the values as a position.
    if (FSelAll) {
        x1 = 0;
        y1 = 0;
        y2 = LastRow();
        x2 = RowTextLen(y2);
        return true;
    }
    if (!FSelStream) {
        x1 = x2 = FCurposX;
        y1 = y2 = FCurposY;
        return false;
    }
    x1 = FGCurposX;
    y1 = FGCurposY;
    x2 = FECurposX;
    y2 = FECurposY;
    if (PosLess(x2, y2, x1, y1)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // An end at column 0 is reported as the end of the row above, line break included. A selection
    // down to column 0 of row 5 thus ends at RowLen(4) on row 4: the text is the same, but row 5
    // is not counted. In a box, column 0 is a real edge and stays.
    if (x2 == 0 && y2 > y1 && !FBoxSelMode) {
        --y2;
        x2 = RowLen(y2);
    }
    return true;
}

void TEditorModel::SetSelLine(int x1, int y1, int x2, int y2)
{
    if (Selmode())
        ResetSel();
    y1 = std::clamp(y1, 0, LastRow());
    y2 = std::clamp(y2, 0, LastRow());
    x1 = std::clamp(x1, 0, RowTextLen(y1));
    // An end at or behind the line end means the line break is selected too, which is expressed as
    // column 0 of the next row, since the caret is not placed between text and line end.
    if (y2 < LastRow() && RowIsParagraphEnd(y2) && x2 >= RowLen(y2)) {
        x2 = 0;
        ++y2;
    }
    x2 = std::clamp(x2, 0, RowTextLen(y2));
    FGCurposX = x1;
    FGCurposY = y1;
    // The selection end is copied from the caret after the move, so it matches the position the
    // caret really reached.
    MoveCaretTo(x2, y2, crNormal, false);
    FECurposX = FCurposX;
    FECurposY = FCurposY;
    FSelStream = true;
    ViewUpdateRows(std::min(y1, y2), std::max(y1, y2));
    FireSelectionChange();
}

void TEditorModel::ExtendSelection(int x, int y)
{
    // With no running selection the caret's place before the move becomes the anchor. Later calls
    // leave the anchor alone and move the other end, and coming back to the anchor ends the
    // selection.
    if (!FSelStream) {
        FSelAll = false;
        FGCurposX = FCurposX;
        FGCurposY = FCurposY;
    }
    const int oldEnd = FECurposY;
    MoveCaretTo(x, y, crNormal, false);
    FECurposX = FCurposX;
    FECurposY = FCurposY;
    FSelStream = !(FGCurposX == FECurposX && FGCurposY == FECurposY);
    // Moving a box edge changes the highlighted columns of rows all over the box, whereas a stream
    // changes just between its old and new end.
    if (FBoxSelMode)
        ViewUpdateAll();
    else
        ViewUpdateRows(std::min(oldEnd, FECurposY), std::max(oldEnd, FECurposY));
    FireSelectionChange();
}

QString TEditorModel::GetStr(int x1, int y1, int x2, int y2) const
{
    y1 = std::clamp(y1, 0, LastRow());
    y2 = std::clamp(y2, 0, LastRow());
    // For a box, the parameters give the rows alone; the side edges come from the anchor and end
    // fields. They are compared in pixels because characters differ in width and one column number
    // is not the same place in each row.
    if (FBoxSelMode && FSelStream) {
        if (y2 < y1)
            std::swap(y1, y2);
        const int px1 = ColumnToPixel(FGCurposY, FGCurposX);
        const int px2 = ColumnToPixel(FECurposY, FECurposX);
        const int left = std::min(px1, px2), right = std::max(px1, px2);
        QString out;
        for (int r = y1; r <= y2; ++r) {
            const int c1 = PixelToColumn(r, left);
            const int c2 = PixelToColumn(r, right);
            // Rows whose text ends left of the box add no line, not even an empty one. Each row
            // taken ends with CR LF, the form that InsertBox splits again.
            if (ColumnToPixel(r, RowTextLen(r)) < left)
                continue;
            out += Row(r).mid(c1, std::max(0, c2 - c1)) + kCrLf;
        }
        return out;
    }
    if (PosLess(x2, y2, x1, y1)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // A row may be read including its line end, except the last one, whose end mark must not get
    // into the result.
    const auto cap = [&](int x, int y) { return std::clamp(x, 0, y == LastRow() ? RowTextLen(y) : RowLen(y)); };
    x1 = cap(x1, y1);
    x2 = cap(x2, y2);
    if (y1 == y2)
        return Row(y1).mid(x1, x2 - x1);
    // Rows carry their own line ends, so they are joined without a separator, and a row broken by
    // word wrap adds no line break.
    QString out = Row(y1).mid(x1);
    for (int r = y1 + 1; r < y2; ++r)
        out += Row(r);
    out += Row(y2).left(x2);
    return out;
}

QString TEditorModel::SelText() const
{
    int x1, y1, x2, y2;
    if (!GetSelLine(x1, y1, x2, y2))
        return QString();
    return GetStr(x1, y1, x2, y2);
}

void TEditorModel::SetSelLength(int n)
{
    if (Selmode())
        ResetSel();
    // Selects n characters from the caret, backwards when n is negative, with a line end counting
    // as two. From column 2 with n = -5 below "abc\r\n", two characters are used up in the row, x
    // becomes 5 on the row above with 3 left, and the end is column 2, before the "c".
    // NormalisePos then corrects a stop between CR and LF.
    int x = FCurposX, y = FCurposY;
    if (n >= 0) {
        AdvancePos(x, y, n);
    } else {
        int left = -n;
        while (left > 0) {
            if (x >= left) {
                x -= left;
                break;
            }
            if (y == 0) {
                x = 0;
                break;
            }
            left -= x;
            --y;
            x = RowLen(y);
        }
        NormalisePos(x, y);
    }
    FGCurposX = FCurposX;
    FGCurposY = FCurposY;
    MoveCaretTo(x, y, crNormal, false);
    FECurposX = FCurposX;
    FECurposY = FCurposY;
    FSelStream = !(FGCurposX == FECurposX && FGCurposY == FECurposY);
    ViewUpdateAll();
    FireSelectionChange();
}

bool TEditorModel::IsSelected(int x, int row) const
{
    if (FSelAll)
        return true;
    if (!FSelStream)
        return false;
    // The box edges are turned into columns separately for this row. In both modes the end itself
    // is outside, so a caret on the end of a selection is not in it.
    if (FBoxSelMode) {
        const int top = std::min(FGCurposY, FECurposY), bottom = std::max(FGCurposY, FECurposY);
        if (row < top || row > bottom)
            return false;
        const int px1 = ColumnToPixel(FGCurposY, FGCurposX);
        const int px2 = ColumnToPixel(FECurposY, FECurposX);
        const int c1 = PixelToColumn(row, std::min(px1, px2));
        const int c2 = PixelToColumn(row, std::max(px1, px2));
        return x >= c1 && x < c2;
    }
    int x1 = FGCurposX, y1 = FGCurposY, x2 = FECurposX, y2 = FECurposY;
    if (PosLess(x2, y2, x1, y1)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    return !PosLess(x, row, x1, y1) && PosLess(x, row, x2, y2);
}

bool TEditorModel::SelectionColumns(int row, int& c1, int& c2) const
{
    if (row < 0 || row > LastRow())
        return false;
    // Gives the half-open column span to highlight, c1 up to but not including c2, and false when
    // it is empty. Line ends count as selected on rows the selection runs past: from column 2 of
    // row 1 to column 1 of row 3, row 1 gives 2 to RowLen(1), row 2 its full length and row 3
    // gives 0 to 1.
    if (FSelAll) {
        c1 = 0;
        c2 = row == LastRow() ? RowTextLen(row) : RowLen(row);
        return c2 > c1;
    }
    if (!FSelStream)
        return false;
    if (FBoxSelMode) {
        const int top = std::min(FGCurposY, FECurposY), bottom = std::max(FGCurposY, FECurposY);
        if (row < top || row > bottom)
            return false;
        const int px1 = ColumnToPixel(FGCurposY, FGCurposX);
        const int px2 = ColumnToPixel(FECurposY, FECurposX);
        c1 = PixelToColumn(row, std::min(px1, px2));
        c2 = PixelToColumn(row, std::max(px1, px2));
        return c2 > c1;
    }
    int x1 = FGCurposX, y1 = FGCurposY, x2 = FECurposX, y2 = FECurposY;
    if (PosLess(x2, y2, x1, y1)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (row < y1 || row > y2)
        return false;
    c1 = row == y1 ? x1 : 0;
    c2 = row == y2 ? x2 : RowLen(row);
    return c2 > c1;
}

bool TEditorModel::IsInnerSelect(int px, int py) const
{
    if (!Selmode())
        return false;
    int column, row;
    GetPixtoCurpos(px, py, false, column, row);
    return IsSelected(column, row);
}

int TEditorModel::CharClass(char32_t c)
{
    // The values are labels that WordSel compares for equality; their size means nothing. ASCII
    // punctuation not listed below shares class 0 with letters and digits, so "foo-bar.c" is one
    // word, while blanks, control characters, brackets, colons and angle signs part words.
    if (c < 0x80) {
        if (QChar::isLetterOrNumber(c) || c == u'_')
            return 0;
        if (c == u' ' || c == u'<' || c == u':' || c == u'>' || c == u'(' || c == u')' || c < 0x20)
            return 3;
        return 0;
    }
    if (c >= 0xff61 && c <= 0xff9f)
        return 4;
    // Full-width digits and letters are picked out before the wider 0xff01 to 0xff5e test further
    // down, which would otherwise put them with the punctuation.
    if ((c >= 0xff10 && c <= 0xff19) || (c >= 0xff21 && c <= 0xff3a) || (c >= 0xff41 && c <= 0xff5a))
        return 6;
    if ((c >= 0x30a0 && c <= 0x30ff) || (c >= 0x31f0 && c <= 0x31ff))
        return c == 0x30fb ? 7 : 8;
    if (c >= 0x3040 && c <= 0x309f)
        return 9;
    // This test has to precede the 0x3000 to 0x303f range, since 0x3005 lies in it but should join
    // the ideographs.
    if ((c >= 0x4e00 && c <= 0x9fff) || (c >= 0x3400 && c <= 0x4dbf) || (c >= 0xf900 && c <= 0xfaff)
        || (c >= 0x20000 && c <= 0x3ffff) || c == 0x3005)
        return 10;
    if ((c >= 0x3000 && c <= 0x303f) || (c >= 0xff01 && c <= 0xff5e) || (c >= 0xffe0 && c <= 0xffe6))
        return 7;
    const QChar::Category cat = QChar::category(c);
    if (cat >= QChar::Symbol_Math && cat <= QChar::Symbol_Other)
        return 11;
    if (QChar::isLetterOrNumber(c))
        return 0;
    return 12;
}

void TEditorModel::WordSel()
{
    if (Selmode())
        ResetSel();
    const QString& row = Row(FCurposY);
    const int len = RowTextLen(FCurposY);
    if (len == 0)
        return;
    // A caret behind the last character takes that character's word. The search stays in this row,
    // so a word broken by word wrap is selected up to the break.
    const int at = std::min(FCurposX, len - 1);
    // Either half of a surrogate pair yields the class of the full character, so the growing run
    // cannot stop in the middle of a pair.
    const auto classAt = [&](int i) {
        char32_t c = row[i].unicode();
        if (row[i].isHighSurrogate() && i + 1 < len)
            c = QChar::surrogateToUcs4(row[i], row[i + 1]);
        else if (row[i].isLowSurrogate() && i > 0)
            c = QChar::surrogateToUcs4(row[i - 1], row[i]);
        return CharClass(c);
    };
    // The run grows both ways while the class stays the same. In "foo (bar)" with the caret at
    // column 5, a stays 5 and b stops at 8, on the bracket.
    const int cls = classAt(at);
    int a = at, b = at + 1;
    while (a > 0 && classAt(a - 1) == cls)
        --a;
    while (b < len && classAt(b) == cls)
        ++b;
    FGCurposX = a;
    FGCurposY = FCurposY;
    MoveCaretTo(b, FCurposY, crNormal, false);
    FECurposX = FCurposX;
    FECurposY = FCurposY;
    FSelStream = true;
    ViewUpdateRows(FCurposY, FCurposY);
    FireSelectionChange();
}

QString TEditorModel::GetLimWord(int& posx, int& posy, const QString& limStr) const
{
    // Returns the word around the position and moves the position to the start of the next word,
    // so repeated calls walk through the text. With "ab, cd", column 1 and "," in limStr, the
    // result is "ab" and posx becomes 4. Blank, tab, "|" and line ends part words whatever limStr
    // holds.
    const auto bounding = [&](QChar c) {
        return c == u' ' || c == u'|' || c == u'\t' || limStr.contains(c) || c == u'\r' || c == u'\n'
               || c == QChar(kEditorEndMark);
    };
    posy = std::clamp(posy, 0, LastRow());
    posx = std::clamp(posx, 0, RowLen(posy));
    QString before;
    int x = posx, y = posy;
    for (;;) {
        while (x > 0 && !bounding(Row(y)[x - 1])) {
            --x;
            before.prepend(Row(y)[x]);
        }
        // A row that does not end its paragraph was broken by word wrap, so the word may go on in
        // the row above. The forward search below crosses such breaks in the same way.
        if (x == 0 && y > 0 && !RowIsParagraphEnd(y - 1)) {
            --y;
            x = RowLen(y);
            continue;
        }
        break;
    }
    QString after;
    x = posx;
    y = posy;
    for (;;) {
        const QString& r = Row(y);
        while (x < r.size() && !bounding(r[x])) {
            after += r[x];
            ++x;
        }
        if (x >= r.size() && y < LastRow() && !IsParagraphEnd(r)) {
            ++y;
            x = 0;
            continue;
        }
        break;
    }
    // Past the bounding characters that follow.
    for (;;) {
        const QString& r = Row(y);
        while (x < RowTextLen(y) && bounding(r[x]))
            ++x;
        if (x >= RowTextLen(y) && y < LastRow()) {
            ++y;
            x = 0;
            // The skip ends at a row that begins with a word character; a row that begins with a
            // delimiter, or is empty, is searched in turn. Since y grows on each pass, the loop
            // ends at the last row at the latest.
            if (!bounding(Row(y).isEmpty() ? QChar(kEditorEndMark) : Row(y)[0]))
                break;
            continue;
        }
        break;
    }
    posx = x;
    posy = y;
    return before + after;
}

QString TEditorModel::JUSplit(QString& str, const QString& delimiter)
{
    // Takes the first field off str and leaves the rest: "a,b,c" returns "a" and leaves "b,c". An
    // absent or empty delimiter returns everything and empties str, so "a" and "a," give the same
    // result.
    const qsizetype at = delimiter.isEmpty() ? -1 : str.indexOf(delimiter);
    if (at < 0) {
        QString all = str;
        str.clear();
        return all;
    }
    QString head = str.left(at);
    str = str.mid(at + delimiter.size());
    return head;
}

// ---- clipboard -------------------------------------------------------------------

void TEditorModel::TxtCopy()
{
    if (FCaretScrollFix)
        MoveCaretTo(FCurposX, FCurposY, crNormal, false);
    if (!Selmode())
        return;
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(SelText());
}

void TEditorModel::Cut()
{
    if (!Selmode())
        return;
    // The copy comes first because DeleteSelection removes both the text and the selection it is
    // read from.
    TxtCopy();
    DeleteSelection();
    if (OnChange)
        OnChange(this);
}

void TEditorModel::Paste()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString text = clipboard ? clipboard->text() : QString();
    // With no text on the clipboard the method ends before the selection is deleted, so nothing is
    // lost.
    if (text.isEmpty())
        return;
    if (Selmode())
        DeleteSelection();
    if (FBoxSelMode)
        InsertBox(NormaliseLineEnds(text));
    else
        InsertAtCaret(text);
    if (OnChange)
        OnChange(this);
}

void TEditorModel::ClearSelection()
{
    DeleteSelection();
    if (OnChange)
        OnChange(this);
}

// ---- editing -----------------------------------------------------------------------

void TEditorModel::InsertAtCaret(const QString& raw)
{
    QString text = NormaliseLineEnds(raw);
    if (text.isEmpty())
        return;
    RemoveHitHighlight();
    int x = FCurposX, y = FCurposY;
    // A free caret can stand right of the text. The gap is filled with blanks that become part of
    // the insertion and its undo record: with 3 characters of text and the caret at column 6,
    // three blanks go in front and the insertion starts at column 3.
    if (FFreeCaretMode && x > RowTextLen(y)) {
        text.prepend(QString(x - RowTextLen(y), u' '));
        x = RowTextLen(y);
        FCurposX = x;
    }
    // Saved before the rows change, because EditSave converts the position using the rows as they
    // are at the call.
    EditSave(uaInsert, text, x, y);
    int x2 = x, y2 = y;
    ReplaceRange(x, y, x2, y2, text);
    FCurposX = x2;
    FCurposY = y2;
    FSelStream = FSelAll = false;
    AfterEdit(y);
}

void TEditorModel::DeleteSelection(bool rewrap)
{
    // OnChange is left to the callers, so that an edit made of several steps can report once. With
    // rewrap false just AfterEdit is skipped, for a caller that edits on at once; ReplaceRange
    // still wraps the rows again.
    if (!Selmode())
        return;
    if (FBoxSelMode && FSelStream) {
        DeleteBoxSelection(rewrap);
        return;
    }
    int x1, y1, x2, y2;
    GetSelLine(x1, y1, x2, y2);
    const QString str = GetStr(x1, y1, x2, y2);
    FSelAll = false;
    FSelStream = false;
    RemoveHitHighlight();
    EditSave(uaDelete, str, x1, y1);
    ReplaceRange(x1, y1, x2, y2, QString());
    FCurposX = x2;
    FCurposY = y2;
    FGCurposX = FECurposX = FCurposX;
    FGCurposY = FECurposY = FCurposY;
    if (rewrap)
        AfterEdit(y1);
    FireSelectionChange();
}

void TEditorModel::DeleteBoxSelection(bool rewrap)
{
    const int top = std::min(FGCurposY, FECurposY), bottom = std::max(FGCurposY, FECurposY);
    const int px1 = ColumnToPixel(FGCurposY, FGCurposX);
    const int px2 = ColumnToPixel(FECurposY, FECurposX);
    const int left = std::min(px1, px2), right = std::max(px1, px2);
    FSelAll = false;
    FSelStream = false;
    RemoveHitHighlight();
    QString record;
    int topX = PixelToColumn(top, left), topY = top;
    // Going upwards, the wrapped rows above are still uncut when a position is converted, so it
    // counts their full text. That fits putting the pieces back from the top, when the upper ones
    // are already in place again.
    for (int r = bottom; r >= top; --r) {
        const int c1 = PixelToColumn(r, left);
        // Capped at the text, so the line end stays and rows are not joined. A row without text
        // inside the box adds no entry.
        const int c2 = std::min(PixelToColumn(r, right), RowTextLen(r));
        if (c1 >= c2)
            continue;
        const QString piece = Row(r).mid(c1, c2 - c1);
        QString row = Row(r);
        row.remove(c1, c2 - c1);
        FLines.Put(r, row);
        int lx = c1, ly = r;
        if (FWordWrap)
            WtoNcurpos(lx, ly);
        record.prepend(QStringLiteral("%1,%2,%3,").arg(lx).arg(ly).arg(piece.size()) + piece);
    }
    InvalidateParagraphs(top);
    int lx = topX, ly = topY;
    if (FWordWrap)
        WtoNcurpos(lx, ly);
    EditSave(uaBoxdelete, record, topX, topY);
    if (FWordWrap) {
        FCurposX = topX;
        FCurposY = topY;
        RewrapRange(top, bottom);
    } else {
        FCurposX = std::min(topX, RowTextLen(topY));
        FCurposY = topY;
    }
    FGCurposX = FECurposX = FCurposX;
    FGCurposY = FECurposY = FCurposY;
    if (rewrap)
        AfterEdit(top);
    FireSelectionChange();
}

void TEditorModel::InsertBox(const QString& text)
{
    try {
        QStringList lines = text.split(kCrLf);
        // A closing line end does not count as another line, so "ab\r\ncd\r\n" fills two rows.
        if (lines.size() > 1 && lines.back().isEmpty())
            lines.removeLast();
        int startRow = FCurposY;
        // The lines are lined up on this pixel position, not on a column number, because
        // characters can differ in width.
        const int px = ColumnToPixel(FCurposY, FCurposX);
        const int space = std::max(1, FMetrics.CharWidth(u" ", 0));
        QString record;
        QString overRecord;
        int endX = FCurposX, endY = FCurposY;
        int firstX = -1, firstY = startRow;
        for (int i = 0; i < lines.size(); ++i) {
            int r = startRow + i;
            QString lead;
            int entryX = 0, entryY = 0;
            if (r > LastRow()) {
                // Rows are added at the end: the new line end belongs to the entry.
                r = LastRow();
                lead = kCrLf;
                entryX = RowTextLen(r);
                entryY = r;
                // The last row is split behind its text: the upper part gets the line end, and the
                // rest, with the end mark, becomes the new last row that receives the line.
                QString row = Row(r);
                row.insert(entryX, kCrLf);
                FLines.Put(r, row.left(entryX + 2));
                RowInsert(r + 1, row.mid(entryX + 2));
                r += 1;
                startRow = r - i;
            }
            const int width = ColumnToPixel(r, RowTextLen(r));
            int column;
            QString pad;
            if (width < px) {
                column = RowTextLen(r);
                // A row too short is filled with blanks, rounded to the nearest whole one: for px
                // 100, width 70 and a blank of 8 this is (30 + 4) / 8 = 4.
                pad = QString((px - width + space / 2) / space, u' ');
            } else {
                column = PixelToColumn(r, px);
            }
            QString row = Row(r);
            if (!Finsmode && pad.isEmpty()) {
                // In overwrite mode as many characters give way as the line brings, but not beyond
                // the row's text, so a line end is never overwritten.
                const int over = std::min<int>(int(lines[i].size()), RowTextLen(r) - column);
                if (over > 0) {
                    int lx = column, ly = r;
                    if (FWordWrap)
                        WtoNcurpos(lx, ly);
                    overRecord += QStringLiteral("%1,%2,%3,").arg(lx).arg(ly).arg(over) + row.mid(column, over);
                    row.remove(column, over);
                }
            }
            const QString piece = pad + lines[i];
            row.insert(column, piece);
            FLines.Put(r, row);
            InvalidateParagraphs(r);
            if (lead.isEmpty()) {
                entryX = column;
                entryY = r;
            }
            int lx = entryX, ly = entryY;
            if (FWordWrap)
                WtoNcurpos(lx, ly);
            // The length covers the added line end, the fill blanks and the line, so undoing the
            // entry takes all of them out. An entry for an added row starts at the end of the row
            // above it.
            record += QStringLiteral("%1,%2,%3,").arg(lx).arg(ly).arg(lead.size() + piece.size()) + lead + piece;
            if (firstX < 0) {
                firstX = column;
                firstY = r;
            }
            endX = column + int(piece.size());
            endY = r;
        }
        InvalidateParagraphs(0);
        // The overwritten text is saved before the inserted text. Undo works from the newest
        // record, so the insertion is out before the old characters return to their places.
        if (!overRecord.isEmpty())
            EditSave(uaBoxdelete, overRecord, firstX, firstY);
        EditSave(uaBoxInsert, record, firstX, firstY);
        FCurposX = endX;
        FCurposY = endY;
        if (FWordWrap)
            RewrapRange(firstY, endY);
        AfterEdit(firstY);
    } catch (...) {
        MessageOK(QStringLiteral("Error:OC009"));
    }
}

void TEditorModel::TextPaste(const QString& s)
{
    // AfterEdit is left out here since InsertAtCaret runs it. Unlike Paste, the text goes in as a
    // stream even in box mode.
    if (Selmode())
        DeleteSelection(false);
    InsertAtCaret(s);
    if (OnChange)
        OnChange(this);
}

void TEditorModel::PrintText(const QString& raw, int x1, int y1, int x2, int y2)
{
    const QString str = NormaliseLineEnds(raw);
    // A negative start coordinate is taken from the selection anchor. A negative y2 means a pure
    // insertion at the start, and a negative x2 means up to and including the line end of row y2.
    if (x1 < 0)
        x1 = FGCurposX;
    if (y1 < 0)
        y1 = FGCurposY;
    y1 = std::clamp(y1, 0, LastRow());
    x1 = std::clamp(x1, 0, RowTextLen(y1));
    // The selection flags must be off before GetStr is called below; with a box selection still
    // active it would return the box instead of this range.
    if (Selmode()) {
        FSelStream = FSelAll = false;
        ViewUpdateAll();
    }
    RemoveHitHighlight();
    if (y2 < 0) {
        x2 = x1;
        y2 = y1;
    } else {
        y2 = std::clamp(y2, 0, LastRow());
        if (x2 < 0 || (!FWordWrap && x2 > RowLen(y2))) {
            if (y2 >= LastRow()) {
                x2 = RowTextLen(LastRow());
                y2 = LastRow();
            } else {
                // The line end is included by ending at the start of the next row: y2 = 3 with x2
                // = -1 becomes column 0 of row 4. On the last row the end of the text is used.
                x2 = 0;
                ++y2;
            }
        } else if (FWordWrap) {
            // The end column may be counted across the wrapped rows of a line. With rows of 10
            // characters, x2 = 25 becomes column 5 two rows further down.
            while (y2 < LastRow() && x2 > RowLen(y2) && !RowIsParagraphEnd(y2)) {
                x2 -= RowLen(y2);
                ++y2;
            }
        }
    }
    NormalisePos(x1, y1);
    NormalisePos(x2, y2);
    if (PosLess(x2, y2, x1, y1)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const QString old = GetStr(x1, y1, x2, y2);
    // Deletion and insertion are saved at the same position and in this order, which lets
    // ApplyEditRecord undo the replacement in one step.
    EditSave(uaDelete, old, x1, y1);
    EditSave(uaInsert, str, x1, y1);
    ReplaceRange(x1, y1, x2, y2, str);
    FCurposX = x2;
    FCurposY = y2;
    AfterEdit(y1);
    ViewUpdateAll();
    if (OnChange)
        OnChange(this);
}

void TEditorModel::PrintText2(const QString& raw, int& index1, int& index2)
{
    const QString str = NormaliseLineEnds(raw);
    // Replaces the full rows index1 to index2 by the text, or inserts before index1 when index2 is
    // negative. On return the two indices give the range of rows affected.
    index1 = std::clamp(index1, 0, LastRow());
    RemoveHitHighlight();
    if (Selmode())
        FSelStream = FSelAll = false;
    const int oldCount = FLines.Count();
    int removed = 0;
    int x2 = 0, y2 = index1;
    if (index2 >= 0) {
        index2 = std::clamp(index2, index1, LastRow());
        removed = index2 - index1 + 1;
        // The last row has no row below whose start could be the end of the range, so the end of
        // its text is used.
        if (index2 >= LastRow()) {
            y2 = LastRow();
            x2 = RowTextLen(y2);
        } else {
            y2 = index2 + 1;
            x2 = 0;
        }
    }
    const QString old = GetStr(0, index1, x2, y2);
    EditSave(uaDelete, old, 0, index1);
    EditSave(uaInsert, str, 0, index1);
    ReplaceRange(0, index1, x2, y2, str);
    FClOffsetX = 0;
    FitLineNoWidth();
    ViewScrollBars();
    // A changed row count shifts what follows, so the range runs to the bottom of the view.
    // Otherwise it covers the replaced rows: index1 = 4 with two rows and a closing line end gives
    // index2 = 4 + 2 - 1 = 5.
    if (FLines.Count() != oldCount) {
        index2 = std::min(LastRow(), FClOffsetY + ClLineCount() - 1);
    } else {
        const bool endsWithEnd = str.endsWith(kCrLf) || str.endsWith(QChar(kEditorEndMark));
        index2 = endsWithEnd ? index1 + removed - 1 : index1 + removed;
        index2 = std::max(index2, index1);
    }
    if (OnChange)
        OnChange(this);
}

void TEditorModel::LineDelTop()
{
    if (FSelStream) {
        DeleteSelection();
        return;
    }
    FSelAll = false;
    // The span from the line's start to the caret is made a selection and deleted as one. With the
    // caret already at the start, the flag stays off and DeleteSelection does nothing.
    const int top = FWordWrap ? GetWrapTopIndex(FCurposY) : FCurposY;
    FGCurposX = 0;
    FGCurposY = top;
    FECurposX = FCurposX;
    FECurposY = FCurposY;
    FSelStream = !(top == FCurposY && FCurposX == 0);
    DeleteSelection();
}

void TEditorModel::LineDelEnd()
{
    if (FSelStream) {
        DeleteSelection();
        return;
    }
    FSelAll = false;
    const int end = FWordWrap ? GetWrapendIndex(FCurposY) : FCurposY;
    FGCurposX = FCurposX;
    FGCurposY = FCurposY;
    // The selection stops in front of the line end, so the next line is not pulled up.
    FECurposX = RowTextLen(end);
    FECurposY = end;
    FSelStream = !(end == FCurposY && FECurposX == FCurposX);
    if (FSelStream) {
        // The caret is put back to its old row and column after the deletion, then normalised
        // because the row may have become shorter or been wrapped again.
        const int cx = FCurposX, cy = FCurposY;
        DeleteSelection();
        FCurposX = cx;
        FCurposY = cy;
        NormalisePos(FCurposX, FCurposY);
        MoveCaretTo(FCurposX, FCurposY, crNormal, true);
    }
}

// ---- undo --------------------------------------------------------------------------

void TEditorModel::SetCanRedo(bool value)
{
    if (value == FCanRedo)
        return;
    FCanRedo = value;
    if (OnChangeRedoMode)
        OnChangeRedoMode(this, value);
}

bool TEditorModel::EditSave(TUndoAction action, const QString& str, int posx, int posy)
{
    // An empty text changes nothing, so it leaves no record and no modified mark. Otherwise the
    // text counts as modified even when recording is off.
    if (str.isEmpty())
        return true;
    Setmodified(true);
    if (!FUndoRec || FUndo.Limit() == 0)
        return true;
    bool stored = false;
    try {
        // Column -1 stands for the earlier end of the current selection.
        if (posx == -1) {
            posx = FGCurposX;
            posy = FGCurposY;
            if (PosLess(FECurposX, FECurposY, posx, posy)) {
                posx = FECurposX;
                posy = FECurposY;
            }
        }
        // Stored as a position in the unwrapped line, so the record still fits after the rows have
        // been wrapped at another width.
        if (FWordWrap)
            WtoNcurpos(posx, posy);
        stored = FUndo.Push(TUndoRecord{action, posx, posy, str});
    } catch (...) {
        MessageOK(QStringLiteral("Error:OC001"));
    }
    // A new edit makes the undone steps inapplicable, so the redo side is emptied whether or not
    // the record was stored.
    FUndo.ClearRedo();
    SetCanRedo(false);
    return stored;
}

void TEditorModel::RedoSave(TUndoAction action, bool undoF)
{
    try {
        FUndo.MoveNewest(undoF, action);
    } catch (...) {
        MessageOK(undoF ? QStringLiteral("Error:OC001_2") : QStringLiteral("Error:OC001_3"));
    }
}

bool TEditorModel::ApplyBoxRecord(const QString& boxText, bool insert)
{
    struct Entry {
        int x, y;
        QString text;
    };
    // The whole record is read before the first edit, so a malformed one leaves the text as it
    // was. The stated length marks where a piece ends, which lets pieces contain commas and line
    // ends.
    QList<Entry> entries;
    qsizetype pos = 0;
    const auto number = [&](int& value) {
        const qsizetype comma = boxText.indexOf(u',', pos);
        if (comma < 0)
            return false;
        bool ok = false;
        value = boxText.mid(pos, comma - pos).toInt(&ok);
        pos = comma + 1;
        return ok;
    };
    while (pos < boxText.size()) {
        Entry e;
        int len = 0;
        if (!number(e.x) || !number(e.y) || !number(len) || len < 0 || pos + len > boxText.size()) {
            MessageOK(QStringLiteral("Error:OC010_BoxUndo"));
            return false;
        }
        e.text = boxText.mid(pos, len);
        pos += len;
        entries << e;
    }
    int ex = 0, ey = 0;
    // Insertion runs from first to last and removal from last to first. Positions in the same line
    // depend on the pieces before them, so each piece has to meet the text as it stood when its
    // position was noted.
    if (insert) {
        for (const Entry& e : entries)
            ReplaceLogical(e.x, e.y, 0, e.text, ex, ey);
    } else {
        for (qsizetype i = entries.size() - 1; i >= 0; --i)
            ReplaceLogical(entries[i].x, entries[i].y, int(entries[i].text.size()), QString(), ex, ey);
    }
    if (!entries.isEmpty()) {
        int x = entries.front().x, y = entries.front().y;
        if (FWordWrap)
            NtoWcurpos(x, y);
        FCurposX = x;
        FCurposY = y;
        NormalisePos(FCurposX, FCurposY);
    }
    return true;
}

void TEditorModel::ApplyEditRecord(bool undoSide)
{
    // Serves undo and redo alike: the newest record of the chosen side is reversed and moved to
    // the other side with the opposite action. A second round takes in the deletion that belongs
    // to an insertion.
    const auto& list = FUndo.List(undoSide);
    if (list.empty())
        return;
    FSelStream = FSelAll = false;
    RemoveHitHighlight();
    int firstRow = LastRow();
    bool pairAllowed = true;
    for (int round = 0; round < 2 && !list.empty(); ++round) {
        // A copy, because RedoSave takes the record off this list while its values are still
        // needed.
        const TUndoRecord record = list.front();
        if (round == 1) {
            if (!pairAllowed)
                break;
            const bool pairKind =
                record.Action == uaDelete || record.Action == uaoverwDel || record.Action == uaBoxdelete;
            if (!pairKind)
                break;
        }
        int x = record.Posx, y = record.posy;
        if (FWordWrap)
            NtoWcurpos(x, y);
        firstRow = std::min(firstRow, y);
        int ex = x, ey = y;
        TUndoAction inverse = uaInsert;
        bool stop = false;
        // The action tells what was done, and the switch does the opposite: inserted text is taken
        // out, deleted text put back. As the stored action is turned round on each move, the same
        // cases work in both directions.
        switch (record.Action) {
        case uaInsert:
        case uaDelInsert:
        case uaoverwIns:
            ReplaceLogical(record.Posx, record.posy, int(record.Line.size()), QString(), ex, ey);
            FCurposX = ex;
            FCurposY = ey;
            inverse = record.Action == uaInsert ? uaDelete : record.Action == uaDelInsert ? uadelkey : uaoverwDel;
            break;
        case uaDelete:
        case uaoverwDel:
            ReplaceLogical(record.Posx, record.posy, 0, record.Line, ex, ey);
            FCurposX = ex;
            FCurposY = ey;
            inverse = record.Action == uaDelete ? uaInsert : uaoverwIns;
            break;
        case uadelkey:
            ReplaceLogical(record.Posx, record.posy, 0, record.Line, ex, ey);
            // The caret stays in front of the restored text here, while the uaDelete case puts it
            // behind.
            FCurposX = x;
            FCurposY = y;
            inverse = uaDelInsert;
            break;
        case uaBoxInsert:
            stop = !ApplyBoxRecord(record.Line, false);
            inverse = uaBoxdelete;
            break;
        case uaBoxdelete:
            stop = !ApplyBoxRecord(record.Line, true);
            inverse = uaBoxInsert;
            break;
        case uaBoxoverw:
            stop = true;
            break;
        }
        // A record that could not be applied stays on its list; the steps after the loop still
        // run.
        if (stop)
            break;
        RedoSave(inverse, undoSide);
        if (round == 0) {
            // A pair is an insertion followed by a deletion at the same position. Replacing "old"
            // by "new" is undone by removing "new" and restoring "old"; the redo side then has the
            // record of "old", now uaInsert, in front of "new", now uaDelete, and so forms a pair
            // again.
            pairAllowed = record.Action == uaInsert || record.Action == uaDelInsert || record.Action == uaoverwIns;
            if (!list.empty()) {
                const TUndoRecord& next = list.front();
                pairAllowed = pairAllowed && next.Posx == record.Posx && next.posy == record.posy;
            }
        }
    }
    NormalisePos(FCurposX, FCurposY);
    FGCurposX = FECurposX = FCurposX;
    FGCurposY = FECurposY = FCurposY;
    SetCanRedo(FUndo.CanRedo());
    // The text counts as unmodified only with no step left to undo and HistoryLost() false.
    Setmodified(FUndo.CanUndo() || FUndo.HistoryLost());
    AfterEdit(firstRow);
    ViewUpdateAll();
    if (OnChange)
        OnChange(this);
}

void TEditorModel::Undo()
{
    if (!FUndo.CanUndo() || FUndo.Limit() == 0)
        return;
    ApplyEditRecord(true);
}

void TEditorModel::Redo()
{
    if (!FUndo.CanRedo())
        return;
    ApplyEditRecord(false);
}

void TEditorModel::ClearUndoRecord()
{
    // The present text becomes the unmodified starting point. The flag is written directly and
    // OnChangeModify is called even if it was already false.
    FUndo.Clear();
    Fmodified = false;
    if (OnChangeModify)
        OnChangeModify(this, false);
    SetCanRedo(false);
}
