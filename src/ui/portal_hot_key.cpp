#include "ui/portal_hot_key.h"

#include "ui/x11_hot_key.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusMessage>
#include <QDBusReply>
#include <QEventLoop>
#include <QTimer>

namespace {

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString ShortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString ShortcutId = QStringLiteral("show");
constexpr int PortalAnswerMs = 5000;

// The shortcut list of BindShortcuts: a(sa{sv}).
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};
using PortalShortcuts = QList<PortalShortcut>;

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

// Catches the one Response signal of a portal request.
class ResponseWaiter final : public QObject {
    Q_OBJECT
public:
    uint code = 2;
    QVariantMap results;
    bool answered = false;
    QEventLoop loop;

public Q_SLOTS:
    void response(uint responseCode, const QVariantMap& responseResults)
    {
        code = responseCode;
        results = responseResults;
        answered = true;
        loop.quit();
    }
};

} // namespace

Q_DECLARE_METATYPE(PortalShortcut)

TPortalHotKey::TPortalHotKey(QDBusConnection bus, QObject* parent) : TGlobalHotKey(parent), m_bus(std::move(bus))
{
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<PortalShortcuts>();
    if (!m_bus.isConnected())
        return;
    // The portal answers for the interfaces it offers through their version.
    QDBusMessage ask = QDBusMessage::createMethodCall(PortalService, PortalPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    ask << ShortcutsInterface << QStringLiteral("version");
    const QDBusMessage answer = m_bus.call(ask, QDBus::Block, 2000);
    m_available = answer.type() == QDBusMessage::ReplyMessage;
    if (m_available)
        m_bus.connect(PortalService, PortalPath, ShortcutsInterface, QStringLiteral("Activated"), this,
                      SLOT(portalActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
}

TPortalHotKey::~TPortalHotKey() { release(); }

QString TPortalHotKey::TriggerText(const THotKeyCombo& combo)
{
    QString key;
    const uint32_t keysym = X11KeySym(combo.key);
    if (combo.key >= Qt::Key_F1 && combo.key <= Qt::Key_F35)
        key = QStringLiteral("F") + QString::number(combo.key - Qt::Key_F1 + 1);
    else if (combo.key == Qt::Key_Space)
        key = QStringLiteral("space");
    else if (keysym >= 0x21 && keysym <= 0x7e && QChar(char16_t(keysym)).isLetterOrNumber())
        key = QChar(char16_t(keysym));
    else
        return QString();
    QString text;
    if (combo.modifiers & Qt::ControlModifier)
        text += QStringLiteral("CTRL+");
    if (combo.modifiers & Qt::AltModifier)
        text += QStringLiteral("ALT+");
    if (combo.modifiers & Qt::ShiftModifier)
        text += QStringLiteral("SHIFT+");
    return text + key;
}

bool TPortalHotKey::request(const QString& method, const QList<QVariant>& arguments, const QString& token,
                            QVariantMap* results)
{
    // The request object's path is known before the call, so its answer
    // cannot slip by: …/request/<sender without ':' and with '_' for '.'>/<token>.
    QString sender = m_bus.baseService();
    sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString path = PortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
    ResponseWaiter waiter;
    m_bus.connect(PortalService, path, RequestInterface, QStringLiteral("Response"), &waiter,
                  SLOT(response(uint, QVariantMap)));
    QDBusMessage call = QDBusMessage::createMethodCall(PortalService, PortalPath, ShortcutsInterface, method);
    call.setArguments(arguments);
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, PortalAnswerMs);
    bool ok = reply.type() == QDBusMessage::ReplyMessage;
    if (ok && !waiter.answered) {
        QTimer::singleShot(PortalAnswerMs, &waiter.loop, &QEventLoop::quit);
        waiter.loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    m_bus.disconnect(PortalService, path, RequestInterface, QStringLiteral("Response"), &waiter,
                     SLOT(response(uint, QVariantMap)));
    ok = ok && waiter.answered && waiter.code == 0;
    if (ok && results)
        *results = waiter.results;
    return ok;
}

bool TPortalHotKey::grab(const THotKeyCombo& combo)
{
    release();
    const QString trigger = TriggerText(combo);
    if (!m_available || trigger.isEmpty())
        return false;
    const QString sessionToken = QStringLiteral("parvell_session%1").arg(++m_tokens);
    const QString createToken = QStringLiteral("parvell_create%1").arg(m_tokens);
    QVariantMap created;
    const QVariantMap createOptions{{QStringLiteral("handle_token"), createToken},
                                    {QStringLiteral("session_handle_token"), sessionToken}};
    if (!request(QStringLiteral("CreateSession"), {createOptions}, createToken, &created))
        return false;
    // Portals hand the session over as a string or as an object path.
    const QVariant handle = created.value(QStringLiteral("session_handle"));
    m_session = handle.canConvert<QDBusObjectPath>() ? handle.value<QDBusObjectPath>().path() : handle.toString();
    if (m_session.isEmpty())
        return false;

    const PortalShortcuts shortcuts{{ShortcutId,
                                     {{QStringLiteral("description"), QStringLiteral("Parvellを開く")},
                                      {QStringLiteral("preferred_trigger"), trigger}}}};
    const QString bindToken = QStringLiteral("parvell_bind%1").arg(m_tokens);
    const QVariantMap bindOptions{{QStringLiteral("handle_token"), bindToken}};
    if (!request(QStringLiteral("BindShortcuts"),
                 {QVariant::fromValue(QDBusObjectPath(m_session)), QVariant::fromValue(shortcuts), QString(), bindOptions},
                 bindToken, nullptr)) {
        release();
        return false;
    }
    return true;
}

void TPortalHotKey::release()
{
    if (m_session.isEmpty())
        return;
    QDBusMessage close = QDBusMessage::createMethodCall(PortalService, m_session,
                                                        QStringLiteral("org.freedesktop.portal.Session"),
                                                        QStringLiteral("Close"));
    m_bus.call(close, QDBus::NoBlock);
    m_session.clear();
}

void TPortalHotKey::portalActivated(const QDBusObjectPath& session, const QString& id, qulonglong, const QVariantMap&)
{
    if (!m_session.isEmpty() && session.path() == m_session && id == ShortcutId)
        Q_EMIT activated();
}

#include "portal_hot_key.moc"
