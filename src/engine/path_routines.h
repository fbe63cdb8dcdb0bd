#pragma once

#include <QString>

// Small path and name helpers shared by the whole program. Folder paths carry
// a trailing separator wherever names are joined to them. The platform
// separator "/" takes the place of the Windows "\"; the root "/" is the drive.

inline constexpr QChar PathDelim = QLatin1Char('/');

// Appends "/" unless the text is empty or already ends with it.
QString AddBackslash(const QString& path);
// Removes a trailing "/" unless the path is the root itself.
QString RemoveBackslash(const QString& path);

// Returns the leading part of text up to the first character in delims and
// removes that part and the delimiter from text. Without a delimiter (or with
// an empty delimiter set) the whole text is returned and text becomes empty.
QString CutToken(QString& text, const QString& delims);

// The path with base removed when the path starts with base (letter case
// counts, as it does in Linux paths); otherwise the path unchanged.
QString RelativePath(const QString& path, const QString& base);
// The name unchanged when it is already absolute; otherwise base + name.
QString AbsolutePath(const QString& base, const QString& name);

// Name of the last folder of a path that ends in "/"; empty for the root.
QString LastFolderName(const QString& path);

// Compares the first n characters (n = length of a, or of the shorter of the
// two with shorterF), letter case counting; true when n >= 1 and they match.
bool PathPrefixEqual(const QString& a, const QString& b, bool shorterF);

// True when the name holds none of \ / : * ? " < > | and tab.
bool IsValidFolderName(const QString& name);

// The first free name in folder: name, name_(001).ext, name_(002).ext, ...
QString UniqueFileName(const QString& folder, const QString& name);

// Collapses "||" runs to "|", then drops one trailing and one leading "|".
QString NormalizeFolderList(const QString& text);

// ASCII-only lower-casing, as the path comparisons use.
QString AsciiLower(const QString& text);
