/*
 * Moves the maintenance settings between their struct and one section of the INI file.
 */
#include "app/maintenance_settings.h"

#include "app/ini_file.h"

bool LoadMaintenanceSettings(const QString& iniPath, TMaintenanceSettings& settings)
{
    IniFile ini;
    if (!ini.load(iniPath))
        return false;
    // Fallbacks come from a fresh struct, so a missing key resets whatever settings held before.
    const TMaintenanceSettings defaults;
    settings.FDELDay = ini.readString(MaintenanceSection, QStringLiteral("FDELDay"), defaults.FDELDay);
    settings.RenameFolderDelRejF =
        ini.readBool(MaintenanceSection, QStringLiteral("RenameFolderDelRejF"), defaults.RenameFolderDelRejF);
    return true;
}

bool SaveMaintenanceSettings(const QString& iniPath, const TMaintenanceSettings& settings)
{
    IniFile ini;
    // Loading first brings in the other sections, which save writes back. Going on after a failed
    // load would leave only this section in the file.
    if (!ini.load(iniPath))
        return false;
    ini.writeString(MaintenanceSection, QStringLiteral("FDELDay"), settings.FDELDay);
    ini.writeBool(MaintenanceSection, QStringLiteral("RenameFolderDelRejF"), settings.RenameFolderDelRejF);
    return ini.save();
}
