#pragma once

#include "platform/rounding.h"
#include "editor/editor_metrics.h"
#include "editor/editor_types.h"
#include "editor/editor_undo.h"
#include "text/ju_strings.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>
#include <vector>

class TEditorModel;

using TEditorNotify = std::function<void(TEditorModel* sender)>;
using TEditorBoolNotify = std::function<void(TEditorModel* sender, bool value)>;
using TEditorFindEvent =
    std::function<void(TEditorModel* sender, const QString& str, const QString& findchr, int index, int& x, int& len)>;
using TEditorFindHitEvent =
    std::function<void(TEditorModel* sender, const QString& findchr, int x, int y, int len, int count)>;
using TEditorFindNoHitEvent = std::function<void(TEditorModel* sender, const QString& findchr)>;
using TEditorFindChangeEvent =
    std::function<void(TEditorModel* sender, const QString& findchr, const QString& changechr, int x, int y, int len,
                       int count, bool& changeF, bool& kakuninF, bool& abortF)>;
using TEditorFindChangeEndEvent =
    std::function<void(TEditorModel* sender, const QString& findchr, const QString& changeStr, int count)>;

// The text of the editor control without its window: rows in a TJUStrings,
// wrapping, positions, caret and scrolling, selection, editing, undo and
// search. The window (TVOVevu) derives from it and is told through the View
// hooks which rows to repaint; without a window the hooks do nothing, so the
// whole model can be driven by tests.
//
// Rows: every row but the last either ends with "\r\n" (the end of a
// paragraph) or is a wrapped row that continues on the next one; the last
// row ends with the end-of-text mark.
class TEditorModel {
public:
    TEditorModel();
    virtual ~TEditorModel();
    TEditorModel(const TEditorModel&) = delete;
    TEditorModel& operator=(const TEditorModel&) = delete;

    static QString Version() { return QStringLiteral("VOVevu Ver3.05b1"); }

    // ---- rows -----------------------------------------------------------
    const TJUStrings& Lines() const { return FLines; }
    // Direct access to the rows. Insertions and deletions made through it
    // are noticed; after Put, call RefreshLine.
    TJUStrings& MutableLines();
    int axLinesCount() const { return FLines.Count(); }
    int LastRow() const { return FLines.Count() - 1; }
    const QString& Row(int index) const { return FLines.RawStrings().Get(index); }
    int RowLen(int index) const { return int(Row(index).size()); }
    // Length of a row without its line end or end mark.
    int RowTextLen(int index) const;
    bool RowIsParagraphEnd(int index) const { return IsParagraphEnd(Row(index)); }
    bool RowEndsLF(int index) const
    {
        const QString& r = Row(index);
        return !r.isEmpty() && r.back() == u'\n';
    }

    void axLinesClear();
    void axLinesInsert(int index, const QString& item);
    int axLinesAdd(const QString& str);
    void axLinesDelete(int index);
    QString axLines(int index) const { return FLines.Get(index); }
    // Replace every row; neither repaints nor wraps. axLinesAssign copies a
    // plain row list, axLinesAssign2 the rows of another TJUStrings.
    void axLinesAssign(const TStringRows& list);
    void axLinesAssign2(const TJUStrings& list);
    TCharCode axCharCode() const { return FLines.CharCode(); }
    void SetaxCharCode(TCharCode code) { FLines.SetCharCode(code); }
    TEOLCode axEOLCode() const { return FLines.EOLCode(); }
    void SetaxEOLCode(TEOLCode code) { FLines.SetEOLCode(code); }

    // ---- text ------------------------------------------------------------
    QString Text() const { return FLines.Text(); }
    void SetText(const QString& text);
    void Clear();
    void ReCreate();
    void RefreshWrap();
    void RefreshLine();

    // LoadFromFile detects the character code; LoadFromFile2 reads with the
    // given code (cdAuto detects) and passes back the code found. Both reset
    // the state and replace the rows. LoadFromFile3 reads only the first len
    // bytes and returns the decoded text, leaving the rows untouched.
    bool LoadFromFile(const QString& fileName);
    bool LoadFromFile2(const QString& fileName, TCharCode& code);
    QString LoadFromFile3(const QString& fileName, TCharCode& code, qint64 len);
    // SaveToFile writes in the rows' own code and line end; SaveToFile2 in
    // the code and line end given. cdNull means DefCharCode in both.
    bool SaveToFile(const QString& fileName);
    bool SaveToFile2(const QString& fileName, TCharCode code, TEOLCode eol);

    // ---- paragraphs and positions ---------------------------------------
    int GetWrapTopIndex(int index) const;
    int GetWrapendIndex(int index) const;
    bool ISInnerWrap(int index) const;
    void GetWrapColumn(int& index1, int& index2) const;
    QString GetNonWrapStr(int index) const;
    void GetNonWrapLine(TJUStrings& list, int index1, int index2) const;
    void NtoWcurpos(int& x, int& y) const;
    void WtoNcurpos(int& x, int& y) const;
    // Paragraph number of a row (cached; amortised constant for appends).
    int ParagraphOf(int row) const;

    // ---- offsets into the whole text ---------------------------------------
    // Tools that address the text as one string (accessibility) count in
    // Text(): line ends count, the end mark does not. Row starts are cached
    // like the paragraph numbers.
    int TextLength() const;
    int RowStartOffset(int row) const;
    int TextOffsetOf(int x, int row) const;
    // The display position of an offset (clamped to the text); an offset
    // between the CR and the LF of a line end goes to the row's text end.
    void TextPosOf(int offset, int& x, int& row) const;
    QString TextRange(int start, int end) const;
    // Selects from start (the anchor) to end (the caret) as a stream; equal
    // offsets only place the caret.
    void SelectTextRange(int start, int end);
    // Replaces the text between two offsets as an edit with undo (one undo
    // step for a replacement); line breaks become CR LF. Box mode does not
    // apply to it.
    void ReplaceTextRange(int start, int end, const QString& text);

    // ---- tabs, widths, wrapping -----------------------------------------
    // Tabs expanded to spaces. TabtoSpace2 gives the same text and also
    // fills buff with the pixel x and width of each tab (up to 100).
    QString TabtoSpace(QStringView str) const;
    QString TabtoSpace2(QStringView str, TTabPointBuff& buff) const;
    int GetTabCount(int x, QStringView str) const;
    QString TabtoSpc(int index) const;
    int TextWidth(QStringView str) const { return FMetrics.Width(str); }
    // Pixel x of a column of a row, from the row's text start (tabs expanded).
    int ColumnToPixel(int row, int column) const;
    int PixelToColumn(int row, int px) const;
    int WrapWidth() const;
    int FitLength(QStringView row) const;
    // Splits one paragraph text into rows as wrapping does.
    QStringList WrapText(const QString& paragraph) const;
    // Re-wraps the paragraphs of rows first..last; returns the last row of
    // the re-wrapped range.
    int RewrapRange(int first, int last, int* trackX = nullptr, int* trackY = nullptr);

    // ---- geometry --------------------------------------------------------
    const TEditorMetrics& Metrics() const { return FMetrics; }
    QFont Font() const { return FMetrics.Font(); }
    void SetFont(const QFont& font);
    int FontWidth() const { return FMetrics.FontWidth(); }
    int FontHeight() const { return FMetrics.FontHeight(); }
    int LineHeight() const;
    int MaxCurposX() const { return 32767 / FontWidth() / 2; }
    void SetClientSize(int width, int height);
    int ClientWidth() const { return FClientWidth; }
    int ClientHeight() const { return FClientHeight; }
    int LeftOffset() const { return FLeftMargin + FLineNoWidth; }
    int DwclientX() const { return FClientWidth - LeftOffset(); }
    int DwclientY() const { return FClientHeight - FTopMargin; }
    int ClLineCount() const;
    int ClOffsetX() const { return FClOffsetX; }
    int ClOffsetY() const { return FClOffsetY; }
    void SetClOffsetY(int top);
    void SetClOffsetX(int x);
    int HorzStep() const { return (std::max(DwclientX(), 0) + 4) / 5; }
    int KeepAwayMargin() const;
    int MaxClOffsetY() const;
    int MaxClOffsetX() const;
    int LineNoWidth() const { return FLineNoWidth; }

    // ---- caret ------------------------------------------------------------
    int CurposX() const { return FCurposX; }
    int CurposY() const { return FCurposY; }
    int GCurposX() const { return FGCurposX; }
    int GCurposY() const { return FGCurposY; }
    int ECurposX() const { return FECurposX; }
    int ECurposY() const { return FECurposY; }
    int CaretX() const { return FCaretX; }
    int CaretY() const { return FCaretY; }
    int OldCaretX() const { return FOldCaretX; }
    int OldCaretY() const { return FOldCaretY; }
    bool CurSet(int x, int y, TMoveMode mode = crNormal);
    bool MoveCaretTo(int x, int row, TMoveMode mode, bool setAnchor = true);
    void SetHome();
    void SetEnd();
    // The caret row's text up to the caret, tabs expanded, and its length.
    int GetCurIndex(QString& str) const;
    // The caret's display column: the Shift-JIS byte length of the text
    // GetCurIndex gives, so full-width characters count two. (There is no
    // unnumbered form; CurposX is the column in characters.)
    int DispCurposX2() const;
    void GetPixtoCurpos(int x, int y, bool lineSetOnly, int& column, int& row) const;
    void GetCurPostoPix(int x, int y, int& px, int& py) const;
    void MoveStr(int& index1, int& index2, TMoveState state, int clm);
    void LineTabtoSpc(int& index1, int& index2);

    // ---- selection ---------------------------------------------------------
    bool Selmode() const { return FSelStream || FSelAll; }
    bool StreamSelection() const { return FSelStream; }
    bool SelectAllMode() const { return FSelAll; }
    bool BoxSelMode() const { return FBoxSelMode; }
    void SetBoxSelMode(bool value);
    void SelectAll();
    void AllSel() { SelectAll(); }
    void ResetSel();
    void WordSel();
    bool GetSelLine(int& x1, int& y1, int& x2, int& y2) const;
    void SetSelLine(int x1, int y1, int x2, int y2);
    // Moves the selection's moving end (and the caret) keeping the anchor.
    void ExtendSelection(int x, int y);
    QString GetStr(int x1, int y1, int x2, int y2) const;
    QString SelText() const;
    void SetSelText(const QString& text) { TextPaste(text); }
    int SelLength() const { return int(SelText().size()); }
    void SetSelLength(int n);
    // Whether display position (x, row) lies inside the selection.
    bool IsSelected(int x, int row) const;
    // The selected columns [c1, c2) of a row; c2 beyond the row's text means
    // its line end is selected too. False when nothing of the row is.
    bool SelectionColumns(int row, int& c1, int& c2) const;
    bool IsInnerSelect(int px, int py) const;
    QString GetLimWord(int& posx, int& posy, const QString& limStr) const;
    static QString JUSplit(QString& str, const QString& delimiter);
    static int CharClass(char32_t c);

    // ---- clipboard ---------------------------------------------------------
    void TxtCopy();
    void CopyToClipboard() { TxtCopy(); }
    void Cut();
    void Paste();
    void ClearSelection();

    // ---- editing -----------------------------------------------------------
    void InsertAtCaret(const QString& text);
    void DeleteSelection(bool rewrap = true);
    void TextPaste(const QString& s);
    // PrintText replaces the text between two positions (x1, y1)-(x2, y2)
    // and repaints. PrintText2 replaces whole rows index1..index2 (-1 for
    // index2: insert before row index1) without repainting, and returns in
    // index2 the last row the caller must repaint with DrawLine.
    void PrintText(const QString& str, int x1, int y1, int x2, int y2);
    void PrintText2(const QString& str, int& index1, int& index2);
    void LineDelTop();
    void LineDelEnd();
    void JUTrimLeft(int& index1, int& index2, bool wordF);
    void JUTrimRight(int& index1, int& index2, bool wordF);
    void JUTrim(int& index1, int& index2, bool wordF);

    // ---- keyboard moves and typed edits ----------------------------------------
    // Moves of the caret keys. With extend the selection grows from the old
    // caret (a stream, or a block in box mode); without it a selection is
    // cancelled first.
    void CaretLeft(bool word, bool extend);
    void CaretRight(bool word, bool extend);
    // Up and Down keep the pixel column the caret had before the first of
    // them; the view scrolls once the caret reaches the keep-away margin.
    void CaretUpDown(int rows, bool extend);
    void CaretRowHome(bool extend);
    void CaretRowEnd(bool extend);
    // Scrolls one page (the rows shown) and moves the caret as many rows.
    void PageMove(int direction, bool extend);
    // Typed text: replaces a selection, overwrites in overwrite mode.
    void TypeText(const QString& text);
    void KeyBackspace(bool word);
    void KeyDelete(bool word);
    void KeyEnter();
    void KeyTab();
    void ToggleInsMode();
    // Scrolls the view by rows (clamped to the range); with moveCaret the
    // caret keeps its place on the screen and so moves with the text.
    // Returns the rows actually scrolled.
    int ScrollRows(int rows, bool moveCaret);
    // Rows per unit of the vertical scroll bar, so a huge text still fits
    // a 16-bit bar: max(1, ceil(range / 32767)).
    int VertScrollUnit() const;
    // The caret's row put back in view (CaretScrollFix: before key actions).
    void ScrollCaretIntoView() { MoveCaretTo(FCurposX, FCurposY, crNormal, false); }
    bool AutoIndent = false;
    bool WantTabs = true;
    TEditorBoolNotify OnChangeInsMode;

    // ---- undo ----------------------------------------------------------------
    bool EditSave(TUndoAction action, const QString& str, int posx, int posy);
    void RedoSave(TUndoAction action, bool undoF);
    void Undo();
    void Redo();
    bool CanUndo() const { return FUndo.CanUndo(); }
    bool CanRedo() const { return FCanRedo; }
    void ClearUndoRecord();
    const TUndoHistory& History() const { return FUndo; }
    int UndoBuf() const { return int(FUndo.Limit()); }
    void SetUndoBuf(int value) { FUndo.SetLimit(value); }
    bool UndoRec() const { return FUndoRec; }
    void SetUndoRec(bool value) { FUndoRec = value; }
    bool modified() const { return Fmodified; }
    void Setmodified(bool value);

    // ---- find ------------------------------------------------------------------
    TSearchParam SearchParam;
    void FindInit(const QString& findchr);
    void FindStart();
    void FindDown();
    void FindUP();
    void FindChange(const QString& findchr, const QString& changechr, bool allChangeF, bool kakuninF, bool topStartF);
    void SetFindHitFocus(const QColor& hitColor);
    void RemoveHitHighlight();

    // ---- properties of this model -------------------------------------------
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value, bool update = true);
    bool AutoWrap() const { return FAutoWrap; }
    void SetAutoWrap(bool value);
    int Column() const { return FColumn; }
    void SetColumn(int value);
    int TabCount() const { return FTabCount; }
    void SetTabCount(int value);
    bool FreeCaretMode() const { return FFreeCaretMode; }
    void SetFreeCaretMode(bool value) { FFreeCaretMode = value; }
    bool CurSetMode() const { return FCurSetMode; }
    void SetCurSetMode(bool value) { FCurSetMode = value; }
    bool CaretScrollFix() const { return FCaretScrollFix; }
    void SetCaretScrollFix(bool value) { FCaretScrollFix = value; }
    TCharCode DefCharCode() const { return FDefCharCode; }
    void SetDefCharCode(TCharCode code) { FDefCharCode = code; }
    int VertScrollLimit() const { return FVertScrollLimit; }
    void SetVertScrollLimit(int value) { FVertScrollLimit = std::clamp(value, 0, 50); }
    int LineSpace() const { return FLineSpace; }
    void SetLineSpace(int value);
    TLineSizeUnit LineSpaceUnit() const { return FLineSpaceUnit; }
    void SetLineSpaceUnit(TLineSizeUnit unit);
    int TopMargin() const { return FTopMargin; }
    void SetTopMargin(int value);
    int LeftMargin() const { return FLeftMargin; }
    void SetLeftMargin(int value);
    bool ShowLineNumber() const { return FShowLineNumber; }
    void SetShowLineNumber(bool value);
    int LineNoColumn() const { return FLineNoColumn; }
    void SetLineNoColumn(int value);
    bool insmode() const { return Finsmode; }
    void Setinsmode(bool value) { Finsmode = value; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    bool BoxColumFix() const { return FBoxColumFix; }
    void SetBoxColumFix(bool value) { FBoxColumFix = value; }
    bool CustomEditF() const { return FCustomEditF; }
    void SetCustomEditF(bool value) { FCustomEditF = value; }
    qreal DpiX() const { return FDpiX; }
    qreal DpiY() const { return FDpiY; }
    void SetDpiFactors(qreal x, qreal y);

    // Colours and marks (painted by TEditorPainter).
    QColor Color = QColor(255, 255, 255);
    QColor FontColor = QColor(0, 0, 0);
    QColor SelColor = QColor(0, 0, 0);
    QColor CREOFcolor = QColor(0, 128, 128);
    QColor URLColor = QColor(0, 0, 255);
    QColor QuotMarkColor = QColor(128, 128, 128);
    QColor UlineColor = QColor(0, 0, 0);
    QColor RulerColor = QColor(0, 0, 0);
    QColor RulerCurColor = QColor(0, 0, 0);
    QColor TouchMarkerColor = QColor(68, 68, 68);
    QString QuotMarkStr = QStringLiteral(">");
    bool ColorPrintF = true;
    bool ShowHTMLTagColor = false;
    bool ShowUnderLine = false;
    bool ShowCR = true;
    bool ShowEOF = true;
    bool ShowTAB = false;
    bool ShowDblSpace = true;
    bool ShowSglSpace = false;
    bool ShowRuler = false;
    bool ShowRulerCur = false;
    int RulerHeight = 12;
    int RulerCurWidth = 5;
    int ScrollStep = 2;
    int WheelStep = 2;
    bool HorzScrollBar = false;
    bool VertScrollBar = true;

    // ---- events ------------------------------------------------------------------
    TEditorNotify OnChange;
    TEditorBoolNotify OnChangeModify;
    TEditorBoolNotify OnChangeRedoMode;
    TEditorNotify OnSelectionChange;
    TEditorNotify OnMoveCaret;
    TEditorFindEvent OnFind;
    TEditorFindHitEvent OnFindHit;
    TEditorFindNoHitEvent OnFindNoHit;
    TEditorFindChangeEvent OnFindChange;
    TEditorFindChangeEndEvent OnFindChangeEnd;

protected:
    // Window hooks; the model alone has no window and repaints nothing.
    virtual void ViewUpdateRows(int first, int last) { }
    virtual void ViewUpdateAll() { }
    virtual void ViewScrollBars() { }
    virtual void ViewCaretMoved() { }
    // The selection changed (after OnSelectionChange's own tests).
    virtual void ViewSelectionChanged() { }
    // Whether Shift or the mouse button is held, so SetHome and SetEnd
    // extend the selection instead of cancelling it.
    virtual bool ViewExtendHeld() const { return false; }
    void MoveCaretExtending(int x, int y, bool extend, int oldX, int oldY);
    // Caret moves of the keys: extend or cancel the selection, then move.
    void MoveOrExtend(int x, int y, bool extend);
    // Deletes the text between two display positions as one key edit.
    void DeleteKeyRange(int x1, int y1, int x2, int y2, TUndoAction action);
    void InsertTyped(const QString& text, TUndoAction action);
    // Places the caret without scrolling the view (the view moved instead).
    void PlaceCaretInView(int x, int row);
    // Overlay a temporary colour on characters (SetTxtColor); no-op here.
    virtual void ViewSetTxtColor(int x, int y, int len, const QColor& font, const QColor& back, bool normal) { }

    void ResetState();
    void FitLineNoWidth();
    void InvalidateParagraphs(int fromRow) const;
    void RowPut(int index, const QString& s);
    void RowInsert(int index, const QString& s);
    void RowDelete(int index);
    // Normalises a display position: columns past a wrapped row's end move
    // to the next rows, columns are capped to the row's text.
    void NormalisePos(int& x, int& y) const;
    // Position n characters after (x, y), line-end characters counted.
    void AdvancePos(int& x, int& y, int n) const;
    // Replaces the text between two display positions (the first not after
    // the second) and re-wraps; on return (x2, y2) is the end of the new
    // text. Records nothing and repaints nothing.
    void ReplaceRange(int x1, int y1, int& x2, int& y2, const QString& text);
    void ReplaceLogical(int x1, int y1, int len, const QString& text, int& endX, int& endY);
    void ApplyEditRecord(bool undoSide);
    bool ApplyBoxRecord(const QString& boxText, bool insert);
    void InsertBox(const QString& text);
    void DeleteBoxSelection(bool rewrap);
    void AfterEdit(int firstRow);
    void FireSelectionChange();
    void SetCanRedo(bool value);
    void TrimRows(int& index1, int& index2, bool left, bool right, bool wordF);
    // The line tools' frame: widens index1..index2 to whole paragraphs and
    // replaces each paragraph by transform(paragraph), as one undo step.
    void TransformParagraphs(int& index1, int& index2, const std::function<QString(const QString&)>& transform);
    void ReplaceRowsForTool(int& index1, int& index2, const QStringList& lines);
    void BuildSearchWindow(int row);
    bool AskFind(int& x, int& len);
    bool SearchDown(bool replacing);
    void ReplaceHit(int x, int y, int len);

    TJUStrings FLines;
    TEditorMetrics FMetrics;
    TUndoHistory FUndo;
    mutable std::vector<int> FParaOfRow;
    mutable int FParaValid = 0;
    mutable std::vector<int> FRowStart;
    mutable int FRowStartValid = 0;
    int FOwnEdit = 0;

    bool FWordWrap = true;
    bool FAutoWrap = false;
    int FColumn = 72;
    int FTabCount = 6;
    bool FFreeCaretMode = false;
    bool FCurSetMode = true;
    bool FCaretScrollFix = false;
    TCharCode FDefCharCode = cdUTF_8_BOM;
    int FVertScrollLimit = 20;
    int FLineSpace = 10;
    TLineSizeUnit FLineSpaceUnit = uPercent;
    int FTopMargin = 4;
    int FLeftMargin = 10;
    bool FShowLineNumber = false;
    int FLineNoColumn = 5;
    int FLineNoWidth = 0;
    qreal FDpiX = 1.0;
    qreal FDpiY = 1.0;
    bool Finsmode = true;
    bool FReadOnly = false;
    bool FBoxColumFix = false;
    bool FCustomEditF = false;
    bool FUndoRec = true;
    bool Fmodified = false;
    bool FCanRedo = false;

    int FClientWidth = 185;
    int FClientHeight = 89;
    int FClOffsetX = 0;
    int FClOffsetY = 0;
    int FCurposX = 0;
    int FCurposY = 0;
    int FGCurposX = 0;
    int FGCurposY = 0;
    int FECurposX = 0;
    int FECurposY = 0;
    int FCaretX = 0;
    int FCaretY = 0;
    int FOldCaretX = 0;
    int FOldCaretY = 0;
    int FRememberX = 0;
    bool FSelStream = false;
    bool FSelAll = false;
    bool FBoxSelMode = false;
};
