#pragma once

#include <QString>

// The settings of the maintenance dialog, kept in section "Mentenance" of
// "Parvell.ini": the retention box as typed and the state of the (never
// shown) check box that leaves renamed snapshot folders alone.

inline const QString MaintenanceSection = QStringLiteral("Mentenance");

struct TMaintenanceSettings {
    QString FDELDay = QStringLiteral("14");
    bool RenameFolderDelRejF = true;
};

// Reads the section; missing keys keep their defaults. False when an
// existing file cannot be read.
bool LoadMaintenanceSettings(const QString& iniPath, TMaintenanceSettings& settings);
// Writes the section, keeping the rest of the file as it was.
bool SaveMaintenanceSettings(const QString& iniPath, const TMaintenanceSettings& settings);
