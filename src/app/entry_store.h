#pragma once

#include "engine/data_rec.h"

#include <QDateTime>
#include <QString>

// The backup entries of the run: EntryList owns them in tab order, each entry
// owns its item list. Used on the window thread only: a job works on its own
// copy of the entries, and what it changes here (the stamp of a finished copy,
// MarkBackUpDone, and the item lists) reaches the store through the window,
// which keeps every command that edits entries disabled while a job runs.

inline const QString EntryFileName = QStringLiteral("Parvell_data.ini");
inline const QString EntryBakFileName = QStringLiteral("Parvell_data.bak");

TEntryList& EntryList();
// Index of the entry shown (stored as ActiveTabIndex); -1 when none.
int& CurrentEntry();
// Format mark (line 1) of the file last loaded; empty when none was read.
QString& DataVersionMark();

int EntryCount();
// The stored entry, changed in place by its editors; nullptr when the index
// is out of range.
TDataRec* EntryAt(int index);
// A copy of the entry's settings (without its items); false out of range.
bool ReadEntry(int index, TDataRec& out);
TItemList* EntryItemList(int index);
int EntryItemCount(int index);
bool EntryItem(int index, int item, TItemRec& out);

// A name no entry uses (compared without letter case): name, name_(2),
// name_(3)... A number already in "_(n)" is counted up.
QString UniqueEntryName(const QString& name);

// Inserts a new entry with the default settings, the global colour filters
// and a unique name made from baseName at index. Returns the name given, or
// an empty name when index is out of range.
QString NewEntry(int index, const QString& baseName);

// Copies the current entry (not its items) to CurrentEntry + 1 under a new
// name and makes the copy current. Returns its index, -1 when there is no
// current entry.
int DuplicateEntry();

// Removes the entry and its items from the list.
void DeleteEntry(int index);
void FreeAllEntries();

// Stamps a completed copy: LastBackUp := now as text, LastBackUp2 := today's
// day number (now rounded to the nearest whole day).
void MarkBackUpDone(int index);
// The last-backup text of a moment: yyyy年MM月dd日 hh:mm.
QString LastBackUpText(const QDateTime& when);
// The day number of a moment rounded to the nearest whole day.
qint32 RoundedDayNumber(const QDateTime& when);
// Today's day number (the date without its time).
qint32 TodayDayNumber();

// Fills EntryList from "Parvell_data.ini" in the settings folder, then the
// item lists. A damaged or missing store is reported and replaced by its
// previous generation (or the settings are reset); the process is then
// marked LoadFailedF and asked to end. True when entries were loaded.
bool LoadEntries();

// Writes "Parvell_data.ini" (the previous file becomes "Parvell_data.bak"),
// then the item lists. A failure is reported as "Error:MA003"; the item lists
// are written in every case.
void SaveEntries();

// The lines SaveEntries writes, for the current display scale.
QStringList EntryFileLines();
