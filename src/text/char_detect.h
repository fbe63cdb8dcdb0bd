#pragma once

#include "text/char_code.h"

#include <QString>

// The character code of a sample of a file (up to 1024 bytes) that carries no
// byte-order mark: the code-page detector first, then, when it names no
// Unicode or Japanese code, a Shift-JIS byte scan and a kana test of the
// sample read as UTF-16.
TCharCode DetectCharCode(const char* bytes, qsizetype count);

// The single most likely Windows code page of the bytes, from ICU's charset
// detection; 1252 when the detector cannot be made or names nothing. A
// 7-bit sample that ICU calls UTF-8 is reported as US-ASCII (20127).
int DetectCodePage(const char* bytes, qsizetype count);

// cdUTF_16LE, cdUTF_16BE, cdEUC, cdJIS, cdUTF_7, cdUTF_8 for the code pages
// of those codes; cdSJis for every other page.
TCharCode CodePageToCharCode(int codePage);

// The Shift-JIS byte scan and, when zero bytes occur, the UTF-16 kana test:
// cdSJis, cdUTF_16LE, cdUTF_16BE or cdBIN.
TCharCode ScanSjisOrUtf16(const char* bytes, qsizetype count);

// True when more than 1 % of the units are hiragana or katakana; true for an
// empty text.
bool IsKanaText(QStringView text);
