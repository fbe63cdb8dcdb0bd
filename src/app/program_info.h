#pragma once

#include <QString>

// What the build says about the program: its version (the one "--version"
// prints and the version dialog shows) and the maker's web site behind the
// version dialog's link.
QString ProgramVersion();
// The build's line under the version dialog's title, and the second half of
// what --version prints: "(build 1.4.80)".
QString BuildText();
QString MakerWebSite();
