#pragma once

#include "engine/file_copy.h"

#include <QByteArray>

#include <sys/stat.h>

// What a move checks before it deletes a source: that the copy it leaves
// behind is really there. Times that agree within a file system's resolution
// and a matching size prove nothing: a file rewritten within that time, a
// second name folded onto the same file, or a look-alike another user put in
// a shared folder all pass them.

// Whether copy is still the file this run wrote (written): the same device
// and inode, owner, size and last-write time.
bool CopyIsOwnWrite(const QByteArray& copy, const TWrittenFile& written);

// Whether copy, found in place before this run, holds what source holds: a
// regular file of the user's own (not the source under another name) with
// equal contents. It is flushed to the medium when it does.
bool CopyHoldsSource(const QByteArray& source, const QByteArray& copy, const struct stat& seen);

// Whether source is still the file seen before its copy began (same file,
// size and last-write time): a file written to meanwhile keeps its new data.
bool SourceUnchanged(const QByteArray& source, const struct stat& seen);

// Flushes the names written in folder to the medium. True when done or when
// the file system cannot flush folders.
bool FlushFolder(const QByteArray& folder);
