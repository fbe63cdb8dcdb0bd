#pragma once

#include "engine/data_rec.h"

#include <QRect>
#include <QString>
#include <QStringList>

// The program-wide settings of section "System" of "Parvell.ini" and the
// filter history of "FilterList.ini", held in memory for the run. The three
// start flags (TrayModeF, StartVisible, AppOpenAutoExecF) live in the process
// flags: the start sequence reads them before this load runs.

inline constexpr int SettingsVersionWritten = 1480;
inline constexpr int Config1Default = 0x4F80;
inline const QString FilterListFileName = QStringLiteral("FilterList.ini");

struct TSystemSettings {
    int Version = 0;                                   // as read; decides the entry-store migrations
    QString HotkeyC = QStringLiteral("Ctrl+Alt+A");
    QString SolidWorksPath;
    QRect WindowRect{100, 100, 700, 560};              // pixels, as placed or last known
    int SplitterPos = 125;                             // lower (log) pane height, pixels
    int OpenC = 0;                                     // start counter
    QString MyDocumentdir;

    // The bits of Config1.
    bool HelpBlockMenuF = true;     // 14
    bool AppCloseAutoExecF = false; // 13
    bool RecycleDeleteF = true;     // 11
    bool PrintLev1F = true;         // 10
    bool PrintLev2F = true;         // 9
    bool PrintLev3F = true;         // 8
    bool PrintLev4F = true;         // 7
    bool SetupDoneF = false;        // 6
    bool LastErrorF = false;        // 5
    bool AppAutoSearchF = false;    // 4
    bool AllModeF = false;          // 1
    bool AfterWinDownF = false;     // 0

    Tfilttext GlobalFilters = DefaultGlobalFilters();
    QStringList FilterHistory;

    static Tfilttext DefaultGlobalFilters();
};

// The one process-wide settings record (window thread).
TSystemSettings& SystemSettings();
// Back to the process defaults (a new run; tests).
void ResetSystemSettings();

int EncodeConfig1(const TSystemSettings& s);
void DecodeConfig1(int word, TSystemSettings& s);

// Paths of the settings files in the settings folder of the process.
QString SettingsFilePath(const QString& name);

// Reads "Parvell.ini" and "FilterList.ini", places the window through the
// window hooks and, after set-up, loads the entry store. A failure reports
// "Error:MA005_" + stage; settings not read by then keep their defaults.
void LoadSystemSettings();

// Writes "Parvell.ini" and "FilterList.ini", then the entry store. Does
// nothing after a failed entry-store load.
void SaveSystemSettings();
