#pragma once

#include <QString>

// Where the program is installed, which tells where its help collection
// lies; start-up sets it from the run's folders.
void SetHelpProgramFolder(const QString& programFolder);
QString HelpProgramFolder();

// Opens help on a help context number (app/help_contexts.h) for any window of
// the program. The program's help window is used when one is open; otherwise
// the help collection is looked for beside the program, and a missing
// collection is said in a message that tells what to do.
void ShowDialogHelp(int context);

class QAction;
class QMenu;

// The help context of a command: F1 on its highlighted menu item opens it.
void SetHelpContext(QAction* action, int context);

// F1 on a highlighted item of the menu opens the item's help context, when it
// has one.
void InstallMenuHelpKey(QMenu* menu);

// What "ヘルプが見えない場合" says: where the help files are, or that they are
// missing and how to get them back.
void ShowHelpTrouble();
