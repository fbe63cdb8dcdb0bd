#pragma once

#include <QIcon>
#include <QMap>
#include <QString>

class QAbstractItemView;
class QComboBox;
class QTreeView;

// File-system helpers that work on widgets.

// Selects folder in a tree over a QFileSystemModel and scrolls it to the top.
// When that fails, reports "<folder>\rにアクセスできません。" and, with a
// fallback, selects that instead ("Error:selectdir" when it fails too).
// Returns whether the first folder was selected.
bool SelectTreeFolder(QTreeView* tree, const QString& folder, const QString& fallback);

// The desktop theme's icon for the file's type, at 48 pixels; a null icon when
// the theme has none.
QIcon GetShellIcon(const QString& path);

// A named image of the program's image set.
using ImageList = QMap<QString, QIcon>;
QIcon GetNamedIcon(const QString& imageName, const ImageList& images);

// Rows of the view stay tall enough for Japanese names and a small icon,
// whichever row the view measures its uniform height on.
void KeepRowsTall(QAbstractItemView* view);

// Puts text at the top of the combo box's list: an equal item (ignoring
// case) is removed first, and the last item when the list is full. An empty
// text changes nothing.
void AddToHistory(QComboBox* combo, const QString& text, int limit);
