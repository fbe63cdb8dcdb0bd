// Dragging the editor's selected text and dropping text and file lists on
// it, through Qt's drag and drop.
#include "editor/vovevu.h"
#include "editor/drop_files.h"
#include "editor/vovevu_input_scope.h"

#include <QApplication>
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

QByteArray EditorId(const TVOVevu* editor)
{
    return QByteArray::number(quintptr(editor));
}

// The editor a drag of selected text started in, while it runs.
QPointer<TVOVevu>& RecordedDragSource()
{
    static QPointer<TVOVevu> source;
    return source;
}

} // namespace

TVOVevu* TVOVevu::DragSourceEditor()
{
    return RecordedDragSource().data();
}

void TVOVevu::SetDragMode(TJUDragMode mode)
{
    FDragMode = mode;
    const bool accept = mode != dmManual;
    setAcceptDrops(accept);
    viewport()->setAcceptDrops(accept);
}

QMimeData* TVOVevu::CreateDragData() const
{
    auto* data = new QMimeData;
    data->setData(kEditorDragFormat, EditorId(this));
    if (FDragMode == dmOLEAuto)
        data->setText(SelText());
    return data;
}

bool TVOVevu::IsOwnDrag(const QMimeData* data) const
{
    return data && data->hasFormat(kEditorDragFormat) && data->data(kEditorDragFormat) == EditorId(this);
}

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
    OLEDragInitEx();
    FSelfDropDone = false;
    const Qt::DropAction result = drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    FMouseDown = false;
    FScrollTimer.stop();
    // A drop on this control has finished the drag itself.
    if (!FSelfDropDone)
        DropFinish(false, FDragMode == dmOLEAuto && result == Qt::MoveAction);
    OLEDropfinishEx();
}

void TVOVevu::OLEDragInitEx()
{
    DragInit();
    RecordedDragSource() = this;
}

void TVOVevu::OLEDragOverEx(const QPoint& clientPos)
{
    MoveSynchroMouse(clientPos);
}

void TVOVevu::OLEDropTextEx(const QString& str, const QPoint& clientPos, Qt::KeyboardModifiers modifiers)
{
    if (str.isEmpty() || !viewport()->rect().contains(clientPos))
        return;
    TVOVevu* source = DragSourceEditor();
    const bool self = source == this;
    // A read-only control takes no text from elsewhere.
    if (!self && ReadOnly())
        return;
    modifiers &= ~Qt::KeypadModifier;
    MoveSynchroMouse(clientPos);
    DropText(str, self, self && (modifiers & Qt::ControlModifier));
    if (self || !source || !source->Selmode())
        return;
    // The text moved here from another editor of the program; Ctrl alone
    // copies it.
    if (modifiers == Qt::ControlModifier || source->ReadOnly()) {
        source->ResetSel();
        return;
    }
    source->DeleteSelection();
    if (source->OnChange)
        source->OnChange(source);
}

void TVOVevu::OLEDropfinishEx()
{
    EndDragState();
    if (RecordedDragSource() == this)
        RecordedDragSource() = nullptr;
}

void TVOVevu::EndDragState()
{
    if (FDragging)
        SetCaretScrollFix(FSavedScrollFix);
    FDragging = false;
    FDragPending = false;
    FMouseDown = false;
    FScrollTimer.stop();
}

void TVOVevu::MoveSynchroMouse(const QPoint& pos)
{
    if (!viewport()->rect().adjusted(-5, -5, 5, 5).contains(pos))
        return;
    int column = 0, row = 0;
    GetPixtoCurpos(pos.x(), pos.y(), false, column, row);
    if (column != CurposX() || row != CurposY())
        MoveCaretTo(column, row, crNormal, false);
}

void TVOVevu::DropText(const QString& str, bool selfDropF, bool copyF)
{
    FMouseDown = false;
    int dx = CurposX(), dy = CurposY();
    if (selfDropF) {
        if (IsSelected(dx, dy) || ReadOnly()) {
            ResetSel();
            return;
        }
        if (copyF) {
            ResetSel();
        } else {
            int sx = GCurposX(), sy = GCurposY(), ex = ECurposX(), ey = ECurposY();
            if (ey < sy || (ey == sy && ex < sx)) {
                std::swap(sx, ex);
                std::swap(sy, ey);
            }
            const bool box = BoxSelMode();
            // A block leaves its rows in place and takes characters from
            // each; those before the drop point in its paragraph move it left.
            int removedBefore = 0;
            if (box) {
                const int dropParagraph = ParagraphOf(dy);
                for (int r = std::min(sy, ey); r <= std::max(sy, ey); ++r) {
                    int c1 = 0, c2 = 0;
                    if (!SelectionColumns(r, c1, c2))
                        continue;
                    c2 = std::min(c2, RowTextLen(r));
                    const bool sameParagraph = WordWrap() ? ParagraphOf(r) == dropParagraph : r == dy;
                    if (c2 > c1 && sameParagraph && (r < dy || (r == dy && c2 <= dx)))
                        removedBefore += c2 - c1;
                }
            }
            if (WordWrap()) {
                WtoNcurpos(sx, sy);
                WtoNcurpos(ex, ey);
                WtoNcurpos(dx, dy);
            }
            DeleteSelection(true);
            // The drop point moves with the text the deletion took away.
            if (box) {
                dx -= removedBefore;
            } else if (dy == ey && dx >= ex) {
                dx = sx + (dx - ex);
                dy = sy;
            } else if (dy > ey) {
                dy -= ey - sy;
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
        return; // TextPaste has told OnChange
    }
    if (OnChange)
        OnChange(this);
}

void TVOVevu::DropFinish(bool selfDropF, bool movedF)
{
    EndDragState();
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
    if (!isEnabled() || FDragMode == dmManual || (FDragMode == dmAutomatic && !own)
        || (!own && files.isEmpty() && !text)) {
        event->ignore();
        return;
    }
    FFocusBeforeDrop = nullptr;
    if (own || (text && files.isEmpty())) {
        if (!hasFocus()) {
            FFocusBeforeDrop = QApplication::focusWidget();
            setFocus(Qt::OtherFocusReason);
        }
        if (!own) {
            FDragStartX = CurposX();
            FDragStartY = CurposY();
        }
    }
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
        OLEDragOverEx(event->position().toPoint());
    const bool copy = !data->hasFormat(kEditorDragFormat) || (event->modifiers() & Qt::ControlModifier);
    event->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
}

void TVOVevu::dragLeaveEvent(QDragLeaveEvent* event)
{
    // The caret goes back to where it was when the drag came in, and the
    // control gives up the focus: to the widget that had it before the drag
    // took it, else to none.
    MoveCaretTo(FDragStartX, FDragStartY, crNormal, false);
    if (hasFocus()) {
        QWidget* before = FFocusBeforeDrop;
        if (before && before != this && before->isVisible() && before->isEnabled())
            before->setFocus(Qt::OtherFocusReason);
        else
            clearFocus();
    }
    FFocusBeforeDrop = nullptr;
    event->accept();
}

void TVOVevu::dropEvent(QDropEvent* event)
{
    const TUserInputScope input(FUserInput);
    const QMimeData* data = event->mimeData();
    const bool own = IsOwnDrag(data);
    QStringList files;
    GetDropFiles(data, files);
    if (!own && !files.isEmpty()) {
        if (OnOLEDropFiles)
            OnOLEDropFiles(this, files.join(u'|'));
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    const QString str = own && FDragMode != dmOLEAuto ? SelText() : data->text();
    const QPoint pos = event->position().toPoint();
    if (str.isEmpty() || (!own && ReadOnly()) || !viewport()->rect().contains(pos)) {
        event->ignore();
        return;
    }
    FFocusBeforeDrop = nullptr;
    // A drag that carries this control's mark started here.
    if (own)
        RecordedDragSource() = this;
    const bool copy = !data->hasFormat(kEditorDragFormat) || (event->modifiers() & Qt::ControlModifier);
    OLEDropTextEx(str, pos, event->modifiers());
    if (own)
        FSelfDropDone = true;
    OLEDropfinishEx();
    if (OnOLEDropText)
        OnOLEDropText(this);
    event->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
}
