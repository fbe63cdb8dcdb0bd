#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for. Only the first argument is read: "/t" (any
// letter case) is a scheduled run; "--help" and "--version" print and end
// without a window; anything else is refused with the usage text.
enum class TCommandLine { Run, Task, Help, Version, Unknown };

// arguments: the whole command line, the program first.
TCommandLine ReadCommandLine(const QStringList& arguments);

// The text "--help" prints (and an unknown argument, on standard error).
QString UsageText();
// "Parvell " + version.
QString VersionText();
