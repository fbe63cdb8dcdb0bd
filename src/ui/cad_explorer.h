#pragma once

#include <QString>

class QWidget;
struct TSystemSettings;

// The hand-over of CAD part and assembly files (".sldprt", ".sldasm") to the
// CAD tool's own file manager, SolidWorks Explorer, which renames them
// together with the references between them. The program never renames such
// files itself.
//
// Contract for every window that offers a rename: when a rename in place is
// asked for a name that IsSolidWorksFile accepts, refuse the edit and call
// StartCadExplorer(window, full path of the file) instead.

// The folder the search starts from when no usable tool folder is stored:
// "/opt/", where applications of other makers are installed.
QString CadSearchRoot();
// Replaces that folder (tests); an empty folder brings back "/opt/".
void SetCadSearchRoot(const QString& folder);

// The stored tool folder after a search that found nothing, was stopped or
// was not allowed.
inline const QString CadToolNotFound = QStringLiteral("non");

// Looks for the tool below startFolder and keeps the result in the
// settings' SolidWorksPath (saved with them): the tool's folder with a
// trailing "/", or "non". With AppAutoSearchF off nothing is searched and the
// result is "non". While the search runs, TSearchDirInfoForm stays over
// parent; the walk runs beside the window thread so that the windows keep
// painting, and "中止(&Z)" or Esc ends it with "non".
void SearchCadExplorer(QWidget* parent, TSystemSettings& settings, const QString& startFolder);

// Starts the tool with path (the full path of a file, or empty) as its one
// argument, first searching from CadSearchRoot() when SolidWorksPath is not
// an existing folder. A non-empty path is also left on the clipboard as text.
// When the tool is not found or cannot be started the user is told
// "SolidWorks Explorer が見つかりません。" (after the start failure's own
// message). True when the tool was started. Window thread only; a call made
// while a search is running returns false and does nothing.
bool StartCadExplorer(QWidget* parent, TSystemSettings& settings, const QString& path);
