#pragma once

#include <ostream>

// Folders as a user may type them into a folder box, and what the dialogs
// read: "~" is the home folder, surrounding blanks are dropped, and a
// relative folder (which would be made in whatever folder the program runs
// in) is refused.
struct TypedFolderCase {
    const char* name;
    const char* typed;
    // The folder meant, below the home folder; nullptr: refused (or, for an
    // empty box, no folder at all).
    const char* underHome;
};

inline void PrintTo(const TypedFolderCase& c, std::ostream* os)
{
    *os << '"' << c.typed << '"';
}

inline const TypedFolderCase TypedFolders[] = {
    {"Tilde", "~", ""},
    {"TildeSlash", "~/", ""},
    {"UnderHome", "~/usb", "usb/"},
    {"UnderHomeInBlanks", "  ~/usb/copy ", "usb/copy/"},
    {"Relative", "usb/copy", nullptr},
    {"DotRelative", "./usb", nullptr},
    {"TildeOfAnotherUser", "~other/usb", nullptr},
    {"Empty", "", nullptr},
    {"Blanks", "   ", nullptr},
};
