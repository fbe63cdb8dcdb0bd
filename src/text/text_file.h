#pragma once

#include "text/char_code.h"

#include <QString>

// Reads a text file and decodes it into UTF-16 text.
// code: cdAuto to detect, or the code to assume; on return the code used, or
// cdBIN (not text: empty result, or "（判読できません）" when decoding failed)
// or cdNull (the file could not be read in four attempts 200 ms apart).
// byteCount: the number of bytes to read, -1 for the whole file; on return
// the number of bytes actually read.
QString LoadTextFile(const QString& fileName, TCharCode& code, qint64& byteCount);

// Replaces the file with the text encoded in the code. cdAuto writes
// Shift-JIS when every character has a Shift-JIS form, else UTF-8 with mark.
// The file is written whole and renamed into place, so a failed write leaves
// the old file as it was. False when the file could not be written.
bool SaveTextFile(const QString& fileName, QStringView text, TCharCode code);

// The bytes SaveTextFile writes for the text and code.
bool EncodeTextFile(QStringView text, TCharCode code, QByteArray& bytes);
