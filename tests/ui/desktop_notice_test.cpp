// Word from unattended runs, heard by a fake notification service on a bus
// of the test's own: what a scheduled run with errors says, that a clean run
// says nothing, that the setting silences it, and what choosing it does.

#include "app/entry_store.h"
#include "app/process_state.h"
#include "app/system_settings.h"
#include "support/program_fixture.h"
#include "support/recording_reporter.h"
#include "support/temp_tree.h"
#include "support/wait.h"
#include "editor/vovevu.h"
#include "ui/desktop_notifier.h"
#include "ui/dialog_hooks.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>
#include <QTabBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

bool waitFor(const std::function<bool()>& done, int ms = 20000)
{
    return WaitUntil(done, ms);
}

struct Notice {
    QString app;
    QString summary;
    QString body;
    QStringList actions;
    uint id = 0;
};

// The notification server of a desktop, as far as the program uses it.
class FakeNotifications final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QList<Notice> received;

public Q_SLOTS:
    uint Notify(const QString& app, uint, const QString&, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap&, int)
    {
        received.append({app, summary, body, actions, uint(received.size() + 1)});
        return uint(received.size());
    }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
};

// A bus of the test's own (dbus-daemon) with the fake server on it.
class PrivateBus {
public:
    PrivateBus()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            return;
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!m_daemon.waitForStarted(5000) || !m_daemon.waitForReadyRead(5000))
            return;
        address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        m_server = QDBusConnection::connectToBus(address, QStringLiteral("fake-server"));
        if (!m_server.isConnected() || !m_server.registerService(QStringLiteral("org.freedesktop.Notifications")))
            return;
        m_server.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                QDBusConnection::ExportAllSlots);
        client = QDBusConnection::connectToBus(address, QStringLiteral("parvell-client"));
    }
    ~PrivateBus()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("parvell-client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-server"));
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
    bool ready() const { return client.isConnected(); }

    // The server's signals about a notification it showed.
    void send(const char* name, uint id, const QVariant& second)
    {
        QDBusMessage signal =
            QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                       QStringLiteral("org.freedesktop.Notifications"), QString::fromLatin1(name));
        signal << id << second;
        m_server.send(signal);
    }

    QString address;
    FakeNotifications server;
    QDBusConnection client{QStringLiteral("none")};

private:
    QProcess m_daemon;
    QDBusConnection m_server{QStringLiteral("none")};
};

// Two entries run by the task schedule: one whose target folder (a USB
// stick not plugged in) is missing, one that copies cleanly.
class NoticeTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        if (!m_bus.ready())
            GTEST_SKIP() << "no private bus: dbus-daemon could not be started";
        m_settings = m_home.mkdir(QStringLiteral("config/Corvane_Ridge SoftWare/Parvell"));
        useSettingsFolder(m_settings);
        m_state.process.flags = ProcessFlags{};
        m_state.process.flags.startVisible = true;
        m_state.settings = TSystemSettings();
        m_state.settings.SetupDoneF = true;
        m_state.entries.FreeAllEntries();
        m_home.write(QStringLiteral("work/plan.dwg"), "drawing");
        m_state.entries.NewEntry(0, QStringLiteral("図面"), m_state.settings.GlobalFilters);
        m_state.entries.EntryAt(0)->TagetDir = m_home.path(QStringLiteral("work/"));
        m_state.entries.EntryAt(0)->RevisionPath = m_home.mkdir(QStringLiteral("rev"));
        m_state.entries.EntryAt(0)->TaskSycF_r = true;
        m_state.entries.NewEntry(1, QStringLiteral("USBの図面"), m_state.settings.GlobalFilters);
        m_stick = m_home.path(QStringLiteral("media/stick/work/"));
        m_state.entries.EntryAt(1)->TagetDir = m_stick;
        m_state.entries.EntryAt(1)->RevisionPath = m_home.mkdir(QStringLiteral("rev2"));
        m_state.entries.EntryAt(1)->TaskSycF_r = true;
        m_state.entries.SetCurrent(0);
    }

    // The settings as a starting program reads them.
    void save()
    {
        SaveSystemSettings(m_state);
        m_state.entries.FreeAllEntries();
        m_state.settings = TSystemSettings();
    }

    // A scheduled run in this process's window, its notifications sent.
    void runTask(TParvellMainForm& window)
    {
        window.setNotificationBus(m_bus.client);
        window.show();
        window.StartJob(TbackUpState::stTask, true, false);
        ASSERT_TRUE(waitFor([&] { return !window.jobRunning(); }));
        // Whatever was sent has reached the server, or nothing was.
        ASSERT_TRUE(waitFor([&] { return window.notifier()->openCount() == 0 || !m_bus.server.received.isEmpty(); }));
        QApplication::processEvents();
    }

    PrivateBus m_bus;
    QString m_stick;
    RecordingReporter m_reporter;
};

} // namespace

TEST_F(NoticeTest, AScheduledRunWithAMissingTargetSaysWhichEntryAndChoosingItShowsIt)
{
    save();
    TParvellMainForm window(m_state);
    runTask(window);
    ASSERT_EQ(m_bus.server.received.size(), 1);
    const Notice& n = m_bus.server.received.first();
    const int errors = window.jobState().EntryOutcomes.at(1).errors;
    EXPECT_GE(errors, 1);
    EXPECT_EQ(n.app, QStringLiteral("Parvell"));
    EXPECT_EQ(n.summary, QStringLiteral("Parvell: USBの図面 - %1件のｴﾗｰ").arg(errors));
    EXPECT_TRUE(n.body.startsWith(QStringLiteral("ｽｹｼﾞｭｰﾙされたﾀｽｸで%1件のｴﾗｰがありました。").arg(errors)));
    EXPECT_TRUE(n.body.contains(QStringLiteral("対象ﾌｫﾙﾀﾞが見つかりません: ") + m_stick));
    EXPECT_EQ(n.actions.value(0), QStringLiteral("default"));
    EXPECT_EQ(window.notifier()->openCount(), 1);

    // The program would end now; the open notification keeps it.
    window.hide();
    window.quitProgram();
    EXPECT_TRUE(window.quitPending());
    // Choosing it: the window comes back on that entry, the program stays.
    m_bus.send("ActionInvoked", n.id, QStringLiteral("default"));
    ASSERT_TRUE(waitFor([&] { return window.isVisible(); }));
    EXPECT_FALSE(window.quitPending());
    EXPECT_EQ(window.tabStrip()->currentIndex(), 1);
    // The log pane stands at that entry's part of the run.
    EXPECT_EQ(window.logPane()->Row(window.logPane()->CurposY()).left(22),
              QStringLiteral("------------USBの図面------------").left(22));
    EXPECT_EQ(window.notifier()->openCount(), 0);
    EXPECT_FALSE(m_state.process.flags.quitF);
}

TEST_F(NoticeTest, ACleanRunSaysNothingAndTheSettingSilencesIt)
{
    struct Case {
        const char* label;
        bool stickThere;
        bool notifyF;
        int expected;
    };
    // Each window reads the settings the one before it wrote.
    save();
    for (const Case& c :
         {Case{"clean run", true, true, 0}, Case{"setting off", false, false, 0}, Case{"errors", false, true, 1}}) {
        SCOPED_TRACE(c.label);
        m_bus.server.received.clear();
        if (c.stickThere)
            m_home.write(QStringLiteral("media/stick/work/a.txt"), "a");
        else
            QDir(m_home.path(QStringLiteral("media"))).removeRecursively();
        TParvellMainForm window(m_state);
        m_state.settings.NotifyF = c.notifyF;
        runTask(window);
        EXPECT_EQ(window.jobState().ErrorCount == 0, c.stickThere);
        EXPECT_EQ(m_bus.server.received.size(), c.expected);
    }
}

// The copy at program close: told the same way, and the program waits for
// the notification before it ends.
TEST_F(NoticeTest, ACloseTimeRunWithErrorsIsToldAndWaitedFor)
{
    m_state.settings.AppCloseAutoExecF = true;
    m_state.entries.EntryAt(1)->CloseSycF_r = true;
    save();
    TParvellMainForm window(m_state);
    InstallDialogHooks(window);
    window.setNotificationBus(m_bus.client);
    window.show();
    // A dialog that never closes ends the test instead of hanging it.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget* dialog = QApplication::activeModalWidget())
            dialog->close();
    });
    guard.start(60000);
    window.close();
    ASSERT_TRUE(waitFor([&] { return !m_bus.server.received.isEmpty(); }));
    ASSERT_EQ(m_bus.server.received.size(), 1);
    const Notice& n = m_bus.server.received.first();
    EXPECT_TRUE(n.summary.startsWith(QStringLiteral("Parvell: USBの図面 - ")));
    EXPECT_TRUE(n.body.startsWith(QStringLiteral("終了時のｺﾋﾟｰで")));
    EXPECT_TRUE(window.quitPending());
    m_bus.send("NotificationClosed", n.id, uint(1));
    EXPECT_TRUE(waitFor([&] { return window.notifier()->openCount() == 0; }));
}

TEST_F(NoticeTest, TheSettingIsKeptInTheSettingsFile)
{
    m_state.settings.NotifyF = false;
    save();
    LoadSystemSettings(m_state);
    EXPECT_FALSE(m_state.settings.NotifyF);
    m_state.settings = TSystemSettings();
    EXPECT_TRUE(m_state.settings.NotifyF);
}

TEST(DesktopNotifier, WithoutABusNothingIsSentOrAwaited)
{
    TDesktopNotifier notifier{QDBusConnection(QStringLiteral("no-such-bus"))};
    EXPECT_FALSE(notifier.available());
    notifier.notify(QStringLiteral("s"), QStringLiteral("b"), 0, 1000, true);
    EXPECT_EQ(notifier.openCount(), 0);
}

// The real program: "parvell /t" with the fake server on its session bus.
TEST_F(NoticeTest, TheRealScheduledRunNotifiesOnlyWhenItHadErrors)
{
    save();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_home.root());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.mkdir(QStringLiteral("runtime")));
    QFile::setPermissions(m_home.path(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.path(QStringLiteral("data")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address);
    for (const bool stickThere : {false, true}) {
        SCOPED_TRACE(stickThere ? "clean" : "stick missing");
        m_bus.server.received.clear();
        if (stickThere)
            m_home.write(QStringLiteral("media/stick/work/a.txt"), "a");
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(PARVELL_BINARY), {QStringLiteral("/t")});
        ASSERT_TRUE(program.waitForStarted(10000));
        bool closedIt = false;
        // The server answers while the program runs; the notification is
        // closed as a user would close it.
        const bool ended = waitFor(
            [&] {
                if (!closedIt && !m_bus.server.received.isEmpty()) {
                    closedIt = true;
                    m_bus.send("NotificationClosed", m_bus.server.received.first().id, uint(2));
                }
                return program.state() == QProcess::NotRunning;
            },
            60000);
        if (!ended) {
            program.kill();
            program.waitForFinished(5000);
        }
        ASSERT_TRUE(ended);
        EXPECT_EQ(program.exitCode(), stickThere ? 0 : 1);
        if (stickThere) {
            EXPECT_TRUE(m_bus.server.received.isEmpty());
        } else {
            ASSERT_EQ(m_bus.server.received.size(), 1);
            EXPECT_TRUE(m_bus.server.received.first().summary.startsWith(QStringLiteral("Parvell: USBの図面 - ")));
        }
    }
}

#include "desktop_notice_test.moc"
