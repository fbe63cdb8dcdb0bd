// The editor control's keyboard: caret keys, editing keys, typed characters.
#include "editor/vovevu.h"
#include "editor/vovevu_input_scope.h"

#include <QKeyEvent>

#include <algorithm>

namespace {

// Characters that arrive as plain key text and are typed; everything else
// (Japanese in particular) comes through the input method.
bool IsTypedCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x20 && u <= 0x7e) || (u >= 0xa0 && u <= 0xff);
}

} // namespace

bool TVOVevu::IsEditorShortcut(const QKeyEvent* event) const
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods & (Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Insert:
    // F2 renames an item of the window's list; in the editor it does nothing.
    case Qt::Key_F2:
        return true;
    case Qt::Key_C:
    case Qt::Key_V:
    case Qt::Key_X:
    case Qt::Key_Z:
    case Qt::Key_Comma:
    case Qt::Key_Period:
        return mods == Qt::ControlModifier;
    default:
        return false;
    }
}

bool TVOVevu::event(QEvent* event)
{
    // The window's own shortcuts on these keys (cutting or deleting list
    // items) must not act while the editor has the focus.
    if (event->type() == QEvent::ShortcutOverride && IsEditorShortcut(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QAbstractScrollArea::event(event);
}

void TVOVevu::keyPressEvent(QKeyEvent* event)
{
    const TUserInputScope input(FUserInput);
    FKeyShift = event->modifiers() & Qt::ShiftModifier;
    const bool handled = HandleKey(event);
    FKeyShift = false;
    if (handled)
        event->accept();
    else
        event->ignore();
}

bool TVOVevu::HandleKey(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods & (Qt::AltModifier | Qt::MetaModifier))
        return false;
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool extend = shift || FMouseDown;
    const bool ro = ReadOnly();
    const int key = event->key();
    const int topBefore = ClOffsetY();
    const bool lineStep = key == Qt::Key_Up || key == Qt::Key_Down;
    if (!lineStep)
        FLineRun = 0;
    if (CaretScrollFix()
        && (IsEditorShortcut(event) || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab
            || key == Qt::Key_Escape || ctrl))
        ScrollCaretIntoView();

    if (ctrl) {
        switch (key) {
        case Qt::Key_A:
            SelectAll();
            return true;
        case Qt::Key_C:
            TxtCopy();
            return true;
        case Qt::Key_V:
            if (!ro)
                Paste();
            return true;
        case Qt::Key_X:
            if (!ro)
                Cut();
            return true;
        case Qt::Key_Z:
            if (!ro)
                Undo();
            return true;
        case Qt::Key_Comma:
            CaretRowHome(extend);
            return true;
        case Qt::Key_Period:
            CaretRowEnd(extend);
            return true;
        default:
            break;
        }
    }
    switch (key) {
    case Qt::Key_Left:
        CaretLeft(ctrl, extend);
        return true;
    case Qt::Key_Right:
        CaretRight(ctrl, extend);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int direction = key == Qt::Key_Up ? -1 : 1;
        // Held down: after more than four line scrolls one way, ScrollStep rows a step.
        const bool fast = FLineRun * direction > 4;
        CaretUpDown(direction * (fast ? std::max(1, ScrollStep) : 1), extend);
        if (ClOffsetY() != topBefore)
            FLineRun = FLineRun * direction > 0 ? FLineRun + direction : direction;
        else
            FLineRun = 0;
        return true;
    }
    case Qt::Key_Home:
        if (ctrl)
            SetHome();
        else
            CaretRowHome(extend);
        return true;
    case Qt::Key_End:
        if (ctrl)
            SetEnd();
        else
            CaretRowEnd(extend);
        return true;
    case Qt::Key_PageUp:
        PageMove(-1, extend);
        return true;
    case Qt::Key_PageDown:
        PageMove(1, extend);
        return true;
    case Qt::Key_Backspace:
        if (!ro)
            KeyBackspace(ctrl);
        return true;
    case Qt::Key_Delete:
        if (!ro) {
            if (shift && !ctrl)
                Cut();
            else
                KeyDelete(ctrl);
        }
        return true;
    case Qt::Key_Insert:
        if (ctrl)
            TxtCopy();
        else if (shift && !ro)
            Paste();
        else if (!shift && !ro)
            ToggleInsMode();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!ro)
            KeyEnter();
        return true;
    case Qt::Key_Tab:
    // Shift+Tab arrives as Backtab; it types a tab as well.
    case Qt::Key_Backtab:
        if (!WantTabs || ctrl)
            return false;
        if (!ro)
            KeyTab();
        return true;
    case Qt::Key_Escape:
        // The window sees Esc too: it stops a running job.
        RemoveHitHighlight();
        return false;
    case Qt::Key_F2:
        return true;
    default:
        break;
    }
    if (ctrl)
        return false;
    const QString text = event->text();
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), IsTypedCharacter))
        return false;
    if (!ro)
        TypeText(text);
    return true;
}

bool TVOVevu::focusNextPrevChild(bool next)
{
    // An editable control that wants tabs keeps Tab and Shift+Tab for
    // typing; a read-only one lets them move the focus on, so the keyboard
    // is never caught in a log pane.
    if (WantTabs && !ReadOnly())
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}
