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

// The log pane's first height: tall enough for the whole summary of a job
// (its six closing lines and the line before them).
inline constexpr int DefaultLogPaneHeight = 240;

struct TSystemSettings {
    int Version = 0;                                // as read; decides the entry-store migrations
    QString HotkeyC = QStringLiteral("Ctrl+Alt+A"); // hot key that shows the window, as text
    QString SolidWorksPath;                         // CAD explorer tool's folder; "non" when a search found none
    QRect WindowRect{100, 100, 700, 560};           // pixels, as placed or last known
    int SplitterPos = DefaultLogPaneHeight;         // lower (log) pane height, pixels
    int OpenC = 0;                                  // start counter; restarts at 1 when Documents moved
    QString MyDocumentdir;                          // Documents folder of the last run

    // The bits of Config1 (bit number after each).
    bool HelpBlockMenuF = true;     // 14: show the help menu item "ヘルプが見えない場合"
    bool AppCloseAutoExecF = false; // 13: run the close-time copy when the program ends
    bool RecycleDeleteF = true;     // 11: deletions go to the desktop trash
    bool PrintLev1F = true;         // 10: the log shows progress lines
    bool PrintLev2F = true;         // 9: the log shows copied and deleted files
    bool PrintLev3F = true;         // 8: the log shows warnings
    bool PrintLev4F = true;         // 7: the log shows errors
    bool SetupDoneF = false;        // 6: a first entry exists; the entry store is read only when set
    bool LastErrorF = false;        // 5: the last close-time copy ended with errors
    bool AppAutoSearchF = false;    // 4: look for the CAD explorer tool when no usable folder is stored
    bool AllModeF = false;          // 1: the copy commands act on all entries
    bool AfterWinDownF = false;     // 0: the settings dialog's shutdown box; kept, read by nothing

    // "NotifyF": a desktop notification when a scheduled or close-time run
    // ends with errors.
    bool NotifyF = true;

    Tfilttext GlobalFilters = DefaultGlobalFilters(); // colour filters a new entry starts with
    QStringList FilterHistory;                        // the browse dialog's filter strings ("FilterList.ini")

    static Tfilttext DefaultGlobalFilters();
};

struct ProgramState;

int EncodeConfig1(const TSystemSettings& s);
void DecodeConfig1(int word, TSystemSettings& s);

// Reads "Parvell.ini" and "FilterList.ini" into the settings (the window
// rectangle, the log pane height and the current entry among them, for the
// window to apply) and, after set-up, loads the entry store. A failure
// reports "Error:MA005_" + stage; settings not read by then keep their
// defaults.
void LoadSystemSettings(ProgramState& state);

// Writes "Parvell.ini" and "FilterList.ini", then the entry store. The window
// puts its rectangle, its log pane height and its column widths into the
// settings and the current entry first. Does nothing after a failed
// entry-store load.
void SaveSystemSettings(ProgramState& state);
