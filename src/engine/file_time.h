#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// File times and the day-number form the stored files use.
//
// FileTime: nanoseconds since 1970-01-01 00:00 UTC, as the kernel keeps a
// file's last-write time. Day number: days since 1899-12-30 00:00 in local
// time with the time of day as fraction (noon of day N is N.5).

using FileTime = qint64;

// Local day number of a file time (to the millisecond).
double FileTimeToDayNumber(FileTime time);
// The file time of a local day number; DST gaps move forward.
FileTime DayNumberToFileTime(double dayNumber);

// Local date-time to file time; 0 when the date-time is invalid.
FileTime LocalTimeToFileTime(const QDateTime& local);
QDateTime FileTimeToLocalTime(FileTime time);

// The packed 32-bit file-date form (date in the high 16 bits: year-1980 in
// bits 9-15, month 5-8, day 0-4; time in the low 16 bits: hours 11-15,
// minutes 5-10, seconds/2 0-4), read as local time. False when the packed
// value is not a valid date and time.
bool DosDateTimeToFileTime(qint64 packed, FileTime& time);

// A day number in the general format: up to 15 significant digits, no
// exponent for ordinary dates, the decimal separator of the default locale.
QString FormatDayNumber(double dayNumber);

// Reads a stored time line: a decimal day number (a point or a comma as
// separator, whatever the current locale, or the default locale's own) or, without any fraction, the packed
// file-date form. False when it is neither.
bool ParseStoredTime(const QString& text, FileTime& time);
// As ParseStoredTime but leaves the value as a local day number.
bool ParseStoredDayNumber(const QString& text, double& dayNumber);

// Whole milliseconds of a day number, for "equal to the millisecond".
qint64 DayNumberMillis(double dayNumber);
