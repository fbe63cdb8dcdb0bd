#pragma once

#include <QKeySequence>
#include <QString>

#include <optional>

// One system-wide hot key: a key and the modifiers held with it. Only Shift,
// Ctrl and Alt count as modifiers.
struct THotKeyCombo {
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers;

    bool operator==(const THotKeyCombo&) const = default;
    QKeySequence sequence() const { return QKeySequence(QKeyCombination(modifiers, key)); }
};

// The key of a hot-key text such as "Ctrl+Alt+A" (modifier names "Shift+",
// "Ctrl+", "Alt+" followed by the key name). Nothing for an empty text, a
// text that names no key, several keys, a modifier alone or any other
// modifier (Meta).
std::optional<THotKeyCombo> HotKeyFromText(const QString& text);

// The text form of a hot key, as the settings store it.
QString HotKeyText(const THotKeyCombo& combo);
