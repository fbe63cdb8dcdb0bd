#pragma once

#include <QString>

// Calls on the desktop: opening files, the program's folder, the clipboard.

// With a program: starts it with the file as its one argument (never through
// a shell). Without: opens the file with the application the desktop
// associates with it. Reports and returns false when nothing could be started.
bool OpenWithApp(const QString& program, const QString& file);

// The folder of the running program with a trailing "/"; reports
// "Parvellが正しくｲﾝｽﾄｰﾙされていません。" when it cannot be found.
QString GetInstallPath();

// Replaces the clipboard contents with text.
void CopyTextToClipboard(const QString& text);
