#pragma once

#include <QString>

// Natural order of two texts: digit runs compare as numbers, so "a2" comes
// before "a10"; an empty text comes first. Negative, zero or positive.
int CompareNatural(const QString& a, const QString& b);

// Order of two paths: folders first (in natural order), then names. The
// folder is what precedes the last "\", "/" or ":"; a colon stays with the
// folder.
int CompareFileNames(const QString& a, const QString& b);
