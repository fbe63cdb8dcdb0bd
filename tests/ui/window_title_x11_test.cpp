// The window title as a desktop shows it: the real program on a virtual X
// server, its title read back from the X window the way a window manager or
// task bar reads it. Qt adds nothing to the title the window builds.

#include "app/entry_store.h"
#include "app/program_state.h"
#include "app/system_settings.h"
#include "support/program_fixture.h"
#include "support/temp_tree.h"
#include "support/wait.h"
#include "support/x_display.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Runs a helper to its end and returns its standard output.
QString output(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(2000);
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

class VirtualScreen : public ProgramFixture {
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xdotool", "xprop", "xdpyinfo"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                SKIP_OR_FAIL_WITHOUT_X(tool << " is not installed");
        }
        // A display number of our own: the first one whose socket is free.
        for (int number = 70 + int(getpid() % 100); number < 300 && m_display.isEmpty(); ++number) {
            if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))
                || QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
                continue;
            m_server.start(QStringLiteral("Xvfb"),
                           {QStringLiteral(":%1").arg(number), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                            QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1024x768x24")});
            m_server.waitForStarted(5000);
            WaitUntil(
                [&] {
                    return m_server.state() != QProcess::Running
                           || QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number));
                },
                5000, 20);
            // The socket is there before the server answers: a program
            // started too early would find no display and run without one.
            const QString display = QStringLiteral(":%1").arg(number);
            WaitUntil([&] { return m_server.state() != QProcess::Running || answers(display); }, 15000, 50);
            if (m_server.state() == QProcess::Running && answers(display))
                m_display = display;
            else
                stopServer();
        }
        if (m_display.isEmpty())
            SKIP_OR_FAIL_WITHOUT_X("no virtual X server could be started");
    }

    // Whether the X server of display takes a client.
    static bool answers(const QString& display)
    {
        QProcess probe;
        probe.start(QStringLiteral("xdpyinfo"), {QStringLiteral("-display"), display});
        if (!probe.waitForFinished(5000)) {
            probe.kill();
            probe.waitForFinished(2000);
            return false;
        }
        return probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    }

    void TearDown() override
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.terminate();
            if (!m_program.waitForFinished(5000)) {
                m_program.kill();
                m_program.waitForFinished(2000);
            }
        }
        stopServer();
        m_state.entries.FreeAllEntries();
    }

    void stopServer()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(2000);
        }
    }

    // The environment of a user on that display with settings in the tree.
    QProcessEnvironment userEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("HOME"), m_home.root());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path(QStringLiteral("runtime")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.path(QStringLiteral("data")));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("PARVELL_TEST_TIMING"), ShortTimingText());
        // No session bus: without one, the D-Bus library may try to launch a
        // bus for the display, which can take long on a loaded machine; the
        // title does not depend on it.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=") + m_home.path(QStringLiteral("no-bus")));
        return env;
    }

    // The title of the program's main window once it is shown ("" when it
    // never appears).
    QString shownTitle(const QProcessEnvironment& env)
    {
        QString title;
        WaitUntil(
            [&] {
                if (m_program.state() != QProcess::Running)
                    return true;
                const QString ids = output(QStringLiteral("xdotool"),
                                           {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                            QStringLiteral("--pid"), QString::number(m_program.processId())},
                                           env);
                for (const QString& id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                    // _NET_WM_NAME = "…"
                    const QString line = output(QStringLiteral("xprop"),
                                                {QStringLiteral("-notype"), QStringLiteral("-id"), id.trimmed(),
                                                 QStringLiteral("_NET_WM_NAME")},
                                                env)
                                             .trimmed();
                    const qsizetype open = line.indexOf(QLatin1Char('"'));
                    if (open >= 0 && line.endsWith(QLatin1Char('"'))) {
                        title = line.mid(open + 1, line.size() - open - 2);
                        return true;
                    }
                }
                return false;
            },
            60000, 100);
        return title;
    }

    QString m_display;
    QProcess m_server;
    QProcess m_program;
};

} // namespace

TEST_F(VirtualScreen, TheMainWindowTitleReadsExactlyAsBuilt)
{
    const QString settings = m_home.mkdir(QStringLiteral("config/Corvane_Ridge SoftWare/Parvell"));
    const QString work = m_home.mkdir(QStringLiteral("work"));
    QDir(m_home.root()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(m_home.path(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_state.process.folders.settings = settings;
    m_state.process.folders.iniPath = settings + QStringLiteral("Parvell.ini");
    m_state.settings = TSystemSettings();
    m_state.settings.SetupDoneF = true;
    m_state.process.flags.startVisible = true;
    m_state.entries.FreeAllEntries();
    m_state.entries.NewEntry(0, QStringLiteral("図面"), m_state.settings.GlobalFilters);
    m_state.entries.EntryAt(0)->TagetDir = work;
    m_state.entries.SetCurrent(0);
    SaveSystemSettings(m_state);
    m_state.entries.FreeAllEntries();

    const QProcessEnvironment env = userEnvironment();
    m_program.setProcessEnvironment(env);
    m_program.setWorkingDirectory(m_home.root());
    m_program.start(QStringLiteral(PARVELL_BINARY), {});
    ASSERT_TRUE(m_program.waitForStarted(10000));
    const QString title = shownTitle(env);
    EXPECT_EQ(title.toStdString(), (QStringLiteral("Parvell ＞ BackUP:[ ") + work + QStringLiteral(" ]")).toStdString())
        << "program " << (m_program.state() == QProcess::Running ? "still running" : "ended")
        << "; standard error: " << QString::fromLocal8Bit(m_program.readAllStandardError()).toStdString()
        << "; standard output: " << QString::fromLocal8Bit(m_program.readAllStandardOutput()).toStdString();
}
