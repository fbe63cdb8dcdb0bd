/*
 * Binds a global shortcut through the desktop portal on D-Bus, without waiting for an answer. The
 * constructor asks whether the portal offers shortcuts; grab stores the trigger and creates a
 * session at once or, if that answer is still due, leaves it to the reply handler. A created
 * session leads to bindShortcut, and the portal's Activated signal then becomes activated().
 * Answers arrive late, so release raises m_generation and the callbacks compare the number they
 * were started with before they touch the session.
 */
#include "ui/portal_hot_key.h"

#include "ui/x11_hot_key.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusPendingCallWatcher>
#include <QPointer>

#include <functional>

namespace {

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString ShortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString ShortcutId = QStringLiteral("show");

// The shortcut list of BindShortcuts: a(sa{sv}).
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};
using PortalShortcuts = QList<PortalShortcut>;

// The order of the fields gives the D-Bus signature (sa{sv}); the reader below must take them in
// the same order.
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

// Catches the one Response signal of a portal request and hands it on.
// It lives until the answer came (or its hot key object goes).
class PortalRequest final : public QObject {
    Q_OBJECT
public:
    PortalRequest(QDBusConnection bus, QString path, std::function<void(uint, const QVariantMap&)> answer,
                  QObject* parent)
        : QObject(parent), m_bus(std::move(bus)), m_path(std::move(path)), m_answer(std::move(answer))
    {
        // Subscribed on construction, so the object has to exist before its method call is sent.
        m_bus.connect(PortalService, m_path, RequestInterface, QStringLiteral("Response"), this,
                      SLOT(response(uint, QVariantMap)));
    }
    ~PortalRequest() override
    {
        // The arguments have to match those of connect, or the subscription would stay behind.
        m_bus.disconnect(PortalService, m_path, RequestInterface, QStringLiteral("Response"), this,
                         SLOT(response(uint, QVariantMap)));
    }

public Q_SLOTS:
    void response(uint code, const QVariantMap& results)
    {
        // An answer can come from the signal and from the failed-call path in request().
        // deleteLater takes effect later, so a second one could still arrive here.
        if (m_answered)
            return;
        m_answered = true;
        m_answer(code, results);
        deleteLater();
    }

private:
    QDBusConnection m_bus;
    QString m_path;
    std::function<void(uint, const QVariantMap&)> m_answer;
    bool m_answered = false;
};

} // namespace

Q_DECLARE_METATYPE(PortalShortcut)

TPortalHotKey::TPortalHotKey(QDBusConnection bus, QObject* parent) : TGlobalHotKey(parent), m_bus(std::move(bus))
{
    // Both types must be registered before a shortcut list is sent; Qt cannot marshal an
    // unregistered type.
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<PortalShortcuts>();
    // m_known stays false without a bus; grab tests the connection itself and refuses.
    if (!m_bus.isConnected())
        return;
    // The portal answers for the interfaces it offers through their version.
    // The answer is awaited nowhere: a grab asked for meanwhile goes ahead
    // once it is known.
    QDBusMessage ask = QDBusMessage::createMethodCall(
        PortalService, PortalPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    ask << ShortcutsInterface << QStringLiteral("version");
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        // Any reply settles the question: a normal one means the interface exists, an error that
        // it does not. The version number itself is not read.
        m_known = true;
        m_available = finished->reply().type() == QDBusMessage::ReplyMessage;
        if (m_available) {
            m_bus.connect(PortalService, PortalPath, ShortcutsInterface, QStringLiteral("Activated"), this,
                          SLOT(portalActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
            // A trigger set by now comes from a grab made before the answer. m_generation still
            // belongs to it, because a later release would have cleared the trigger.
            if (!m_trigger.isEmpty())
                createSession(m_generation);
        }
    });
}

TPortalHotKey::~TPortalHotKey()
{
    release();
}

// Builds the trigger from modifiers in a fixed order and a key name: Ctrl+Shift+F5 gives 5 from
// Key_F5 - Key_F1 + 1 and so "CTRL+SHIFT+F5". Keys outside the function keys, space, letters and
// digits give an empty text, which grab takes as a refusal.
QString TPortalHotKey::TriggerText(const THotKeyCombo& combo)
{
    QString key;
    // Keysyms from 0x21 to 0x7e equal the ASCII codes, so such a value can be used as a character
    // directly.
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

void TPortalHotKey::request(const QString& method, const QList<QVariant>& arguments, const QString& token,
                            std::function<void(uint, const QVariantMap&)> answer)
{
    // The request object's path is known before the call, so its answer
    // cannot slip by: …/request/<sender without ':' and with '_' for '.'>/<token>.
    QString sender = m_bus.baseService();
    // The bus name ":1.42" becomes "1_42", so with the token "parvell_create1" the path ends in
    // "/request/1_42/parvell_create1".
    sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString path = PortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
    auto* pending = new PortalRequest(m_bus, path, answer, this);
    QDBusMessage call = QDBusMessage::createMethodCall(PortalService, PortalPath, ShortcutsInterface, method);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    // The QPointer turns null once the request has answered and deleted itself, so the reply to
    // the call cannot reach a dead object.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [pending = QPointer<PortalRequest>(pending)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                // A refused call gets no Response: answer it as refused.
                if (finished->isError() && pending)
                    pending->response(2, {});
            });
}

bool TPortalHotKey::grab(const THotKeyCombo& combo)
{
    // The old combination is given up first, even if the new one is then refused.
    release();
    m_trigger = TriggerText(combo);
    if (m_trigger.isEmpty() || (m_known && !m_available) || !m_bus.isConnected()) {
        m_trigger.clear();
        return false;
    }
    // If the portal has not answered yet, the stored trigger makes the constructor's handler
    // create the session. True therefore means that the request is under way, not that the key is
    // bound.
    if (m_known)
        createSession(m_generation);
    return true;
}

void TPortalHotKey::createSession(int generation)
{
    // The counter keeps the tokens distinct, and with them the request paths. The first grab uses
    // "parvell_session1" and "parvell_create1", its binding "parvell_bind2".
    const QString sessionToken = QStringLiteral("parvell_session%1").arg(++m_tokens);
    const QString createToken = QStringLiteral("parvell_create%1").arg(m_tokens);
    const QVariantMap createOptions{{QStringLiteral("handle_token"), createToken},
                                    {QStringLiteral("session_handle_token"), sessionToken}};
    request(QStringLiteral("CreateSession"), {createOptions}, createToken,
            [this, generation](uint code, const QVariantMap& created) {
                // Portals hand the session over as a string or as an object path.
                const QVariant handle = created.value(QStringLiteral("session_handle"));
                const QString session =
                    handle.canConvert<QDBusObjectPath>() ? handle.value<QDBusObjectPath>().path() : handle.toString();
                if (code != 0 || session.isEmpty())
                    return;
                // Another combination was chosen (or none) while the portal
                // answered: this session is not wanted any more.
                if (generation != m_generation) {
                    // m_session does not hold this one, so release could not close it later.
                    closeSession(session);
                    return;
                }
                // Stored before the next call, because bindShortcut reads the session from the
                // member.
                m_session = session;
                bindShortcut(generation);
            });
}

// Needs m_session and m_trigger to be set for this generation. The trigger is sent as a
// preference, so the desktop may settle on another key.
void TPortalHotKey::bindShortcut(int generation)
{
    const PortalShortcuts shortcuts{{ShortcutId,
                                     {{QStringLiteral("description"), QStringLiteral("Parvellを開く")},
                                      {QStringLiteral("preferred_trigger"), m_trigger}}}};
    const QString bindToken = QStringLiteral("parvell_bind%1").arg(++m_tokens);
    const QVariantMap bindOptions{{QStringLiteral("handle_token"), bindToken}};
    // The desktop may ask the user first; an approval that takes its time
    // still binds the key.
    request(QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(m_session)), QVariant::fromValue(shortcuts), QString(), bindOptions},
            bindToken, [this, generation](uint code, const QVariantMap&) {
                // A late refusal of an old binding must not release the session of a newer
                // combination.
                if (generation == m_generation && code != 0)
                    release();
            });
}

void TPortalHotKey::closeSession(const QString& session)
{
    QDBusMessage close = QDBusMessage::createMethodCall(
        PortalService, session, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Close"));
    // Sent without waiting for a reply, so neither a new grab nor the destructor is held up.
    m_bus.call(close, QDBus::NoBlock);
}

// Can be called repeatedly. Even without a session the generation has to rise, because one may
// still be in creation and its answer must then be turned away.
void TPortalHotKey::release()
{
    // Answers still to come belong to a combination no longer wanted.
    ++m_generation;
    m_trigger.clear();
    if (m_session.isEmpty())
        return;
    closeSession(m_session);
    // With the session forgotten, Activated signals still under way for it are ignored.
    m_session.clear();
}

// The subscription names no session, so signals for other sessions or shortcut ids are filtered
// out here.
void TPortalHotKey::portalActivated(const QDBusObjectPath& session, const QString& id, qulonglong, const QVariantMap&)
{
    if (!m_session.isEmpty() && session.path() == m_session && id == ShortcutId)
        Q_EMIT activated();
}

#include "portal_hot_key.moc"
