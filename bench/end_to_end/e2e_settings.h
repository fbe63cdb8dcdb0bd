#pragma once

#include <QString>

// Writes the settings of a user who has set up one entry: a mirroring of
// target into mirror, subfolders included, run by the task schedule ("/t").
// settingsFolder is the program's settings folder under the user's XDG
// configuration folder (it ends in "/"). Every other setting keeps the
// program's default, as a new user has it.
bool WriteMirroringSettings(const QString& settingsFolder, const QString& target, const QString& mirror);
