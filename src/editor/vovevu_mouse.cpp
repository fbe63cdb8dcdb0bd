// The editor control's mouse: clicks, drag selection with auto-scroll, the
// wheel, the context menu and the extra buttons.
#include "editor/vovevu.h"
#include "editor/vovevu_input_scope.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>

void TVOVevu::mousePressEvent(QMouseEvent* event)
{
    const TUserInputScope input(FUserInput);
    if (event->button() == Qt::BackButton || event->button() == Qt::ForwardButton) {
        if (OnMouseXDown)
            OnMouseXDown(this, event->button() == Qt::BackButton ? 1 : 2);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = event->position().toPoint();
    FPressPos = FLastMousePos = pos;
    int column = 0, row = 0;
    GetPixtoCurpos(pos.x(), pos.y(), false, column, row);
    FMouseDown = true;
    FScrollTimer.start();
    if (event->modifiers() & Qt::ShiftModifier) {
        ExtendSelection(column, row);
        return;
    }
    if (pos.x() < LeftOffset() && ClOffsetX() == 0) {
        // The left margin selects the row.
        SetSelLine(0, row, RowLen(row), row);
        return;
    }
    if (Selmode() && IsInnerSelect(pos.x(), pos.y())) {
        if (FDragMode == dmManual) {
            bool canDrag = false;
            if (OnManualStartDrag)
                OnManualStartDrag(this, SelText(), canDrag);
            if (!canDrag)
                CurSet(column, row, crNormal);
            return;
        }
        // The drag starts once the pointer has moved far enough; a release
        // before that only places the caret.
        FDragPending = true;
        return;
    }
    CurSet(column, row, crNormal);
}

void TVOVevu::ExtendToPointer(const QPoint& pos)
{
    int column = 0, row = 0;
    GetPixtoCurpos(pos.x(), pos.y(), false, column, row);
    if (pos.x() < LeftOffset() && ClOffsetX() == 0 && row > GCurposY()) {
        // Into the left margin below the anchor: whole rows.
        SetBoxSelMode(false);
        if (!StreamSelection())
            ExtendSelection(0, row);
        FGCurposX = 0;
        ExtendSelection(0, std::min(row + 1, LastRow()));
        return;
    }
    if (column != ECurposX() || row != ECurposY() || !Selmode())
        ExtendSelection(column, row);
}

void TVOVevu::mouseMoveEvent(QMouseEvent* event)
{
    const TUserInputScope input(FUserInput);
    if (!FMouseDown || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint pos = event->position().toPoint();
    FLastMousePos = pos;
    if (FDragPending) {
        if ((pos - FPressPos).manhattanLength() >= QApplication::startDragDistance())
            StartTextDrag();
        return;
    }
    const int bottom = TopMargin() + ClLineCount() * LineHeight();
    if (pos.y() >= TopMargin() && pos.y() < bottom)
        ExtendToPointer(pos);
}

void TVOVevu::AutoScrollTick()
{
    if (!FMouseDown || FDragPending)
        return;
    const TUserInputScope input(FUserInput);
    const QPoint pos = FLastMousePos;
    const int bottom = TopMargin() + ClLineCount() * LineHeight();
    int x = ECurposX(), y = ECurposY();
    // The end goes to the last row that shows without scrolling, then on
    // one row a tick, which scrolls the view a row.
    if (pos.y() >= bottom) {
        y = std::min(LastRow(), std::max(y + 1, ClOffsetY() + ClLineCount() - KeepAwayMargin()));
        x = PixelToColumn(y, pos.x() - LeftOffset() + ClOffsetX());
    } else if (pos.y() < TopMargin()) {
        y = std::max(0, std::min(y - 1, ClOffsetY() + 1));
        x = PixelToColumn(y, pos.x() - LeftOffset() + ClOffsetX());
    } else if (pos.x() >= viewport()->width()) {
        x = std::min(x + 1, RowTextLen(y));
    } else if (pos.x() < LeftOffset() && ClOffsetX() > 0) {
        x = std::max(0, x - 1);
    } else {
        return;
    }
    if (x != ECurposX() || y != ECurposY())
        ExtendSelection(x, y);
}

void TVOVevu::mouseReleaseEvent(QMouseEvent* event)
{
    const TUserInputScope input(FUserInput);
    if (event->button() == Qt::LeftButton) {
        if (FDragPending) {
            FDragPending = false;
            int column = 0, row = 0;
            GetPixtoCurpos(FPressPos.x(), FPressPos.y(), false, column, row);
            CurSet(column, row, crNormal);
        }
        FMouseDown = false;
        FScrollTimer.stop();
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void TVOVevu::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The press of a double click neither moves the caret nor selects.
    if (event->button() == Qt::LeftButton && OnDblClick)
        OnDblClick(this);
}

void TVOVevu::contextMenuEvent(QContextMenuEvent* event)
{
    if (PopupMenu) {
        PopupMenu->popup(event->globalPos());
        event->accept();
        return;
    }
    QAbstractScrollArea::contextMenuEvent(event);
}

void TVOVevu::wheelEvent(QWheelEvent* event)
{
    // Notches of 120 units; finer wheels add up until a notch is complete.
    FWheelRest += event->angleDelta().y();
    const int notches = FWheelRest / 120;
    FWheelRest -= notches * 120;
    if (notches != 0)
        ScrollRows(-notches * WheelStep, !CaretScrollFix());
    // A sideways wheel or swipe moves a horizontal step a notch.
    FWheelRestX += event->angleDelta().x();
    const int sideways = FWheelRestX / 120;
    FWheelRestX -= sideways * 120;
    if (sideways != 0)
        SetClOffsetX(std::clamp(ClOffsetX() - sideways * HorzStep(), 0, std::max(MaxClOffsetX(), ClOffsetX())));
    event->accept();
}
