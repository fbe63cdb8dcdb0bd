#include "app/command_line.h"
#include "ui/application_start.h"

#include <cstdio>

int main(int argc, char** argv)
{
    // Help and version are answered before anything of the desktop is
    // touched, so they work anywhere, without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    switch (ReadCommandLine(arguments)) {
    case TCommandLine::Help:
        std::fputs(UsageText().toUtf8().constData(), stdout);
        return 0;
    case TCommandLine::Version:
        std::fputs((VersionText() + QLatin1Char('\n')).toUtf8().constData(), stdout);
        return 0;
    case TCommandLine::Unknown:
        std::fputs(UsageText().toUtf8().constData(), stderr);
        return 2;
    case TCommandLine::Run:
    case TCommandLine::Task:
        break;
    }
    return RunParvell(argc, argv);
}
