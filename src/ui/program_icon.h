#pragma once

#include <QIcon>

// The program's own icon (a working folder with the circling arrow of a
// revision), drawn at every size the desktop asks for; the same picture the
// installation puts in the icon theme.
QIcon ProgramIcon();
