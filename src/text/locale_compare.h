#pragma once

#include <QString>

// User-locale string comparisons through ICU collation. The locale is the
// process's default ICU locale; the POSIX ("C") locale collates as the root
// locale, since its own rules order by code point and would not ignore case.
// Each result is -1, 0 or 1.

// Case-sensitive comparison.
int LocaleCompare(QStringView a, QStringView b);
// Comparison ignoring case.
int LocaleCompareText(QStringView a, QStringView b);
// Comparison ignoring case and non-spacing marks; hyphen and apostrophe
// count as ordinary characters.
int LocaleCompareLoose(QStringView a, QStringView b);
