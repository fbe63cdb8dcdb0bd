#pragma once

#include <QString>

// Opening things on the desktop. Programs are always started with an
// argument list, never through a shell, so a file name cannot become a command.

// Opens the file or folder with the application associated with its type.
bool OpenWithAssociatedApp(const QString& path);
// Starts program (a path or a name found on PATH) with path as its only argument.
bool StartProgramWithFile(const QString& program, const QString& path);
// The desktop's folder opener ("xdg-open"), standing in for the file explorer.
QString ExplorerProgram();
