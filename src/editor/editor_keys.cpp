// The caret keys, typing and the editing keys of the editor, without the
// window: the control maps its key events onto these.
#include "editor/editor_model.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Accepts an index outside the row, which callers use: CaretLeft passes x - 2, which is -1 at
// column 1.
bool IsPairAt(const QString& row, int i)
{
    return i >= 0 && i + 1 < row.size() && row[i].isHighSurrogate() && row[i + 1].isLowSurrogate();
}

// Gives the whole code point from either half of a pair, so word scans that step one unit at a
// time see the same class on both halves. The index i must lie within the row.
char32_t CodeAt(const QString& row, int i)
{
    if (IsPairAt(row, i))
        return QChar::surrogateToUcs4(row[i], row[i + 1]);
    if (row[i].isLowSurrogate() && i > 0 && row[i - 1].isHighSurrogate())
        return QChar::surrogateToUcs4(row[i - 1], row[i]);
    return row[i].unicode();
}

// Turns a lone CR, a lone LF and a CR LF each into one CR LF; the LF behind a CR is skipped so
// that it does not count as a second line end.
QString CrLfOnly(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            out += kCrLf;
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n') {
            out += kCrLf;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

// ---- caret moves -----------------------------------------------------------------

void TEditorModel::MoveOrExtend(int x, int y, bool extend)
{
    if (extend) {
        // CurSet removes the hit highlight itself, so only the extending branch needs it here.
        RemoveHitHighlight();
        ExtendSelection(x, y);
    } else {
        CurSet(x, y, crNormal);
    }
}

void TEditorModel::CaretLeft(bool word, bool extend)
{
    int x = std::min(FCurposX, FFreeCaretMode ? MaxCurposX() : RowTextLen(FCurposY));
    int y = FCurposY;
    const QString& r = Row(y);
    if (x > RowTextLen(y)) {
        --x; // free caret beyond the text
    } else if (x > 0 && word) {
        const int cls = CharClass(CodeAt(r, x - 1));
        // A word step passes the run of characters that share the class of the one before the
        // caret and stops at the first change of class or at the row start.
        while (x > 0 && CharClass(CodeAt(r, x - 1)) == cls)
            --x;
    } else if (x > 0) {
        x -= IsPairAt(r, x - 2) ? 2 : 1;
    } else if (y > 0) {
        --y;
        // The end of a wrapped row is the start of the next: stop one before.
        x = RowIsParagraphEnd(y) ? RowTextLen(y)
                                 : std::max(0, RowTextLen(y) - (IsPairAt(Row(y), RowTextLen(y) - 2) ? 2 : 1));
    }
    MoveOrExtend(x, y, extend);
}

void TEditorModel::CaretRight(bool word, bool extend)
{
    int x = FCurposX, y = FCurposY;
    const QString& r = Row(y);
    const int len = RowTextLen(y);
    const bool wrapped = !RowIsParagraphEnd(y) && y < LastRow();
    if (x < len) {
        if (word) {
            const int cls = CharClass(CodeAt(r, x));
            while (x < len && CharClass(CodeAt(r, x)) == cls)
                ++x;
        } else {
            x += IsPairAt(r, x) ? 2 : 1;
        }
        // The end of a wrapped row and the start of the next are the same place in the text; the
        // caret is shown at the start of the next.
        if (wrapped && x >= len) {
            x = 0;
            ++y;
        }
    } else if (FFreeCaretMode) {
        x = std::min(x + 1, MaxCurposX());
    } else if (y < LastRow()) {
        ++y;
        // From the end of a wrapped row the caret steps over the next row's first character, since
        // column 0 there would be no move in the text. After a paragraph end column 0 is the next
        // place.
        x = wrapped ? (IsPairAt(Row(y), 0) ? 2 : std::min(1, RowTextLen(y))) : 0;
    }
    MoveOrExtend(x, y, extend);
}

// Moves by rows while aiming at the remembered pixel position. MoveCaretTo overwrites FRememberX
// with the column really reached, so it is put back afterwards; a short row passed on the way then
// does not lose the original column.
void TEditorModel::CaretUpDown(int rows, bool extend)
{
    const int remember = FRememberX;
    const int y = std::clamp(FCurposY + rows, 0, LastRow());
    int x = PixelToColumn(y, remember);
    // A free caret goes on past the text in whole columns: with 100 remembered, text ending at 60
    // and a font width of 8, it stands 5 columns beyond the text.
    if (FFreeCaretMode && remember > ColumnToPixel(y, RowTextLen(y)))
        x = RowTextLen(y) + (remember - ColumnToPixel(y, RowTextLen(y))) / std::max(1, FontWidth());
    MoveOrExtend(x, y, extend);
    FRememberX = remember;
}

void TEditorModel::CaretRowHome(bool extend)
{
    MoveOrExtend(0, FCurposY, extend);
}

void TEditorModel::CaretRowEnd(bool extend)
{
    MoveOrExtend(RowTextLen(FCurposY), FCurposY, extend);
}

// Moves the view and the caret by the same number of rows. When the view is already at its limit
// the caret still moves, up to the first or last row.
void TEditorModel::PageMove(int direction, bool extend)
{
    const int page = std::max(1, ClLineCount());
    const int remember = FRememberX;
    const int top = std::clamp(FClOffsetY + direction * page, 0, std::max(0, MaxClOffsetY()));
    if (top != FClOffsetY) {
        FClOffsetY = top;
        ViewScrollBars();
        ViewUpdateAll();
    }
    const int y = std::clamp(FCurposY + direction * page, 0, LastRow());
    MoveOrExtend(PixelToColumn(y, remember), y, extend);
    FRememberX = remember;
}

// ---- scrolling ---------------------------------------------------------------------

int TEditorModel::ScrollRows(int rows, bool moveCaret)
{
    // The result is the number of rows really scrolled, which is smaller than asked near the
    // limits and 0 at them.
    const int top = std::clamp(FClOffsetY + rows, 0, std::max(0, MaxClOffsetY()));
    const int moved = top - FClOffsetY;
    if (moved == 0)
        return 0;
    FClOffsetY = top;
    if (moveCaret) {
        const int remember = FRememberX;
        const int y = std::clamp(FCurposY + moved, 0, LastRow());
        // PlaceCaretInView is used because MoveCaretTo would adjust the scroll offset again.
        PlaceCaretInView(PixelToColumn(y, remember), y);
        FRememberX = remember;
    } else {
        FCaretY = (FCurposY - FClOffsetY) * LineHeight() + FTopMargin;
    }
    ViewScrollBars();
    ViewUpdateAll();
    return moved;
}

int TEditorModel::VertScrollUnit() const
{
    const int range = std::max(0, MaxClOffsetY());
    // Rows per scroll bar step, rounded up so that the range fits in 32767 steps: a range of 32767
    // gives 1 and 40000 gives 2. The sum is 64 bits wide so it cannot overflow.
    return std::max(1, int((qint64(range) + 32766) / 32767));
}

// Sets the caret and its screen position without scrolling, and leaves ChangeFindSt alone. With a
// selection the anchor and its end stay where they are.
void TEditorModel::PlaceCaretInView(int x, int row)
{
    row = std::clamp(row, 0, LastRow());
    x = std::clamp(x, 0, FFreeCaretMode ? MaxCurposX() : RowTextLen(row));
    FCurposX = x;
    FCurposY = row;
    if (!Selmode()) {
        FGCurposX = FECurposX = x;
        FGCurposY = FECurposY = row;
    }
    FRememberX = ColumnToPixel(row, x);
    FOldCaretX = FCaretX;
    FOldCaretY = FCaretY;
    FCaretX = FRememberX - FClOffsetX + LeftOffset();
    FCaretY = (row - FClOffsetY) * LineHeight() + FTopMargin;
    ViewCaretMoved();
    if (OnMoveCaret)
        OnMoveCaret(this);
}

// ---- typed edits ---------------------------------------------------------------------

void TEditorModel::InsertTyped(const QString& raw, TUndoAction action)
{
    QString text = CrLfOnly(raw);
    if (text.isEmpty())
        return;
    RemoveHitHighlight();
    int x = FCurposX, y = FCurposY;
    // Typing beyond the text first fills the gap: with text of length 3 and the caret at 7, four
    // spaces are put in front and the insert starts at column 3. They belong to the same undo
    // record as the typed text.
    if (FFreeCaretMode && x > RowTextLen(y)) {
        text.prepend(QString(x - RowTextLen(y), u' '));
        x = RowTextLen(y);
    }
    EditSave(action, text, x, y);
    int x2 = x, y2 = y;
    ReplaceRange(x, y, x2, y2, text);
    FCurposX = x2;
    FCurposY = y2;
    FSelStream = FSelAll = false;
    AfterEdit(y);
}

// Typing replaces a selection, and in overwrite mode also the characters that follow. OnChange is
// raised here once, because InsertTyped does not raise it.
void TEditorModel::TypeText(const QString& text)
{
    if (text.isEmpty())
        return;
    if (Selmode())
        DeleteSelection(false);
    TUndoAction action = uaInsert;
    if (!Finsmode) {
        action = uaoverwIns;
        int x = std::min(FCurposX, RowTextLen(FCurposY)), y = FCurposY;
        // Characters up to the line end, across the paragraph's wrapped rows.
        int avail = RowTextLen(y) - x;
        for (int r = y; !RowIsParagraphEnd(r) && r < LastRow(); ++r)
            avail += RowTextLen(r + 1);
        // Only characters of this paragraph are overwritten, so its line end survives: five typed
        // characters with two left overwrite two and insert the other three.
        int n = std::min(int(text.size()), avail);
        if (n > 0) {
            int ex = x, ey = y;
            AdvancePos(ex, ey, n);
            NormalisePos(ex, ey);
            // The range would end between the halves of a surrogate pair, so one more unit is
            // taken and the end is worked out again.
            if (ex > 0 && ex < RowLen(ey) && Row(ey)[ex].isLowSurrogate() && n < avail) {
                ++n;
                ex = x;
                ey = y;
                AdvancePos(ex, ey, n);
            }
            const QString gone = GetStr(x, y, ex, ey);
            // The removed text is saved as uaoverwDel, and InsertTyped then saves the new text as
            // uaoverwIns, so an overwrite leaves two records in this order.
            EditSave(uaoverwDel, gone, x, y);
            ReplaceRange(x, y, ex, ey, QString());
            FCurposX = ex;
            FCurposY = ey;
        }
    }
    InsertTyped(text, action);
    if (OnChange)
        OnChange(this);
}

// Common end of Backspace and Delete. An empty range leaves no undo record and raises no OnChange.
// The text is saved before ReplaceRange removes it, and the caret goes to the position that
// ReplaceRange leaves in x2, y2.
void TEditorModel::DeleteKeyRange(int x1, int y1, int x2, int y2, TUndoAction action)
{
    const QString str = GetStr(x1, y1, x2, y2);
    if (str.isEmpty())
        return;
    RemoveHitHighlight();
    EditSave(action, str, x1, y1);
    ReplaceRange(x1, y1, x2, y2, QString());
    FCurposX = x2;
    FCurposY = y2;
    FSelStream = FSelAll = false;
    AfterEdit(std::min(y1, y2));
    if (OnChange)
        OnChange(this);
}

void TEditorModel::KeyBackspace(bool word)
{
    if (Selmode()) {
        ClearSelection();
        return;
    }
    const int x = std::min(FCurposX, RowTextLen(FCurposY)), y = FCurposY;
    if (x != FCurposX) {
        // A free caret beyond the text only steps back.
        MoveCaretTo(FCurposX - 1, y, crNormal, true);
        return;
    }
    const QString& r = Row(y);
    int x1 = x, y1 = y;
    // A tab is removed alone even in a word delete; otherwise the run of one character class
    // before the caret goes.
    if (x > 0 && word && r[x - 1] != u'\t') {
        const int cls = CharClass(CodeAt(r, x - 1));
        while (x1 > 0 && CharClass(CodeAt(r, x1 - 1)) == cls)
            --x1;
    } else if (x > 0) {
        x1 = x - (IsPairAt(r, x - 2) ? 2 : 1);
    } else if (y > 0) {
        y1 = y - 1;
        // Before a paragraph end the line end goes; on a wrapped row its
        // last character.
        const int len = RowTextLen(y1);
        x1 = RowIsParagraphEnd(y1) ? len : std::max(0, len - (IsPairAt(Row(y1), len - 2) ? 2 : 1));
    } else {
        return;
    }
    DeleteKeyRange(x1, y1, x, y, uaDelete);
}

// Mirror of KeyBackspace towards the end of the text, saved as uadelkey instead of uaDelete. A
// free caret beyond the text works from the text end, so it joins the next row.
void TEditorModel::KeyDelete(bool word)
{
    if (Selmode()) {
        ClearSelection();
        return;
    }
    const int x = std::min(FCurposX, RowTextLen(FCurposY)), y = FCurposY;
    const QString& r = Row(y);
    const int len = RowTextLen(y);
    int x2 = x, y2 = y;
    if (x < len) {
        if (word && r[x] != u'\t') {
            const int cls = CharClass(CodeAt(r, x));
            while (x2 < len && CharClass(CodeAt(r, x2)) == cls)
                ++x2;
        } else {
            x2 = x + (IsPairAt(r, x) ? 2 : 1);
        }
    } else if (y < LastRow()) {
        y2 = y + 1;
        // A paragraph end loses its line end; a wrapped row's continuation
        // its first character.
        x2 = RowIsParagraphEnd(y) ? 0 : (IsPairAt(Row(y2), 0) ? 2 : std::min(1, RowTextLen(y2)));
    } else {
        return; // the end mark stays
    }
    DeleteKeyRange(x, y, x2, y2, uadelkey);
}

void TEditorModel::KeyEnter()
{
    QString text = kCrLf;
    if (AutoIndent) {
        // The indent is read before the selection is deleted, and from the whole paragraph, so on
        // a wrapped row it is still that of the paragraph's start. Enter in "  foo" inserts a line
        // end and two spaces.
        const QString paragraph = GetNonWrapStr(FCurposY);
        int n = 0;
        while (n < paragraph.size() && (paragraph[n] == u' ' || paragraph[n] == u'\t'))
            ++n;
        text += paragraph.left(n);
    }
    if (Selmode())
        DeleteSelection(false);
    InsertTyped(text, uaInsert);
    if (OnChange)
        OnChange(this);
}

void TEditorModel::KeyTab()
{
    if (Selmode())
        DeleteSelection(false);
    InsertTyped(QStringLiteral("\t"), uaInsert);
    if (OnChange)
        OnChange(this);
}

void TEditorModel::ToggleInsMode()
{
    Finsmode = !Finsmode;
    if (OnChangeInsMode)
        OnChangeInsMode(this, Finsmode);
}
