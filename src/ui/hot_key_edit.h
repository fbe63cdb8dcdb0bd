#pragma once

#include <QKeyCombination>
#include <QKeySequenceEdit>

// Whether a key combination may be the program's system-wide hot key: a key
// that is not itself a modifier, held with at least two of Shift, Ctrl and
// Alt. A key alone or with only one of them would take a key away from every
// other program on the desktop (Ctrl+C, Alt+F4), and the Super key is left to
// the desktop.
bool IsAcceptedHotKey(QKeyCombination combination);

// The hot key entry of the settings dialog: holds one accepted combination or
// none. A press of an accepted combination replaces the shown one; any other
// press is refused and the shown combination stays. Backspace or Delete alone
// empties the entry (no hot key). Tab moves on, and other keys pressed alone
// reach the dialog (Enter its default button, Esc its cancel, F1 its help).
class THotKeyEdit final : public QKeySequenceEdit {
    Q_OBJECT
public:
    explicit THotKeyEdit(QWidget* parent = nullptr);

    // The combination held, or none.
    QKeySequence hotKey() const { return keySequence(); }
    // Shows the combination when it is accepted (or empty); otherwise the
    // entry becomes empty. False when it was not accepted.
    bool setHotKey(const QKeySequence& sequence);

    // The program's text form of a combination ("Ctrl+Alt+A"), and back.
    static QString textOf(const QKeySequence& sequence);
    static QKeySequence fromText(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};
