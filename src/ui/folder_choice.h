#pragma once

#include "app/folder_list_rules.h"

#include <QString>

#include <functional>

class QWidget;
struct ProgramState;

// How the dialogs ask the user for folders: the program's own folder
// choosers by default. Tests set these hooks to answer without a window.

// Picks one folder, opening on start; the files it lists carry the colour
// marks of entry colourEntry. Returns the chosen folder with a trailing "/",
// or an empty text when the user cancelled.
using FolderChooser =
    std::function<QString(QWidget* parent, const ProgramState& state, const QString& start, int colourEntry)>;

// Edits a folder list ("|"-separated folder names): root1 is shown first,
// root2 is the second folder whose direct subfolders may be picked; with
// freeSelectF any folder may be picked. Listed files carry the colour marks
// of entry colourEntry. False when the user cancelled (the list is then
// unchanged).
using FolderListChooser = std::function<bool(QWidget* parent, const ProgramState& state, const QString& root1,
                                             const QString& root2, bool freeSelectF, int colourEntry, QString& list)>;

FolderChooser& ChooseFolder();
FolderListChooser& ChooseFolderList();
