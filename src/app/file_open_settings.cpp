/*
 * Carries the browse dialog's placement between its struct and the ini file. Loading and saving
 * walk the same table of integer keys, so a key added there is both read and written; the one bool
 * is handled separately.
 */
#include "app/file_open_settings.h"

#include "app/ini_file.h"

namespace {

struct IntKey {
    const char* name;
    int TFileOpenDlgSettings::*field;
};

const IntKey intKeys[] = {
    {"top", &TFileOpenDlgSettings::top},
    {"left", &TFileOpenDlgSettings::left},
    {"width", &TFileOpenDlgSettings::width},
    {"height", &TFileOpenDlgSettings::height},
    {"ColumWidth1", &TFileOpenDlgSettings::ColumWidth1},
    {"ColumWidth2", &TFileOpenDlgSettings::ColumWidth2},
    {"ColumWidth3", &TFileOpenDlgSettings::ColumWidth3},
    {"SplitterPos", &TFileOpenDlgSettings::SplitterPos},
};

} // namespace

bool LoadFileOpenDlgSettings(const QString& iniPath, TFileOpenDlgSettings& settings)
{
    IniFile ini;
    if (!ini.load(iniPath))
        return false;
    // The present value serves as the default, which is how a missing key leaves it alone.
    for (const IntKey& k : intKeys)
        settings.*k.field = ini.readInteger(FileOpenDlgSection, QString::fromLatin1(k.name), settings.*k.field);
    settings.AfterCloseF = ini.readBool(FileOpenDlgSection, QStringLiteral("AfterCloseF"), settings.AfterCloseF);
    return true;
}

bool SaveFileOpenDlgSettings(const QString& iniPath, const TFileOpenDlgSettings& settings)
{
    IniFile ini;
    // The file is loaded before writing so that save keeps its other sections; if that fails,
    // nothing is written.
    if (!ini.load(iniPath))
        return false;
    for (const IntKey& k : intKeys)
        ini.writeInteger(FileOpenDlgSection, QString::fromLatin1(k.name), settings.*k.field);
    ini.writeBool(FileOpenDlgSection, QStringLiteral("AfterCloseF"), settings.AfterCloseF);
    return ini.save();
}
