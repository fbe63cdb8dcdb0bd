#pragma once

#include "engine/data_rec.h"

#include <QString>

#include <atomic>
#include <functional>

class DirReader;

// Which files and folders take part in a copy, which folders are revision
// snapshots, and which files the folder dialogs list. Names and lists are
// compared as the copy settings store them; folder paths end in "/".

inline const QString BackUpDataFileName = QStringLiteral("BackUpData.dat");
inline const QString SynchroDataFileName = QStringLiteral("SynchroData.dat");
// The system's own trees, never descended into wherever a walk meets them:
// the folders of the installed system, given as whole paths (a folder named
// "windows" or "etc" inside a working folder is the user's), and any folder
// on a kernel pseudo file system (proc, sysfs, cgroup, ...).
bool IsSystemFolder(const QString& path);
// The same for a folder whose status (links followed) says it lies on
// device: the kind of each device's file system is looked up once a thread.
bool IsSystemFolderOn(const QString& path, quint64 device);

// Whether the file (a bare name) takes part, given the extension list
// (".txt.doc.xls") and whether only the listed extensions (true) or all but
// them (false) are selected. An empty list selects every file except the two
// reserved data files.
bool IsCopyFile(const QString& name, const QString& extList, bool onlyListedF);

// Whether a walk descends into parent + name. firstList applies to the walk
// root's own subfolders (deeperF false) in the mode firstOnlyListedF,
// deeperList to every folder further down. Hidden folders (names beginning
// with ".") and folders that no longer exist are refused with a warning
// line; the system's own trees (IsSystemFolder) with a warning line that
// also enters the log file; a folder whose status cannot be read for another
// reason (permission, a path too long) is refused with a counted error line.
// entry, when given, is the listing of parent standing at name: the status
// is then read relative to it instead of by the whole path.
bool IsCopyFolder(const QString& firstList, const QString& deeperList, const QString& parent, bool deeperF,
                  bool firstOnlyListedF, const QString& name, DirReader* entry = nullptr);
// The same answer without any line.
bool IsCopyFolderQuiet(const QString& firstList, const QString& deeperList, const QString& parent, bool deeperF,
                       bool firstOnlyListedF, const QString& name, DirReader* entry = nullptr);

// The whole name is a snapshot folder name: "^BackUp [0-9_]+[0-9]$".
bool IsRevisionFolderName(const QString& name);
// A snapshot folder while it is being made: a temporary name of our own,
// ".BackUp-yyyy_mm_dd.pvtmp-..." (see OwnTempName). A snapshot takes its
// "BackUp yyyy_mm_dd" name only once every file is in, so a folder still
// under this name is one a stopped, failed or killed run left unfinished.
// It matches neither pattern below.
QByteArray IncompleteSnapshotName(const QString& date);
bool IsIncompleteSnapshotName(const char* rawName);
// "BackUp [0-9_]+" occurs anywhere in the path.
bool IsInRevisionFolder(const QString& path);
// Exactly "BackUpData.dat" or "SynchroData.dat".
bool IsDataFileName(const QString& name);
// The lower-cased extension (with its full stop) occurs in ".sldprt.sldasm".
bool IsSolidWorksFile(const QString& name);
// Office and editor temporaries (officeF) and numbered copies such as
// "name~(3).doc" (numberedF); letter case ignored.
bool IsTempFileName(const QString& name, bool officeF, bool numberedF);

// Appends the plain, non-hidden files of the folder in path (the last part of
// path is a wildcard such as "*.*") to list, in listing order, without
// temporaries (by the two flags) and without names in which pattern (letter
// case ignored; empty admits all) finds no match. Item names are bare names.
void GetFolderFiles(const QString& path, TItemList& list, bool officeF, const QString& pattern, bool numberedF);

// What GetFolderFiles met, for callers that report it themselves (a listing
// off the window thread): entries that could not be appended for lack of
// memory, a failed listing (a pattern that does not compile, an unexpected
// failure), and a listing given up because stop was set (polled after every
// entry).
struct TFolderRead {
    int memoryFailures = 0;
    bool failed = false;
    bool stopped = false;
};
// GetFolderFiles without messages; safe on any thread.
// With firstRows, the list is handed to it once as soon as it holds
// firstCount items (a large folder's first rows can be shown while the
// rest is read); the reading then goes on.
TFolderRead ReadFolderFiles(const QString& path, TItemList& list, bool officeF, const QString& pattern, bool numberedF,
                            const std::atomic_bool* stop = nullptr,
                            const std::function<void(const TItemList&)>& firstRows = {}, size_t firstCount = 0);

// The text with the characters $ ( ) * + - . ? [ \ ] ^ | escaped; a literal
// "\r\n" (any letter case) is kept as it is.
QString EscapeRegexText(const QString& text);
// Whether the pattern compiles; on failure errorText holds the compiler's
// message (empty for an empty pattern, which fails too).
bool CheckRegexPattern(const QString& pattern, QString& errorText);

// The locale-aware lower-casing used for file-name comparisons.
QString FileNameLower(const QString& name);
