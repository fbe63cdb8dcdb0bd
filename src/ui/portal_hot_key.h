#pragma once

#include "ui/global_hot_key.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QVariantMap>

#include <functional>

// The hot key on Wayland: the desktop portal's global shortcuts
// (org.freedesktop.portal.GlobalShortcuts). The program binds one shortcut,
// "show", with the combination as its preferred trigger; the desktop may let
// the user confirm or change it. A change of combination starts a new
// session, since a bound shortcut keeps the trigger it was given first.
class TPortalHotKey final : public TGlobalHotKey {
    Q_OBJECT
public:
    explicit TPortalHotKey(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~TPortalHotKey() override;

    // The session bus has a portal that offers global shortcuts (false
    // until the portal has answered).
    bool available() const override { return m_available; }
    // True when the request went out (or waits for the portal's first
    // answer); the desktop decides the rest. Nothing here waits for the bus.
    bool grab(const THotKeyCombo& combo) override;
    void release() override;

    // The portal's trigger text of a combination ("CTRL+ALT+a"), empty when
    // the key has no name there.
    static QString TriggerText(const THotKeyCombo& combo);

private Q_SLOTS:
    void portalActivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                         const QVariantMap& options);

private:
    // Calls method; answer gets the code and results the portal sends on
    // the request object, whenever they come (a refused call answers 2).
    void request(const QString& method, const QList<QVariant>& arguments, const QString& token,
                 std::function<void(uint, const QVariantMap&)> answer);
    void createSession(int generation);
    void bindShortcut(int generation);
    void closeSession(const QString& session);

    QDBusConnection m_bus;
    bool m_known = false;
    bool m_available = false;
    QString m_trigger;
    QString m_session;
    int m_tokens = 0;
    // Counts the combinations asked for: an answer for an earlier one is
    // dropped.
    int m_generation = 0;
};
