#pragma once

#include "engine/data_rec.h"

#include <QString>
#include <QStringList>

#include <array>

// The line format of "Parvell_data.ini": a format mark, the number of
// entries, then a block of 50 lines per entry.

inline const QString DataFormatMark = QStringLiteral("1.48");
inline constexpr int EntryBlockLines = 50;

// Integers of the stored files: decimal with an optional sign, or "$" (also
// "0x") and hexadecimal digits, read as a bit pattern; surrounding blanks are ignored. False for anything else
// or a value outside the target range.
bool ParseStoredInt(const QString& text, qint32& value);
bool ParseStoredInt64(const QString& text, qint64& value);

// The option word (line 47) and the trigger word (line 46) of an entry.
quint32 EncodeOptionWord(const TDataRec& rec);
void DecodeOptionWord(quint32 word, TDataRec& rec);
quint32 EncodeTriggerWord(const TDataRec& rec);
void DecodeTriggerWord(quint32 word, TDataRec& rec);

// Filter lines: three texts joined with "|". Splitting takes the text before
// the first "|", between the first and second, and between the second and
// the next "|" or the end; missing texts are empty, anything after a third
// "|" is dropped.
std::array<QString, 3> SplitFilterLine(const QString& line);
QString JoinFilterGroup(const Tfilttext& filters, int group);

// Values written on one line lose their line breaks (a break would shift
// every following line of the file).
QString StoredLineText(const QString& value);

// The 50 lines of one entry; column widths go from pixels to 96-dpi units
// with the horizontal scale.
QStringList EncodeEntryBlock(const TDataRec& rec, double dpix);

// Reads the block that starts at the zero-based line first. version is the
// settings version that decides the migrations; dpix scales the column widths
// to pixels; today is the day number an empty last-backup line gets. On
// failure returns false with stage set to where it failed ("004" reading the
// lines, "005" decoding the bit words, "006" the filter lines); rec is then
// incomplete and must be dropped.
bool DecodeEntryBlock(const QStringList& lines, qsizetype first, int version, double dpix, qint32 today, TDataRec& rec,
                      QString& stage);
