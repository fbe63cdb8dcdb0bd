#pragma once

#include "ui/global_hot_key.h"

#include <QAbstractNativeEventFilter>
#include <QList>

#include <cstdint>

struct xcb_connection_t;

// The hot key on an X11 display: the key is grabbed on every root window, once
// for each state of Num Lock and Caps Lock, so it works whatever they are.
// Presses arrive through the application's native event filter.
class TX11HotKey final : public TGlobalHotKey, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // connection: the application's own X connection (required).
    explicit TX11HotKey(xcb_connection_t* connection, QObject* parent = nullptr);
    ~TX11HotKey() override;

    bool available() const override { return m_connection != nullptr; }
    bool grab(const THotKeyCombo& combo) override;
    void release() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Grab {
        uint32_t root;
        uint8_t keycode;
        uint16_t modifiers;
    };
    bool grabCurrent();
    uint16_t numLockMask() const;

    xcb_connection_t* m_connection = nullptr;
    THotKeyCombo m_combo;
    bool m_wanted = false;
    uint16_t m_modifiers = 0;   // the combination's own modifier bits
    uint16_t m_ignoredMask = 0; // Num Lock and Caps Lock
    QList<uint8_t> m_keycodes;
    QList<Grab> m_grabs;
};

// The X keysym of a key, 0 when there is none.
uint32_t X11KeySym(Qt::Key key);
