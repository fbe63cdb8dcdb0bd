#pragma once

#include <QString>

// Values the start sequence resolves once and the rest of the program reads.
// Folders end in "/".
struct AppFolders {
    QString documents; // the user's documents folder
    QString roaming;   // where desktop applications keep settings
    QString program;   // folder of the running program
    QString settings;  // roaming + "Corvane_Ridge SoftWare/Parvell/"
    QString iniPath;   // settings + "Parvell.ini"
    QString explorer;  // the program that opens folders on the desktop
};

// Process flags. The window thread owns them.
struct ProcessFlags {
    bool trayModeF = false;
    bool startVisible = false;
    bool appOpenAutoExecF = false;
    bool taskModeF = false;
    bool quitF = false;
    bool hiddenF = false;
    bool firstShowF = true;
    bool loadFailedF = false;
    bool winEndF = false;
    // Started with no display to show a window on (a scheduled run from cron
    // or a timer): the program runs on the offscreen platform.
    bool headlessF = false;
};

struct ProcessState {
    AppFolders folders;
    ProcessFlags flags;
};
