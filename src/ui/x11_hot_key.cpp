/*
 * Grabs a key combination on the X root windows and emits activated() when it is pressed. A grab
 * turns the Qt key into a keysym, the keysym into the keycodes of the current layout, and each
 * keycode into one grab per lock state and screen. The granted grabs are kept in a list, which
 * release() undoes and the event filter checks presses against. A change of keyboard mapping runs
 * the whole path again from the remembered combination.
 */
#include "ui/x11_hot_key.h"

#include <QCoreApplication>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace {

// Keysyms of the keys that are not plain Latin-1 characters.
struct KeySymOf {
    int key;
    uint32_t keysym;
};

constexpr KeySymOf SpecialKeys[] = {
    {Qt::Key_Escape, 0xff1b},   {Qt::Key_Tab, 0xff09},    {Qt::Key_Backspace, 0xff08}, {Qt::Key_Return, 0xff0d},
    {Qt::Key_Enter, 0xff8d},    {Qt::Key_Insert, 0xff63}, {Qt::Key_Delete, 0xffff},    {Qt::Key_Pause, 0xff13},
    {Qt::Key_Print, 0xff61},    {Qt::Key_Home, 0xff50},   {Qt::Key_End, 0xff57},       {Qt::Key_Left, 0xff51},
    {Qt::Key_Up, 0xff52},       {Qt::Key_Right, 0xff53},  {Qt::Key_Down, 0xff54},      {Qt::Key_PageUp, 0xff55},
    {Qt::Key_PageDown, 0xff56}, {Qt::Key_Menu, 0xff67},   {Qt::Key_Space, 0x0020},
};

constexpr uint32_t NumLockKeySym = 0xff7f;

} // namespace

uint32_t X11KeySym(Qt::Key key)
{
    // The table goes first because it also covers Space, which the Latin-1 range below leaves out.
    for (const KeySymOf& special : SpecialKeys) {
        if (special.key == key)
            return special.keysym;
    }
    // The function keysyms are consecutive: F5 gives 0xffbe + 4 = 0xffc2.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return 0xffbe + uint32_t(key - Qt::Key_F1);
    // Letters are named by their small form, which is the key's own keysym.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return uint32_t(key - Qt::Key_A) + 'a';
    // Digits and punctuation: the Latin-1 code is the keysym.
    if (key > Qt::Key_Space && key <= 0xff)
        return uint32_t(key);
    return 0;
}

TX11HotKey::TX11HotKey(xcb_connection_t* connection, QObject* parent) : TGlobalHotKey(parent), m_connection(connection)
{
    // Needs the application object to exist already. Without a connection there are no events to
    // filter, and grabs fail.
    if (m_connection)
        QCoreApplication::instance()->installNativeEventFilter(this);
}

TX11HotKey::~TX11HotKey()
{
    release();
    // The application object may already be gone when this one is destroyed.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

uint16_t TX11HotKey::numLockMask() const
{
    // The modifier that carries Num Lock differs between keyboard set-ups
    // (usually Mod2): look it up in the modifier map.
    uint16_t mask = XCB_MOD_MASK_2;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(m_connection);
    if (!symbols)
        return mask;
    // A list ended by XCB_NO_SYMBOL, since several keycodes can carry the same keysym; the caller
    // frees it.
    xcb_keycode_t* numLock = xcb_key_symbols_get_keycode(symbols, NumLockKeySym);
    xcb_get_modifier_mapping_reply_t* map =
        xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr);
    if (numLock && map) {
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map);
        const int perModifier = map->keycodes_per_modifier;
        // The map is eight rows, from Shift to Mod5, of perModifier codes each, with 0 for an
        // unused slot. With four per row, Num Lock at index 17 is in row 4, and 1 << 4 is the Mod2
        // mask.
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int k = 0; k < perModifier; ++k) {
                const xcb_keycode_t code = codes[modifier * perModifier + k];
                for (const xcb_keycode_t* n = numLock; code != 0 && *n != XCB_NO_SYMBOL; ++n) {
                    if (*n == code)
                        mask = uint16_t(1u << modifier);
                }
            }
        }
    }
    std::free(map);
    std::free(numLock);
    xcb_key_symbols_free(symbols);
    return mask;
}

bool TX11HotKey::grab(const THotKeyCombo& combo)
{
    // Drops the previous combination first, so a failed grab leaves no old one active. It also
    // clears m_wanted, which is why that is set afterwards.
    release();
    m_combo = combo;
    m_wanted = true;
    return grabCurrent();
}

bool TX11HotKey::grabCurrent()
{
    if (!m_connection)
        return false;
    const uint32_t keysym = X11KeySym(m_combo.key);
    if (keysym == 0)
        return false;
    m_modifiers = 0;
    if (m_combo.modifiers & Qt::ShiftModifier)
        m_modifiers |= XCB_MOD_MASK_SHIFT;
    if (m_combo.modifiers & Qt::ControlModifier)
        m_modifiers |= XCB_MOD_MASK_CONTROL;
    if (m_combo.modifiers & Qt::AltModifier)
        m_modifiers |= XCB_MOD_MASK_1;
    const uint16_t numLock = numLockMask();
    // Kept for the event filter, which must disregard the same lock bits the grabs below vary.
    m_ignoredMask = uint16_t(XCB_MOD_MASK_LOCK | numLock);

    m_keycodes.clear();
    // Allocated anew for each grab, so a grab after a layout change sees the new key positions.
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(m_connection);
    if (!symbols)
        return false;
    if (xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym)) {
        for (const xcb_keycode_t* c = codes; *c != XCB_NO_SYMBOL; ++c) {
            // A keycode can be listed more than once for one keysym; one entry is enough to grab
            // it.
            if (!m_keycodes.contains(*c))
                m_keycodes << *c;
        }
        std::free(codes);
    }
    xcb_key_symbols_free(symbols);
    if (m_keycodes.isEmpty())
        return false;

    // Every variant is asked for first and checked afterwards: one round
    // trip. A variant another client holds fails with BadAccess, and then the
    // combination is not ours at all.
    struct Pending {
        Grab grab;
        xcb_void_cookie_t cookie;
    };
    QList<Pending> pending;
    // For Ctrl (0x04) with Num Lock on Mod2 (0x10) the grabs use 0x04, 0x06, 0x14 and 0x16. X
    // matches modifiers exactly, so a state left out would make the key dead while that lock is
    // on.
    const uint16_t lockStates[] = {0, XCB_MOD_MASK_LOCK, numLock, uint16_t(XCB_MOD_MASK_LOCK | numLock)};
    for (xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)); screen.rem;
         xcb_screen_next(&screen)) {
        for (uint8_t keycode : m_keycodes) {
            for (uint16_t lock : lockStates) {
                const Grab grab{screen.data->root, keycode, uint16_t(m_modifiers | lock)};
                pending << Pending{grab, xcb_grab_key_checked(m_connection, 0, grab.root, grab.modifiers, grab.keycode,
                                                              XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)};
            }
        }
    }
    bool refused = false;
    for (const Pending& p : pending) {
        if (xcb_generic_error_t* error = xcb_request_check(m_connection, p.cookie)) {
            refused = true;
            std::free(error);
        } else {
            // Only granted grabs are recorded, so that release() gives back just those when
            // another one was refused.
            m_grabs << p.grab;
        }
    }
    if (refused) {
        // release() clears the flag; it is put back so that a later mapping change tries the
        // combination again.
        const bool wanted = m_wanted;
        release();
        m_wanted = wanted;
        return false;
    }
    return true;
}

void TX11HotKey::release()
{
    // Stands before the early return: a combination that was refused holds no grabs but must still
    // be forgotten.
    m_wanted = false;
    if (!m_connection || m_grabs.isEmpty())
        return;
    for (const Grab& grab : std::as_const(m_grabs))
        xcb_ungrab_key(m_connection, grab.keycode, grab.root, grab.modifiers);
    m_grabs.clear();
    // Requests are buffered; without the flush the key could stay grabbed until something else is
    // sent.
    xcb_flush(m_connection);
}

bool TX11HotKey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit only marks events sent by another client with SendEvent.
    const uint8_t type = event->response_type & ~0x80;
    if (type == XCB_MAPPING_NOTIFY) {
        // Another keyboard layout moves keys to other codes: grab the
        // combination again where it now lives.
        const auto* mapping = reinterpret_cast<xcb_mapping_notify_event_t*>(event);
        if (m_wanted && mapping->request != XCB_MAPPING_POINTER)
            grab(m_combo);
        // Not consumed, so Qt handles the mapping change as well.
        return false;
    }
    if (type != XCB_KEY_PRESS || m_grabs.isEmpty())
        return false;
    const auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
    // Leaves out Caps Lock and the pointer button bits of the state. With Ctrl and Num Lock down,
    // 0x14 loses the ignored 0x10 and equals 0x04; an extra Super or Shift makes the comparison
    // fail.
    const uint16_t held = press->state
                          & uint16_t(XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4
                                     | XCB_MOD_MASK_5 | XCB_MOD_MASK_2 | XCB_MOD_MASK_3);
    if (!m_keycodes.contains(press->detail) || (held & ~m_ignoredMask) != m_modifiers)
        return false;
    // The grabs are made with owner_events 0, so their presses are reported on the root window. A
    // press on another window is ordinary input.
    bool onRoot = false;
    for (const Grab& grab : std::as_const(m_grabs))
        onRoot = onRoot || grab.root == press->event;
    if (!onRoot)
        return false;
    Q_EMIT activated();
    return true;
}
