#pragma once

#include "engine/data_rec.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The backup entries of the run: the store owns them in tab order, each entry
// owns its item list. Used on the window thread only: a job works on its own
// copy of the entries, and what it changes here (the stamp of a finished copy,
// MarkBackUpDone, and the item lists) reaches the store through the window,
// which keeps every command that edits entries disabled while a job runs.

inline const QString EntryFileName = QStringLiteral("Parvell_data.ini");
inline const QString EntryBakFileName = QStringLiteral("Parvell_data.bak");

struct ProgramState;

// The entries of the run and the one shown. Start-up owns it; the window,
// the dialogs and the jobs are given it.
class TEntryStore final {
public:
    TEntryStore() = default;
    TEntryStore(const TEntryStore&) = delete;
    TEntryStore& operator=(const TEntryStore&) = delete;

    TEntryList& List() { return m_entries; }
    const TEntryList& List() const { return m_entries; }
    // Index of the entry shown (stored as ActiveTabIndex); -1 when none.
    int Current() const { return m_current; }
    void SetCurrent(int index) { m_current = index; }
    // Format mark (line 1) of the file last loaded; empty when none was read.
    const QString& VersionMark() const { return m_mark; }
    void SetVersionMark(const QString& mark) { m_mark = mark; }

    int EntryCount() const { return int(m_entries.size()); }
    // The stored entry, changed in place by its editors; nullptr when the
    // index is out of range.
    TDataRec* EntryAt(int index) const;
    TDataRec* CurrentRec() const { return EntryAt(m_current); }
    // A copy of the entry's settings (without its items); false out of range.
    bool ReadEntry(int index, TDataRec& out) const;
    TItemList* EntryItemList(int index) const;
    int EntryItemCount(int index) const;
    bool EntryItem(int index, int item, TItemRec& out) const;

    // A name no entry uses (compared without letter case): name, name_(2),
    // name_(3)... A number already in "_(n)" is counted up.
    QString UniqueEntryName(const QString& name) const;

    // Inserts a new entry with the default settings, the given colour
    // filters and a unique name made from baseName at index. Returns the
    // name given, or an empty name when index is out of range.
    QString NewEntry(int index, const QString& baseName, const Tfilttext& filters);

    // Copies the current entry (not its items) to Current + 1 under a new
    // name and makes the copy current. Returns its index, -1 when there is no
    // current entry.
    int DuplicateEntry();

    // Removes the entry and its items from the list.
    void DeleteEntry(int index);
    void FreeAllEntries();

    // Stamps a completed copy: LastBackUp := now as text, LastBackUp2 :=
    // today's day number (now rounded to the nearest whole day).
    void MarkBackUpDone(int index);

    // The names of the entries in tab order.
    QStringList Names() const;

private:
    bool validIndex(int index) const { return index >= 0 && size_t(index) < m_entries.size(); }

    TEntryList m_entries;
    int m_current = -1;
    QString m_mark;
};

// The last-backup text of a moment: yyyy年MM月dd日 hh:mm.
QString LastBackUpText(const QDateTime& when);
// The day number of a moment rounded to the nearest whole day.
qint32 RoundedDayNumber(const QDateTime& when);
// Today's day number (the date without its time).
qint32 TodayDayNumber();

// Fills the entry store from "Parvell_data.ini" in the settings folder, then
// the item lists. A damaged or missing store is reported and replaced by its
// previous generation (or the settings are reset); the process is then
// marked loadFailedF, which the window takes as the end of the run. True
// when entries were loaded.
bool LoadEntries(ProgramState& state);

// Writes "Parvell_data.ini" (the previous file becomes "Parvell_data.bak"),
// then the item lists. A failure is reported as "Error:MA003"; the item lists
// are written in every case.
void SaveEntries(const ProgramState& state);

// The lines SaveEntries writes; column widths go from pixels to 96-dpi units
// with the horizontal scale dpix.
QStringList EntryFileLines(const TEntryStore& entries, double dpix);
