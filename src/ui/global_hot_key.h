#pragma once

#include "ui/hot_key_text.h"

#include <QObject>

#include <memory>

// A key combination that reaches the program whatever window has the focus.
// One combination at a time: grabbing another releases the one held before.
class TGlobalHotKey : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether this desktop offers system-wide hot keys at all.
    virtual bool available() const = 0;
    // Takes the combination for this program. False when the desktop refused
    // it (another program holds it) or has no hot keys; nothing is held then.
    virtual bool grab(const THotKeyCombo& combo) = 0;
    // Gives the combination back; nothing happens when none is held.
    virtual void release() = 0;

Q_SIGNALS:
    // The user pressed the combination.
    void activated();
};

// The hot-key mechanism of the running desktop: a key grab on an X11
// display, the desktop portal's global shortcuts on Wayland where the portal
// offers them, and otherwise one that is never available.
std::unique_ptr<TGlobalHotKey> CreateGlobalHotKey(QObject* parent = nullptr);
