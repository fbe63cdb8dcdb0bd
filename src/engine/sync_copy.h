#pragma once

#include "engine/job_model.h"

#include <QString>

class TJobLog;

// The hand-over file of a one-way synchronised copy: written into folder 2
// after a copy started with the hand-over option, read from either folder by
// a later synchronised copy, which then runs one-way from that folder.

// What a hand-over file holds.
struct THandOver {
    bool present = false;       // the file exists in the folder
    bool readable = false;      // its first line is a number
    bool delFileF = false;      // bit 0: delete what the source lacks
    bool dontNewWriteF = false; // bit 1: keep newer destination files
};

// Reads folder + "SynchroData.dat" (folder ends in "/"). A file whose first
// line is not a number is present but not readable, with both options off.
THandOver ReadHandOverFile(const QString& folder);

// The line the hand-over file holds: 2 when newer destination files are
// kept, plus 1 when files the source lacks are deleted.
int HandOverValue(bool delFileF, bool dontNewWriteF);

// The end of a synchronised copy started from its dialog, on the window
// thread: when the job succeeded, was not stopped and the copy was one-way
// with the hand-over option, writes the hand-over file into cPath2. A file
// that cannot be written counts one error and writes the write-error line
// into the log. False only when the file was due and could not be written.
bool WriteHandOverAtJobEnd(const TSycCopyParam& param, bool jobResult, TJobState& state, TJobLog& log,
                           bool errorsShown);

// Deletes the hand-over file of folder when there is one (the dialog-started
// copy does this for both folders before it starts). False when a file was
// there and could not be deleted.
bool DeleteHandOverFile(const QString& folder);

// The end of every job: the hand-over files the job used are deleted
// (failures ignored) and the list is emptied.
void DeleteUsedSynchroFiles(TJobState& state);
