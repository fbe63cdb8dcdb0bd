#include "ui/application_start.h"

#include "app/program_state.h"
#include "app/startup.h"
#include "platform/messages.h"
#include "platform/single_instance.h"
#include "ui/dialog_help.h"
#include "ui/dialog_hooks.h"
#include "ui/message_box_reporter.h"
#include "ui/program_icon.h"
#include "ui/qt_translation.h"
#include "ui/main_window.h"

#include <QApplication>

#include <cstdio>
#include <exception>
#include <memory>

namespace {

// Read before QApplication exists (it decides the platform), so from argv.
bool taskArgument(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc && i < 2; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return IsTaskArgument(arguments);
}

bool displayNamed()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
           || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// Said once when copies cannot find each other; the run goes on.
void reportNoSingleInstance(bool task)
{
    const QString text = QStringLiteral("Error:実行中のParvellを確認できません。このまま起動します。");
    if (task)
        std::fprintf(stderr, "Parvell: %s\n", text.toLocal8Bit().constData());
    else
        MessageOK(text);
}

} // namespace

void PrepareApplication(QApplication& app)
{
    // No display name is set: Qt would append it to every window title
    // (" — Parvell"), and the titles are built whole by the windows
    // themselves. Message boxes take the application name as their title.
    QApplication::setApplicationName(QStringLiteral("Parvell"));
    // The icon of the window, the task bar and the tray, and the desktop
    // entry the window belongs to.
    QApplication::setWindowIcon(ProgramIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("parvell"));
    // The program ends where its own closing logic says so: a message box
    // closed while the window is hidden in the notification area is the last
    // window closing, and must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallQtTranslation(app);
}

int RunParvell(int argc, char** argv)
{
    // A scheduled run started by cron or a systemd timer has no display: it
    // runs its copies on the offscreen platform. A start by hand without a
    // display has nothing to show its window on.
    const bool task = taskArgument(argc, argv);
    const bool headless = !displayNamed();
    if (headless) {
        if (!task) {
            std::fprintf(
                stderr, "%s\n",
                QStringLiteral("Parvell: 画面に接続できません。DISPLAY か WAYLAND_DISPLAY を設定して起動してください。")
                    .toLocal8Bit()
                    .constData());
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    QApplication app(argc, argv);
    PrepareApplication(app);

    MessageBoxReporter reporter;
    reporter.setUnattended(task);
    SetMessageReporter(&reporter);

    // What the run keeps lives here, for as long as the program runs.
    ProgramState state;
    ProcessState& process = state.process;
    process.flags.headlessF = headless;
    state.timing = TimingFromEnvironment();
    process.folders = ResolveFolders();
    if (process.folders.program.isEmpty() || process.folders.settings.isEmpty())
        return 0;
    SetHelpProgramFolder(process.folders.program);

    const bool migrated = MigrateFormerSettings(process.folders.documents, process.folders.settings);
    ReadStartFlags(process.folders.iniPath, migrated, process.flags);

    const QStringList arguments = QApplication::arguments();
    SingleInstance instance(QString(), process.folders.settings);
    bool single = instance.available() && instance.tryLock();
    if (!single && !instance.lockHeldElsewhere()) {
        reportNoSingleInstance(task);
    } else if (!single) {
        // Another copy runs: hand the command line over, or end quietly when
        // it is still starting or already ending.
        try {
            instance.handOver(IsTaskArgument(arguments) ? 1 : 0);
        } catch (const std::exception&) {
            MessageOK(QStringLiteral("Error:SB006"));
        }
        SetMessageReporter(nullptr);
        return 0;
    }

    int exitCode = 0;
    try {
        process.flags.taskModeF = IsTaskArgument(arguments);
        process.flags.quitF = process.flags.taskModeF;
        auto window = std::make_unique<TParvellMainForm>(state);
        InstallDialogHooks(*window);
        reporter.setNoteLine([w = window.get()](const QString& text) { return w->noteJobLine(text); });
        // Listen before showing: the first showing may open the set-up
        // dialog, and a second start must find this copy meanwhile.
        if (single && !instance.listen([w = window.get()](int wparam) { w->trayOpen3(wparam); }))
            reportNoSingleInstance(task);
        window->StartWindow(process.flags.startVisible || process.flags.appOpenAutoExecF);
        exitCode = QApplication::exec();
        // A scheduled run that had errors fails, so the timer's unit or
        // cron's mail shows it; its log says which.
        if (exitCode == 0 && task && window->taskRunFailed())
            exitCode = 1;
    } catch (const std::exception&) {
        MessageOK(QStringLiteral("Error:DSAP002"));
    }
    reporter.setNoteLine(nullptr);
    instance.unlock();
    SetMessageReporter(nullptr);
    return exitCode;
}
