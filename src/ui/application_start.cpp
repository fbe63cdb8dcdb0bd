#include "ui/application_start.h"

#include "app/process_state.h"
#include "app/startup.h"
#include "engine/messages.h"
#include "platform/single_instance.h"
#include "ui/message_box_reporter.h"
#include "ui/main_window.h"

#include <QApplication>

#include <exception>
#include <memory>

int RunParvell(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Parvell"));
    QApplication::setApplicationDisplayName(QStringLiteral("Parvell"));
    QApplication::setQuitOnLastWindowClosed(true);

    MessageBoxReporter reporter;
    SetMessageReporter(&reporter);

    ProcessState& process = Process();
    process.folders = ResolveFolders();
    if (process.folders.program.isEmpty() || process.folders.settings.isEmpty())
        return 0;

    const bool migrated = MigrateFormerSettings(process.folders.documents, process.folders.settings);
    ReadStartFlags(process.folders.iniPath, migrated, process.flags);

    const QStringList arguments = QApplication::arguments();
    SingleInstance instance;
    if (!instance.tryLock()) {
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
        auto window = std::make_unique<TParvellMainForm>();
        if (process.flags.startVisible || process.flags.appOpenAutoExecF) {
            window->show();
            process.flags.hiddenF = false;
        } else {
            process.flags.hiddenF = true;
        }
        instance.listen([w = window.get()](int wparam) { w->trayOpen3(wparam); });
        exitCode = QApplication::exec();
    } catch (const std::exception&) {
        MessageOK(QStringLiteral("Error:DSAP002"));
    }
    instance.unlock();
    SetMessageReporter(nullptr);
    return exitCode;
}
