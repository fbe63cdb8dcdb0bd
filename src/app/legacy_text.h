#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Reading the program's stored text files. Files this program writes carry a
// UTF-8 byte-order mark; older files may carry a UTF-16 mark or none at all,
// in which case they were written in the Japanese ANSI code page (Shift-JIS)
// unless the bytes are plain UTF-8.

// Decodes the bytes of a whole text file: a UTF-8 or UTF-16 (LE/BE) mark
// selects that encoding and is dropped; without a mark, valid UTF-8 is read
// as UTF-8 and anything else as Shift-JIS (windows-31j).
QString DecodeStoredText(const QByteArray& bytes);

// Splits text into lines: CR, LF and CR LF each end a line; a line end at the
// very end does not start another line, so "a\r\n" is one line and "" none.
QStringList SplitTextLines(const QString& text);

// Reads a whole file as lines (DecodeStoredText, SplitTextLines). False when
// the file cannot be opened or read.
bool ReadTextLines(const QString& path, QStringList& lines);
