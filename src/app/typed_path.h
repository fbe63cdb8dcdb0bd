#pragma once

#include <QString>

// A folder path as the user typed it, read the way a person means it:
// surrounding blanks are dropped (a trailing space is never part of the
// intended name), and "~" or "~/..." stands for the home folder. Anything
// else stays as typed.
QString TypedPath(const QString& text);

// A folder the program may create or write into: an absolute path. A relative
// path would land in whatever folder the program happens to run in.
bool IsAbsoluteFolder(const QString& path);
