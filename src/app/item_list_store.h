#pragma once

#include <QString>
#include <QStringList>

class TEntryStore;
struct ProgramState;

// "BackUpFileList.ini": the item list of every entry, one value per line.
// Per entry: its name, the item count n, then per item its name, its
// last-write time as a local day number and its size in bytes.

inline const QString ItemListFileName = QStringLiteral("BackUpFileList.ini");

// Reads the file into the item list of every entry. Never fails as a whole: a missing block or a bad count
// leaves that entry's list empty, a bad item ends that entry's list early,
// and each case is reported.
void LoadItemLists(ProgramState& state);

// Writes every entry's item list. A failure is reported as "Error:MA004".
void SaveItemLists(const ProgramState& state);

// The lines SaveItemLists writes.
QStringList ItemListFileLines(const TEntryStore& entries);
