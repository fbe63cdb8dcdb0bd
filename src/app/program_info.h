#pragma once

#include <QString>

// What the build says about the program: its version (the one "--version"
// prints and the version dialog shows) and the maker's web site behind the
// version dialog's link.
QString ProgramVersion();
QString MakerWebSite();
