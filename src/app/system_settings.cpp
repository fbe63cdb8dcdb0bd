/*
 * Carries the program-wide settings between ProgramState and the ini file, with the filter history
 * in a file of its own. Loading runs in numbered stages, and the number reached goes into the
 * error message; what was read before a failure is kept. The entry store comes last in both
 * directions, since its load relies on the version read before it. Most yes/no settings travel
 * packed in one integer, encoded and decoded through a single table.
 */
#include "app/system_settings.h"

#include "app/display_scale.h"
#include "app/entry_file_format.h"
#include "app/entry_store.h"
#include "app/ini_file.h"
#include "app/legacy_text.h"
#include "app/program_state.h"
#include "app/startup.h"
#include "engine/list_save.h"
#include "platform/messages.h"

#include <QFileInfo>

#include <algorithm>
#include <stdexcept>

namespace {

struct Config1Bit {
    int bit;
    bool TSystemSettings::*field;
};

// Serves both directions, so a setting cannot be written to one bit and read from another. Bits 2,
// 3 and 12 belong to no field: they are ignored on reading and written back as 0.
const Config1Bit config1Bits[] = {
    {14, &TSystemSettings::HelpBlockMenuF}, {13, &TSystemSettings::AppCloseAutoExecF},
    {11, &TSystemSettings::RecycleDeleteF}, {10, &TSystemSettings::PrintLev1F},
    {9, &TSystemSettings::PrintLev2F},      {8, &TSystemSettings::PrintLev3F},
    {7, &TSystemSettings::PrintLev4F},      {6, &TSystemSettings::SetupDoneF},
    {5, &TSystemSettings::LastErrorF},      {4, &TSystemSettings::AppAutoSearchF},
    {1, &TSystemSettings::AllModeF},        {0, &TSystemSettings::AfterWinDownF},
};

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

QString filterKey(int group)
{
    // Groups count from 0 in memory and from 1 in the file: group 0 is "GlFilttext1", group 6
    // "GlFilttext7".
    return QStringLiteral("GlFilttext%1").arg(group + 1);
}

// Thrown inside the load and save; never leaves this file.
struct StageFailure { };

} // namespace

Tfilttext TSystemSettings::DefaultGlobalFilters()
{
    // Each string is one group of up to three texts. Group g fills slots 3g to 3g + 2, so the last
    // one ends at slot 20, the same layout FilterIndex gives for rows counted from 1.
    const char* groups[7] = {".xls|.slddrw", ".doc", ".wbpj", ".sldprt|.pas", ".dwg|.dxf", "", ".sldasm|proj"};
    Tfilttext filters;
    for (int g = 0; g < 7; ++g) {
        const std::array<QString, 3> texts = SplitFilterLine(QString::fromLatin1(groups[g]));
        for (int j = 0; j < 3; ++j)
            filters[size_t(3 * g + j)] = texts[size_t(j)];
    }
    return filters;
}

int EncodeConfig1(const TSystemSettings& s)
{
    int word = 0;
    for (const Config1Bit& b : config1Bits) {
        if (s.*(b.field))
            word |= 1 << b.bit;
    }
    return word;
}

void DecodeConfig1(int word, TSystemSettings& s)
{
    // Overwrites every field of the table, set or not. Config1Default, 0x4F80, has bits 14, 11,
    // 10, 9, 8 and 7 set, which matches the field defaults in the struct.
    for (const Config1Bit& b : config1Bits)
        s.*(b.field) = (word >> b.bit) & 1;
}

void LoadSystemSettings(ProgramState& state)
{
    TSystemSettings& s = state.settings;
    const AppFolders& folders = state.process.folders;
    QString stage = QStringLiteral("000");
    bool versionRead = false;
    bool entriesRead = false;
    // Comes before the stored width and height are converted with this scale.
    state.display.Refresh();
    try {
        stage = QStringLiteral("001");
        IniFile ini;
        if (!ini.load(folders.iniPath))
            throw StageFailure{};
        const QString& sec = SystemSection;
        s.Version = ini.readInteger(sec, key("Version"), 0);
        versionRead = ini.hasKey(sec, key("Version"));
        s.HotkeyC = ini.readString(sec, key("HotkeyC"), QStringLiteral("Ctrl+Alt+A"));
        s.SolidWorksPath = ini.readString(sec, key("SolidWorksPath"), QString());

        const int top = std::max(0, ini.readInteger(sec, key("top"), 100));
        const int left = std::max(0, ini.readInteger(sec, key("left"), 100));
        const int width = std::max(0, ini.readInteger(sec, key("width"), 700));
        const int height = std::max(0, ini.readInteger(sec, key("height"), 560));
        // Only the size is scaled; the corner is taken as stored, apart from negative values
        // becoming 0. Saving passes false to the same functions for the way back.
        s.WindowRect = QRect(left, top, state.display.ScaleX(width, true), state.display.ScaleY(height, true));

        state.entries.SetCurrent(ini.readInteger(sec, key("ActiveTabIndex"), -1));
        s.SplitterPos = ini.readInteger(sec, key("SplitterPos"), DefaultLogPaneHeight);

        // Counts this start: a stored 4 becomes 5, a missing key gives 1. After a migration
        // ReadStartFlags has stored 1, so the count is 2 here.
        s.OpenC = ini.readInteger(sec, key("OpenC"), 0) + 1;
        // The fallback is the present folder, so a missing key does not look like a moved one.
        s.MyDocumentdir = ini.readString(sec, key("MyDocumentdir"), folders.documents);
        if (s.MyDocumentdir != folders.documents)
            s.OpenC = 1;

        DecodeConfig1(ini.readInteger(sec, key("Config1"), Config1Default), s);
        s.NotifyF = ini.readBool(sec, key("NotifyF"), true);

        stage = QStringLiteral("002");
        const QString filterPath = state.SettingsFilePath(FilterListFileName);
        if (QFileInfo::exists(filterPath)) {
            QStringList history;
            if (!ReadTextLines(filterPath, history))
                throw StageFailure{};
            s.FilterHistory = history;
        }

        const Tfilttext defaults = TSystemSettings::DefaultGlobalFilters();
        for (int g = 0; g < 7; ++g) {
            // Each group has its own default, so one missing key leaves the other stored groups
            // untouched.
            const QString fallback = JoinFilterGroup(defaults, g);
            const std::array<QString, 3> texts = SplitFilterLine(ini.readString(sec, filterKey(g), fallback));
            for (int j = 0; j < 3; ++j)
                s.GlobalFilters[size_t(3 * g + j)] = texts[size_t(j)];
        }

        if (s.SetupDoneF) {
            stage = QStringLiteral("003");
            // Set before the call, so that a load which throws is not tried a second time below.
            entriesRead = true;
            LoadEntries(state);
        }
    } catch (...) {
        MessageOK(QStringLiteral("Error:MA005_") + stage);
    }

    // "Parvell.ini" missing, empty, damaged or unreadable says nothing about
    // the user's entries: a store on disk is loaded all the same, and only a
    // start without any store counts as the first one.
    if (!entriesRead && QFileInfo::exists(state.SettingsFilePath(EntryFileName))) {
        // Without a stored version the store is taken as this version's own
        // (no migration switches settings on behind the user's back).
        if (!versionRead)
            s.Version = SettingsVersionWritten;
        // Set-up counts as done only if the store really loaded; otherwise SetupDoneF stays as it
        // was.
        if (LoadEntries(state))
            s.SetupDoneF = true;
    }
}

void SaveSystemSettings(ProgramState& state)
{
    // Entries that failed to load are not in memory as they are on disk; saving now could replace
    // the store with less than it held.
    if (state.process.flags.loadFailedF)
        return;
    TSystemSettings& s = state.settings;
    const AppFolders& folders = state.process.folders;
    const ProcessFlags& flags = state.process.flags;

    state.display.Refresh();
    const QPoint corner = state.display.ClampToScreens(s.WindowRect.left(), s.WindowRect.top());

    bool failed = false;
    IniFile ini;
    // Kept apart from failed: it tells whether ini holds the file's content, even if a later step
    // throws.
    bool iniReadable = false;
    try {
        if (!ini.load(folders.iniPath))
            throw StageFailure{};
        iniReadable = true;
        const QString& sec = SystemSection;
        ini.writeInteger(sec, key("Version"), SettingsVersionWritten);
        ini.writeString(sec, key("HotkeyC"), s.HotkeyC);
        ini.writeString(sec, key("SolidWorksPath"), s.SolidWorksPath);
        ini.writeInteger(sec, key("top"), corner.y());
        ini.writeInteger(sec, key("left"), corner.x());
        ini.writeInteger(sec, key("width"), state.display.ScaleX(s.WindowRect.width(), false));
        ini.writeInteger(sec, key("height"), state.display.ScaleY(s.WindowRect.height(), false));
        ini.writeInteger(sec, key("OpenC"), s.OpenC);
        ini.writeInteger(sec, key("SplitterPos"), std::max(0, s.SplitterPos));
        ini.writeInteger(sec, key("ActiveTabIndex"), state.entries.Current());
        // Writes the folder of this run, not the one read at start, so the next start compares
        // against today's place and restarts the counter only once per move.
        ini.writeString(sec, key("MyDocumentdir"), folders.documents);
        ini.writeInteger(sec, key("Config1"), EncodeConfig1(s));
        ini.writeBool(sec, key("TrayModeF"), flags.trayModeF);
        ini.writeBool(sec, key("StartVisible"), flags.startVisible);
        ini.writeBool(sec, key("AppOpenAutoExecF"), flags.appOpenAutoExecF);
    } catch (...) {
        failed = true;
    }

    // The filter history is its own file: it is written even when
    // "Parvell.ini" could not be read.
    SaveListUtf8(s.FilterHistory, state.SettingsFilePath(FilterListFileName), FileAccess::Private);

    if (iniReadable) {
        for (int g = 0; g < 7; ++g)
            ini.writeString(SystemSection, filterKey(g), JoinFilterGroup(s.GlobalFilters, g));
        // Keys of our own come after the ones the format has always had.
        ini.writeBool(SystemSection, key("NotifyF"), s.NotifyF);
        // After an earlier failure the file is not saved at all, which leaves the one on disk as
        // it was instead of half updated.
        if (!failed && !ini.save())
            failed = true;
    }
    if (failed)
        MessageOK(QStringLiteral("Error:MA006"));

    // Runs even when the ini file failed, so trouble there does not cost the user changes to the
    // entries.
    SaveEntries(state);
}
