#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Opening things on the desktop. Programs are always started with an
// argument list, never through a shell, so a file name cannot become a command.

// Called on the main thread when a start turns out to have failed, with
// a short reason ("xdg-open: exit status 3").
using LaunchFailed = std::function<void(const QString& reason)>;

// Opens the file, folder or address with the application associated with
// its type (through the desktop's opener). False when the opener could not
// be started; when it starts but then reports that nothing could open the
// path (no application for the type, no file manager), failed is called.
bool OpenWithAssociatedApp(const QString& path, const LaunchFailed& failed = {});
// Starts program (a path or a name found on PATH) with path as its only
// argument. False when it cannot be started. When program is the desktop's
// opener, its exit status is watched as above.
bool StartProgramWithFile(const QString& program, const QString& path, const LaunchFailed& failed = {});
// The desktop's folder opener ("xdg-open"), standing in for the file explorer.
QString ExplorerProgram();

// Starts program with args, detached from this process (it outlives the
// program). With watchExit a non-zero exit status calls failed. False when
// the program could not be started.
bool LaunchDetached(const QString& program, const QStringList& args, bool watchExit, const LaunchFailed& failed);
