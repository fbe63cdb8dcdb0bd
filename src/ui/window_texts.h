#pragma once

#include <QString>

struct TDataRec;

// The texts the main window shows about the current entry.

inline const QString TitleBase = QStringLiteral("Parvell");

// "Parvell ＞すべてを対象", "Parvell ＞ BackUP:[ <target> ]" or "Parvell ＜未設定＞".
QString WindowTitle(bool allModeF, const TDataRec& entry);
// "最終BackUp <LastBackUp>" or "＜BackUp 未実施＞", in both modes.
QString LastBackUpLine(const TDataRec& entry);
// The note beside the last-backup line on how the entry's last run went:
// its error count, or that it copied nothing because the files are all in
// subfolders it leaves out; empty after a clean run.
QString LastRunNote(int errors, bool leftOutF);
// bit3 when never or 60 days and more ago, bit4 from 30 days, bit5 below 30.
QString LastBackUpMarker(const TDataRec& entry, qint32 todayDayNumber);
// The entry caption the job log uses.
QString JobEntryCaption(bool allModeF, const TDataRec& entry);

// Titles shown while the pointer rests on a copy button (not in all-entries mode).
QString RevisionCopyHint(const TDataRec& entry);
QString MirrorCopyHint(const TDataRec& entry);
QString SyncCopyHint(const TDataRec& entry, int copyNumber);

// The folder path named in a log row, with its position in the row's text:
// the row is joined with the next row when it does not end a paragraph, or
// with the previous one when that does not. The path starts at the first "/"
// that begins an absolute path (at the start, or after a space, ":", "[",
// "(" or a quote) and ends at the last "/" of the rest.
struct LogPath {
    QString path;
    int start = -1; // position in the joined text, -1 when none
};
LogPath PathInLogText(const QString& text);
