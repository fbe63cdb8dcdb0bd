// The tray icon and the hot key on a real X display with a tray host
// (scripts/test.sh starts Xvfb and trayer): keys are pressed through XTest
// with xdotool, the icon is clicked where the tray host shows it, and the
// real program runs in tray mode.

#include "ui/main_window.h"

#include "app/entry_store.h"
#include "app/program_state.h"
#include "app/system_settings.h"
#include "support/program_fixture.h"
#include "support/recording_reporter.h"
#include "support/temp_tree.h"
#include "support/x_display.h"
#include "editor/vovevu.h"
#include "support/wait.h"
#include "ui/global_hot_key.h"
#include "ui/tray_icon.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QThread>

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <functional>

namespace {

// Some time for a key that should do nothing to have done it.
void settle(int ms = 700)
{
    RunEventsFor(ms);
}

// Runs xdotool on the test display with an argument list.
bool xdotool(const QStringList& arguments, QString* out = nullptr)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(10000))
        return false;
    if (out)
        *out = QString::fromLocal8Bit(tool.readAllStandardOutput());
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

bool press(const QString& keys)
{
    return xdotool({QStringLiteral("key"), keys});
}

#define SKIP_WITHOUT_XDOTOOL()                                                                                         \
    do {                                                                                                               \
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())                                       \
            SKIP_OR_FAIL_WITHOUT_X("xdotool is not installed (Debian package xdotool)");                               \
    } while (0)

// A set-up user in tray mode with one entry.
class ResidentX11Test : public ProgramFixture {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_X_DISPLAY();
        SKIP_WITHOUT_XDOTOOL();
        m_state.process.flags = ProcessFlags{};
        m_state.process.flags.trayModeF = true;
        m_state.settings = TSystemSettings();
        m_state.settings.SetupDoneF = true;
        m_state.entries.FreeAllEntries();
        m_state.entries.NewEntry(0, QStringLiteral("図面"), m_state.settings.GlobalFilters);
        m_state.entries.EntryAt(0)->TagetDir = m_home.mkdir(QStringLiteral("work"));
        m_state.entries.SetCurrent(0);
        storeAndForget();
    }

    // A window started hidden in the notification area.
    std::unique_ptr<TParvellMainForm> hiddenWindow()
    {
        auto window = std::make_unique<TParvellMainForm>(m_state);
        if (!WaitUntil([] { return TTrayIcon::available(); }, 5000))
            return nullptr;
        window->StartWindow(false);
        return window;
    }

    RecordingReporter m_reporter;
};

} // namespace

TEST_F(ResidentX11Test, TheIconIsEmbeddedInTheTrayHost)
{
    auto window = hiddenWindow();
    ASSERT_TRUE(window) << "the tray host (trayer) offers no notification area";
    QSystemTrayIcon* icon = window->trayIcon()->icon();
    EXPECT_TRUE(icon->isVisible());
    ASSERT_TRUE(WaitUntil([&] { return !icon->geometry().isEmpty(); }, 5000)) << "the icon was not embedded";
    EXPECT_FALSE(window->isVisible());
}

// Tray start without the window: a left click on the icon shows it and runs
// its first-show work; then open is off and hide on.
TEST_F(ResidentX11Test, ALeftClickOnTheIconShowsTheHiddenStart)
{
    auto window = hiddenWindow();
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->trayIcon()->openItem()->isEnabled());
    QSystemTrayIcon* icon = window->trayIcon()->icon();
    ASSERT_TRUE(WaitUntil([&] { return !icon->geometry().isEmpty(); }, 5000));
    // The icon is this process's only mapped window while the main window
    // is hidden; the click goes where the tray host put it.
    QString found;
    ASSERT_TRUE(WaitUntil(
        [&] {
            xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                     QString::number(QCoreApplication::applicationPid())},
                    &found);
            return !found.trimmed().isEmpty();
        },
        5000));
    const QString iconWindow = found.trimmed().split(u'\n').first();
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), iconWindow, QStringLiteral("8"),
                         QStringLiteral("8"), QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(WaitUntil([&] { return window->isVisible(); })) << "the click did not show the window";
    EXPECT_FALSE(m_state.process.flags.hiddenF);
    window->flushLogPane();
    EXPECT_TRUE(window->logPane()->Text().contains(QStringLiteral("Parvell 起動")));
    EXPECT_FALSE(window->trayIcon()->openItem()->isEnabled());
    EXPECT_TRUE(window->trayIcon()->hideItem()->isEnabled());
}

// Ctrl+Alt+A shows the hidden window whatever Num Lock and Caps Lock say.
TEST_F(ResidentX11Test, TheHotKeyShowsTheHiddenWindow)
{
    auto window = hiddenWindow();
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->hotKey()->available());
    ASSERT_TRUE(window->HotKeySet());
    for (const char* lock : {"", "Num_Lock", "Caps_Lock"}) {
        SCOPED_TRACE(lock);
        window->close(); // back to the tray
        ASSERT_FALSE(window->isVisible());
        const QString toggle = QString::fromLatin1(lock);
        if (!toggle.isEmpty()) {
            ASSERT_TRUE(press(toggle));
        }
        ASSERT_TRUE(press(QStringLiteral("ctrl+alt+a")));
        EXPECT_TRUE(WaitUntil([&] { return window->isVisible(); })) << "the hot key did not show the window";
        EXPECT_FALSE(m_state.process.flags.hiddenF);
        if (!toggle.isEmpty()) {
            ASSERT_TRUE(press(toggle));
        }
    }
}

// After the key is changed from Ctrl+Alt+A to Ctrl+Alt+B only the new one works.
TEST_F(ResidentX11Test, AChangedHotKeyReplacesTheOldOne)
{
    auto window = hiddenWindow();
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->HotKeySet());
    m_state.settings.HotkeyC = QStringLiteral("Ctrl+Alt+B");
    ASSERT_TRUE(window->HotKeySet());
    EXPECT_EQ(window->trayIcon()->openItem()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+B")));

    ASSERT_TRUE(press(QStringLiteral("ctrl+alt+a")));
    settle();
    EXPECT_FALSE(window->isVisible()) << "the old key still works";
    ASSERT_TRUE(press(QStringLiteral("ctrl+alt+b")));
    EXPECT_TRUE(WaitUntil([&] { return window->isVisible(); })) << "the new key does not work";
}

// A key another program holds is refused without a message; once it lets
// go, the key can be had.
TEST_F(ResidentX11Test, AKeyAnotherProgramHoldsIsNotReported)
{
    xcb_connection_t* other = xcb_connect(qgetenv("DISPLAY").constData(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(other), 0);
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(other);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, 'c');
    ASSERT_TRUE(codes && codes[0] != XCB_NO_SYMBOL);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    xcb_generic_error_t* error =
        xcb_request_check(other, xcb_grab_key_checked(other, 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, codes[0],
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    ASSERT_EQ(error, nullptr);
    std::free(codes);
    xcb_key_symbols_free(symbols);

    auto window = hiddenWindow();
    ASSERT_TRUE(window);
    m_state.settings.HotkeyC = QStringLiteral("Ctrl+Alt+C");
    EXPECT_FALSE(window->HotKeySet());
    EXPECT_TRUE(m_reporter.messages.isEmpty()) << m_reporter.messages.join(u'|').toStdString();

    xcb_disconnect(other);
    settle(200);
    EXPECT_TRUE(window->HotKeySet());
}

namespace {

// The real program in tray mode on the test display, with its own home.
class ResidentProgramTest : public ResidentX11Test {
protected:
    void SetUp() override
    {
        ResidentX11Test::SetUp();
        if (IsSkipped())
            return;
        // Settings of the program's own: tray mode, window not opened at
        // start, one entry whose revision copy runs for scheduled tasks.
        const QString config = m_home.mkdir(QStringLiteral("config/Corvane_Ridge SoftWare/Parvell"));
        m_revisions = m_home.mkdir(QStringLiteral("revisions"));
        m_home.write(QStringLiteral("work/plan.dwg"), "drawing");
        m_state.process.folders.settings = config;
        m_state.process.folders.iniPath = config + QStringLiteral("Parvell.ini");
        m_state.process.flags = ProcessFlags{};
        m_state.process.flags.trayModeF = true;
        m_state.process.flags.startVisible = false;
        m_state.settings = TSystemSettings();
        m_state.settings.SetupDoneF = true;
        m_state.entries.FreeAllEntries();
        m_state.entries.NewEntry(0, QStringLiteral("図面"), m_state.settings.GlobalFilters);
        TDataRec* entry = m_state.entries.EntryAt(0);
        entry->TagetDir = m_home.path(QStringLiteral("work/"));
        entry->RevisionPath = m_revisions;
        entry->RevisionCopyF = true;
        entry->TaskSycF_r = true;
        m_state.entries.SetCurrent(0);
        SaveSystemSettings(m_state);
        m_state.entries.FreeAllEntries();
        m_log = config + QStringLiteral("log/ParvellLog1.txt");

        QDir(m_home.root()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(m_home.path(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("HOME"), m_home.root());
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path(QStringLiteral("config")));
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path(QStringLiteral("runtime")));
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.path(QStringLiteral("data")));
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_env.insert(QStringLiteral("PARVELL_TEST_TIMING"), ShortTimingText());
        m_env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    }

    void TearDown() override
    {
        for (QProcess* program : {&m_first, &m_second}) {
            if (program->state() != QProcess::NotRunning) {
                program->kill();
                program->waitForFinished(5000);
            }
        }
        ResidentX11Test::TearDown();
    }

    void start(QProcess& program, const QStringList& args)
    {
        program.setProcessEnvironment(m_env);
        program.setWorkingDirectory(m_home.root());
        program.start(QStringLiteral(PARVELL_BINARY), args);
    }

    // A shown window of the program (its title names the entry's target).
    bool windowShown(qint64 pid)
    {
        QString out;
        xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                 QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"), QStringLiteral("BackUP")},
                &out);
        return !out.trimmed().isEmpty();
    }

    int snapshots() const { return QDir(m_revisions).entryList({QStringLiteral("BackUp *")}, QDir::Dirs).size(); }
    QString log() const { return QString::fromUtf8(TempTree::read(m_log)); }

    QString m_revisions;
    QString m_log;
    QProcessEnvironment m_env;
    QProcess m_first;
    QProcess m_second;
};

} // namespace

// "parvell /t" in tray mode without the window: the copies run, the window
// never shows, and the program ends by itself.
TEST_F(ResidentProgramTest, AScheduledRunInTrayModeCopiesAndEnds)
{
    start(m_first, {QStringLiteral("/t")});
    ASSERT_TRUE(m_first.waitForStarted(10000));
    bool everShown = false;
    WaitUntil(
        [&] {
            everShown = everShown || windowShown(m_first.processId());
            return m_first.state() == QProcess::NotRunning;
        },
        60000, 200);
    ASSERT_EQ(m_first.state(), QProcess::NotRunning) << "the scheduled run did not end: " << log().toStdString();
    EXPECT_EQ(m_first.exitCode(), 0) << m_first.readAllStandardError().toStdString();
    EXPECT_FALSE(everShown) << log().toStdString();
    EXPECT_EQ(snapshots(), 1);
    EXPECT_TRUE(log().contains(QStringLiteral("0件のエラーが発生しました。"))) << log().toStdString();
}

// "/t" handed to a copy hidden in the tray: it shows, runs the copies and
// hides again three seconds later, staying alive in the tray.
TEST_F(ResidentProgramTest, AScheduledRunHandedToAHiddenCopyShowsRunsAndHides)
{
    start(m_first, {});
    ASSERT_TRUE(m_first.waitForStarted(10000));
    // The running copy listens once its runtime socket is there.
    ASSERT_TRUE(WaitUntil([&] { return !QDir(m_home.path(QStringLiteral("runtime"))).isEmpty(); }, 15000));
    settle(1000);
    EXPECT_FALSE(windowShown(m_first.processId()));

    start(m_second, {QStringLiteral("/t")});
    ASSERT_TRUE(m_second.waitForFinished(60000));
    EXPECT_EQ(m_second.exitCode(), 0);
    EXPECT_TRUE(WaitUntil([&] { return windowShown(m_first.processId()) || snapshots() == 1; }, 10000));
    EXPECT_TRUE(WaitUntil([&] { return snapshots() == 1; }, 20000)) << "the handed-over run made no copy";
    EXPECT_TRUE(WaitUntil([&] { return !windowShown(m_first.processId()); }, 15000)) << "the window stayed shown";
    EXPECT_EQ(m_first.state(), QProcess::Running) << "the resident copy ended";
    EXPECT_TRUE(log().contains(QStringLiteral("ｽｹｼﾞｭｰﾙされたﾀｽｸの開始"))) << log().toStdString();
}
