/*
 * Turns key presses into one hot-key combination, or none, inside a key sequence entry. Pressed
 * keys and sequences handed to setHotKey pass the same test before they are shown, while fromText
 * checks only that there is exactly one combination. A sequence read from text therefore still has
 * to go through setHotKey before it counts as accepted.
 */
#include "ui/hot_key_edit.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

bool isModifierKey(Qt::Key key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}

} // namespace

bool IsAcceptedHotKey(QKeyCombination combination)
{
    const Qt::Key key = combination.key();
    if (key == Qt::Key(0) || key == Qt::Key_unknown || isModifierKey(key))
        return false;
    // The keypad flag tells where the key sits, not what is held with it, so it must not fail the
    // test below.
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers() & ~Qt::KeypadModifier;
    if (modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return false;
    // Ctrl+Alt+A counts 2 and passes; Ctrl+A counts 1 and is refused.
    int held = 0;
    for (Qt::KeyboardModifier m : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier})
        held += modifiers.testFlag(m) ? 1 : 0;
    return held >= 2;
}

THotKeyEdit::THotKeyEdit(QWidget* parent) : QKeySequenceEdit(parent)
{
    // Empty means no hot key.
    if (auto* line = findChild<QLineEdit*>())
        line->setPlaceholderText(QStringLiteral("なし"));
}

bool THotKeyEdit::setHotKey(const QKeySequence& sequence)
{
    if (sequence.isEmpty()) {
        clear();
        return true;
    }
    if (sequence.count() != 1 || !IsAcceptedHotKey(sequence[0])) {
        clear();
        return false;
    }
    setKeySequence(sequence);
    return true;
}

QString THotKeyEdit::textOf(const QKeySequence& sequence)
{
    return sequence.toString(QKeySequence::PortableText);
}

QKeySequence THotKeyEdit::fromText(const QString& text)
{
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
    // Several combinations in a row, such as "Ctrl+K, Ctrl+C", give an empty sequence rather than
    // the first of them.
    return sequence.count() == 1 ? QKeySequence(sequence[0]) : QKeySequence();
}

void THotKeyEdit::keyPressEvent(QKeyEvent* event)
{
    const Qt::Key key = Qt::Key(event->key());
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Tab has to be caught before the switch below, whose default would pass it to the dialog.
    // Only a plain Tab moves forward; Shift+Tab moves back.
    if (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier) {
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            focusNextPrevChild(key == Qt::Key_Tab && modifiers == Qt::NoModifier);
            return;
        }
    }
    if (modifiers == Qt::NoModifier) {
        switch (key) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            clear();
            Q_EMIT editingFinished();
            return;
        default:
            // Not a hot key: the dialog takes it (Enter, Esc, F1).
            event->ignore();
            return;
        }
    }
    // Accepted before the test, so a refused combination such as Alt+F1 stops here too.
    event->accept();
    const QKeyCombination combination(modifiers, key);
    if (!IsAcceptedHotKey(combination))
        return;
    setKeySequence(QKeySequence(combination));
    Q_EMIT editingFinished();
}

// The press alone completes the entry, so the base class's own release handling is kept out.
void THotKeyEdit::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
}
