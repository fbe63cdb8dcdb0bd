/*
 * Chooses the hot-key mechanism by Qt's platform name and hands it to the caller, who owns it. The
 * result is not null: where neither X11 nor the portal serves, it is an object whose grab returns
 * false.
 */
#include "ui/global_hot_key.h"

#include "ui/portal_hot_key.h"
#include "ui/x11_hot_key.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

namespace {

// Where the desktop has no system-wide keys: registration quietly fails.
class TNoHotKey final : public TGlobalHotKey {
public:
    using TGlobalHotKey::TGlobalHotKey;
    bool available() const override { return false; }
    bool grab(const THotKeyCombo&) override { return false; }
    void release() override { }
};

} // namespace

std::unique_ptr<TGlobalHotKey> CreateGlobalHotKey(QObject* parent)
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) {
        if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            return std::make_unique<TX11HotKey>(x11->connection(), parent);
    }
    if (platform.startsWith(QLatin1String("wayland"))) {
        auto portal = std::make_unique<TPortalHotKey>(QDBusConnection::sessionBus(), parent);
        // An unavailable portal object is destroyed here, and the fallback below takes its place.
        if (portal->available())
            return portal;
    }
    return std::make_unique<TNoHotKey>(parent);
}
