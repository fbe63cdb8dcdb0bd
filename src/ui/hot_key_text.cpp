/*
 * Converts hot-key text to a key with modifiers and back, both through Qt's portable key names, so
 * the text does not depend on the user's language.
 */
#include "ui/hot_key_text.h"

namespace {

bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<THotKeyCombo> HotKeyFromText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QKeySequence sequence = QKeySequence::fromString(trimmed, QKeySequence::PortableText);
    if (sequence.count() != 1)
        return std::nullopt;
    const QKeyCombination combination = sequence[0];
    const Qt::Key key = combination.key();
    const Qt::KeyboardModifiers allowed = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    // One modifier or none passes here, so "A" gives a key without modifiers; IsAcceptedHotKey is
    // the stricter test. The keypad modifier is refused along with Meta.
    if (key == Qt::Key_unknown || key == 0 || isModifierKey(key) || (combination.keyboardModifiers() & ~allowed))
        return std::nullopt;
    return THotKeyCombo{key, combination.keyboardModifiers()};
}

QString HotKeyText(const THotKeyCombo& combo)
{
    return combo.sequence().toString(QKeySequence::PortableText);
}
