#pragma once

#include <QString>

// The name filter of the browse dialog. A typed text is either a regular
// expression (regexF) or a plain text matched literally; either way the
// listing searches it anywhere in a file name, letter case ignored.

// The pattern for text. A regular expression is taken as it is when it
// compiles (or is empty); otherwise false with the compiler's message in
// errorText. A plain text is escaped so that every character stands for
// itself, braces included, and is always valid.
bool NameFilterPattern(const QString& text, bool regexF, QString& pattern, QString& errorText);
