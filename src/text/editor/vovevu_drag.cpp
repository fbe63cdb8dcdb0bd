// Dragging the editor's selected text and dropping text and file lists on
// it, through Qt's drag and drop.
#include "text/editor/vovevu.h"
#include "text/editor/drop_files.h"
#include "text/editor/vovevu_input_scope.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>

namespace {

// Names the control a drag started in; its presence says the drag came
// from one of the program's editors.
const QString kEditorDragFormat = QStringLiteral("application/x-parvell-vovevu-drag");

// The control's address in decimal. It is only compared with another id, not turned back into a
// pointer.
QByteArray EditorId(const TVOVevu* editor)
{
    return QByteArray::number(quintptr(editor));
}

}  // namespace

// dmManual switches drops off; the other modes accept them. The viewport is set too, as it covers
// the text area and is the widget under the mouse there.
void TVOVevu::SetDragMode(TJUDragMode mode)
{
    FDragMode = mode;
    const bool accept = mode != dmManual;
    setAcceptDrops(accept);
    viewport()->setAcceptDrops(accept);
}

// The editor mark is put in whatever the mode, the text only in dmOLEAuto. In the other modes a
// receiver finds no text, and dropEvent reads the selection itself.
QMimeData* TVOVevu::CreateDragData() const
{
    auto* data = new QMimeData;
    data->setData(kEditorDragFormat, EditorId(this));
    if (FDragMode == dmOLEAuto)
        data->setText(SelText());
    return data;
}

// A drag from another editor has the same format but a different id, so it does not count as own.
bool TVOVevu::IsOwnDrag(const QMimeData* data) const
{
    return data && data->hasFormat(kEditorDragFormat) && data->data(kEditorDragFormat) == EditorId(this);
}

// Stores what the end of the drag needs: the caret-scroll setting, which DropFinish puts back, and
// the caret position, which dragLeaveEvent returns to.
void TVOVevu::DragInit()
{
    FMouseDown = true;
    FDragging = true;
    FSavedScrollFix = CaretScrollFix();
    SetCaretScrollFix(false);
    FDragStartX = CurposX();
    FDragStartY = CurposY();
}

void TVOVevu::StartTextDrag()
{
    FDragPending = false;
    if (FDragMode == dmManual || !Selmode())
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(CreateDragData());
    DragInit();
    // Cleared before exec, which does not return until the drag is over: a drop on this same
    // control runs dropEvent inside that call and sets the flag.
    FSelfDropDone = false;
    const Qt::DropAction result = drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    FMouseDown = false;
    FScrollTimer.stop();
    // A drop on this control has finished the drag itself.
    if (!FSelfDropDone)
        DropFinish(false, FDragMode == dmOLEAuto && result == Qt::MoveAction);
}

// Moves the caret to the cell under the mouse. Points up to 5 pixels outside the viewport still
// count, and the caret is left alone while the mouse stays within one cell.
void TVOVevu::MoveSynchroMouse(const QPoint& pos)
{
    if (!viewport()->rect().adjusted(-5, -5, 5, 5).contains(pos))
        return;
    int column = 0, row = 0;
    GetPixtoCurpos(pos.x(), pos.y(), false, column, row);
    if (column != CurposX() || row != CurposY())
        MoveCaretTo(column, row, crNormal, false);
}

// Expects the caret to be at the drop point already; dropEvent sees to that with MoveSynchroMouse.
void TVOVevu::DropText(const QString& str, bool selfDropF, bool copyF)
{
    FMouseDown = false;
    int dx = CurposX(), dy = CurposY();
    if (selfDropF) {
        // A drop into the dragged text itself, or into a read-only control, changes no text and
        // just ends the selection.
        if (IsSelected(dx, dy) || ReadOnly()) {
            ResetSel();
            return;
        }
        if (copyF) {
            ResetSel();
        } else {
            int sx = GCurposX(), sy = GCurposY(), ex = ECurposX(), ey = ECurposY();
            // The selection may have been made backwards; the arithmetic below needs its start
            // before its end.
            if (ey < sy || (ey == sy && ex < sx)) {
                std::swap(sx, ex);
                std::swap(sy, ey);
            }
            const bool box = BoxSelMode();
            // Deleting text can change where rows wrap, so with word wrap the positions are
            // converted before the deletion and the drop point is converted back after it.
            if (WordWrap()) {
                WtoNcurpos(sx, sy);
                WtoNcurpos(ex, ey);
                WtoNcurpos(dx, dy);
            }
            DeleteSelection(true);
            // The drop point moves with the text the deletion took away.
            if (!box) {
                // With a selection from column 2, row 1 to column 4, row 3, a drop at column 10,
                // row 3 becomes column 2 + (10 - 4) = 8, row 1. A drop on row 5 keeps its column
                // and moves to row 5 - (3 - 1) = 3.
                if (dy == ey && dx >= ex) {
                    dx = sx + (dx - ex);
                    dy = sy;
                } else if (dy > ey) {
                    dy -= ey - sy;
                }
            }
            if (WordWrap())
                NtoWcurpos(dx, dy);
        }
        MoveCaretTo(dx, dy, crNormal, true);
        if (BoxSelMode())
            InsertBox(str);
        else
            InsertAtCaret(str);
    } else {
        if (Selmode() && !IsSelected(dx, dy))
            ResetSel();
        TextPaste(str);
        return;  // TextPaste has told OnChange
    }
    if (OnChange)
        OnChange(this);
}

// Ends a drag for both sides, called from dropEvent and from StartTextDrag. FDragging guards the
// scroll setting, since text dropped from elsewhere never went through DragInit and has no saved
// value. After a self drop DropText has already dealt with the text.
void TVOVevu::DropFinish(bool selfDropF, bool movedF)
{
    if (FDragging)
        SetCaretScrollFix(FSavedScrollFix);
    FDragging = false;
    FMouseDown = false;
    if (selfDropF)
        return;
    // The text moved out to another place; a copy or a cancelled drag
    // leaves it.
    const bool ctrl = QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
    if (movedF && !ctrl && Selmode() && !ReadOnly()) {
        DeleteSelection();
        if (OnChange)
            OnChange(this);
    } else if (Selmode()) {
        ResetSel();
    }
}

void TVOVevu::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    const bool own = IsOwnDrag(data);
    QStringList files;
    GetDropFiles(data, files);
    const bool text = data->hasText() && !ReadOnly();
    // dmAutomatic takes only the control's own drags. The other accepting modes also take file
    // lists, and text unless the control is read-only.
    if (!isEnabled() || FDragMode == dmManual || (FDragMode == dmAutomatic && !own)
        || (!own && files.isEmpty() && !text)) {
        event->ignore();
        return;
    }
    if (own || (text && files.isEmpty())) {
        if (!hasFocus())
            setFocus(Qt::OtherFocusReason);
        // For an own drag DragInit has stored the position, and re-entering the control must not
        // replace it.
        if (!own) {
            FDragStartX = CurposX();
            FDragStartY = CurposY();
        }
    }
    // Data from outside the editors is copied; a drag from an editor moves unless Ctrl is held.
    const bool copy = !data->hasFormat(kEditorDragFormat) || (event->modifiers() & Qt::ControlModifier);
    event->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
}

void TVOVevu::dragMoveEvent(QDragMoveEvent* event)
{
    const TUserInputScope input(FUserInput);
    const QMimeData* data = event->mimeData();
    const bool own = IsOwnDrag(data);
    if (own || (data->hasText() && !data->hasUrls()))
        MoveSynchroMouse(event->position().toPoint());
    const bool copy = !data->hasFormat(kEditorDragFormat) || (event->modifiers() & Qt::ControlModifier);
    event->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
}

void TVOVevu::dragLeaveEvent(QDragLeaveEvent* event)
{
    // The caret goes back to where it was when the drag came in.
    MoveCaretTo(FDragStartX, FDragStartY, crNormal, false);
    event->accept();
}

void TVOVevu::dropEvent(QDropEvent* event)
{
    const TUserInputScope input(FUserInput);
    const QMimeData* data = event->mimeData();
    const bool own = IsOwnDrag(data);
    QStringList files;
    GetDropFiles(data, files);
    // A file list goes to the handler as one text with "|" between the names, and the editor's
    // text stays as it is.
    if (!own && !files.isEmpty()) {
        if (OnOLEDropFiles)
            OnOLEDropFiles(this, files.join(u'|'));
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    // Read before DropText, which deletes the selection when moving.
    const QString str = own && FDragMode != dmOLEAuto ? SelText() : data->text();
    const QPoint pos = event->position().toPoint();
    if (str.isEmpty() || (!own && ReadOnly()) || !viewport()->rect().contains(pos)) {
        event->ignore();
        return;
    }
    MoveSynchroMouse(pos);
    const bool copy = !data->hasFormat(kEditorDragFormat) || (event->modifiers() & Qt::ControlModifier);
    DropText(str, own, own && copy);
    DropFinish(own, own && !copy);
    // StartTextDrag is still waiting in exec; without this flag it would call DropFinish again,
    // which could delete or clear the selection then in place.
    if (own)
        FSelfDropDone = true;
    if (OnOLEDropText)
        OnOLEDropText(this);
    // This action is what exec returns to the source. MoveAction therefore lets another editor in
    // dmOLEAuto delete the text it gave away.
    event->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
}
