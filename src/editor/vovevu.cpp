/*
 * Connects the editor model to a Qt scroll area. Changes in the model arrive through the View...
 * hooks and become viewport updates, scroll bar settings and accessibility events; nothing is
 * drawn until Qt calls paintEvent, which draws through FPainter. FCanvas points to the active
 * painter during that call only, and the overlay methods depend on it. Scroll bar movements travel
 * the other way, through scrollContentsBy into the model, and FUpdatingBars keeps the two
 * directions from triggering each other.
 */
#include "editor/vovevu.h"

#include "platform/messages.h"
#include "editor/vovevu_accessible.h"
#include "editor/vovevu_input_scope.h"

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

TVOVevu::TVOVevu(QWidget* parent) : QAbstractScrollArea(parent), FPainter(*this)
{
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setCursor(Qt::IBeamCursor);
    // Qt does not erase the viewport before a paint with this set, so the paint code has to fill
    // the background itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    setFont(Font());
    setAttribute(Qt::WA_InputMethodEnabled, true);
    SetDragMode(dmAutomatic);
    resize(185, 89);
    FScrollTimer.setInterval(40);
    connect(&FScrollTimer, &QTimer::timeout, this, [this] { AutoScrollTick(); });
    // The factors are relative to 96 dpi: a 144 dpi screen gives 1.5.
    SetDpiFactors(logicalDpiX() / 96.0, logicalDpiY() / 96.0);
    SetClientSize(viewport()->width(), viewport()->height());
    InstallVOVevuAccessible();
}

TVOVevu::~TVOVevu() = default;

// ---- hooks from the model ------------------------------------------------------

void TVOVevu::ViewUpdateRows(int first, int last)
{
    const int shownFirst = ClOffsetY();
    const int shownLast = ClOffsetY() + ClLineCount();
    // The range is inclusive, so one row more than ClLineCount() is kept. With ClOffsetY() 100 and
    // ClLineCount() 20, a request for 90..105 becomes 100..105, and 130..140 ends up with first
    // above last and is dropped.
    first = std::max(first, shownFirst);
    last = std::min(last, shownLast);
    if (first > last)
        return;
    const int top = FPainter.RowTop(first);
    const int bottom = FPainter.RowTop(last + 1);
    viewport()->update(QRect(0, top, viewport()->width(), bottom - top));
}

void TVOVevu::ViewUpdateAll()
{
    viewport()->update();
}

void TVOVevu::ViewScrollBars()
{
    // Setting a range or value can call scrollContentsBy, and setting a policy can resize the
    // viewport and come back here through resizeEvent. The flag stops both while the bars are half
    // updated.
    if (FUpdatingBars)
        return;
    FUpdatingBars = true;
    // A huge text scrolls in units of k rows so the bar's range stays small.
    QScrollBar* v = verticalScrollBar();
    const int k = VertScrollUnit();
    // The current offset may lie beyond MaxClOffsetY(); taking the larger keeps the bar from
    // clamping its value and losing that position.
    const int range = std::max(MaxClOffsetY(), ClOffsetY());
    v->setRange(0, std::max(1, (range + k - 1) / k));
    v->setPageStep(std::max(1, std::max(1, DwclientY() / std::max(1, LineHeight())) / k));
    v->setSingleStep(1);
    // Rounded up like the range: with k = 4, row offset 10 gives (10 + 3) / 4 = 3.
    // scrollContentsBy uses the same formula to tell whether the bar really moved.
    v->setValue((ClOffsetY() + k - 1) / k);
    v->setEnabled(ClLineCount() < axLinesCount() + KeepAwayMargin() - 1);
    // Setting a policy lays the scroll area out again: only on a change.
    const Qt::ScrollBarPolicy vertical = VertScrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (verticalScrollBarPolicy() != vertical)
        setVerticalScrollBarPolicy(vertical);
    const Qt::ScrollBarPolicy horizontal = HorzScrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (horizontalScrollBarPolicy() != horizontal)
        setHorizontalScrollBarPolicy(horizontal);
    QScrollBar* h = horizontalScrollBar();
    h->setRange(0, std::max(MaxClOffsetX(), ClOffsetX()));
    h->setPageStep(std::max(1, DwclientX()));
    h->setSingleStep(std::max(1, HorzStep()));
    h->setValue(ClOffsetX());
    FUpdatingBars = false;
}

void TVOVevu::ViewCaretMoved()
{
    // The rectangle starts one pixel left of the caret and is 4 wide. The old and the new place
    // are both repainted, and the new one is remembered so that the next move or a loss of focus
    // can erase it.
    const QRect caret(CaretX() - 1, CaretY(), 4, FontHeight());
    viewport()->update(FOldCaretRect);
    viewport()->update(caret);
    FOldCaretRect = caret;
    if (ShowRuler || ShowRulerCur)
        viewport()->update(QRect(0, 0, viewport()->width(), TopMargin()));
    if (hasFocus()) {
        updateMicroFocus();
        // Only while a screen reader listens: the offset costs a walk over
        // rows changed since the last one.
        if (QAccessible::isActive()) {
            QAccessibleTextCursorEvent moved(this, TextOffsetOf(CurposX(), CurposY()));
            QAccessible::updateAccessibility(&moved);
        }
    }
    // The false tells this call from the one in paintEvent, which passes true while Canvas() is
    // set.
    if (OnUserCaretDraw)
        OnUserCaretDraw(this, false);
}

void TVOVevu::ViewSelectionChanged()
{
    if (!hasFocus() || !QAccessible::isActive())
        return;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    const bool selected = GetSelLine(x1, y1, x2, y2);
    QAccessibleTextSelectionEvent changed(this, selected ? TextOffsetOf(x1, y1) : -1,
                                          selected ? TextOffsetOf(x2, y2) : -1);
    // The cursor is reported from the caret itself rather than assumed to be at the end of the
    // selection.
    changed.setCursorPosition(TextOffsetOf(CurposX(), CurposY()));
    QAccessible::updateAccessibility(&changed);
}

void TVOVevu::ViewSetTxtColor(int x, int y, int len, const QColor& font, const QColor& back, bool normal)
{
    SetTxtColor(x, y, len, font, back, normal);
}

// ---- painting ---------------------------------------------------------------------

void TVOVevu::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    FCanvas = &p;
    const QRect rect = event->rect();
    // Tracks the stage reached, for the message in the catch block below.
    int step = 1;
    try {
        p.setFont(Font());
        const int lh = std::max(1, LineHeight());
        // Turns pixels into rows: with a top margin of 20 and a line height of 16, a rectangle
        // starting at 52 begins at the third shown row, (52 - 20) / 16 = 2 after ClOffsetY(). The
        // max covers a rectangle that starts inside the top margin.
        const int first = ClOffsetY() + std::max(0, (rect.top() - TopMargin()) / lh);
        const int last = ClOffsetY() + std::max(0, (rect.bottom() - TopMargin()) / lh);
        step = 2;
        FPainter.PaintRows(p, first, last, [this](int row, const QRect& r) {
            if (OnUserClientTextDraw) {
                // The row's rectangle from its text start, as the handler's
                // overlays measure from there; painting stays clipped to the
                // text area.
                OnUserClientTextDraw(this, row, row, std::min(r.left(), FPainter.TextLeft()), r.top(), r.right() + 1,
                                     r.bottom() + 1);
                // A handler may leave any pen, brush or font on the painter, so the defaults are
                // restored before the next row is drawn.
                SetDefCanvasSt();
            }
        });
        step = 3;
        FPainter.PaintBelowText(p);
        FPainter.PaintLineNumbers(p);
        // Highlights go on after the rows because painting a row again covers them; they are
        // redrawn on each paint until SetTxtColor removes them.
        for (const Highlight& h : FHighlights)
            FPainter.PaintOverlay(p, h.x, h.y, h.len, h.font, h.back, false, false, false, viewport()->rect());
        step = 4;
        if (rect.top() < TopMargin()) {
            FPainter.PaintTopBand(p);
            if (OnUserAroundDraw) {
                // The handler gets columns, not pixels: a horizontal offset of 80 with a font
                // width of 8 starts at column 10.
                OnUserAroundDraw(this, ClOffsetX() / FontWidth(), (ClOffsetX() + ClientWidth()) / FontWidth(),
                                 LeftOffset(), ClientWidth());
                SetDefCanvasSt();
            }
            if (OnUserCaretDraw) {
                OnUserCaretDraw(this, true);
                SetDefCanvasSt();
            }
        }
        step = 5;
        FPainter.PaintUnderline(p);
        if (OnUserClientDraw) {
            OnUserClientDraw(this, LeftOffset(), TopMargin(), ClientWidth(), TopMargin() + DwclientY());
            SetDefCanvasSt();
        }
        // The composition has its own caret, placed by the width of the text before
        // FPreeditCursor, so the normal caret is drawn only when there is none.
        if (!FPreedit.isEmpty()) {
            // The composition in place at the caret, underlined.
            int px = 0, py = 0;
            GetCurPostoPix(CurposX(), CurposY(), px, py);
            const int w = TextWidth(FPreedit);
            p.fillRect(QRect(px, py, w, LineHeight()), Color);
            p.setPen(FontColor);
            p.drawText(QRect(px, py, w + FontWidth(), FontHeight()), Qt::AlignLeft | Qt::AlignVCenter, FPreedit);
            p.drawLine(px, py + FontHeight() - 1, px + w, py + FontHeight() - 1);
            const int cx = px + TextWidth(QStringView(FPreedit).left(FPreeditCursor));
            p.fillRect(QRect(cx, py, 2, FontHeight()), FontColor);
        } else if (hasFocus() && !Selmode()) {
            FPainter.PaintCaret(p);
        }
    } catch (...) {
        // Exceptions must not travel through Qt's event loop, so one thrown by a handler or the
        // painting ends here. Step 2 appears in the message as 002.
        MessageOK(QStringLiteral("Error:OC_ClearText (%1)%2,%3,%4,%5")
                      .arg(step, 3, 10, QLatin1Char('0'))
                      .arg(ClOffsetY())
                      .arg(ClOffsetY() + ClLineCount())
                      .arg(CurposX())
                      .arg(CurposY()));
    }
    // Cleared while p still exists, so no later call can reach a dead painter. OnPaint therefore
    // runs without a canvas, and only when the bounding rectangle of the paint was the whole
    // viewport.
    FCanvas = nullptr;
    if (rect == viewport()->rect() && OnPaint)
        OnPaint(this);
}

void TVOVevu::SetDefCanvasSt()
{
    if (!FCanvas)
        return;
    FCanvas->setBrush(Qt::NoBrush);
    FCanvas->setBackground(Color);
    FCanvas->setBackgroundMode(Qt::TransparentMode);
    FCanvas->setPen(QPen(CREOFcolor, 1, Qt::SolidLine));
    FCanvas->setCompositionMode(QPainter::CompositionMode_SourceOver);
    FCanvas->setFont(Font());
}

void TVOVevu::ClearTextRC(int x1, int y1, int x2, int y2)
{
    // The lower right corner is exclusive, while QRect's point constructor includes it, hence the
    // - 1: (0, 0)-(10, 5) covers 10 by 5 pixels. Outside a paint the area is only scheduled for
    // repainting.
    if (FCanvas)
        FCanvas->fillRect(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)), Color);
    else
        viewport()->update(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)));
}

void TVOVevu::DrawLine(int y1, int y2)
{
    if (y1 == -1)
        y1 = ClOffsetY();
    if (y2 == -1)
        y2 = y1 + ClLineCount() - 1;
    y2 = std::min(y2, LastRow());
    ViewUpdateRows(y1, y2);
    // The top of the row after the last one shown is where the empty area starts. For a text of 3
    // rows in a view of 20 this is RowTop(3), which erases rows left over from a longer text.
    const int below = FPainter.RowTop(std::min(LastRow(), ClOffsetY() + ClLineCount()) + 1);
    if (below < viewport()->height())
        viewport()->update(QRect(0, below, viewport()->width(), viewport()->height() - below));
    if (ShowLineNumber())
        viewport()->update(QRect(0, 0, LeftOffset(), viewport()->height()));
}

void TVOVevu::ColorPrintText(int index1, int index2)
{
    ViewUpdateRows(index1, index2);
}

void TVOVevu::ColorPrintTextRC(int index1, int index2, const QRect& rc)
{
    index1 = std::max(index1, ClOffsetY());
    index2 = std::min(index2, ClOffsetY() + ClLineCount());
    if (index1 > index2)
        return;
    const QRect rows(0, Painter().RowTop(index1), viewport()->width(),
                     Painter().RowTop(index2 + 1) - Painter().RowTop(index1));
    // rc is in viewport pixels. If it misses the rows the intersection is empty, and update() then
    // does nothing.
    viewport()->update(rows.intersected(rc));
}

bool TVOVevu::ViewExtendHeld() const
{
    // Only the user's own keys and mouse extend a selection: a log line
    // appended (SetEnd, then TextPaste) while the user drags or holds Shift
    // must not select the pane's text and then replace it.
    if (FUserInput == 0)
        return false;
    return FMouseDown || FKeyShift || (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
}

void TVOVevu::ReDesign()
{
    // The font goes to the model first because ViewScrollBars works from the line height.
    TEditorModel::SetFont(Font());
    ViewScrollBars();
    viewport()->update();
}

void TVOVevu::SetEditorFont(const QFont& font)
{
    QFont f = font;
    // Fixed pitch is only a hint to Qt's font matching. The same adjusted copy goes to both the
    // widget and the model, so the two agree.
    f.setFixedPitch(true);
    setFont(f);
    TEditorModel::SetFont(f);
    ViewScrollBars();
    viewport()->update();
}

void TVOVevu::SetColor(const QColor& color)
{
    Color = color;
    viewport()->update();
}

void TVOVevu::SetFontColor(const QColor& color)
{
    FontColor = color;
    viewport()->update();
}

void TVOVevu::SetTxtColor(int x, int y, int len, const QColor& fontColor, const QColor& backColor, bool crNormalF)
{
    if (y < 0 || y > LastRow() || len <= 0)
        return;
    int ex = x, ey = y;
    // Moves (ex, ey) to the end of the run, so ey is the last row to repaint when the run crosses
    // rows.
    AdvancePos(ex, ey, len);
    if (crNormalF) {
        // Removal goes by the starting row and ignores columns: clearing rows 5..6 drops a
        // highlight that starts anywhere in row 6 but keeps one that starts in row 4.
        FHighlights.erase(std::remove_if(FHighlights.begin(), FHighlights.end(),
                                         [&](const Highlight& h) { return h.y >= y && h.y <= ey; }),
                          FHighlights.end());
    } else {
        FHighlights.append({x, y, len, fontColor, backColor});
    }
    ViewUpdateRows(y, ey);
}

void TVOVevu::SetTxtColor2(int x, int y, int len, const QColor& fontColor, const QColor& backColor, bool ulineF,
                           int dx1, int dy1, int dx2, int dy2)
{
    SetTxtColor3(x, y, len, fontColor, backColor, ulineF, false, false, dx1, dy1, dx2, dy2);
}

void TVOVevu::SetTxtColor3(int x, int y, int len, const QColor& fontColor, const QColor& backColor, bool ulineF,
                           bool boldF, bool italicF, int dx1, int dy1, int dx2, int dy2)
{
    // Without a canvas the call is silently ignored, so an overlay has to be painted again from
    // the draw handler on each paint.
    if (!FCanvas || SelectAllMode() || len <= 0)
        return;
    if (y < ClOffsetY() || y > ClOffsetY() + ClLineCount() || y > LastRow())
        return;
    FPainter.PaintOverlay(*FCanvas, x, y, len, fontColor, backColor, ulineF, boldF, italicF,
                          QRect(QPoint(dx1, dy1), QPoint(dx2 - 1, dy2 - 1)));
}

// Returns the first link that ends after posx in row posy, or the first in the later rows of the
// same paragraph. Afterwards posx is 0 and posy the first row of the next paragraph, or -1 after
// the last, so a caller can pass both straight back until posy is -1.
QString TVOVevu::TagSearch(int& posx, int& posy, bool topOnlyF)
{
    if (posy < 0 || posy > LastRow()) {
        posx = 0;
        posy = -1;
        return QString();
    }
    const int top = WordWrap() ? GetWrapTopIndex(posy) : posy;
    const int end = WordWrap() ? GetWrapendIndex(posy) : posy;
    QString found;
    bool open = false;
    for (int r = posy; r <= end; ++r) {
        const QList<TLinkSpan> spans = FPainter.LinkSpans(r);
        for (const TLinkSpan& s : spans) {
            if (open) {
                // The link ran to the end of the previous row, so only a span at column 0
                // continues it; one that starts later is another link, and the search ends with
                // what was collected.
                if (s.start == 0) {
                    found += Row(r).mid(s.start, s.length);
                    open = s.start + s.length >= RowTextLen(r);
                    continue;
                }
                open = false;
                break;
            }
            if (!found.isEmpty())
                break;
            // A span at column 4 of length 6 is skipped for posx 10, but for posx 9 it is returned
            // whole, from column 4.
            if (r == posy && s.start + s.length <= posx)
                continue;
            found = Row(r).mid(s.start, s.length);
            open = s.start + s.length >= RowTextLen(r) && r < end;
        }
        if (!found.isEmpty() && !open)
            break;
    }
    if (found.isEmpty() && topOnlyF)
        found = GetNonWrapStr(top);
    posx = 0;
    posy = end + 1 > LastRow() ? -1 : end + 1;
    return found;
}

// ---- scrolling and input --------------------------------------------------------

void TVOVevu::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The model needs the new size before the caret is scrolled into view, and the bars come last
    // because both steps can change the offsets they show.
    SetClientSize(viewport()->width(), viewport()->height());
    // Re-wrapping to the new width places the caret itself.
    if (!(WordWrap() && AutoWrap()) && isVisible())
        ScrollCaretIntoView();
    ViewScrollBars();
}

void TVOVevu::scrollContentsBy(int, int)
{
    // The bars are being set from the model here, so their values must not be written back to it.
    if (FUpdatingBars)
        return;
    // With k = 4 and offset 10 the bar stands at 3. A purely horizontal scroll leaves it there, so
    // the rows do not jump to 12; moving it to 2 scrolls by 8 - 10 = -2 rows. The min keeps the
    // last unit from passing the end of the text.
    const int k = VertScrollUnit();
    const int value = verticalScrollBar()->value();
    // The caret keeps its place on the screen unless CaretScrollFix holds it
    // in the text.
    if ((ClOffsetY() + k - 1) / k != value)
        ScrollRows(std::min(value * k, std::max(0, MaxClOffsetY())) - ClOffsetY(), !CaretScrollFix());
    SetClOffsetX(horizontalScrollBar()->value());
}

void TVOVevu::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // Repaints the caret, which paintEvent draws only with focus, and brings the input method and
    // any screen reader up to date.
    ViewCaretMoved();
}

void TVOVevu::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // While the button is held the timer keeps running, so a drag goes on scrolling without the
    // focus.
    if (!FMouseDown)
        FScrollTimer.stop();
    // Painting this area again without the focus leaves the caret out and so erases it.
    viewport()->update(FOldCaretRect);
}
