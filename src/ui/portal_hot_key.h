#pragma once

#include "ui/global_hot_key.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QVariantMap>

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

    // The session bus has a portal that offers global shortcuts.
    bool available() const override { return m_available; }
    // True when the portal took the request; the desktop decides the rest.
    bool grab(const THotKeyCombo& combo) override;
    void release() override;

    // The portal's trigger text of a combination ("CTRL+ALT+a"), empty when
    // the key has no name there.
    static QString TriggerText(const THotKeyCombo& combo);

private Q_SLOTS:
    void portalActivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp, const QVariantMap& options);

private:
    // Calls method and waits (a few seconds at most) for the answer the
    // portal sends on the request object; false when it refused or stayed
    // silent.
    bool request(const QString& method, const QList<QVariant>& arguments, const QString& token, QVariantMap* results);

    QDBusConnection m_bus;
    bool m_available = false;
    QString m_session;
    int m_tokens = 0;
};
