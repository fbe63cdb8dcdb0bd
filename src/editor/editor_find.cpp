// Search and replace of the editor model. The model never compares text
// itself: every test goes to the OnFind handler.
#include "editor/editor_model.h"

#include <algorithm>

// Puts the normal colours back over the last hit. SearchDown, FindUP and CurSet rely on it being
// harmless when there is no hit.
void TEditorModel::RemoveHitHighlight()
{
    if (SearchParam.csellength <= 0)
        return;
    const int x = SearchParam.cselposx, y = SearchParam.cselposy, len = SearchParam.csellength;
    // The length is cleared before the row check, so a hit whose row has since gone is forgotten
    // too, and a second call does nothing.
    SearchParam.csellength = 0;
    if (y >= 0 && y <= LastRow())
        ViewSetTxtColor(x, y, len, FontColor, Color, true);
}

// Paints the current hit in hitColor with inverted text: a hit colour of ffff00 gives text of
// 0000ff. csellength is left alone so that RemoveHitHighlight can restore the normal colours
// later.
void TEditorModel::SetFindHitFocus(const QColor& hitColor)
{
    if (SearchParam.csellength <= 0)
        return;
    const QColor text = QColor::fromRgb(hitColor.rgb() ^ 0xffffff);
    ViewSetTxtColor(SearchParam.cselposx, SearchParam.cselposy, SearchParam.csellength, text, hitColor, false);
}

// Collects the text for the handler from row down. One following row is joined whenever the range
// has one, further rows only while the window is shorter than findchr, so a match may run over a
// row end. SearchLineren keeps the length of the first row's share. Searchinex goes back to 0, so
// a caller resuming inside the row must set it and cut Textstack afterwards.
void TEditorModel::BuildSearchWindow(int row)
{
    TSearchParam& sp = SearchParam;
    row = std::clamp(row, 0, LastRow());
    sp.StartPOSY = row;
    const auto part = [&](int r) {
        // A CR LF stays in the window and can be matched; the end mark, one character long, is
        // left out.
        QString s = Row(r).left(RowTextLen(r) + (RowLen(r) - RowTextLen(r) == 2 ? 2 : 0));
        if (r == sp.Endposy)
            s.chop(std::min<qsizetype>(std::max(0, sp.Endmargin), s.size()));
        return s;
    };
    QString window = part(row);
    sp.SearchLineren = int(window.size());
    const int last = std::min(sp.Endposy, LastRow());
    for (int r = row + 1; r <= last; ++r) {
        if (r > row + 1 && window.size() >= sp.findchr.size())
            break;
        window += part(r);
    }
    sp.Textstack = window;
    sp.Searchinex = 0;
}

bool TEditorModel::AskFind(int& x, int& len)
{
    TSearchParam& sp = SearchParam;
    x = 0;
    len = int(sp.findchr.size());
    if (!OnFind || sp.Textstack.isEmpty())
        return false;
    OnFind(this, sp.Textstack, sp.findchr, sp.StartPOSY, x, len);
    // x is 1-based within Textstack, and a hit must begin in the first row's share. With
    // Searchinex 5 and SearchLineren 8, x = 3 is accepted as column 7, while x = 4 belongs to the
    // next row's own window.
    if (x <= 0 || sp.Searchinex + x > sp.SearchLineren) {
        x = 0;
        return false;
    }
    return true;
}

void TEditorModel::FindInit(const QString& findchr)
{
    TSearchParam& sp = SearchParam;
    RemoveHitHighlight();
    sp.findchr = findchr;
    sp.StartPOSY = 0;
    sp.Endposy = LastRow();
    sp.Endmargin = 0;
    sp.Searchinex = 0;
    sp.Textstack.clear();
    sp.ChangeFindSt = true;
    sp.DownFind = false;
    sp.nonSearchF = false;
    sp.hitC = 0;
}

// Goes to the next hit below, reading one row's window after another up to Endposy. When replacing
// it also handles that hit, and a false result ends the loop in FindChange.
bool TEditorModel::SearchDown(bool replacing)
{
    TSearchParam& sp = SearchParam;
    if (!sp.DownFind) {
        // After an upward hit Textstack holds only the text left of it, so the row's window is
        // built again in full.
        const int consumed = sp.Searchinex;
        BuildSearchWindow(sp.StartPOSY);
        sp.Searchinex = consumed;
        sp.Textstack = sp.Textstack.mid(consumed);
    } else if (sp.nonSearchF) {
        sp.hitC = 0;
        BuildSearchWindow(0);
    }
    sp.nonSearchF = false;
    sp.DownFind = true;
    int x = 0, len = 0;
    bool hit = AskFind(x, len);
    while (!hit && sp.StartPOSY < std::min(sp.Endposy, LastRow())) {
        BuildSearchWindow(sp.StartPOSY + 1);
        hit = AskFind(x, len);
    }
    if (!hit) {
        if (replacing) {
            sp.StartPOSY = sp.Endposy + 1;
        } else {
            if (OnFindNoHit)
                OnFindNoHit(this, sp.findchr);
            sp.nonSearchF = true;
        }
        return false;
    }
    const int column = sp.Searchinex + x - 1;
    const int row = sp.StartPOSY;
    CurSet(column, row, crSetTop);
    // CurSet sets ChangeFindSt through MoveCaretTo and clears the previous hit, so the flag and
    // the new hit can only be written after it.
    sp.ChangeFindSt = false;
    sp.cselposx = column;
    sp.cselposy = row;
    sp.csellength = len;
    if (!replacing) {
        ++sp.hitC;
        if (OnFindHit)
            OnFindHit(this, sp.findchr, column, row, len, sp.hitC);
        // Continues behind the hit: with Searchinex 4, x = 3 and len 2 the hit is at column 6 and
        // the search goes on at 8. If that passes SearchLineren, AskFind refuses the rest and the
        // next row is read.
        sp.Searchinex += x + len - 1;
        sp.Textstack = sp.Textstack.mid(x + len - 1);
        return true;
    }
    if (sp.kakuninF) {
        bool changeF = true;
        if (OnFindChange)
            OnFindChange(this, sp.findchr, sp.ChangeStr, column, row, len, sp.hitC, changeF, sp.kakuninF, sp.AbortF);
        // An abort still returns true; the loop in FindChange stops on AbortF.
        if (sp.AbortF) {
            RemoveHitHighlight();
            return true;
        }
        if (!changeF) {
            sp.Searchinex += x + len - 1;
            sp.Textstack = sp.Textstack.mid(x + len - 1);
            return true;
        }
    }
    ReplaceHit(column, row, len);
    return true;
}

// Swaps the hit for ChangeStr. Both undo records are saved at the hit's start before the rows
// change, and ReplaceRange moves x2, y2 to the end of the new text.
void TEditorModel::ReplaceHit(int x, int y, int len)
{
    TSearchParam& sp = SearchParam;
    sp.csellength = 0;
    const int oldCount = FLines.Count();
    int x2 = x, y2 = y;
    AdvancePos(x2, y2, len);
    const QString old = GetStr(x, y, x2, y2);
    EditSave(uaDelete, old, x, y);
    EditSave(uaInsert, sp.ChangeStr, x, y);
    ReplaceRange(x, y, x2, y2, sp.ChangeStr);
    FCurposX = x2;
    FCurposY = y2;
    FGCurposX = FECurposX = x2;
    FGCurposY = FECurposY = y2;
    // The search range follows the row count: an Endposy of 5 becomes 7 when the replacement adds
    // two rows.
    sp.Endposy = std::max(sp.Endposy + FLines.Count() - oldCount, y2);
    ++sp.hitC;
    // The search resumes behind the inserted text, so replacing "a" by "aa" does not find its own
    // result again.
    const int consumed = x2;
    BuildSearchWindow(y2);
    sp.Searchinex = consumed;
    sp.Textstack = sp.Textstack.mid(consumed);
    if (sp.kakuninF)
        AfterEdit(y);
}

void TEditorModel::FindStart()
{
    TSearchParam& sp = SearchParam;
    RemoveHitHighlight();
    sp.Endposy = LastRow();
    sp.Endmargin = 0;
    sp.hitC = 0;
    BuildSearchWindow(0);
    sp.DownFind = true;
    sp.nonSearchF = false;
    SearchDown(false);
}

void TEditorModel::FindDown()
{
    TSearchParam& sp = SearchParam;
    RemoveHitHighlight();
    if (Selmode())
        ResetSel();
    sp.Endposy = LastRow();
    sp.Endmargin = 0;
    // The caret has moved since the last hit, so the search starts from it; otherwise the window
    // left by the last step is continued.
    if (sp.ChangeFindSt) {
        BuildSearchWindow(FCurposY);
        sp.Searchinex = FCurposX;
        sp.Textstack = sp.Textstack.mid(FCurposX);
        sp.DownFind = true;
        sp.nonSearchF = false;
    }
    SearchDown(false);
}

// Searches upwards although the handler only finds the first match in a text. The window is cut at
// the caret or the last hit, rows are tried going up, and within the matching row the last match
// is then picked.
void TEditorModel::FindUP()
{
    TSearchParam& sp = SearchParam;
    RemoveHitHighlight();
    sp.Endposy = LastRow();
    sp.Endmargin = 0;
    if (sp.ChangeFindSt) {
        sp.StartPOSY = FCurposY;
        sp.Textstack = Row(FCurposY).left(std::min(FCurposX, RowTextLen(FCurposY)));
        sp.SearchLineren = int(sp.Textstack.size());
        sp.nonSearchF = false;
    } else if (sp.DownFind) {
        sp.StartPOSY = sp.cselposy;
        sp.Textstack = Row(sp.cselposy).left(sp.cselposx);
        sp.SearchLineren = int(sp.Textstack.size());
    } else if (sp.nonSearchF) {
        sp.hitC = 0;
        BuildSearchWindow(LastRow());
    }
    sp.nonSearchF = false;
    sp.DownFind = false;
    sp.Searchinex = 0;
    int x = 0, len = 0;
    bool hit = AskFind(x, len);
    while (!hit && sp.StartPOSY > 0) {
        BuildSearchWindow(sp.StartPOSY - 1);
        hit = AskFind(x, len);
    }
    if (!hit) {
        if (OnFindNoHit)
            OnFindNoHit(this, sp.findchr);
        sp.nonSearchF = true;
        return;
    }
    // The last match that starts within the row.
    const QString window = sp.Textstack;
    int start = x - 1;
    int length = len;
    for (;;) {
        // In "abcabcabc" the starts found for "abc" are 0, 3 and 6, and 6 is kept. The step of at
        // least 1 keeps a hit of length 0 from repeating for ever.
        const int from = start + std::max(1, length);
        sp.Textstack = window.mid(from);
        sp.Searchinex = from;
        int nx = 0, nlen = 0;
        if (!AskFind(nx, nlen))
            break;
        start = from + nx - 1;
        length = nlen;
    }
    const int row = sp.StartPOSY;
    CurSet(start, row, crSetTop);
    sp.ChangeFindSt = false;
    sp.cselposx = start;
    sp.cselposy = row;
    sp.csellength = length;
    ++sp.hitC;
    if (OnFindHit)
        OnFindHit(this, sp.findchr, start, row, length, sp.hitC);
    // Leaves just the text before this hit as the window of the next upward step.
    sp.Textstack = window.left(start);
    sp.SearchLineren = start;
    sp.Searchinex = 0;
}

void TEditorModel::FindChange(const QString& findchr, const QString& changechr, bool allChangeF, bool kakuninF,
                              bool topStartF)
{
    TSearchParam& sp = SearchParam;
    sp.findchr = findchr;
    sp.ChangeStr = changechr;
    sp.kakuninF = kakuninF;
    sp.ChangeFindSt = true;
    sp.DownFind = true;
    sp.nonSearchF = false;
    sp.hitC = 0;
    sp.AbortF = false;
    RemoveHitHighlight();
    int startX = 0, startY = 0;
    if (allChangeF || !Selmode()) {
        if (!topStartF) {
            startX = FCurposX;
            startY = FCurposY;
        }
        sp.Endposy = LastRow();
        sp.Endmargin = 0;
    } else {
        int x1, y1, x2, y2;
        GetSelLine(x1, y1, x2, y2);
        startX = x1;
        startY = y1;
        sp.Endposy = y2;
        // The margin is what the window of the last row must lose: a row "abcdef" with CR LF has
        // length 8, so a selection ending at column 4 gives 4 and leaves "abcd". On the last row
        // the end mark is not in the window, hence the text length there.
        sp.Endmargin = std::max(0, RowLen(y2) - x2);
        if (y2 == LastRow())
            sp.Endmargin = std::max(0, RowTextLen(y2) - x2);
    }
    if (Selmode())
        ResetSel();
    BuildSearchWindow(startY);
    sp.Searchinex = startX;
    sp.Textstack = sp.Textstack.mid(startX);
    const int firstRow = startY;
    while (sp.StartPOSY <= sp.Endposy && !sp.AbortF) {
        if (!SearchDown(true))
            break;
    }
    if (kakuninF) {
        RemoveHitHighlight();
    } else {
        // Without confirmation ReplaceHit skips AfterEdit, so wrapping, painting and AfterEdit are
        // done once for the whole run.
        sp.csellength = 0;
        RefreshLine();
        AfterEdit(firstRow);
    }
    if (OnChange && sp.hitC > 0)
        OnChange(this);
    if (OnFindChangeEnd)
        OnFindChangeEnd(this, sp.findchr, sp.ChangeStr, sp.hitC);
}
