#pragma once

// The help context numbers that windows and commands open. Each number names
// one topic of the help collection, where the topic's page carries the
// identifier "context." + number. A window that opens help takes its number
// from here, so the list below is every number the program can ask for.
namespace HelpContext {

// Not a topic: the index is shown with an empty keyword.
inline constexpr int Index = 0;

// Commands of the main window.
inline constexpr int HelpCommand = 1;
inline constexpr int PropertyCommand = 3;
inline constexpr int MaintenanceCommand = 5;
inline constexpr int SyncCopyCommand = 7;
inline constexpr int SettingsCommand = 8;

// The main window (F1 and "ヘルプ(&C)").
inline constexpr int MainWindow = 37;

// The dialog that starts a synchronised copy.
inline constexpr int SyncCopyDialog = 9;

// Pages of the properties dialog.
inline constexpr int PropertyTarget = 13;
inline constexpr int PropertyFirstSetup = 21;
inline constexpr int PropertyRevision = 15;
inline constexpr int PropertyMirror = 61;
inline constexpr int PropertySyncCopy = 14;
inline constexpr int PropertyList = 12;
inline constexpr int PropertyLink = 65;

// The system settings dialog as a whole and its three pages.
inline constexpr int SettingsDialog = 26;
inline constexpr int SettingsGeneral = 4;
inline constexpr int SettingsStartEnd = 47;
inline constexpr int SettingsApplications = 20;

// The browse and restore dialog, the folder choosers, maintenance.
inline constexpr int BrowseDialog = 35;
// The two folder commands open the browse dialog and its topic; the number
// 4 is the first settings page's.
inline constexpr int OpenFolderCommand = BrowseDialog;
inline constexpr int FolderChooser = 36;
inline constexpr int MaintenanceDialog = 42;

// The file history window, word from unattended runs and the preview of a
// maintenance deletion.
inline constexpr int FileHistory = 70;
inline constexpr int Notifications = 71;
inline constexpr int MaintenancePreview = 72;

// Every topic number above, each once (without Index).
inline constexpr int AllTopics[] = {
    HelpCommand,    PropertyCommand, MaintenanceCommand, SyncCopyCommand,  SettingsCommand,  MainWindow,
    SyncCopyDialog, PropertyTarget,  PropertyFirstSetup, PropertyRevision, PropertyMirror,   PropertySyncCopy,
    PropertyList,   PropertyLink,    SettingsDialog,     SettingsGeneral,  SettingsStartEnd, SettingsApplications,
    BrowseDialog,   FolderChooser,   MaintenanceDialog,  FileHistory,      Notifications,    MaintenancePreview,
};

} // namespace HelpContext
